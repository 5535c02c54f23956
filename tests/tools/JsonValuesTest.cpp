// The JSON mapping of slots: what each kind of value reads from, what it writes back, and the
// errors (with the path of the offending value) for what does not convert.
#include "client/json/JsonWriter.h"
#include "tools/common/JsonValues.h"

#include "api/UZELInstanceManager.h"
#include "api/UZELScriptEngine.h"
#include "api/UZELVariableManager.h"
#include "client/base/Errors.h"

#include "ExpectError.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace {

using zel::Json;
using zel::TypeInfo;

// One row of the table below. The texts are string literals, so the pointers stay valid however
// often the row is copied into the parameter generator.
struct RoundTrip {
  const char* what;
  // A function pointer rather than the type info itself: building the table only stores an
  // address, and the type info is fetched when a test calls c.type(). The row therefore doesn't
  // depend on the order in which static objects of different source files are initialised.
  const TypeInfo& (*type)();
  const char* input;
  const char* output;  // what the slot gives back; nullptr: the input itself
};

// Gives each slot type a plain function whose address fits the type member of the tables: &t<bool>
// is such a pointer, and calling it returns zel::typeOf<bool>().
template <class T>
const TypeInfo& t() {
  return zel::typeOf<T>();
}

// Where output is set, reading and writing are not mirror images: 3 read into a double comes back
// as 3.0, and a record lists the fields its input left out at their defaults. For variants, int,
// double, boolean and string values come back in plain form, so a typed int 9 is written as 9.
// Other scalar kinds keep the object with type and value: 5000000000 exceeds 2147483647, is held
// as a long and is written with xsd:long.
const RoundTrip kRoundTrips[] = {
    {"boolean", &t<bool>, "true", nullptr},
    {"8-bit signed, lowest", &t<std::int8_t>, "-128", nullptr},
    {"8-bit unsigned, highest", &t<std::uint8_t>, "255", nullptr},
    {"16-bit signed", &t<std::int16_t>, "-32768", nullptr},
    {"16-bit unsigned, highest", &t<std::uint16_t>, "65535", nullptr},
    {"32-bit signed, lowest", &t<std::int32_t>, "-2147483648", nullptr},
    {"32-bit unsigned, highest", &t<std::uint32_t>, "4294967295", nullptr},
    {"64-bit signed", &t<std::int64_t>, "-9223372036854775808", nullptr},
    {"32-bit float shown by its own shortest text", &t<float>, "0.1", nullptr},
    {"64-bit float keeps its precision", &t<double>, "0.30000000000000004", nullptr},
    {"float from an integer", &t<double>, "3", "3.0"},
    {"NaN", &t<double>, "\"nan\"", "\"NaN\""},
    {"infinity", &t<double>, "\"inf\"", "\"INF\""},
    {"negative infinity in a 32-bit float", &t<float>, "\"-INF\"", "\"-INF\""},
    {"text with markup and non-ASCII", &t<std::string>, "\"<&> äöü €\"", nullptr},
    {"date-time keeps its text", &t<std::optional<zel::DateTime>>, "\"2024-01-01T10:00:00.123+01:00\"", nullptr},
    {"absent date-time", &t<std::optional<zel::DateTime>>, "null", nullptr},
    {"enumerator", &t<TZELVarType>, "\"vtFloat\"", nullptr},
    {"enumerator in another case", &t<TZELVarType>, "\"VTARRAY\"", "\"vtArray\""},
    {"list of IDs", &t<TVariableIDs>, "[1,40000,65535]", nullptr},
    {"empty list", &t<TVariableIDs>, "[]", nullptr},
    {"null list reads as empty", &t<TVariableIDs>, "null", "[]"},
    {"absent record", &t<std::unique_ptr<TZELVarProfile>>, "null", nullptr},
    {"record: fields in declaration order, missing ones at zero, wire name accepted",
     &t<std::unique_ptr<TZELVarProfile>>,
     R"({"Suffix":"°C","StepSize":0.5,"NamedValues":[{"Name":"off","Value":0},{"Value":1,"Name_":"on"}]})",
     R"({"ProfileName":"","Prefix":"","Suffix":"°C","MinValue":0,"MaxValue":0,"StepSize":0.5,"Digits":0,)"
     R"("NamedValues":[{"Value":0,"Name_":"off"},{"Value":1,"Name_":"on"}]})"},
    {"nested records, absent parts null", &t<std::unique_ptr<TZELVariable>>,
     R"({"VariableID":7,"VariableValue":{"ValueType":"vtArray","ValueArray":[{"ValueIndex":{"IndexType":"itStr","IndexStr":"k"},"ValueType":"vtString","ValueString":"v"}]}})",
     R"({"VariableID":7,"VariableProfile":null,"VariableUpdated":null,"VariableChanged":null,"VariableValue":)"
     R"({"ValueIndex":null,"ValueType":"vtArray","ValueBoolean":false,"ValueInteger":0,"ValueFloat":0.0,"ValueString":"",)"
     R"("ValueVariant":null,"ValueArray":[{"ValueIndex":{"IndexType":"itStr","IndexInt":0,"IndexStr":"k"},)"
     R"("ValueType":"vtString","ValueBoolean":false,"ValueInteger":0,"ValueFloat":0.0,"ValueString":"v",)"
     R"("ValueVariant":null,"ValueArray":[]}]},"VariableIsBinary":false})"},
    {"a derived record behind its base keeps its type and fields", &t<std::unique_ptr<TZELBasicModuleInformation>>,
     R"({"$type":"TZELModuleInformation","ModuleID":"{M}","Vendor":"V","Aliases":["a"]})",
     R"({"$type":"TZELModuleInformation","ModuleID":"{M}","ModuleName":"","ModuleType":"mtCore",)"
     R"("ParentRequirements":[],"ChildRequirements":[],"Implemented":[],"Vendor":"V","Aliases":["a"],"LibraryID":""})"},
    {"the base record itself has no $type", &t<std::unique_ptr<TZELBasicModuleInformation>>, R"({"ModuleID":"{M}"})",
     R"({"ModuleID":"{M}","ModuleName":"","ModuleType":"mtCore"})"},
    {"variant: null", &t<zel::Variant>, "null", nullptr},
    {"variant: integer", &t<zel::Variant>, "-5", nullptr},
    {"variant: beyond 32 bits becomes a long", &t<zel::Variant>, "5000000000",
     R"({"type":"xsd:long","value":5000000000})"},
    {"variant: float", &t<zel::Variant>, "1.5", nullptr},
    {"variant: boolean", &t<zel::Variant>, "false", nullptr},
    {"variant: text", &t<zel::Variant>, "\"x\"", nullptr},
    {"variant: array", &t<zel::Variant>, "[1,\"a\",null]", nullptr},
    {"variant: typed short", &t<zel::Variant>, R"({"type":"xsd:short","value":-3})", nullptr},
    {"variant: typed without prefix", &t<zel::Variant>, R"({"type":"unsignedByte","value":200})",
     R"({"type":"xsd:unsignedByte","value":200})"},
    {"variant: typed int is a plain number", &t<zel::Variant>, R"({"type":"xsd:int","value":9})", "9"},
    {"variant: unsigned int", &t<zel::Variant>, R"({"type":"xsd:unsignedInt","value":4294967295})", nullptr},
    {"variant: 32-bit float", &t<zel::Variant>, R"({"type":"xsd:float","value":0.1})", nullptr},
    {"variant: NaN double", &t<zel::Variant>, R"({"type":"xsd:double","value":"NaN"})", nullptr},
    {"variant: date-time", &t<zel::Variant>, R"({"type":"xsd:dateTime","value":"2024-02-29T23:59:59.999Z"})", nullptr},
    {"variant: bytes", &t<zel::Variant>, R"({"type":"xsd:base64Binary","value":"AAEC/w=="})", nullptr},
    {"variant: typed boolean", &t<zel::Variant>, R"({"type":"xsd:boolean","value":true})", "true"},
};

// Carries nothing but the row; both tests below run once for each entry of kRoundTrips, so a new
// row is checked through the tree and through the streaming writer.
class JsonRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

// Goes from JSON text into a typed slot and back. An exception from the conversion fails the test
// as well, since no row here expects an error.
TEST_P(JsonRoundTrip, ReadsAndWritesBack) {
  const RoundTrip& c = GetParam();
  const TypeInfo& type = c.type();
  // Provides storage for a type known only at run time. The slot pointer belongs to this object,
  // so it has to live until the last use of slot().
  zel::AnyValue value(type);
  // "P" is the root of the path in error messages; it shows up only if the conversion throws.
  zel::jsonToSlot(Json::parse(c.input), type, value.slot(), "P");
  // The expected text is parsed too, so both sides pass through the same dump() and spacing or
  // escapes in the table make no difference.
  const Json expected = Json::parse(c.output != nullptr ? c.output : c.input);
  // Compares the dumped texts, not the Json values: nlohmann treats the numbers 3 and 3.0 as
  // equal, which would hide an integer written where a float belongs.
  EXPECT_EQ(zel::slotToJson(type, value.slot()).dump(), expected.dump()) << c.what;
}

// What zelcall prints: the same text, written as the value is walked.
TEST_P(JsonRoundTrip, StreamsTheTextTheTreeDumps) {
  const RoundTrip& c = GetParam();
  const TypeInfo& type = c.type();
  zel::AnyValue value(type);
  zel::jsonToSlot(Json::parse(c.input), type, value.slot(), "P");
  // The writer collects the text directly from the slot, with no Json tree in between; the tree's
  // dump serves only as the reference.
  zel::JsonWriter writer;
  zel::emitSlot(writer, type, value.slot());
  // The arguments ask for compact output (-1), leave non-ASCII characters unescaped (false), and
  // put a replacement character in place of invalid UTF-8 where the default would throw. The
  // writer has to match this form byte for byte, as in the row with umlauts and the euro sign.
  EXPECT_EQ(writer.text(), zel::slotToJson(type, value.slot()).dump(-1, ' ', false, Json::error_handler_t::replace))
      << c.what;
}

// Generated test names end in the row's index, so inserting a row renumbers those after it; the
// what text in the failure output identifies the row reliably.
INSTANTIATE_TEST_SUITE_P(Table, JsonRoundTrip, ::testing::ValuesIn(kRoundTrips));

// One input that must not convert, with the type it is read into.
struct Failure {
  const char* what;
  const TypeInfo& (*type)();
  const char* input;
  // With nullptr only the start of the message is checked, which has to be "P.value: ".
  const char* message;  // the whole message, path first
};

// Range rows sit just past a limit where they can: 128 for a byte, 65536 for an unsignedShort,
// 9223372036854775808 for a long. The path grows from the root P by .Name for a field and [n],
// counted from zero, for a list item, so [1,2,65536] fails at P[2]. Since whole messages are
// compared, a changed wording, a new enumerator of TZELVarType or a new field in one of the listed
// records means changing the rows that spell them out.
const Failure kFailures[] = {
    {"16-bit unsigned above range", &t<std::uint16_t>, "70000", "P: 70000 is out of range for unsignedShort"},
    {"16-bit unsigned below zero", &t<std::uint16_t>, "-1", "P: -1 is out of range for unsignedShort"},
    {"8-bit signed above range", &t<std::int8_t>, "128", "P: 128 is out of range for byte"},
    {"32-bit signed beyond range", &t<std::int32_t>, "2147483648", "P: 2147483648 is out of range for int"},
    {"64-bit beyond range", &t<std::int64_t>, "9223372036854775808", "P: 9223372036854775808 is out of range for long"},
    {"integer from a fraction", &t<std::int32_t>, "1.5", "P: expected an integer of int, got 1.5"},
    {"integer from text", &t<std::int32_t>, "\"5\"", "P: expected an integer of int, got \"5\""},
    {"boolean from a number", &t<bool>, "1", "P: expected true or false, got 1"},
    {"float from other text", &t<double>, "\"1,5\"",
     "P: expected a number of double (or \"NaN\", \"INF\", \"-INF\"), got \"1,5\""},
    {"string from a number", &t<std::string>, "5", "P: expected a string, got 5"},
    {"unknown enumerator", &t<TZELVarType>, "\"vtDate\"",
     "P: \"vtDate\" names no enumerator of TZELVarType (vtBoolean, vtInteger, vtFloat, vtString, vtVariant, vtArray)"},
    {"malformed date-time", &t<std::optional<zel::DateTime>>, "\"2024-13-01T00:00:00Z\"", "P: Ungültiger Monat: 13"},
    {"list from an object", &t<TVariableIDs>, "{}", "P: expected an array of unsignedShort, got {}"},
    {"list item out of range", &t<TVariableIDs>, "[1,2,65536]", "P[2]: 65536 is out of range for unsignedShort"},
    {"record from a scalar", &t<std::unique_ptr<TZELVarProfile>>, "3",
     "P: expected an object of TZELVarProfile or null, got 3"},
    {"unknown field, with the fields there are", &t<std::unique_ptr<TZELVarProfile>>, R"({"Digitz":1})",
     "P: no field \"Digitz\" in TZELVarProfile (did you mean Digits?) (its fields: ProfileName, Prefix, Suffix, "
     "MinValue, MaxValue, "
     "StepSize, Digits, NamedValues)"},
    {"field names are matched with case, and one in another case is suggested", &t<std::unique_ptr<TZELVarProfile>>,
     R"({"digits":1})",
     "P: no field \"digits\" in TZELVarProfile (did you mean Digits?) (its fields: ProfileName, Prefix, Suffix, "
     "MinValue, MaxValue, "
     "StepSize, Digits, NamedValues)"},
    {"a derived record lists its inherited fields too", &t<std::unique_ptr<TZELBasicModuleInformation>>,
     R"({"$type":"TZELModuleInformation","Vendorr":"V"})",
     "P: no field \"Vendorr\" in TZELModuleInformation (did you mean Vendor?) (its fields: ModuleID, ModuleName, "
     "ModuleType, "
     "ParentRequirements, ChildRequirements, Implemented, Vendor, Aliases, LibraryID)"},
    {"the path runs through records and lists", &t<std::unique_ptr<TZELVarProfile>>,
     R"({"NamedValues":[{"Value":1},{"Value":"two"}]})",
     "P.NamedValues[1].Value: expected an integer of int, got \"two\""},
    {"$type of an unrelated record", &t<std::unique_ptr<TZELBasicModuleInformation>>, R"({"$type":"TZELVarProfile"})",
     "P: \"TZELVarProfile\" is not a registered type derived from TZELBasicModuleInformation"},
    {"$type of an unregistered name", &t<std::unique_ptr<TZELBasicModuleInformation>>, R"({"$type":"TNoSuch"})",
     "P: \"TNoSuch\" is not a registered type derived from TZELBasicModuleInformation"},
    {"variant of an unknown type", &t<zel::Variant>, R"({"type":"xsd:decimal","value":1})",
     "P.type: \"decimal\" is not a variant type (byte, unsignedByte, short, unsignedShort, int, unsignedInt, long, "
     "float, double, boolean, string, dateTime, base64Binary)"},
    {"variant value out of its type's range", &t<zel::Variant>, R"({"type":"xsd:byte","value":300})",
     "P.value: 300 is out of range for byte"},
    {"variant object without value", &t<zel::Variant>, R"({"type":"xsd:int"})",
     "P: expected a variant object {\"type\": \"xsd:...\", \"value\": ...}, got {\"type\":\"xsd:int\"}"},
    {"variant bytes that are not Base64", &t<zel::Variant>, R"({"type":"xsd:base64Binary","value":"A*=="})",
     "P.value: not a Base64 text"},
    {"variant date-time that does not parse", &t<zel::Variant>, R"({"type":"xsd:dateTime","value":"2024-01-01"})",
     nullptr},
};

// A fixture of its own, because a parameterised suite has one parameter type and these rows must
// not run through the round-trip tests.
class JsonFailure : public ::testing::TestWithParam<Failure> {};

// Converts into a fresh slot and expects a ConversionError whose message fits the row.
TEST_P(JsonFailure, NamesThePathAndTheProblem) {
  const Failure& c = GetParam();
  SCOPED_TRACE(c.what);
  // Created outside the lambda, so that an exception from here is not taken for the expected
  // conversion error.
  zel::AnyValue value(c.type());
  using Message = testing::Matcher<const std::string&>;
  // Both branches are wrapped in Message because the conditional operator needs one common type,
  // and a string and a StartsWith matcher have none. Malformed JSON in a row would raise
  // nlohmann's own exception rather than a ConversionError, so inputs must be valid JSON.
  zeltest::expectError<zel::ConversionError>(
      [&] { zel::jsonToSlot(Json::parse(c.input), c.type(), value.slot(), "P"); },
      c.message != nullptr ? Message(std::string(c.message)) : Message(testing::StartsWith("P.value: ")));
}

// The prefix Table can be used again because the fixture name differs.
INSTANTIATE_TEST_SUITE_P(Table, JsonFailure, ::testing::ValuesIn(kFailures));

// The slots hold what the JSON says, not only something that prints the same.
TEST(JsonValues, FillsTheRecordObjectsThemselves) {
  // The slot of a record is the owning pointer itself. It starts out null, and the conversion has
  // to create the object. The type info passed and the variable pointed to must agree.
  std::unique_ptr<TZELVarProfile> profile;
  zel::jsonToSlot(Json::parse(R"({"StepSize":0.1,"NamedValues":[{"Value":-3,"Name":"low"}]})"),
                  TZELVarProfile::soapType(), &profile, "Profile");
  // Stops here on null, as the lines below dereference the pointer; the size check before
  // NamedValues[0] does the same for the list.
  ASSERT_NE(profile, nullptr);
  // Exact comparison with the float literal: 0.1f and the double 0.1 are different values, so this
  // holds only if the number was rounded to 32 bits.
  EXPECT_EQ(profile->StepSize, 0.1f);
  ASSERT_EQ(profile->NamedValues.size(), 1u);
  EXPECT_EQ(profile->NamedValues[0]->Value, -3);
  // The JSON used the wire name Name, yet the value lands in the member Name_; the table above
  // shows both spellings being read and Name_ being written.
  EXPECT_EQ(profile->NamedValues[0]->Name_, "low");

  // Declared as a pointer to the base record, so only $type in the JSON can make the conversion
  // create the derived one.
  std::unique_ptr<TZELBasicModuleInformation> info;
  zel::jsonToSlot(Json::parse(R"({"$type":"TZELModuleInformation","Vendor":"V"})"),
                  TZELBasicModuleInformation::soapType(), &info, "I");
  // The cast yields null if a plain base record was created, which the printed JSON alone would
  // not reveal as directly.
  const auto* extended = dynamic_cast<const UZELInstanceManager::TZELModuleInformation*>(info.get());
  ASSERT_NE(extended, nullptr);
  EXPECT_EQ(extended->Vendor, "V");
}

// For untyped numbers the notation and the size decide: 7 is Int32, 2147483648 is one past the
// 32-bit maximum and becomes Int64, and 7.0 is Float64 although its value is whole. With a type
// given, that type wins, so 7 as xsd:float is Float32.
TEST(JsonValues, VariantsHoldTheKindTheirJsonNames) {
  const struct {
    const char* input;
    zel::Variant::Kind kind;
  } cases[] = {
      {"null", zel::Variant::Kind::Unassigned},
      {"7", zel::Variant::Kind::Int32},
      {"2147483648", zel::Variant::Kind::Int64},
      {"7.0", zel::Variant::Kind::Float64},
      {"true", zel::Variant::Kind::Boolean},
      {"\"7\"", zel::Variant::Kind::String},
      {R"({"type":"xsd:unsignedShort","value":7})", zel::Variant::Kind::UInt16},
      {R"({"type":"xsd:float","value":7})", zel::Variant::Kind::Float32},
      {R"({"type":"xsd:dateTime","value":"2024-01-01T00:00:00Z"})", zel::Variant::Kind::DateTime},
      {R"({"type":"xsd:base64Binary","value":""})", zel::Variant::Kind::Bytes},
      {"[]", zel::Variant::Kind::Array},
  };
  for (const auto& c : cases) EXPECT_EQ(zel::jsonToVariant(Json::parse(c.input), "V").kind(), c.kind) << c.input;
}

TEST(JsonValues, NonFiniteFloatsBecomeTheirWireTexts) {
  // Starts at a number, so the check below passes only if the conversion really wrote a NaN. It
  // uses isnan because NaN compares unequal even to itself.
  double nan = 0;
  // A JSON string, not a number: JSON has no literal for non-finite values, so they travel as text
  // in both directions.
  zel::jsonToSlot(Json("NaN"), zel::typeOf<double>(), &nan, "F");
  EXPECT_TRUE(std::isnan(nan));
  const double inf = -std::numeric_limits<double>::infinity();
  EXPECT_EQ(zel::slotToJson(zel::typeOf<double>(), &inf), Json("-INF"));
}

// The lengths cover each padding case: one byte gives two = signs, two bytes give one, three give
// none. The last case has four bytes including 0 and values above 127, which would show a stop at
// a zero byte or a mix-up of signed characters: 00 FF 10 becomes AP8Q, and the remaining 80
// becomes gA==.
TEST(JsonValues, Base64BothWays) {
  const struct {
    std::vector<std::uint8_t> bytes;
    const char* text;
  } cases[] = {
      {{}, ""}, {{'f'}, "Zg=="}, {{'f', 'o'}, "Zm8="}, {{'f', 'o', 'o'}, "Zm9v"}, {{0, 0xFF, 0x10, 0x80}, "AP8QgA=="}};
  for (const auto& c : cases) {
    EXPECT_EQ(zel::base64Encode(c.bytes), c.text);
    EXPECT_EQ(zel::base64Decode(c.text), c.bytes) << c.text;
  }
  // In order: a length that is not a multiple of four, a single data character (6 bits, less than
  // a byte), padding before the end, and a stray character outside the alphabet.
  for (const char* bad : {"Zg=", "Z===", "Zg==Zg==", "Zm9v!"})
    EXPECT_THROW(zel::base64Decode(bad), zel::ConversionError) << bad;
}

// Scalars go by their schema name without the xsd: prefix, enumerations by their type name, and
// lists by the name of the item type followed by []. An optional date-time reads simply dateTime,
// with no sign that it may be absent.
TEST(JsonValues, TypeNamesForListings) {
  EXPECT_EQ(zel::typeDisplayName(zel::typeOf<std::uint16_t>()), "unsignedShort");
  EXPECT_EQ(zel::typeDisplayName(zel::typeOf<TZELVarType>()), "TZELVarType");
  EXPECT_EQ(zel::typeDisplayName(zel::typeOf<TZELNamedValues>()), "TZELNamedValue[]");
  EXPECT_EQ(zel::typeDisplayName(zel::typeOf<zel::Variant>()), "variant");
  EXPECT_EQ(zel::typeDisplayName(zel::typeOf<std::optional<zel::DateTime>>()), "dateTime");
}

}  // namespace

// Records, lists and variants as the codec writes and reads them.
#include "ClientTestSupport.h"
#include "CommaLocale.h"

#include "api/Registry.h"
#include "api/UZELVariableManager.h"
#include "client/soap/SoapReader.h"
#include "client/soap/SoapWriter.h"

#include <clocale>
#include <cmath>

namespace {

// A service of the test's own with the shapes the catalogue lacks.
class ITestShapes {
 public:
  // Nothing here implements this interface. Its methods are there for their signatures, which the
  // Op constants below are built on.
  virtual ~ITestShapes() = default;
  // Two record parameters, so that a test can pass one record twice, or a null beside a record.
  virtual void TwoValues(const TZELNamedValue* A, const TZELNamedValue* B) = 0;
  virtual void PutVariant(const zel::Variant& V) = 0;
  virtual void PutValue(const TZELVarValue* Value) = 0;
  virtual zel::Variant GetVariant() = 0;
  virtual TStringArray GetStrings() = 0;
  virtual TZELVarType GetKind() = 0;
  // The non-const reference makes Kind an in-out value: it is sent with the call and overwritten
  // from the response.
  virtual void SwapKind(TZELVarType& Kind) = 0;
  // The two Echo operations return the type they take, which lets a written request be read back
  // as if it were the response.
  virtual std::unique_ptr<TZELVarValue> EchoValue(const TZELVarValue* Value) = 0;
  virtual zel::Variant EchoVariant(const zel::Variant& V) = 0;
  static const zel::ServiceInfo& Service();
};

namespace shapes {
// Each constant pairs a method with its name on the wire and its parameter names in order; an
// operation without parameters leaves the list out. They are named constants because OperationList
// takes them as template arguments.
constexpr zel::Op<&ITestShapes::TwoValues> TwoValues{"TwoValues", {"A", "B"}};
constexpr zel::Op<&ITestShapes::PutVariant> PutVariant{"PutVariant", {"V"}};
constexpr zel::Op<&ITestShapes::PutValue> PutValue{"PutValue", {"Value"}};
constexpr zel::Op<&ITestShapes::GetVariant> GetVariant{"GetVariant"};
constexpr zel::Op<&ITestShapes::GetStrings> GetStrings{"GetStrings"};
constexpr zel::Op<&ITestShapes::GetKind> GetKind{"GetKind"};
constexpr zel::Op<&ITestShapes::SwapKind> SwapKind{"SwapKind", {"Kind"}};
constexpr zel::Op<&ITestShapes::EchoValue> EchoValue{"EchoValue", {"Value"}};
constexpr zel::Op<&ITestShapes::EchoVariant> EchoVariant{"EchoVariant", {"V"}};
}  // namespace shapes

}  // namespace

// A specialisation has to stand in a namespace that encloses zel, so the unnamed namespace is
// closed before it and the tests reopen one afterwards. It must also come before Service() below,
// whose operations<ITestShapes>() needs it. A new method of the interface needs an Op constant and
// a place in this list before find() can know it.
template <>
struct zel::OperationsOf<ITestShapes> : zel::OperationList<shapes::TwoValues, shapes::PutVariant, shapes::PutValue,
                                                           shapes::GetVariant, shapes::GetStrings, shapes::GetKind,
                                                           shapes::SwapKind, shapes::EchoValue, shapes::EchoVariant> {};

// Built on the first call and kept for the process, so all callers share one description and the
// reference stays valid.
const zel::ServiceInfo& ITestShapes::Service() {
  static const zel::ServiceInfo svc = zel::ServiceBuilder("ITestShapes").operations<ITestShapes>().build();
  return svc;
}

namespace zeltest {
namespace {

using zel::Argument;

const zel::ServiceInfo& variableService() { return IZELVariableManager::Service(); }
const zel::ServiceInfo& testService() { return ITestShapes::Service(); }

// The arguments go in parameter order. Each Argument has two slots: the first points to a plain
// value, a list or a variant, the second to a record, and the unused one is null. The result of
// find() is dereferenced unchecked, so op must be a name the service has.
std::string write(const zel::ServiceInfo& svc, std::string_view op, std::vector<Argument> args) {
  return zel::writeRequest(svc, *svc.find(op), args);
}

// Reads a response body for an operation of the service into a result slot.
template <class R>
R read(const zel::ServiceInfo& svc, std::string_view op, std::string body) {
  // Value-initialised, so whatever the reader leaves untouched shows up as zero, null or empty and
  // not as a stray value.
  R result{};
  std::vector<zel::ReceivedHeader> headers;
  // The empty braces stand where an operation's in-out arguments go; SwapKind is the case that
  // fills them. The headers are collected because the call wants a place for them, and are then
  // dropped.
  zel::readResponse(body, zel::serviceCatalogue(), svc, *svc.find(op), &result, {}, headers);
  return result;
}

// Follows one nested record through the writer: the parameter refers to the profile, the profile's
// list refers to its two items, and the three records themselves stand side by side after the
// operation element.
TEST(Codec, RecordHoldingAListOfTwoRecords) {
  TZELVarProfile profile;
  profile.ProfileName = "Temperatur";
  // The items get the values 0 and 1 and the names n0 and n1, so that a swapped order would show
  // below.
  for (int i = 0; i < 2; ++i) {
    auto nv = std::make_unique<TZELNamedValue>();
    nv->Value = i;
    nv->Name_ = "n" + std::to_string(i);
    profile.NamedValues.push_back(std::move(nv));
  }
  std::uint16_t id = 7;
  // The id is a plain value and takes the first slot, the profile is a record and takes the
  // second.
  SoapView v(write(variableService(), "SetVariableCustomProfile", {{&id, nullptr}, {nullptr, &profile}}));
  ASSERT_TRUE(v.ok());

  // The parameter is a bare reference.
  const auto args = children(v.operationNode());
  ASSERT_EQ(args.size(), 2u);
  const auto param = args[1];
  EXPECT_EQ(nameOf(param), (QName{"", "Profile"}));
  EXPECT_STREQ(attr(param, "", "href").value(), "#1");
  EXPECT_FALSE(attr(param, kXsi, "type"));
  EXPECT_FALSE(param.first_child());
  // Counting the attributes rules out any besides href, including ones the checks above do not
  // name.
  EXPECT_EQ(std::distance(param.attributes_begin(), param.attributes_end()), 1);

  // Three records after the operation element, numbered in the order they were met.
  const auto refs = v.references();
  // The profile is met first and gets id 1; its items follow as 2 and 3.
  ASSERT_EQ(refs.size(), 3u);
  const QName profileType{"urn:UZELTypes", "TZELVarProfile"};
  const QName namedType{"urn:UZELTypes", "TZELNamedValue"};
  EXPECT_EQ(nameOf(refs[0]), profileType);
  EXPECT_EQ(xsiType(refs[0]), profileType);
  EXPECT_STREQ(attr(refs[0], "", "id").value(), "1");
  // Starts at 1 because refs[0] is the profile. The item at index i has id i + 1 and value i - 1:
  // refs[1] carries id 2 and value 0.
  for (int i = 1; i <= 2; ++i) {
    EXPECT_EQ(nameOf(refs[i]), namedType);
    EXPECT_EQ(xsiType(refs[i]), namedType);
    EXPECT_EQ(std::string(attr(refs[i], "", "id").value()), std::to_string(i + 1));
    EXPECT_EQ(text(refs[i].child("Value")), std::to_string(i - 1));
    EXPECT_EQ(text(refs[i].child("Name")), "n" + std::to_string(i - 1)) << "Name_ travels as Name";
  }
  // "urn:UZELTypes" has one prefix, declared on the Body.
  EXPECT_STREQ(v.body().attribute("xmlns:NS2").value(), "urn:UZELTypes");

  // Fields in declaration order; the list with its item type and count.
  std::vector<std::string> fieldNames;
  for (auto f : children(refs[0])) fieldNames.emplace_back(f.name());
  // Pins the whole sequence, so a field added to TZELVarProfile, or moved within it, has to be
  // entered here as well.
  EXPECT_EQ(fieldNames, (std::vector<std::string>{"ProfileName", "Prefix", "Suffix", "MinValue", "MaxValue", "StepSize",
                                                  "Digits", "NamedValues"}));
  const auto list = refs[0].child("NamedValues");
  EXPECT_EQ(xsiType(list), (QName{std::string(kEncNs), "Array"}));
  const std::string arrayType = attr(list, kEncNs, "arrayType").value();
  EXPECT_EQ(arrayType, "NS2:TZELNamedValue[2]");
  // The prefix inside arrayType is plain text to an XML parser, so it means something only if it
  // is bound where the list stands.
  EXPECT_EQ(resolve(list, "NS2"), "urn:UZELTypes");
  const auto items = children(list);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_STREQ(attr(items[0], "", "href").value(), "#2");
  EXPECT_STREQ(attr(items[1], "", "href").value(), "#3");
  for (auto item : items) EXPECT_STREQ(item.name(), "item");
  for (auto r : refs) EXPECT_EQ(v.deref(r), pugi::xml_node{}) << "records hold no href themselves";
}

// A record is recognised by its address: the same pointer given twice yields two references to one
// element, and two distinct records yield two elements.
TEST(Codec, SameRecordTwiceIsWrittenOnce) {
  TZELNamedValue shared;
  shared.Value = 5;
  SoapView v(write(testService(), "TwoValues", {{nullptr, &shared}, {nullptr, &shared}}));
  const auto args = children(v.operationNode());
  ASSERT_EQ(args.size(), 2u);
  EXPECT_STREQ(attr(args[0], "", "href").value(), "#1");
  EXPECT_STREQ(attr(args[1], "", "href").value(), "#1");
  ASSERT_EQ(v.references().size(), 1u);
  // Following the second reference has to reach the one element that was written, with its value.
  EXPECT_EQ(text(v.deref(args[1]).child("Value")), "5");

  TZELNamedValue other;
  SoapView w(write(testService(), "TwoValues", {{nullptr, &shared}, {nullptr, &other}}));
  EXPECT_EQ(w.references().size(), 2u);
  // An absent record is nil, not a reference.
  SoapView n(write(testService(), "TwoValues", {{nullptr, nullptr}, {nullptr, &other}}));
  // The nil parameter uses up no number, so the record after it is still #1.
  const auto nargs = children(n.operationNode());
  EXPECT_STREQ(attr(nargs[0], kXsi, "nil").value(), "true");
  EXPECT_FALSE(attr(nargs[0], kXsi, "type"));
  EXPECT_STREQ(attr(nargs[1], "", "href").value(), "#1");
}

// An empty list is still written as an array with its item type and [0], both as a parameter and
// as a field of a record; it is neither left out nor marked nil.
TEST(Codec, EmptyListHasCountZero) {
  TVariableIDs none;
  SoapView v(write(variableService(), "GetVariables", {{&none, nullptr}}));
  const auto list = children(v.operationNode()).at(0);
  EXPECT_STREQ(attr(list, kEncNs, "arrayType").value(), "xsd:unsignedShort[0]");
  EXPECT_TRUE(children(list).empty());

  TZELVarProfile profile;
  std::uint16_t id = 1;
  SoapView p(write(variableService(), "SetVariableCustomProfile", {{&id, nullptr}, {nullptr, &profile}}));
  // The profile is the first and here the sole reference. With at() a missing element throws and
  // fails the test, where [] would be undefined.
  const auto named = p.references().at(0).child("NamedValues");
  EXPECT_STREQ(attr(named, kEncNs, "arrayType").value(), "NS2:TZELNamedValue[0]");
  EXPECT_TRUE(children(named).empty());
}

TEST(Codec, ListsReadFromElementChildren) {
  struct Case {
    const char* inner;
    TVariableIDs expected;
  };
  // The element names inside a list do not matter: item, x and a all count as entries. Nor does
  // the declared size: arrayType says 9, one child is there, and the list has one entry. 40000 and
  // 65535 lie beyond a signed 16-bit range and have to arrive unchanged.
  const Case cases[] = {
      {"<return xsi:type=\"SOAP-ENC:Array\"/>", {}},
      {"<return xsi:nil=\"true\"/>", {}},
      {"<return>   </return>", {}},
      {"<return><item>1</item><x>2</x><item>40000</item></return>", {1, 2, 40000}},
      {"<return SOAP-ENC:arrayType=\"xsd:unsignedShort[9]\"><a>65535</a></return>", {65535}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.inner);
    EXPECT_EQ(read<TVariableIDs>(variableService(), "GetVariableList", variableResponse("GetVariableList", c.inner)),
              c.expected);
  }
}

TEST(Codec, RecordFieldsMissingUnknownAndWrongCase) {
  // The fields come in another order than the record might declare them, with an unknown one in
  // front and a near miss, variableid, ahead of the real VariableID. The two correct spellings
  // that follow hold 12 and 13, and 12 wins by coming first.
  const auto v = read<std::unique_ptr<TZELVariable>>(
      variableService(), "GetVariable",
      variableResponse("GetVariable",
                       "<return><Unknown>1</Unknown><VariableIsBinary>true</VariableIsBinary>"
                       "<variableid>9</variableid><VariableID>12</VariableID><VariableID>13</VariableID></return>"));
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->VariableID, 12) << "names compared with case; the first match is taken";
  EXPECT_TRUE(v->VariableIsBinary);
  EXPECT_EQ(v->VariableProfile, nullptr) << "missing field keeps its zero value";
  EXPECT_FALSE(v->VariableUpdated.has_value());
  EXPECT_EQ(v->VariableValue, nullptr);

  // With the misspelt field alone there is no fallback to a match without case: the record exists,
  // because the element has content, but its id stays 0.
  const auto only = read<std::unique_ptr<TZELVariable>>(
      variableService(), "GetVariable", variableResponse("GetVariable", "<return><variableID>5</variableID></return>"));
  ASSERT_NE(only, nullptr);
  EXPECT_EQ(only->VariableID, 0);
}

TEST(Codec, AbsentRecordForms) {
  // Three of the forms carry a marker: nil as "true", nil as "1" despite real content, and the
  // older null in capitals. The last has none and is absent because the element is empty.
  for (const char* inner : {"<return xsi:nil=\"true\"/>", "<return xsi:nil=\"1\"><VariableID>3</VariableID></return>",
                            "<return xsi:null=\"TRUE\"/>", "<return/>"}) {
    SCOPED_TRACE(inner);
    EXPECT_EQ(
        read<std::unique_ptr<TZELVariable>>(variableService(), "GetVariable", variableResponse("GetVariable", inner)),
        nullptr);
  }
}

// Text arrives in pieces (plain, CDATA, around child elements); the pieces join in document
// order, and text counts as a child node when deciding whether an element is absent.
TEST(Codec, TextPiecesAndChildNodesInAnyMix) {
  // These snippets have no envelope around them, so each one that uses xsi has to declare the
  // prefix itself.
  const std::string xsi = " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"";
  struct TextCase {
    std::string xml;
    std::string expected;
  };
  // The text of a child element is not part of the value, an entity is decoded, and a line end of
  // \r\n reads as \n, as XML prescribes. White space is kept as it is, even where there is nothing
  // else.
  const TextCase texts[] = {
      {"<v>a<![CDATA[b]]>c</v>", "abc"},
      {"<v><![CDATA[b]]>c</v>", "bc"},
      {"<v><![CDATA[]]></v>", ""},
      {"<v>a<x>not text of v</x>b</v>", "ab"},
      {"<v> a &amp; b </v>", " a & b "},
      {"<v>x\r\ny</v>", "x\ny"},
      {"<v/>", ""},
      {"<v> </v>", " "},
      {"<v>\t\n </v>", "\t\n "},
  };
  for (const TextCase& c : texts) {
    SCOPED_TRACE(c.xml);
    std::string xml = c.xml;
    // A value no case expects, so that a reader which leaves the string alone fails on the cases
    // whose result is empty.
    std::string got = "unset";
    zel::readValueFromXml(xml, zel::serviceCatalogue(), zel::typeOf<std::string>(), &got);
    EXPECT_EQ(got, c.expected);
  }
  struct RecordCase {
    std::string xml;
    bool present;
  };
  // A record is present as soon as its element holds a child node, be it loose text or an empty
  // CDATA section; white space alone does not count. A marker of "true" overrides any content,
  // while one of "false" decides nothing and leaves the question to the content.
  const RecordCase records[] = {
      {"<v>only text</v>", true},
      {"<v><![CDATA[]]></v>", true},
      {"<v" + xsi + " xsi:nil=\"true\">text</v>", false},
      {"<v" + xsi + " xsi:nil=\"false\"/>", false},
      {"<v" + xsi + " xsi:nil=\"false\">text</v>", true},
      {"<v> \n </v>", false},
  };
  for (const RecordCase& c : records) {
    SCOPED_TRACE(c.xml);
    std::string xml = c.xml;
    std::unique_ptr<TZELVarValue> got;
    zel::readValueFromXml(xml, zel::serviceCatalogue(), zel::typeOf<std::unique_ptr<TZELVarValue>>(), &got);
    EXPECT_EQ(got != nullptr, c.present);
  }
}

// Only a nil marker in the XML Schema instance namespace (2001 or 1999) makes a value absent,
// whatever its prefix, wherever that prefix is declared, and whatever other markers stand
// before it.
TEST(Codec, NilMarkersCountInTheSchemaInstanceNamespaceOnly) {
  // A prefix that looks like any other but is bound to a foreign namespace, to show that the
  // attribute's local name alone is not enough.
  const std::string other = " xmlns:x=\"urn:other\"";
  const std::string inner = "<IndexInt>5</IndexInt>";
  struct Case {
    std::string value;            // the ValueIndex element of a TZELVarValue
    bool present;                 // in a record below the Body, where xsi is the schema instance
    bool presentWhereXsiIsOther;  // in a record that declares xsi as another namespace
  };
  // Take the second row: x:nil is foreign and must not end the search, so xsi:nil="true" counts
  // and the value is absent. In the record that rebinds xsi, the same marker is foreign too and
  // the value is present. The row with i:null declares its own prefix, so it is absent in both.
  // The last row has no prefix, and an attribute without one belongs to no namespace.
  const Case cases[] = {
      {"<ValueIndex" + other + " x:nil=\"true\">" + inner + "</ValueIndex>", true, true},
      {"<ValueIndex" + other + " x:nil=\"false\" xsi:nil=\"true\">" + inner + "</ValueIndex>", false, true},
      {"<ValueIndex" + other + " xsi:nil=\"false\" x:nil=\"true\">" + inner + "</ValueIndex>", true, true},
      {"<ValueIndex xsi:nil=\"true\">" + inner + "</ValueIndex>", false, true},
      {"<ValueIndex xmlns:i=\"http://www.w3.org/1999/XMLSchema-instance\" i:null=\"1\">" + inner + "</ValueIndex>",
       false, false},
      {"<ValueIndex xmlns:xsi=\"urn:other\" xsi:nil=\"true\">" + inner + "</ValueIndex>", true, true},
      {"<ValueIndex nil=\"true\">" + inner + "</ValueIndex>", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    // The first record resolves xsi at the Body; the second declares it itself, between the
    // Body and the marker.
    const std::string refs = "<NS2:TZELVarValue id=\"1\">" + c.value + "</NS2:TZELVarValue>" +
                             "<NS2:TZELVarValue id=\"2\" xmlns:xsi=\"urn:not-the-schema-instance\">" + c.value +
                             "</NS2:TZELVarValue>";
    // One response holds both records, each reached from a list item by its reference, so the same
    // value is read under two bindings of xsi.
    const auto vars = read<TZELVariables>(
        variableService(), "GetVariables",
        variableResponse("GetVariables",
                         "<return><item><VariableValue href=\"#1\"/></item><item><VariableValue href=\"#2\"/>"
                         "</item></return>",
                         refs));
    ASSERT_EQ(vars.size(), 2u);
    // Checks each pointer on the way before the expectations below go through it.
    ASSERT_TRUE(vars[0] && vars[0]->VariableValue && vars[1] && vars[1]->VariableValue);
    EXPECT_EQ(vars[0]->VariableValue->ValueIndex != nullptr, c.present);
    EXPECT_EQ(vars[1]->VariableValue->ValueIndex != nullptr, c.presentWhereXsiIsOther);
  }
}

// An element marked xsi:nil that has content anyway: a simple value reads its content (only an
// empty element is the zero value), a list its items; a record and a date-time are absent and
// a variant holds nothing, whatever the content. The same as a lone value and as a field.
template <class T>
T readLone(std::string xml) {
  // Reads one element into a fresh T, without an envelope, a service or an operation. The starting
  // value is T's zero value, so an absent value and an untouched one look the same here.
  T got{};
  zel::readValueFromXml(xml, zel::serviceCatalogue(), zel::typeOf<T>(), &got);
  return got;
}

TEST(Codec, NilWithContentIsReadByTheKindOfValue) {
  const std::string xsi = " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"";
  const std::string xsd = " xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"";
  // Builds an element v with the marker and the given content. The prefixes are declared on v
  // itself, as there is no outer element to do it.
  const auto nil = [&](std::string_view content, std::string_view marker = "true") {
    return "<v" + xsi + xsd + " xsi:nil=\"" + std::string(marker) + "\">" + std::string(content) + "</v>";
  };
  // Simple values: the content, in each form of the marker; empty, the zero value.
  for (const char* marker : {"true", "1", "TRUE"}) {
    // The content must win over each spelling of the marker for every simple type tried. 40000 and
    // -9000000000 need the full width of their types, and 2.5 and 0.25 are exact in binary, so
    // comparing with == is sound.
    SCOPED_TRACE(marker);
    EXPECT_EQ(readLone<std::int32_t>(nil("-7", marker)), -7);
    EXPECT_EQ(readLone<std::uint16_t>(nil("40000", marker)), 40000);
    EXPECT_EQ(readLone<std::int64_t>(nil("-9000000000", marker)), -9000000000);
    EXPECT_EQ(readLone<std::uint8_t>(nil("200", marker)), 200);
    EXPECT_EQ(readLone<double>(nil("2.5", marker)), 2.5);
    EXPECT_EQ(readLone<float>(nil("0.25", marker)), 0.25f);
    EXPECT_TRUE(readLone<bool>(nil("true", marker)));
    EXPECT_EQ(readLone<std::string>(nil("text", marker)), "text");
    EXPECT_EQ(readLone<TZELVarType>(nil("vtString", marker)), vtString);
  }
  EXPECT_EQ(readLone<std::int32_t>(nil("")), 0);
  EXPECT_EQ(readLone<std::int32_t>(nil(" ")), 0);
  EXPECT_EQ(readLone<std::string>(nil("")), "");
  EXPECT_EQ(readLone<std::string>(nil(" ")), "") << "white space alone is no content under the marker";
  // vtBoolean is the enumeration's zero value, which is what an empty element stands for.
  EXPECT_EQ(readLone<TZELVarType>(nil("")), vtBoolean);
  // Content that does not convert is an error, as without the marker.
  std::string bad = nil("x7");
  std::int32_t ignored = 0;
  // The marker excuses missing content, not malformed content: "x7" is still parsed as a number
  // and refused.
  EXPECT_THROW(zel::readValueFromXml(bad, zel::serviceCatalogue(), zel::typeOf<std::int32_t>(), &ignored),
               zel::ConversionError);
  // A list: its items.
  EXPECT_EQ(readLone<TVariableIDs>(nil("<item>1</item><item>2</item>")), (TVariableIDs{1, 2}));
  // A record, a date-time, a variant: nothing.
  EXPECT_EQ(readLone<std::unique_ptr<TZELVarIndex>>(nil("<IndexInt>5</IndexInt>")), nullptr);
  EXPECT_FALSE(readLone<std::optional<zel::DateTime>>(nil("2024-01-02T03:04:05Z")).has_value());
  // Tried with text and with child elements, since a variant that ignored the marker would have
  // something to read in either.
  for (const std::string& content : {std::string("5"), std::string("<V>1</V><V>2</V>")}) {
    SCOPED_TRACE(content);
    EXPECT_EQ(readLone<zel::Variant>(nil(content)).kind(), zel::Variant::Kind::Unassigned);
  }
  // A declared type does not change that: xsd:int with the content 5 is still nothing once the
  // marker is there.
  std::string typedVariant = "<v" + xsi + xsd + " xsi:type=\"xsd:int\" xsi:nil=\"true\">5</v>";
  EXPECT_EQ(readLone<zel::Variant>(typedVariant).kind(), zel::Variant::Kind::Unassigned);

  // The same as fields of a record in a response.
  const auto variable = read<std::unique_ptr<TZELVariable>>(
      variableService(), "GetVariable",
      variableResponse("GetVariable",
                       "<return><VariableID xsi:nil=\"true\">12</VariableID>"
                       "<VariableUpdated xsi:nil=\"true\">2024-01-02T03:04:05Z</VariableUpdated>"
                       "<VariableProfile xsi:nil=\"true\"><ProfileName>p</ProfileName></VariableProfile>"
                       "<VariableValue><ValueType xsi:nil=\"true\">vtInteger</ValueType>"
                       "<ValueInteger xsi:nil=\"true\">42</ValueInteger>"
                       "<ValueString xsi:nil=\"true\">kept</ValueString>"
                       "<ValueVariant xsi:nil=\"true\" xsi:type=\"xsd:int\">9</ValueVariant>"
                       "<ValueArray xsi:nil=\"true\"><item><ValueInteger>3</ValueInteger></item></ValueArray>"
                       "</VariableValue></return>"));
  ASSERT_NE(variable, nullptr);
  EXPECT_EQ(variable->VariableID, 12);
  EXPECT_FALSE(variable->VariableUpdated.has_value());
  EXPECT_EQ(variable->VariableProfile, nullptr);
  const TZELVarValue* value = variable->VariableValue.get();
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->ValueType, vtInteger);
  EXPECT_EQ(value->ValueInteger, 42);
  EXPECT_EQ(value->ValueString, "kept");
  EXPECT_EQ(value->ValueVariant.kind(), zel::Variant::Kind::Unassigned);
  // The size and the item are asserted first, because the last check indexes the list and goes
  // through the pointer.
  ASSERT_EQ(value->ValueArray.size(), 1u);
  ASSERT_NE(value->ValueArray[0], nullptr);
  EXPECT_EQ(value->ValueArray[0]->ValueInteger, 3);
}

TEST(Codec, ReferenceFoundAmongBodyChildren) {
  // The references form a tree: the result points to 1, which points to 2 and 3, and the list in 3
  // points to 4. Reading has to resolve a reference wherever a record can stand: as the result, as
  // a field and as a list item.
  const std::string refs =
      "<NS2:TZELVariable id=\"1\" xsi:type=\"NS2:TZELVariable\"><VariableID>4</VariableID>"
      "<VariableValue href=\"#2\"/><VariableProfile href=\"#3\"/></NS2:TZELVariable>"
      "<NS2:TZELVarValue id=\"2\"><ValueType>VTSTRING</ValueType><ValueString>x</ValueString></NS2:TZELVarValue>"
      "<NS2:TZELVarProfile id=\"3\"><NamedValues><item href=\"#4\"/></NamedValues></NS2:TZELVarProfile>"
      "<NS2:TZELNamedValue id=\"4\"><Name>on</Name><Value>1</Value></NS2:TZELNamedValue>";
  const auto v = read<std::unique_ptr<TZELVariable>>(variableService(), "GetVariable",
                                                     variableResponse("GetVariable", "<return href=\"#1\"/>", refs));
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->VariableID, 4);
  ASSERT_NE(v->VariableValue, nullptr);
  EXPECT_EQ(v->VariableValue->ValueType, vtString) << "enumerators compared without case";
  EXPECT_EQ(v->VariableValue->ValueString, "x");
  ASSERT_NE(v->VariableProfile, nullptr);
  ASSERT_EQ(v->VariableProfile->NamedValues.size(), 1u);
  EXPECT_EQ(v->VariableProfile->NamedValues[0]->Name_, "on");
  EXPECT_EQ(v->VariableProfile->NamedValues[0]->Value, 1);
}

// A peer may put referenced elements beside the Body instead of inside it; they are looked
// for among the Body's ancestors' children as well.
TEST(Codec, ReferenceFoundOutsideTheBody) {
  // Written out by hand because variableResponse puts its records inside the Body. NS2 is declared
  // on the envelope, where the elements beside the Body can use it too.
  std::string body =
      "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
      "xmlns:NS2=\"urn:UZELTypes\"><SOAP-ENV:Body>"
      "<NS1:GetVariableResponse xmlns:NS1=\"urn:UZELTypes-IZELVariableManager\"><return href=\"#1\"/>"
      "</NS1:GetVariableResponse></SOAP-ENV:Body>"
      "<NS2:TZELVariable id=\"1\"><VariableID>9</VariableID><VariableValue href=\"#2\"/></NS2:TZELVariable>"
      "<NS2:TZELVarValue id=\"2\"><ValueType>vtFloat</ValueType><ValueFloat>2.5</ValueFloat></NS2:TZELVarValue>"
      "</SOAP-ENV:Envelope>";
  const auto v = read<std::unique_ptr<TZELVariable>>(variableService(), "GetVariable", body);
  ASSERT_NE(v, nullptr);
  // 9 shows that the first reference was found outside the Body, and 2.5 below shows that one met
  // inside such an element is looked up in the same way.
  EXPECT_EQ(v->VariableID, 9);
  ASSERT_NE(v->VariableValue, nullptr);
  EXPECT_EQ(v->VariableValue->ValueType, vtFloat);
  EXPECT_EQ(v->VariableValue->ValueFloat, 2.5);
}

// A list sent by reference to a separate array element, as a result and as a record field.
TEST(Codec, ListFollowedThroughItsReference) {
  // The reference leads to an array element and not to a record, and the items are read from there
  // in their order.
  EXPECT_EQ(read<TVariableIDs>(variableService(), "GetVariableList",
                               variableResponse("GetVariableList", "<return href=\"#1\"/>",
                                                "<SOAP-ENC:Array id=\"1\" SOAP-ENC:arrayType=\"xsd:unsignedShort[3]\">"
                                                "<item>5</item><item>40000</item><item>6</item></SOAP-ENC:Array>")),
            (TVariableIDs{5, 40000, 6}));

  // Two steps lie between the profile and its named values: the field refers to the array, and
  // each of the array's items refers to a record.
  const std::string refs =
      "<NS2:TZELVarProfile id=\"1\"><NamedValues href=\"#2\"/></NS2:TZELVarProfile>"
      "<SOAP-ENC:Array id=\"2\" SOAP-ENC:arrayType=\"NS2:TZELNamedValue[2]\"><item href=\"#3\"/><item href=\"#4\"/>"
      "</SOAP-ENC:Array>"
      "<NS2:TZELNamedValue id=\"3\"><Name>off</Name><Value>0</Value></NS2:TZELNamedValue>"
      "<NS2:TZELNamedValue id=\"4\"><Name>on</Name><Value>1</Value></NS2:TZELNamedValue>";
  const auto v = read<std::unique_ptr<TZELVariable>>(
      variableService(), "GetVariable",
      variableResponse("GetVariable", "<return><VariableProfile href=\"#1\"/></return>", refs));
  ASSERT_NE(v, nullptr);
  ASSERT_NE(v->VariableProfile, nullptr);
  ASSERT_EQ(v->VariableProfile->NamedValues.size(), 2u);
  EXPECT_EQ(v->VariableProfile->NamedValues[0]->Name_, "off");
  EXPECT_EQ(v->VariableProfile->NamedValues[1]->Name_, "on");
  EXPECT_EQ(v->VariableProfile->NamedValues[1]->Value, 1);
}

// An enumerator the client does not know is no error where it is an operation's result or
// in-out value: it reads as the first enumerator. In a record field it is an error.
TEST(Codec, UnknownEnumeratorOutsideARecordReadsAsTheFirst) {
  // The namespace of the test's own service, which soapResponse has to be told.
  const std::string ns = "urn:UZELTypes-ITestShapes";
  // A known name is read first; without it, a reader that turned everything into the first
  // enumerator would pass the loop below.
  EXPECT_EQ(
      read<TZELVarType>(testService(), "GetKind", soapResponse("GetKindResponse", "<return>vtString</return>", ns)),
      vtString);
  // An unknown name, no text at all, and a number: "3" is not taken as an ordinal.
  for (const char* text : {"vtNoSuchType", "", "3"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(read<TZELVarType>(testService(), "GetKind",
                                soapResponse("GetKindResponse", std::string("<return>") + text + "</return>", ns)),
              vtBoolean);

    // Starts at another enumerator than the expected one, so that vtBoolean proves the value was
    // overwritten and not just left alone.
    TZELVarType kind = vtArray;
    const Argument inOut{&kind, nullptr};
    std::vector<zel::ReceivedHeader> headers;
    std::string body = soapResponse("SwapKindResponse", std::string("<Kind>") + text + "</Kind>", ns);
    // SwapKind returns nothing, so the result slot is null and the value comes back through the
    // one in-out argument.
    zel::readResponse(body, zel::serviceCatalogue(), testService(), *testService().find("SwapKind"), nullptr,
                      {&inOut, 1}, headers);
    EXPECT_EQ(kind, vtBoolean);
  }
  // In a record field the same unknown name ends the whole read, and the message carries the text
  // that did not fit.
  const auto e = expectError<zel::ConversionError>([&] {
    read<std::unique_ptr<TZELVariable>>(
        variableService(), "GetVariable",
        variableResponse("GetVariable",
                         "<return><VariableValue><ValueType>vtNoSuchType</ValueType></VariableValue></return>"));
  });
  EXPECT_STREQ(e.what(), "Ungültiges Eigenschaftselement: vtNoSuchType");
}

// A reference names the first element with its id among the Body's children, then among the
// children of the Body's ancestors, whatever order the references come in.
TEST(Codec, ReferencesFindTheFirstElementWithTheirId) {
  // Builds a record whose VariableID tells which of several elements with one id was taken.
  auto var = [](std::string_view id, int value) {
    return "<NS2:TZELVariable id=\"" + std::string(id) + "\"><VariableID>" + std::to_string(value) +
           "</VariableID></NS2:TZELVariable>";
  };
  // Ids are compared as text, so "07" and "7" are different elements. Id 1 appears twice, with 1
  // before 99, and the earlier one has to win.
  const std::string refs = var("1", 1) + var("2", 2) + var("1", 99) + var("b", 11) + var("07", 7) + var("7", 77);
  std::string body =
      variableResponse("GetVariables",
                       "<return><item href=\"#b\"/><item href=\"#2\"/><item href=\"#1\"/><item href=\"#07\"/>"
                       "<item href=\"#9\"/><item href=\"#7\"/><item href=\"#2\"/></return>",
                       refs);
  // After the Body, as children of the envelope: one only there, one that the Body holds too.
  const std::string outside =
      "<NS2:TZELVariable xmlns:NS2=\"urn:UZELTypes\" id=\"9\"><VariableID>9</VariableID></NS2:TZELVariable>"
      "<NS2:TZELVariable xmlns:NS2=\"urn:UZELTypes\" id=\"2\"><VariableID>222</VariableID></NS2:TZELVariable>";
  // Places the extra records right behind the closing Body tag. This relies on the response
  // spelling that tag exactly so; if find() missed it, the position would be meaningless. The
  // records declare NS2 themselves and so do not depend on where the prefix is bound.
  body.insert(body.find("</SOAP-ENV:Body>") + std::string_view("</SOAP-ENV:Body>").size(), outside);
  const auto vars = read<TZELVariables>(variableService(), "GetVariables", body);
  std::vector<int> ids;
  // A null record becomes -1, so an unresolved reference shows as a number in the comparison and
  // does not crash the test.
  for (const auto& v : vars) ids.push_back(v ? v->VariableID : -1);
  // Item by item: #b gives 11, #2 gives 2 from the Body and not 222 from outside, #1 gives 1 and
  // not 99, #07 gives 7, #9 is found just in the envelope, #7 gives 77, and #2 a second time gives
  // 2 again.
  EXPECT_EQ(ids, (std::vector<int>{11, 2, 1, 7, 9, 77, 2}));
}

TEST(Codec, VariantWrittenByWhatItHolds) {
  struct Case {
    zel::Variant value;
    const char* type;  // "" for nil
    const char* text;
  };
  // Each C++ type travels under its own schema type. The float is written with the digits of its
  // nearest double, so 0.1f shows as 0.100000001490116 and not as 0.1. Currency counts
  // ten-thousandths: 12345 becomes 1.2345, sent as a double. Unassigned and Null both become nil.
  const Case cases[] = {
      {zel::Variant{}, "", ""},
      {zel::Variant{zel::Variant::Null{}}, "", ""},
      {std::int8_t{-8}, "byte", "-8"},
      {std::uint8_t{200}, "unsignedByte", "200"},
      {std::int16_t{-300}, "short", "-300"},
      {std::uint16_t{40000}, "unsignedShort", "40000"},
      {std::int32_t{-70000}, "int", "-70000"},
      {std::uint32_t{4000000000u}, "unsignedInt", "4000000000"},
      {std::int64_t{-9000000000}, "long", "-9000000000"},
      {0.1f, "float", "0.100000001490116"},
      {1234.5, "double", "1234.5"},
      {zel::Variant::Currency{12345}, "double", "1.2345"},
      {true, "boolean", "true"},
      {false, "boolean", "false"},
      {std::string("a<b"), "string", "a<b"},
      {zel::Variant::Bytes{'M', 'a', 'n'}, "base64Binary", "TWFu"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // The cast is needed because the cases are const while the Argument slot takes a pointer to
    // non-const.
    SoapView v(write(testService(), "PutVariant", {{const_cast<zel::Variant*>(&c.value), nullptr}}));
    const auto e = children(v.operationNode()).at(0);
    if (*c.type == '\0') {
      EXPECT_STREQ(attr(e, kXsi, "nil").value(), "true");
      EXPECT_FALSE(attr(e, kXsi, "type"));
    } else {
      EXPECT_EQ(xsiType(e), (QName{std::string(kXsd), c.type}));
      EXPECT_EQ(text(e), c.text);
    }
  }
  // An error code has no form in the XML, so writing one throws and does not send something else
  // in its place.
  zel::Variant error{zel::Variant::ErrorCode{5}};
  EXPECT_THROW(write(testService(), "PutVariant", {{&error, nullptr}}), zel::ConversionError);
}

TEST(Codec, NumbersIgnoreACommaLocale) {
  // The locale has to be installed on the machine; where it is not, the test is skipped, not
  // failed.
  if (zeltest::setCommaLocale() == nullptr) GTEST_SKIP() << "no locale with a decimal comma is installed";
  // The locale belongs to the whole process. Restoring it in a destructor also covers the early
  // return of a failing ASSERT, so later tests do not inherit the comma.
  struct Restore {
    ~Restore() { std::setlocale(LC_ALL, "C"); }
  } restore;
  // Makes sure the comma is really in force, as the checks below would prove nothing with a
  // decimal point.
  ASSERT_EQ(*std::localeconv()->decimal_point, ',');
  zel::Variant d = 1234.5;
  SoapView v(write(testService(), "PutVariant", {{&d, nullptr}}));
  EXPECT_EQ(text(children(v.operationNode()).at(0)), "1234.5");
  zel::Variant t = true;
  SoapView b(write(testService(), "PutVariant", {{&t, nullptr}}));
  EXPECT_EQ(text(children(b.operationNode()).at(0)), "true");

  // Reading, too, takes "." whatever the locale.
  const auto r = read<zel::Variant>(
      testService(), "GetVariant",
      soapResponse("GetVariantResponse", "<return xsi:type=\"xsd:double\">2.5</return>", "urn:UZELTypes-ITestShapes"));
  // get() gives null when the variant holds another type, so this both checks the type and guards
  // the dereference after it.
  ASSERT_NE(r.get<double>(), nullptr);
  EXPECT_EQ(*r.get<double>(), 2.5);
}

TEST(Codec, VariantReadByItsType) {
  const std::string xsd = " xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"";
  const std::string xsi = " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"";
  struct Case {
    std::string xml;
    zel::Variant expected;
  };
  // Reading does not mirror writing: byte, short and unsignedShort all widen to int32, and float
  // becomes double, while unsignedInt and long keep their own types. The type counts by its
  // namespace, whatever the prefix: s:int is a number, u:int from a foreign namespace leaves "12"
  // a string, and so does having no type at all.
  const Case cases[] = {
      {"<v" + xsi + xsd + " xsi:type=\"xsd:unsignedShort\">40000</v>", std::int32_t{40000}},
      {"<v" + xsi + xsd + " xsi:type=\"xsd:byte\">-5</v>", std::int32_t{-5}},
      {"<v" + xsi + xsd + " xsi:type=\"xsd:short\">7</v>", std::int32_t{7}},
      {"<v" + xsi + xsd + " xsi:type=\"xsd:int\">-7</v>", std::int32_t{-7}},
      {"<v" + xsi + xsd + " xsi:type=\"xsd:unsignedInt\">4000000000</v>", std::uint32_t{4000000000u}},
      {"<v" + xsi + xsd + " xsi:type=\"xsd:long\">-9000000000</v>", std::int64_t{-9000000000}},
      {"<v" + xsi + xsd + " xsi:type=\"xsd:float\">0.5</v>", 0.5},
      {"<v" + xsi + xsd + " xsi:type=\"xsd:double\">1E20</v>", 1E20},
      {"<v" + xsi + " xmlns:s=\"http://www.w3.org/2001/XMLSchema\" xsi:type=\"s:int\">3</v>", std::int32_t{3}},
      // The schema of 1999, as older peers write it.
      {"<v" + xsi + " xmlns:xsd=\"http://www.w3.org/1999/XMLSchema\" xsi:type=\"xsd:int\">3</v>", std::int32_t{3}},
      {"<v xmlns:xsi=\"http://www.w3.org/1999/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/1999/XMLSchema\" "
       "xsi:type=\"xsd:int\">4</v>",
       std::int32_t{4}},
      {"<v>40000</v>", std::string("40000")},
      {"<v" + xsi + xsd + " xsi:type=\"xsd:string\">12</v>", std::string("12")},
      {"<v" + xsi + " xmlns:u=\"urn:other\" xsi:type=\"u:int\">12</v>", std::string("12")},
      {"<v" + xsi + " xsi:nil=\"true\"/>", zel::Variant{}},
      {"<v/>", zel::Variant{}},
      // White space alone is a string's value, and nothing for any other type.
      {"<v" + xsi + xsd + " xsi:type=\"xsd:string\"> </v>", std::string(" ")},
      {"<v" + xsi + " xmlns:s=\"http://www.w3.org/1999/XMLSchema\" xsi:type=\"s:string\">\t\n</v>",
       std::string("\t\n")},
      {"<v" + xsi + xsd + " xsi:type=\"xsd:string\" xsi:nil=\"true\"> </v>", zel::Variant{}},
      {"<v> </v>", zel::Variant{}},
      {"<v" + xsi + xsd + " xsi:type=\"xsd:int\"> </v>", zel::Variant{}},
      {"<v" + xsi + xsd + " xsi:type=\"xsd:double\">\n</v>", zel::Variant{}},
      {"<v" + xsi + " xmlns:u=\"urn:other\" xsi:type=\"u:string\"> </v>", zel::Variant{}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xml);
    std::string xml = c.xml;
    zel::Variant got;
    zel::readValueFromXml(xml, zel::serviceCatalogue(), zel::typeOf<zel::Variant>(), &got);
    // Compared separately, so that a value of the wrong type is reported as such, whatever ==
    // makes of equal numbers of different types.
    EXPECT_EQ(got.kind(), c.expected.kind());
    EXPECT_TRUE(got == c.expected);
  }
}

// A string of nothing but white space, declared or in a variant, comes back exactly as the
// writer put it: the request is read back as the answer of an operation that echoes it.
TEST(Codec, WhiteSpaceStringsRoundTrip) {
  // The strings with \r are the hard ones: a parser turns a raw \r\n into \n, so they survive only
  // if the writer puts the carriage return in some other form than the bare character.
  for (const std::string blank : {" ", "  ", "\t", "\n", "\r\n", " \t\r\n "}) {
    // PrintToString shows the blanks as quoted, escaped text, so a failure tells which string it
    // was.
    SCOPED_TRACE(testing::PrintToString(blank));
    TZELVarValue sent;
    sent.ValueString = blank;
    sent.ValueVariant = blank;
    // The written request goes straight in as the response body. That works because the reader
    // takes the operation's parameter element as the result.
    const auto value = read<std::unique_ptr<TZELVarValue>>(testService(), "EchoValue",
                                                           write(testService(), "EchoValue", {{nullptr, &sent}}));
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->ValueString, blank);
    ASSERT_NE(value->ValueVariant.get<std::string>(), nullptr);
    EXPECT_EQ(*value->ValueVariant.get<std::string>(), blank);

    // The same string as a lone variant, without a record and its reference in between.
    zel::Variant v = blank;
    const auto back =
        read<zel::Variant>(testService(), "EchoVariant", write(testService(), "EchoVariant", {{&v, nullptr}}));
    ASSERT_NE(back.get<std::string>(), nullptr);
    EXPECT_EQ(*back.get<std::string>(), blank);
  }
}

TEST(Codec, VariantDateTimeRoundTrip) {
  // A leap day with milliseconds and an offset from UTC, each of which would be changed or lost if
  // the value were rounded or converted to another zone on the way.
  std::string xml =
      "<v xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
      "xsi:type=\"xsd:dateTime\">2024-02-29T23:59:58.123+01:00</v>";
  zel::Variant got;
  zel::readValueFromXml(xml, zel::serviceCatalogue(), zel::typeOf<zel::Variant>(), &got);
  ASSERT_NE(got.get<zel::DateTime>(), nullptr);
  // The variant just read is written unchanged, so the text below depends on the reader and the
  // writer together.
  SoapView v(write(testService(), "PutVariant", {{&got, nullptr}}));
  const auto e = children(v.operationNode()).at(0);
  EXPECT_EQ(xsiType(e), (QName{std::string(kXsd), "dateTime"}));
  EXPECT_EQ(text(e), "2024-02-29T23:59:58.123+01:00") << "written back with the text it was read from";
}

}  // namespace
}  // namespace zeltest

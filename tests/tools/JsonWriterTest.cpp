// The streaming writer gives, byte for byte, what a tree of the same value dumps: zelcall's
// output did not change when it stopped building the tree.
#include "client/json/JsonWriter.h"
#include "tools/common/JsonValues.h"
#include "tools/zelcall/Describe.h"

#include "api/Registry.h"
#include "api/UZELVariableManager.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace {

using zel::Json;

// Checks the streaming JSON writer against the nlohmann tree: the same value goes through the
// writer's events and through the tree's dump, and the two texts must match. Strings and numbers
// go in directly, parsed trees go through emitTree, and the services' registered types go through
// emitSlot on one side and slotToJson on the other. The usual reference is the compact dump, which
// leaves non-ASCII text as it is and replaces invalid UTF-8 instead of throwing, so that malformed
// strings can be compared too.
std::string dumped(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

std::string written(const std::string& text) {
  zel::JsonWriter w;
  w.string(text);
  return w.text();
}

std::string writtenNumber(double v) {
  zel::JsonWriter w;
  w.number(v);
  return w.text();
}

// A tree's value as the writer's events, in the tree's order.
void emitTree(zel::JsonSink& out, const Json& j) {
  // Recurses once per nesting level and sends a key just before its value, the order in which the
  // writer needs them.
  switch (j.type()) {
    case Json::value_t::object:
      out.beginObject();
      for (const auto& [key, value] : j.items()) {
        out.key(key);
        emitTree(out, value);
      }
      return out.endObject();
    case Json::value_t::array:
      out.beginArray();
      for (const Json& item : j) emitTree(out, item);
      return out.endArray();
    case Json::value_t::string:
      return out.string(j.get_ref<const std::string&>());
    case Json::value_t::boolean:
      return out.boolean(j.get<bool>());
    // The tree keeps signed and unsigned integers apart, and the parser stores 7 as unsigned, so
    // both cases are needed. Going through double instead would lose digits above 2^53.
    case Json::value_t::number_integer:
      return out.integer(j.get<std::int64_t>());
    case Json::value_t::number_unsigned:
      return out.unsignedInteger(j.get<std::uint64_t>());
    case Json::value_t::number_float:
      return out.number(j.get<double>());
    default:
      return out.null();
  }
}

TEST(JsonWriter, StringsAsTheTreeDumpsThem) {
  // The string with a nul inside is built with its length, 12, because a plain literal would end
  // at the nul after 4 bytes.
  const std::string cases[] = {
      "",
      "plain",
      "\"quoted\" \\ back",
      std::string("\b\f\n\r\t\x01\x1f\x7f", 8),
      std::string("nul \0 inside", 12),
      "äöü € 𝄞",
      "\xC3",      // a lead byte at the end
      "\xC3(",     // a lead byte and no continuation
      "\xE2\x82",  // broken off at the end
      "\xE2\x82x\xE2\x82\xAC",
      "\xED\xA0\x80",      // a surrogate
      "\xE0\x80\xAF",      // an overlong form
      "\xF4\x90\x80\x80",  // above U+10FFFF
      "\xC0\xAF \xF5 \xFF \x80\x80",
      "\xF0\x9F\x98",
  };
  for (const std::string& s : cases) EXPECT_EQ(written(s), dumped(Json(s))) << s;
}

// Random bytes, weighted towards the ones UTF-8 is made of, against the tree's dump.
TEST(JsonWriter, RandomBytesAsTheTreeDumpsThem) {
  // The fixed seed gives the same strings on every run, so a failure can be repeated.
  std::mt19937 random(20240501);
  const unsigned char pool[] = {'a',  '"',  '\\', '\n', 0x01, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF,
                                0xC0, 0xC2, 0xDF, 0xE0, 0xE1, 0xED, 0xEF, 0xF0, 0xF1, 0xF4, 0xF5, 0xFF};
  for (int n = 0; n < 20000; ++n) {
    // Lengths run from 0 to 11, long enough for several sequences in a row and short enough that
    // many are cut off at the end.
    std::string s(random() % 12, '\0');
    // One byte in three is drawn from all 256 values, the others from the pool. Purely random
    // bytes would seldom form a valid or nearly valid multi-byte sequence.
    for (char& c : s) c = static_cast<char>(random() % 3 == 0 ? random() % 256 : pool[random() % sizeof pool]);
    ASSERT_EQ(written(s), dumped(Json(s))) << ::testing::PrintToString(s);
  }
}

TEST(JsonWriter, NumbersAsTheTreeDumpsThem) {
  // Includes the negative zero, whose sign must survive, the smallest subnormal (5e-324), both
  // ends of the range, and 0.1f widened to double, which needs far more digits than 0.1.
  const double cases[] = {0.0,
                          -0.0,
                          1.0,
                          -1.5,
                          0.1,
                          1e-7,
                          1e21,
                          1e15,
                          123456789012345678.0,
                          5e-324,
                          std::numeric_limits<double>::max(),
                          std::numeric_limits<double>::lowest(),
                          static_cast<double>(0.1f),
                          21.5 + 0.01 * 7};
  for (const double v : cases) EXPECT_EQ(writtenNumber(v), dumped(Json(v))) << v;
  std::mt19937_64 random(7);
  for (int n = 0; n < 20000; ++n) {
    std::uint64_t bits = random();
    double v = 0;
    // Random bits instead of random values spread the numbers over all exponents. About one
    // pattern in 2048 is an infinity or a NaN, which JSON cannot express as a number.
    std::memcpy(&v, &bits, sizeof v);
    if (!std::isfinite(v)) continue;
    ASSERT_EQ(writtenNumber(v), dumped(Json(v))) << bits;
  }
  const std::int64_t integers[] = {0, -1, std::numeric_limits<std::int64_t>::min(),
                                   std::numeric_limits<std::int64_t>::max()};
  for (const std::int64_t v : integers) {
    zel::JsonWriter w;
    w.integer(v);
    EXPECT_EQ(w.text(), dumped(Json(v)));
  }
  zel::JsonWriter u;
  // Passed through a signed integer, this value would come out as -1.
  u.unsignedInteger(std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(u.text(), "18446744073709551615");
}

TEST(JsonWriter, CommasBetweenMembersAndItemsOnly) {
  // An empty container still counts as a value: the key after "a":[] gets a comma, while the first
  // item inside a new container gets none.
  zel::JsonWriter w;
  w.beginObject();
  w.key("a");
  w.beginArray();
  w.endArray();
  w.key("b");
  w.beginObject();
  w.endObject();
  w.key("c\"");
  w.beginArray();
  w.integer(1);
  w.beginArray();
  w.null();
  w.endArray();
  w.boolean(false);
  w.endArray();
  w.endObject();
  w.raw("\n");
  EXPECT_EQ(w.text(), "{\"a\":[],\"b\":{},\"c\\\"\":[1,[null],false]}\n");
}

// Indented, as dump(2) indents: nested containers, empty ones as "[]" and "{}", keys with ": ".
TEST(JsonWriter, IndentedAsTheTreeDumpsIt) {
  const char* cases[] = {
      R"({"a":[],"b":{},"c\"":[1,[null],false],"d":{"e":{"f":[{}]}}})",
      "[]",
      "{}",
      "[[[]]]",
      R"([{"x":1.5,"y":"\u0001"},[],"z"])",
      "7",
      R"("text")",
  };
  for (const char* text : cases) {
    const Json tree = Json::parse(text);
    zel::JsonWriter indented(zel::JsonLayout::Indented);
    emitTree(indented, tree);
    EXPECT_EQ(indented.text(), tree.dump(2, ' ', false, Json::error_handler_t::replace)) << text;
    zel::JsonWriter compact;
    emitTree(compact, tree);
    EXPECT_EQ(compact.text(), dumped(tree)) << text;
  }
}

// Every record and enumeration the services register, at its zero value, both ways.
TEST(JsonWriter, EveryRegisteredTypeAsTheTreeDumpsIt) {
  std::size_t records = 0;
  for (const zel::TypeInfo* t : zel::zelcall::describedTypes()) {
    zel::AnyValue value(*t);
    if (t->kind == zel::Kind::Record) {
      // Gives the slot a created record, so that the comparison covers the record's members and
      // not just an empty slot.
      t->recordInfo->slotSet(value.slot(), t->recordInfo->create());
      ++records;
    }
    zel::JsonWriter w;
    zel::emitSlot(w, *t, value.slot());
    EXPECT_EQ(w.text(), dumped(zel::slotToJson(*t, value.slot()))) << t->xmlName;
    zel::JsonWriter indented(zel::JsonLayout::Indented);
    zel::emitSlot(indented, *t, value.slot());
    EXPECT_EQ(indented.text(), zel::slotToJson(*t, value.slot()).dump(2)) << t->xmlName;
  }
  // Without this, an empty type list would let the loop pass without comparing a thing.
  EXPECT_GT(records, 20u);
}

// A large value goes out through the stream in pieces and arrives whole.
TEST(JsonWriter, StreamsALargeValueThroughAFile) {
  TZELVariables vars;
  for (int i = 0; i < 3000; ++i) {
    auto v = std::make_unique<TZELVariable>();
    v->VariableID = static_cast<std::uint16_t>(i);
    v->VariableValue = std::make_unique<TZELVarValue>();
    v->VariableValue->ValueType = vtString;
    v->VariableValue->ValueString = "Wohnzimmer \xE2\x82\xAC " + std::to_string(i);
    vars.push_back(std::move(v));
  }
  const zel::TypeInfo& type = zel::typeOf<TZELVariables>();
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  {
    zel::JsonWriter w(file);
    zel::emitSlot(w, type, &vars);
    // The text must have left the writer before the file's position is read below.
    EXPECT_TRUE(w.flush());
  }
  // The file is binary and was written from its start, so its position is the number of bytes
  // written.
  std::string text(static_cast<std::size_t>(std::ftell(file)), '\0');
  // C also requires repositioning between writing and reading on the same stream.
  std::rewind(file);
  ASSERT_EQ(std::fread(text.data(), 1, text.size(), file), text.size());
  std::fclose(file);
  EXPECT_GT(text.size(), 256u * 1024);
  EXPECT_EQ(text, dumped(zel::slotToJson(type, &vars)));
}

}  // namespace

// Values as a program prints them with the library alone: the JSON text zelcall prints, and a
// variant as a person reads it.
#include "api/UZELInstanceManager.h"
#include "api/UZELVariableManager.h"
#include "client/json/ValueJson.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

TEST(ValueJson, VariantsPrintAsTextOrJson) {
  const struct {
    zel::Variant value;
    // Equal to json in every row but the plain string, which prints here without quotes or
    // escapes. Inside the array the string keeps its quotes even as text, and the 64-bit integer
    // carries its type in both forms, while the 32-bit one prints bare.
    const char* text;  // toString and operator<<
    const char* json;
  } cases[] = {
      {std::string("Küche \"A\""), "Küche \"A\"", R"("Küche \"A\"")"},
      {std::int32_t{-5}, "-5", "-5"},
      {1.5, "1.5", "1.5"},
      {true, "true", "true"},
      {zel::Variant{}, "null", "null"},
      {std::int64_t{5'000'000'000}, R"({"type":"xsd:long","value":5000000000})",
       R"({"type":"xsd:long","value":5000000000})"},
      {zel::Variant::Array{std::int32_t{1}, std::string("a")}, R"([1,"a"])", R"([1,"a"])"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(zel::toString(c.value), c.text);
    EXPECT_EQ(zel::toJson(c.value), c.json);
    std::ostringstream out;
    out << c.value;
    EXPECT_EQ(out.str(), c.text);
  }
}

TEST(ValueJson, RecordsPrintAsTheirJsonObject) {
  TZELNamedValue on;
  on.Value = 1;
  on.Name_ = "on";
  EXPECT_EQ(zel::toJson(on), R"({"Value":1,"Name_":"on"})");
  // Indented puts each member on its own line, two spaces in, with a space after the colon and no
  // line break at the end.
  EXPECT_EQ(zel::toJson(on, zel::JsonLayout::Indented), "{\n  \"Value\": 1,\n  \"Name_\": \"on\"\n}");
  std::ostringstream out;
  out << on;
  EXPECT_EQ(out.str(), R"({"Value":1,"Name_":"on"})");

  TZELVariable v;
  v.VariableID = 7;
  // The value is held by pointer, so it has to be created before its fields are set.
  v.VariableValue = std::make_unique<TZELVarValue>();
  v.VariableValue->ValueType = vtString;
  v.VariableValue->ValueString = "x";
  const std::string json = zel::toJson(v);
  // Members left unset print as null instead of being dropped. Only the start is compared, so
  // later members may change freely.
  EXPECT_TRUE(json.starts_with(R"({"VariableID":7,"VariableProfile":null,"VariableUpdated":null,)")) << json;
  EXPECT_NE(json.find(R"("ValueType":"vtString")"), std::string::npos) << json;
}

TEST(ValueJson, ADerivedRecordNamesItsType) {
  TZELModuleInformation info;
  info.ModuleID = "{M}";
  // Through the base reference the static type no longer tells which record it is, so "$type"
  // comes first; the records above, passed as their own type, print without it.
  const TZELBasicModuleInformation& base = info;
  EXPECT_TRUE(zel::toJson(base).starts_with(R"({"$type":"TZELModuleInformation","ModuleID":"{M}")"))
      << zel::toJson(base);
}

TEST(ValueJson, SimpleValuesAndListsPrintByTheirType) {
  // 40000 is above 32767: an element narrowed to signed 16 bits would print as -25536.
  EXPECT_EQ(zel::toJson(TVariableIDs{1, 40000}), "[1,40000]");
  EXPECT_EQ(zel::toJson(vtFloat), R"("vtFloat")");
  EXPECT_EQ(zel::toJson(std::string("a\nb")), R"("a\nb")");
}

}  // namespace

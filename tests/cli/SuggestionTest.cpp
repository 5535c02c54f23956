// "did you mean": a slip of one or two letters, or of letter case, finds its name; a word far
// from every name, or as close to two, finds none.
#include "cli/Suggestion.h"

#include <gtest/gtest.h>

#include <array>
#include <string_view>

namespace {

constexpr std::array<std::string_view, 5> kNames = {"IZELVariableManager", "IZELScriptManager", "GetVariable",
                                                    "GetVariables", "ReadVariableBoolean"};

TEST(Suggestion, FindsTheNameASlipWasMeantAs) {
  const struct {
    std::string_view word;
    std::string_view expected;  // empty: no suggestion
  } cases[] = {
      {"IZELVariableManger", "IZELVariableManager"},  // a letter left out
      {"getvariable", "GetVariable"},                 // letter case only
      {"GetVaraible", "GetVariable"},                 // two letters swapped
      {"ReadVariableBolean", "ReadVariableBoolean"},
      {"GetVariablesX", "GetVariables"},
      {"IZELObjectManager", ""},  // far from every name
      {"Get", ""},                // too short to guess from
      {"GetVariablez", ""},       // one edit from GetVariables and from GetVariable: no guess
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    const auto found = zel::cli::closestName(c.word, kNames);
    if (c.expected.empty()) {
      EXPECT_FALSE(found.has_value()) << *found;
    } else {
      ASSERT_TRUE(found.has_value());
      EXPECT_EQ(*found, c.expected);
    }
  }
  EXPECT_EQ(zel::cli::didYouMean("getvariable", kNames), " (did you mean GetVariable?)");
  EXPECT_EQ(zel::cli::didYouMean("Nothing", kNames), "");
}

}  // namespace

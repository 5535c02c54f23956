// Integer texts of a response: the plain digits the kernel writes are read directly, every
// other text by the general rule; both must agree.
#include "client/base/Errors.h"
#include "client/types/ValueText.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

std::optional<std::int64_t> read64(const std::string& text) {
  try {
    return zel::parseWireInt64(text);
  } catch (const zel::ConversionError& e) {
    EXPECT_EQ(std::string(e.what()), "'" + text + "' ist kein gültiger Integerwert");
    return std::nullopt;
  }
}

// White space around a text sends it down the general rule: each case is read both ways.
TEST(WireInteger, PlainDigitsAndTheGeneralRuleAgree) {
  struct Case {
    const char* text;
    std::optional<std::int64_t> expected;
  };
  const Case cases[] = {
      {"0", 0},
      {"-0", 0},
      {"007", 7},
      {"-42", -42},
      {"123456789012345678", 123456789012345678},
      {"-123456789012345678", -123456789012345678},
      {"1234567890123456789", 1234567890123456789},
      {"9223372036854775807", INT64_MAX},
      {"-9223372036854775808", INT64_MIN},
      {"9223372036854775808", std::nullopt},
      {"+5", 5},
      {"-", std::nullopt},
      {"--5", std::nullopt},
      {"5-", std::nullopt},
      {"1 2", std::nullopt},
      {"0x10", std::nullopt},
      {"١٢", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(read64(c.text), c.expected);
    EXPECT_EQ(read64(std::string("\t ") + c.text + "\r\n"), c.expected);
  }
}

TEST(WireInteger, ThirtyTwoBitRange) {
  EXPECT_EQ(zel::parseWireInteger("4294967295"), 4294967295);
  EXPECT_EQ(zel::parseWireInteger("-2147483648"), -2147483648);
  for (const char* text : {"4294967296", "-2147483649", "123456789012345678"}) {
    SCOPED_TRACE(text);
    EXPECT_THROW((void)zel::parseWireInteger(text), zel::ConversionError);
  }
}

}  // namespace

/*
 * Checks the conversions from text to integer, float, extended and Boolean against tables of
 * inputs, where an empty expected value means that a ConversionError must be thrown. Three
 * parameterized suites cover the accepted spellings, one table row to a test. The NumberRange
 * tests run the same long or extreme texts through the float, extended and Boolean conversions
 * side by side, because one text may be too large for a double and still be a valid extended or
 * Boolean value.
 */
#include "access/TextToNumber.h"

#include "client/base/Errors.h"

#include "ExpectError.h"

#include <gtest/gtest.h>

#include <vector>

#include <cfloat>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

using zel::access::textToBoolean;
using zel::access::textToExtended;
using zel::access::textToFloat;
using zel::access::textToInteger;

namespace {

struct IntegerCase {
  const char* text;
  std::optional<std::int32_t> expected;  // none: a conversion error
};

// Holds no state; it ties the row type to the suite, so that each row of the table runs and fails
// as a test of its own.
class TextToInteger : public testing::TestWithParam<IntegerCase> {};

TEST_P(TextToInteger, FollowsTheRule) {
  const IntegerCase& c = GetParam();
  if (c.expected) {
    EXPECT_EQ(textToInteger(c.text), *c.expected) << c.text;
  } else {
    SCOPED_TRACE(c.text);
    // The message must quote the rejected text, so "80x" has to appear in it as '80x'.
    zeltest::expectError<zel::ConversionError>([&] { (void)textToInteger(c.text); },
                                               testing::HasSubstr(std::string("'") + c.text + "'"));
  }
}

// Hexadecimal digits fill a 32-bit pattern, so $80000000 is the smallest integer and $FFFFFFFF is
// -1, while decimal 2147483648 is out of range. $100000000 needs a 33rd bit and fails, but
// $000000001 passes because leading zeros do not count. Leading spaces are accepted; a leading tab
// or a trailing space is not.
INSTANTIATE_TEST_SUITE_P(
    Table, TextToInteger,
    testing::Values(IntegerCase{"42", 42}, IntegerCase{"-7", -7}, IntegerCase{"+5", 5}, IntegerCase{"$FF", 255},
                    IntegerCase{"$1F", 31}, IntegerCase{"0x10", 16}, IntegerCase{"0X10", 16}, IntegerCase{"x1f", 31},
                    IntegerCase{"X1F", 31}, IntegerCase{" 80", 80}, IntegerCase{"   -3", -3}, IntegerCase{"00042", 42},
                    IntegerCase{"2147483647", 2147483647}, IntegerCase{"-2147483648", INT32_MIN},
                    IntegerCase{"$80000000", INT32_MIN}, IntegerCase{"$FFFFFFFF", -1}, IntegerCase{"-$1", -1},
                    IntegerCase{"$000000001", 1}, IntegerCase{"2147483648", std::nullopt},
                    IntegerCase{"-2147483649", std::nullopt}, IntegerCase{"$100000000", std::nullopt},
                    IntegerCase{"", std::nullopt}, IntegerCase{"-", std::nullopt}, IntegerCase{"$", std::nullopt},
                    IntegerCase{"0x", std::nullopt}, IntegerCase{"80x", std::nullopt}, IntegerCase{"abc", std::nullopt},
                    IntegerCase{"42 ", std::nullopt}, IntegerCase{"4.5", std::nullopt},
                    IntegerCase{"42abc", std::nullopt}, IntegerCase{"\t42", std::nullopt},
                    IntegerCase{"--1", std::nullopt}, IntegerCase{"$G", std::nullopt}));

struct FloatCase {
  const char* text;
  char separator;
  std::optional<double> expected;
};

class TextToFloat : public testing::TestWithParam<FloatCase> {};

TEST_P(TextToFloat, FollowsTheRule) {
  const FloatCase& c = GetParam();
  if (c.expected) {
    // This comparison allows a few units in the last place and takes -0 for 0. NumberRange below
    // does the exact checks.
    EXPECT_DOUBLE_EQ(textToFloat(c.text, c.separator), *c.expected) << c.text;
  } else {
    EXPECT_THROW(textToFloat(c.text, c.separator), zel::ConversionError) << c.text;
  }
}

// Just the separator passed in is accepted, so "3,14" fails with a point and "3.14" fails with a
// comma. Too large is an error, but too small reads as 0. Unlike integers, floats may have a
// trailing space, and an unfinished exponent as in "1e" is dropped.
INSTANTIATE_TEST_SUITE_P(Table, TextToFloat,
                         testing::Values(FloatCase{"3.14", '.', 3.14}, FloatCase{"-1e3", '.', -1000},
                                         FloatCase{"1.5E-2", '.', 0.015}, FloatCase{"3,14", '.', std::nullopt},
                                         FloatCase{"3,14", ',', 3.14}, FloatCase{"3.14", ',', std::nullopt},
                                         FloatCase{"1E400", '.', std::nullopt}, FloatCase{"1E-400", '.', 0.0},
                                         FloatCase{".", '.', 0.0}, FloatCase{" 2.5 ", '.', 2.5},
                                         FloatCase{"+.5", '.', 0.5}, FloatCase{"5.", '.', 5.0},
                                         FloatCase{"1e", '.', 1.0}, FloatCase{"", '.', std::nullopt},
                                         FloatCase{"-", '.', std::nullopt}, FloatCase{"e5", '.', std::nullopt},
                                         FloatCase{"1,000.5", '.', std::nullopt}, FloatCase{"0x10", '.', std::nullopt},
                                         FloatCase{"inf", '.', std::nullopt}, FloatCase{"NaN", '.', std::nullopt},
                                         FloatCase{"1 2", '.', std::nullopt}));

// The range is decided by the value the whole text stands for, however its digits are spread
// over integral part, fraction and exponent.
struct RangeCase {
  std::string text;
  std::optional<double> asFloat;        // none: too large for a double
  std::optional<long double> extended;  // none: too large for the extended type
  // False goes with an extended value of zero and not with a float of zero: 1E-400 is 0 as a
  // double, yet true.
  std::optional<bool> asBoolean;        // none: an error
};

std::vector<RangeCase> rangeCases() {
  // With these zeros the exponent alone does not tell the size: "1", 400 zeros and "e-1" is 1E399,
  // while the same digits with "e-400" are exactly 1.
  const std::string zeros400(400, '0');
  const std::string digits30 = "123456789012345678901234567890";
  // The rows near 1.797693134862315808e308 lie on either side of the midpoint between the largest
  // double and the next power of two: below it a text rounds down to DBL_MAX, above it the text is
  // too large. At the small end the midpoint is about 2.47e-324, so 3e-324 rounds up to the
  // smallest double and 2e-324 down to 0. The extended literals, such as 1e399L, need a long
  // double with a wider range than double.
  return {
      {"1" + zeros400 + "e-1", std::nullopt, 1e399L, true},  // 1E399, written without "e-" mattering
      {"1" + zeros400 + "e-400", 1.0, 1.0L, true},
      {"0." + zeros400 + "1", 0.0, 1e-401L, true},  // below a double: reads as 0
      {"-0." + zeros400 + "1", -0.0, -1e-401L, true},
      {zeros400 + "7", 7.0, 7.0L, true},
      {"0." + zeros400 + "e999", 0.0, 0.0L, false},  // zero stays zero at any exponent
      {digits30, 1.2345678901234568e29, 1.23456789012345678901234567890e29L, true},
      {"1E400", std::nullopt, 1e400L, true},
      {"-1E400", std::nullopt, -1e400L, true},
      {"1E5000", std::nullopt, std::nullopt, std::nullopt},
      {"1E-400", 0.0, 1e-400L, true},
      {"1E-5000", 0.0, 0.0L, false},  // too small even for the extended type
      {"1e99999999999999999999999", std::nullopt, std::nullopt, std::nullopt},
      {"1e-99999999999999999999999", 0.0, 0.0L, false},
      {"1.7976931348623157e308", DBL_MAX, 1.7976931348623157e308L, true},
      {"1.7976931348623158e308", DBL_MAX, 1.7976931348623158e308L, true},           // still rounds to the largest
      {"1.797693134862315808e308", std::nullopt, 1.797693134862315808e308L, true},  // rounds beyond it
      {"17976931348623157" + std::string(292, '0'), DBL_MAX, 1.7976931348623157e308L, true},
      {"4.9406564584124654e-324", std::numeric_limits<double>::denorm_min(), 4.9406564584124654e-324L, true},
      {"3e-324", std::numeric_limits<double>::denorm_min(), 3e-324L, true},
      {"2e-324", 0.0, 2e-324L, true},
      {"1e-300", 1e-300, 1e-300L, true},
  };
}

TEST(NumberRange, DecidedByTheValueRead) {
  for (const RangeCase& c : rangeCases()) {
    // Some texts run to over 400 characters, so a failure shows the first 30 bytes, the last 20
    // and the full length.
    const std::string shown =
        c.text.size() > 60 ? c.text.substr(0, 30) + "…" + c.text.substr(c.text.size() - 20) : c.text;
    SCOPED_TRACE(shown + " (" + std::to_string(c.text.size()) + " characters)");
    if (c.asFloat) {
      const double v = textToFloat(c.text, '.');
      // Equality is exact here, since a tolerance of a few units would not tell 0 from the
      // smallest double.
      EXPECT_EQ(v, *c.asFloat);
      // -0.0 equals 0.0, so the sign needs a check of its own: a tiny negative text must read as
      // -0.0.
      EXPECT_EQ(std::signbit(v), std::signbit(*c.asFloat));
    } else {
      EXPECT_THROW(textToFloat(c.text, '.'), zel::ConversionError);
    }
    if (c.extended) {
      const long double v = textToExtended(c.text, '.');
      EXPECT_EQ(v, *c.extended);
      EXPECT_EQ(std::signbit(v), std::signbit(*c.extended));
    } else {
      EXPECT_THROW(textToExtended(c.text, '.'), zel::ConversionError);
    }
    if (c.asBoolean) {
      EXPECT_EQ(textToBoolean(c.text, '.'), *c.asBoolean);
    } else {
      EXPECT_THROW(textToBoolean(c.text, '.'), zel::ConversionError);
    }
  }
}

// The same value in the comma locale: the separator is the only difference.
TEST(NumberRange, TheSeparatorOfTheLocale) {
  EXPECT_THROW(textToFloat("1" + std::string(400, '0') + ",5", ','), zel::ConversionError);
  // The value is 1E-401, which a double can hold only as 0, yet the Boolean below is true because
  // the text is not zero.
  EXPECT_EQ(textToFloat("0," + std::string(400, '0') + "1", ','), 0.0);
  EXPECT_TRUE(textToBoolean("0," + std::string(400, '0') + "1", ','));
}

struct BooleanCase {
  const char* text;
  char separator;
  std::optional<bool> expected;
};

class TextToBoolean : public testing::TestWithParam<BooleanCase> {};

TEST_P(TextToBoolean, NumberFirstThenWords) {
  const BooleanCase& c = GetParam();
  // This asks whether a value is expected at all, so a row that expects false still takes this
  // branch.
  if (c.expected) {
    EXPECT_EQ(textToBoolean(c.text, c.separator), *c.expected) << c.text;
  } else {
    EXPECT_THROW(textToBoolean(c.text, c.separator), zel::ConversionError) << c.text;
  }
}

// The words true and false match in any case but not after a leading space, and "yes" is no word
// here. With a point as separator "2,5" is neither number nor word, so it fails. 1E400 is true
// although it exceeds a double, whereas 1E5000 exceeds the extended type too and is an error.
INSTANTIATE_TEST_SUITE_P(Table, TextToBoolean,
                         testing::Values(BooleanCase{"1", '.', true}, BooleanCase{"0", '.', false},
                                         BooleanCase{"true", '.', true}, BooleanCase{"FALSE", '.', false},
                                         BooleanCase{"TrUe", '.', true}, BooleanCase{"2.5", '.', true},
                                         BooleanCase{"-0", '.', false}, BooleanCase{"2,5", ',', true},
                                         BooleanCase{"2,5", '.', std::nullopt}, BooleanCase{"yes", '.', std::nullopt},
                                         BooleanCase{"", '.', std::nullopt}, BooleanCase{" true", '.', std::nullopt},
                                         BooleanCase{"1E400", '.', true}, BooleanCase{"-1e400", '.', true},
                                         BooleanCase{"1E5000", '.', std::nullopt}, BooleanCase{"1e-5000", '.', false}));

}  // namespace

#include "front/TextToNumber.h"

#include "client/Errors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

using zel::front::textToBoolean;
using zel::front::textToFloat;
using zel::front::textToInteger;

namespace {

struct IntegerCase {
  const char* text;
  std::optional<std::int32_t> expected;  // none: a conversion error
};

class TextToInteger : public testing::TestWithParam<IntegerCase> {};

TEST_P(TextToInteger, FollowsTheRule) {
  const IntegerCase& c = GetParam();
  if (c.expected) {
    EXPECT_EQ(textToInteger(c.text), *c.expected) << c.text;
  } else {
    try {
      textToInteger(c.text);
      FAIL() << "accepted '" << c.text << "'";
    } catch (const zel::ConversionError& e) {
      EXPECT_NE(std::string(e.what()).find(std::string("'") + c.text + "'"), std::string::npos) << e.what();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, TextToInteger,
    testing::Values(IntegerCase{"42", 42}, IntegerCase{"-7", -7}, IntegerCase{"+5", 5}, IntegerCase{"$FF", 255},
                    IntegerCase{"$1F", 31}, IntegerCase{"0x10", 16}, IntegerCase{"0X10", 16},
                    IntegerCase{"x1f", 31}, IntegerCase{"X1F", 31}, IntegerCase{" 80", 80},
                    IntegerCase{"   -3", -3}, IntegerCase{"00042", 42}, IntegerCase{"2147483647", 2147483647},
                    IntegerCase{"-2147483648", INT32_MIN}, IntegerCase{"$80000000", INT32_MIN},
                    IntegerCase{"$FFFFFFFF", -1}, IntegerCase{"-$1", -1}, IntegerCase{"$000000001", 1},
                    IntegerCase{"2147483648", std::nullopt}, IntegerCase{"-2147483649", std::nullopt},
                    IntegerCase{"$100000000", std::nullopt}, IntegerCase{"", std::nullopt},
                    IntegerCase{"-", std::nullopt}, IntegerCase{"$", std::nullopt}, IntegerCase{"0x", std::nullopt},
                    IntegerCase{"80x", std::nullopt}, IntegerCase{"abc", std::nullopt},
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
    EXPECT_DOUBLE_EQ(textToFloat(c.text, c.separator), *c.expected) << c.text;
  } else {
    EXPECT_THROW(textToFloat(c.text, c.separator), zel::ConversionError) << c.text;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, TextToFloat,
    testing::Values(FloatCase{"3.14", '.', 3.14}, FloatCase{"-1e3", '.', -1000}, FloatCase{"1.5E-2", '.', 0.015},
                    FloatCase{"3,14", '.', std::nullopt}, FloatCase{"3,14", ',', 3.14},
                    FloatCase{"3.14", ',', std::nullopt}, FloatCase{"1E400", '.', std::nullopt},
                    FloatCase{"1E-400", '.', 0.0}, FloatCase{".", '.', 0.0}, FloatCase{" 2.5 ", '.', 2.5},
                    FloatCase{"+.5", '.', 0.5}, FloatCase{"5.", '.', 5.0}, FloatCase{"1e", '.', 1.0},
                    FloatCase{"", '.', std::nullopt}, FloatCase{"-", '.', std::nullopt},
                    FloatCase{"e5", '.', std::nullopt}, FloatCase{"1,000.5", '.', std::nullopt},
                    FloatCase{"0x10", '.', std::nullopt}, FloatCase{"inf", '.', std::nullopt},
                    FloatCase{"NaN", '.', std::nullopt}, FloatCase{"1 2", '.', std::nullopt}));

struct BooleanCase {
  const char* text;
  char separator;
  std::optional<bool> expected;
};

class TextToBoolean : public testing::TestWithParam<BooleanCase> {};

TEST_P(TextToBoolean, NumberFirstThenWords) {
  const BooleanCase& c = GetParam();
  if (c.expected) {
    EXPECT_EQ(textToBoolean(c.text, c.separator), *c.expected) << c.text;
  } else {
    EXPECT_THROW(textToBoolean(c.text, c.separator), zel::ConversionError) << c.text;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, TextToBoolean,
                         testing::Values(BooleanCase{"1", '.', true}, BooleanCase{"0", '.', false},
                                         BooleanCase{"true", '.', true}, BooleanCase{"FALSE", '.', false},
                                         BooleanCase{"TrUe", '.', true}, BooleanCase{"2.5", '.', true},
                                         BooleanCase{"-0", '.', false}, BooleanCase{"2,5", ',', true},
                                         BooleanCase{"2,5", '.', std::nullopt}, BooleanCase{"yes", '.', std::nullopt},
                                         BooleanCase{"", '.', std::nullopt}, BooleanCase{" true", '.', std::nullopt}));

}  // namespace

// Date-time texts from a response: kept as received, checked with the kernel runtime's messages.
#include "client/DateTime.h"
#include "client/Errors.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Case {
  const char* text;
  const char* error;  // nullptr: accepted
};

TEST(DateTimeText, AcceptedTextsKeepTheirTextAndParts) {
  const zel::DateTime dt = zel::DateTime::parse("2024-02-29T23:59:58.250+14:00");
  EXPECT_EQ(dt.text(), "2024-02-29T23:59:58.250+14:00");
  EXPECT_EQ(dt.year(), 2024);
  EXPECT_EQ(dt.day(), 29);
  EXPECT_EQ(dt.millisecond(), 250);
  EXPECT_EQ(dt.offsetMinutes(), 14 * 60);
  EXPECT_FALSE(zel::DateTime::parse("2024-01-01T00:00:00").hasOffset());
  EXPECT_EQ(zel::DateTime::parse("2024-01-01T00:00:00Z").offsetMinutes(), 0);
}

// The leap-year rule with its century exceptions, and fractions beyond milliseconds (kept in
// the text, cut off in the value: never rounded into the next second, never an error).
TEST(DateTimeText, CenturyLeapDaysAndLongFractions) {
  const struct {
    const char* text;
    int day;          // 0: "Ungültiger Tag: 29"
    int millisecond;
  } cases[] = {
      {"2000-02-29T00:00:00Z", 29, 0},          // divisible by 400: a leap year
      {"2400-02-29T12:00:00", 29, 0},
      {"1900-02-29T00:00:00Z", 0, 0},           // divisible by 100 only: none
      {"2100-02-29T00:00:00Z", 0, 0},
      {"2024-01-01T00:00:00.1234Z", 1, 123},
      {"2024-01-01T00:00:00.9999Z", 1, 999},
      {"2024-01-01T00:00:00.000999999+01:00", 1, 0},
      {"2024-01-01T00:00:00.12Z", 1, 120},
      {"2024-01-01T00:00:00.5", 1, 500},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    if (c.day == 0) {
      const auto e = [&] {
        try {
          (void)zel::DateTime::parse(c.text);
        } catch (const zel::ConversionError& error) {
          return std::string(error.what());
        }
        return std::string("accepted");
      }();
      EXPECT_EQ(e, "Ungültiger Tag: 29");
      continue;
    }
    const zel::DateTime dt = zel::DateTime::parse(c.text);
    EXPECT_EQ(dt.day(), c.day);
    EXPECT_EQ(dt.millisecond(), c.millisecond);
    EXPECT_EQ(dt.second(), 0);
    EXPECT_EQ(dt.text(), c.text);
  }
}

TEST(DateTimeText, MalformedTextsGiveTheirMessage) {
  const Case cases[] = {
      {"2024-13-01T00:00:00Z", "Ungültiger Monat: 13"},
      {"2023-02-29T00:00:00Z", "Ungültiger Tag: 29"},
      {"2024-01-01T25:00:00Z", "Ungültige Stunde: 25"},
      {"2024-01-01T10:60:00Z", "Ungültige Minute: 60"},
      {"2024-01-01T10:00:61Z", "Ungültige Sekunde: 61"},
      {"2024-01-01T10:00:00+15:00", "Ungültiger Stunden-Offset: 15"},
      {"2024-1-01T00:00:00Z", "Ungültiger Datums-String: 2024-1-01T00:00:00Z"},
      {"2024-01-01", "Ungültiger Zeit-String: 2024-01-01"},
      {"2024-01-01T1:00:00", "Ungültiger Zeit-String: 2024-01-01T1:00:00"},
      // A year too long for any integer (found by fuzzing): a clean error, no overflow.
      {"99999999999999999999-01-01T00:00:00Z", "Ungültiger Datums-String: 99999999999999999999-01-01T00:00:00Z"},
  };
  for (const Case& c : cases) {
    try {
      (void)zel::DateTime::parse(c.text);
      ADD_FAILURE() << "accepted " << c.text;
    } catch (const zel::ConversionError& e) {
      EXPECT_STREQ(e.what(), c.error);
    }
  }
}

}  // namespace

// Date-time texts from a response: kept as received, checked with the kernel runtime's messages.
#include "client/base/Errors.h"
#include "client/types/DateTime.h"

#include "ExpectError.h"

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
    int day;  // 0: "Ungültiger Tag: 29"
    int millisecond;
  } cases[] = {
      {"2000-02-29T00:00:00Z", 29, 0},                                        // divisible by 400: a leap year
      {"2400-02-29T12:00:00", 29, 0},        {"1900-02-29T00:00:00Z", 0, 0},  // divisible by 100 only: none
      {"2100-02-29T00:00:00Z", 0, 0},        {"2024-01-01T00:00:00.1234Z", 1, 123},
      {"2024-01-01T00:00:00.9999Z", 1, 999}, {"2024-01-01T00:00:00.000999999+01:00", 1, 0},
      {"2024-01-01T00:00:00.12Z", 1, 120},   {"2024-01-01T00:00:00.5", 1, 500},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    if (c.day == 0) {
      zeltest::expectError<zel::ConversionError>([&] { (void)zel::DateTime::parse(c.text); }, "Ungültiger Tag: 29");
      continue;
    }
    const zel::DateTime dt = zel::DateTime::parse(c.text);
    EXPECT_EQ(dt.day(), c.day);
    EXPECT_EQ(dt.millisecond(), c.millisecond);
    EXPECT_EQ(dt.second(), 0);
    EXPECT_EQ(dt.text(), c.text);
  }
}

struct Expected {
  const char* text;
  int year, month, day, hour, minute, second, millisecond;
  bool hasOffset;
  int offsetMinutes;
};

void expectParts(const zel::DateTime& dt, const Expected& e) {
  EXPECT_EQ(dt.year(), e.year);
  EXPECT_EQ(dt.month(), e.month);
  EXPECT_EQ(dt.day(), e.day);
  EXPECT_EQ(dt.hour(), e.hour);
  EXPECT_EQ(dt.minute(), e.minute);
  EXPECT_EQ(dt.second(), e.second);
  EXPECT_EQ(dt.millisecond(), e.millisecond);
  EXPECT_EQ(dt.hasOffset(), e.hasOffset);
  EXPECT_EQ(dt.offsetMinutes(), e.offsetMinutes);
}

// The kernel's own form is read at fixed places; every other accepted form by the general
// reading. Both must give the same parts: the same text with white space around it takes the
// general reading, so each case is read both ways.
TEST(DateTimeText, EdgeFormsGiveTheSamePartsEitherWay) {
  const Expected cases[] = {
      {"2024-05-01T12:00:00", 2024, 5, 1, 12, 0, 0, 0, false, 0},
      {"2024-05-01T12:00:00Z", 2024, 5, 1, 12, 0, 0, 0, true, 0},
      {"2024-05-01T12:00:00.5Z", 2024, 5, 1, 12, 0, 0, 500, true, 0},
      {"2024-05-01T12:00:00.25+02:00", 2024, 5, 1, 12, 0, 0, 250, true, 120},
      {"2024-05-01T12:00:00.125-05:30", 2024, 5, 1, 12, 0, 0, 125, true, -330},
      {"2024-05-01T12:00:00.1239", 2024, 5, 1, 12, 0, 0, 123, false, 0},
      {"2024-05-01T12:00:00.98765Z", 2024, 5, 1, 12, 0, 0, 987, true, 0},
      {"2024-05-01T12:00:00.000001+01:00", 2024, 5, 1, 12, 0, 0, 0, true, 60},
      {"2024-05-01T12:00:00.9999999-00:00", 2024, 5, 1, 12, 0, 0, 999, true, 0},
      {"2000-02-29T00:00:00Z", 2000, 2, 29, 0, 0, 0, 0, true, 0},
      {"0000-01-01T00:00:00Z", 0, 1, 1, 0, 0, 0, 0, true, 0},
      {"9999-12-31T23:59:59.999+14:00", 9999, 12, 31, 23, 59, 59, 999, true, 840},
      {"2024-12-31T24:00:00-14:00", 2024, 12, 31, 24, 0, 0, 0, true, -840},
      {"2024-12-31T24:00:00.000Z", 2024, 12, 31, 24, 0, 0, 0, true, 0},
      {"-0044-03-15T12:00:00Z", -44, 3, 15, 12, 0, 0, 0, true, 0},
      {"12024-01-02T03:04:05.006+07:08", 12024, 1, 2, 3, 4, 5, 6, true, 428},
  };
  for (const Expected& c : cases) {
    SCOPED_TRACE(c.text);
    const zel::DateTime dt = zel::DateTime::parse(c.text);
    EXPECT_EQ(dt.text(), c.text);
    expectParts(dt, c);
    const std::string padded = std::string(" \t") + c.text + "\r\n";
    const zel::DateTime general = zel::DateTime::parse(padded);
    EXPECT_EQ(general.text(), padded) << "the text is kept as received";
    expectParts(general, c);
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
      // Near the kernel's own form, each fault found where the general reading finds it.
      {"1900-02-29T00:00:00Z", "Ungültiger Tag: 29"},
      {"2024-04-31T00:00:00Z", "Ungültiger Tag: 31"},
      {"2024-00-10T00:00:00Z", "Ungültiger Monat: 0"},
      {"2024-13-01Tgarbage", "Ungültiger Monat: 13"},
      {"2024-01-00T00:00:00Z", "Ungültiger Tag: 0"},
      {"2024-01-01T24:00:01Z", "Ungültige Stunde: 24"},
      {"2024-01-01T24:00:00.001Z", "Ungültige Stunde: 24"},
      {"2024-01-01T00:00:00.Z", "Ungültiger Zeit-String: 2024-01-01T00:00:00.Z"},
      {"2024-01-01T00:00:00.12a", "Ungültiger Zeit-String: 2024-01-01T00:00:00.12a"},
      {"2024-01-01T00:00:00z", "Ungültiger Zeit-String: 2024-01-01T00:00:00z"},
      {"2024-01-01T00:00:00ZZ", "Ungültiger Zeit-String: 2024-01-01T00:00:00ZZ"},
      {"2024-01-01T00:00:00+0200", "Ungültiger Zeit-String: 2024-01-01T00:00:00+0200"},
      {"2024-01-01T00:00:00+02:00 x", "Ungültiger Zeit-String: 2024-01-01T00:00:00+02:00 x"},
      {"2024-01-01T00:00:00+14:30", "Ungültiger Stunden-Offset: 14"},
      {"2024-01-01T00:00:00-02:60", "Ungültige Minute: 60"},
      {"2024-01-01T00:60:00.5+02:00", "Ungültige Minute: 60"},
      {"2024-01-01T00:00:60.5+02:00", "Ungültige Sekunde: 60"},
      {"2O24-01-01T00:00:00Z", "Ungültiger Datums-String: 2O24-01-01T00:00:00Z"},
      {"2024-01-01 00:00:00Z", "Ungültiger Datums-String: 2024-01-01 00:00:00Z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    zeltest::expectError<zel::ConversionError>([&] { (void)zel::DateTime::parse(c.text); }, c.error);
  }
}

}  // namespace

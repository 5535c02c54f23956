// Date-time texts from a response: kept as received, checked with the kernel runtime's messages.
#include "client/DateTime.h"
#include "client/Errors.h"

#include <gtest/gtest.h>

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

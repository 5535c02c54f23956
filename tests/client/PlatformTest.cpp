// What the library asks of the system where the systems differ, as it behaves here: wiping a
// secret, the program's name at the head of a warning, the calendar, and writing messages.
#include "Process.h"
#include "client/CalendarTime.h"
#include "client/ConsoleText.h"
#include "client/CredentialSources.h"
#include "client/Credentials.h"
#include "client/DateTime.h"
#include "client/ProgramName.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using zeltest::runInChild;
using zeltest::RunOptions;

TEST(Wipe, OverwritesEveryByteAndEmptiesTheText) {
  std::array<char, 64> buffer;
  buffer.fill('s');
  zel::wipeMemory(buffer.data(), buffer.size() - 1);
  EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end() - 1, [](char c) { return c == '\0'; }));
  EXPECT_EQ(buffer.back(), 's') << "a byte beyond the size was written";

  std::string secret(100, 'p');
  const char* data = secret.data();
  zel::wipe(secret);
  EXPECT_TRUE(secret.empty());
  EXPECT_EQ(secret.data(), data) << "the text moved: its old bytes were not overwritten where they were";
  EXPECT_TRUE(std::all_of(data, data + 100, [](char c) { return c == '\0'; }));
}

TEST(ProgramName, IsTheProgramFilesNameAndHeadsTheWarning) {
  EXPECT_EQ(zel::programName(), "zel_client_test");
  const auto r = runInChild([] {
    zel::warnOnStderr("~/.netrc cannot be read, so it is not used");
    return 0;
  });
  EXPECT_EQ(r.err, "zel_client_test: ~/.netrc cannot be read, so it is not used\n");
}

TEST(ConsoleText, BytesGoOutAsTheyAreAndAtOnce) {
  const auto r = runInChild([]() -> int {
    zel::writeText(stdout,
                   "K\xFC"
                   "che\n",
                   zel::TextEncoding::Locale);
    zel::writeText(stderr, "gr\xC3\xBC\xC3\x9F\n", zel::TextEncoding::Utf8);
    std::_Exit(0);  // no flush at exit: what was written is out already
  });
  EXPECT_EQ(r.out,
            "K\xFC"
            "che\n");
  EXPECT_EQ(r.err, "gr\xC3\xBC\xC3\x9F\n");
}

TEST(CalendarTime, UtcCalendarOfMoments) {
  const struct {
    std::time_t when;
    int year, month, day, hour, minute, second, weekday;
  } cases[] = {
      {0, 1970, 1, 1, 0, 0, 0, 4},
      {951782400, 2000, 2, 29, 0, 0, 0, 2},  // a century's leap day
      {1709251199, 2024, 2, 29, 23, 59, 59, 4},
      {-1, 1969, 12, 31, 23, 59, 59, 3},
  };
  for (const auto& c : cases) {
    const std::tm tm = zel::utcCalendar(c.when);
    EXPECT_EQ(tm.tm_year + 1900, c.year) << c.when;
    EXPECT_EQ(tm.tm_mon + 1, c.month) << c.when;
    EXPECT_EQ(tm.tm_mday, c.day) << c.when;
    EXPECT_EQ(tm.tm_hour, c.hour) << c.when;
    EXPECT_EQ(tm.tm_min, c.minute) << c.when;
    EXPECT_EQ(tm.tm_sec, c.second) << c.when;
    EXPECT_EQ(tm.tm_wday, c.weekday) << c.when;
  }
}

// The offset of the local time at a moment, summer time included, the moment of a local
// calendar time, and a local wall-clock time written with the offset of its own day. Each zone
// in a child process of its own (TZ is read once); POSIX zone rules, so that no time zone
// database is needed.
TEST(CalendarTime, LocalTimesFollowTheZoneOfTheirDay) {
  constexpr std::time_t kWinter = 1705320000;  // 2024-01-15 12:00 UTC
  constexpr std::time_t kSummer = 1721044800;  // 2024-07-15 12:00 UTC
  const struct {
    const char* zone;
    long winterOffset, summerOffset;
    const char* winterText;  // DateTime::fromLocal(2024, 1, 15, 12, 30, 0, 5)
    const char* summerText;  // DateTime::fromLocal(2024, 7, 15, 12, 30, 0, 5)
  } cases[] = {
      {"UTC0", 0, 0, "2024-01-15T12:30:00.005Z", "2024-07-15T12:30:00.005Z"},
      {"CET-1CEST,M3.5.0,M10.5.0/3", 3600, 7200, "2024-01-15T12:30:00.005+01:00", "2024-07-15T12:30:00.005+02:00"},
      {"<-0330>3:30", -12600, -12600, "2024-01-15T12:30:00.005-03:30", "2024-07-15T12:30:00.005-03:30"},
      {"<+0545>-5:45", 20700, 20700, "2024-01-15T12:30:00.005+05:45", "2024-07-15T12:30:00.005+05:45"},
  };
  for (const auto& c : cases) {
    const auto r = runInChild(
        [&] {
          // The local calendar times of the two moments, back to their moments.
          auto localNoon = [&](std::time_t moment, int month) {
            std::tm tm{};
            tm.tm_year = 124;
            tm.tm_mon = month - 1;
            tm.tm_mday = 15;
            tm.tm_hour = 12;
            tm.tm_sec = static_cast<int>(zel::utcOffsetSeconds(moment));  // out of range: brought into it
            tm.tm_isdst = -1;
            return zel::momentOfLocal(tm) == moment;
          };
          std::printf("%ld %ld %d %d %s %s", zel::utcOffsetSeconds(kWinter), zel::utcOffsetSeconds(kSummer),
                      localNoon(kWinter, 1), localNoon(kSummer, 7),
                      zel::DateTime::fromLocal(2024, 1, 15, 12, 30, 0, 5).text().c_str(),
                      zel::DateTime::fromLocal(2024, 7, 15, 12, 30, 0, 5).text().c_str());
          return 0;
        },
        RunOptions().set("TZ", c.zone));
    EXPECT_EQ(r.out, std::to_string(c.winterOffset) + " " + std::to_string(c.summerOffset) + " 1 1 " + c.winterText +
                         " " + c.summerText)
        << c.zone;
  }
}

}  // namespace

// What the library asks of the system, as a POSIX system does it: messages go out as the bytes
// they are, and the local time follows TZ's rules.
#include "Process.h"
#include "client/sys/CalendarTime.h"
#include "client/sys/ConsoleText.h"
#include "client/types/DateTime.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using zeltest::runInChild;
using zeltest::RunOptions;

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

// What the library asks of the system where the systems differ, the same everywhere: wiping a
// secret, the program's name at the head of a warning, the UTC calendar. What differs by
// system is in PlatformPosixTest.cpp and PlatformWindowsTest.cpp.
#include "Process.h"
#include "client/auth/CredentialSources.h"
#include "client/auth/Credentials.h"
#include "client/sys/CalendarTime.h"
#include "client/sys/ProgramName.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using zeltest::runInChild;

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

TEST(CalendarTime, UtcCalendarOfMoments) {
  const struct {
    std::time_t when;
    int year, month, day, hour, minute, second, weekday;
  } cases[] = {
      {0, 1970, 1, 1, 0, 0, 0, 4},
      {-2208988800, 1900, 1, 1, 0, 0, 0, 1},  // a century that is no leap year before it
      {951782400, 2000, 2, 29, 0, 0, 0, 2},   // a century's leap day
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

}  // namespace

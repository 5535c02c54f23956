// What the library asks of the system, as Windows does it: a message bound for a file or a
// pipe is written in the ANSI code page, whatever its text was held in, and a character the
// code page lacks becomes "?"; the local time comes from the system's time zone settings.
#include "Process.h"
#include "client/sys/CalendarTime.h"
#include "client/sys/ConsoleText.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

namespace {

using zeltest::runInChild;

TEST(ConsoleText, ARedirectedStreamTakesTheAnsiCodePageAtOnce) {
  if (::GetACP() != 1252) GTEST_SKIP() << "the expectations are in code page 1252, this system's is " << ::GetACP();
  const auto r = runInChild([]() -> int {
    zel::writeText(stdout,
                   "K\xFC"
                   "che\n",
                   zel::TextEncoding::Locale);
    // UTF-8: "grüß", then a CJK character and an emoji, which code page 1252 lacks.
    zel::writeText(stderr, "gr\xC3\xBC\xC3\x9F \xE4\xB8\xAD \xF0\x9F\x98\x80\n", zel::TextEncoding::Utf8);
    std::_Exit(0);  // no flush at exit: what was written is out already
  });
  EXPECT_EQ(r.out,
            "K\xFC"
            "che\n");
  EXPECT_EQ(r.err, "gr\xFC\xDF ? ?\n");
}

// What a reader expects in UTF-8 (zelcall's messages) stays UTF-8 when redirected.
TEST(ConsoleText, KeptUtf8StaysUtf8WhenRedirected) {
  const auto r = runInChild([]() -> int {
    zel::writeText(stderr, "gr\xC3\xBC\xC3\x9F \xE4\xB8\xAD\n", zel::TextEncoding::Utf8Kept);
    std::_Exit(0);
  });
  EXPECT_EQ(r.err, "gr\xC3\xBC\xC3\x9F \xE4\xB8\xAD\n");
}

// The system's zone: the offset at a moment and the moment of the local time agree.
TEST(CalendarTime, LocalTimeAndItsOffsetAgree) {
  for (const std::time_t moment : {std::time_t{1705320000}, std::time_t{1721044800}}) {  // January, July 2024
    const long offset = zel::utcOffsetSeconds(moment);
    EXPECT_LE(std::labs(offset), 14 * 3600L) << moment;
    std::tm wall = zel::utcCalendar(moment + offset);
    wall.tm_isdst = -1;
    EXPECT_EQ(zel::momentOfLocal(wall), moment) << moment;
  }
}

}  // namespace

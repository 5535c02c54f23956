// The C library's calendar where the systems name it differently (CalendarTimePosix.cpp,
// CalendarTimeWindows.cpp). Local time is the system's time zone: TZ or /etc/localtime on
// POSIX systems, the time zone information of the system's settings on Windows.
#pragma once

#include <ctime>

namespace zel {

// The UTC calendar time of a moment.
[[nodiscard]] std::tm utcCalendar(std::time_t when);
// The moment of a local calendar time (tm_isdst -1: whichever holds on that day), as mktime
// gives it; -1 when there is none.
[[nodiscard]] std::time_t momentOfLocal(std::tm local);
// How far the local time is ahead of UTC at that moment, in seconds (negative west of
// Greenwich), summer time included.
[[nodiscard]] long utcOffsetSeconds(std::time_t when);

}  // namespace zel

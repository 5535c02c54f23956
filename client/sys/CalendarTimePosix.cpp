// The calendar on POSIX systems: the re-entrant forms, and the offset the local time carries.
#include "CalendarTime.h"

namespace zel {

std::tm utcCalendar(std::time_t when) {
  std::tm tm{};
  gmtime_r(&when, &tm);
  return tm;
}

std::time_t momentOfLocal(std::tm local) { return std::mktime(&local); }

long utcOffsetSeconds(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  return local.tm_gmtoff;
}

}  // namespace zel

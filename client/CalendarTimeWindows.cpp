// The calendar on Windows: gmtime_s and _mkgmtime for UTC, and the local time from the time
// zone information of the system's settings with the summer time rules of each year
// (GetTimeZoneInformationForYear). The C library's own local time is not used: it follows a
// TZ variable in its own dialect when one is set, which shells ported from POSIX systems set
// in theirs.
#include "CalendarTime.h"

#include <windows.h>

namespace zel {
namespace {

SYSTEMTIME systemTimeOf(const std::tm& tm) {
  SYSTEMTIME st{};
  st.wYear = static_cast<WORD>(tm.tm_year + 1900);
  st.wMonth = static_cast<WORD>(tm.tm_mon + 1);
  st.wDayOfWeek = static_cast<WORD>(tm.tm_wday);
  st.wDay = static_cast<WORD>(tm.tm_mday);
  st.wHour = static_cast<WORD>(tm.tm_hour);
  st.wMinute = static_cast<WORD>(tm.tm_min);
  st.wSecond = static_cast<WORD>(tm.tm_sec);
  return st;
}

// The calendar time read as UTC: its moment.
std::time_t asUtc(const SYSTEMTIME& st) {
  std::tm tm{};
  tm.tm_year = st.wYear - 1900;
  tm.tm_mon = st.wMonth - 1;
  tm.tm_mday = st.wDay;
  tm.tm_hour = st.wHour;
  tm.tm_min = st.wMinute;
  tm.tm_sec = st.wSecond;
  return ::_mkgmtime(&tm);
}

// The system's time zone with the rules of that year.
TIME_ZONE_INFORMATION systemZone(WORD year) {
  TIME_ZONE_INFORMATION zone{};
  if (!::GetTimeZoneInformationForYear(year, nullptr, &zone)) ::GetTimeZoneInformation(&zone);
  return zone;
}

}  // namespace

std::tm utcCalendar(std::time_t when) {
  std::tm tm{};
  ::gmtime_s(&tm, &when);
  return tm;
}

std::time_t momentOfLocal(std::tm local) {
  if (::_mkgmtime(&local) == -1) return -1;  // fields out of range brought into it, as mktime does
  const SYSTEMTIME wall = systemTimeOf(local);
  TIME_ZONE_INFORMATION zone = systemZone(wall.wYear);
  SYSTEMTIME utc{};
  if (!::TzSpecificLocalTimeToSystemTime(&zone, &wall, &utc)) return -1;
  return asUtc(utc);
}

long utcOffsetSeconds(std::time_t when) {
  const SYSTEMTIME utc = systemTimeOf(utcCalendar(when));
  TIME_ZONE_INFORMATION zone = systemZone(utc.wYear);
  SYSTEMTIME wall{};
  if (!::SystemTimeToTzSpecificLocalTime(&zone, &utc, &wall)) return 0;
  const std::time_t wallAsUtc = asUtc(wall);
  return wallAsUtc == -1 ? 0 : static_cast<long>(wallAsUtc - when);
}

}  // namespace zel

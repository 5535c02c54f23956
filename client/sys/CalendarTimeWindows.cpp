// The calendar on Windows: UTC by the civil calendar's arithmetic (the C runtime's gmtime_s and
// _mkgmtime refuse moments before 1970), and the local time from the time
// zone information of the system's settings with the summer time rules of each year
// (GetTimeZoneInformationForYear). The C library's own local time is not used: it follows a
// TZ variable in its own dialect when one is set, which shells ported from POSIX systems set
// in theirs.
#include "CalendarTime.h"

#include <windows.h>

#include <cstdint>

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

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar, and back: eras of 400
// years, each with the same days, counted from March so that the leap day ends a year.
constexpr std::int64_t daysFromCivil(std::int64_t year, unsigned month, unsigned day) {
  year -= month <= 2 ? 1 : 0;
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const auto yearOfEra = static_cast<unsigned>(year - era * 400);
  const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + static_cast<std::int64_t>(dayOfEra) - 719468;
}

struct CivilDate {
  std::int64_t year;
  unsigned month, day;
};
constexpr CivilDate civilFromDays(std::int64_t days) {
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const auto dayOfEra = static_cast<unsigned>(days - era * 146097);
  const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const unsigned monthFromMarch = (5 * dayOfYear + 2) / 153;
  const unsigned day = dayOfYear - (153 * monthFromMarch + 2) / 5 + 1;
  const unsigned month = monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9;
  return {static_cast<std::int64_t>(yearOfEra) + era * 400 + (month <= 2 ? 1 : 0), month, day};
}
static_assert(daysFromCivil(1970, 1, 1) == 0 && daysFromCivil(2000, 3, 1) == 11017);
static_assert(civilFromDays(-1).year == 1969 && civilFromDays(-1).month == 12 && civilFromDays(-1).day == 31);

// The calendar time read as UTC: its moment. Fields out of range count on (a 61st minute is
// the next hour), as mktime takes them.
std::time_t asUtc(std::int64_t year, std::int64_t month0, std::int64_t day, std::int64_t hour, std::int64_t minute,
                  std::int64_t second) {
  year += month0 >= 0 ? month0 / 12 : (month0 - 11) / 12;
  month0 = ((month0 % 12) + 12) % 12;
  const std::int64_t days = daysFromCivil(year, static_cast<unsigned>(month0 + 1), 1) + day - 1;
  return static_cast<std::time_t>(days * 86400 + hour * 3600 + minute * 60 + second);
}
std::time_t asUtc(const SYSTEMTIME& st) {
  return asUtc(st.wYear, st.wMonth - 1, st.wDay, st.wHour, st.wMinute, st.wSecond);
}
std::time_t asUtc(const std::tm& tm) {
  return asUtc(tm.tm_year + std::int64_t{1900}, tm.tm_mon, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

// The system's time zone with the rules of that year.
TIME_ZONE_INFORMATION systemZone(WORD year) {
  TIME_ZONE_INFORMATION zone{};
  if (!::GetTimeZoneInformationForYear(year, nullptr, &zone)) ::GetTimeZoneInformation(&zone);
  return zone;
}

}  // namespace

std::tm utcCalendar(std::time_t when) {
  const std::int64_t seconds = when;
  const std::int64_t days = (seconds >= 0 ? seconds : seconds - 86399) / 86400;
  const std::int64_t ofDay = seconds - days * 86400;
  const CivilDate date = civilFromDays(days);
  std::tm tm{};
  tm.tm_year = static_cast<int>(date.year - 1900);
  tm.tm_mon = static_cast<int>(date.month) - 1;
  tm.tm_mday = static_cast<int>(date.day);
  tm.tm_hour = static_cast<int>(ofDay / 3600);
  tm.tm_min = static_cast<int>(ofDay / 60 % 60);
  tm.tm_sec = static_cast<int>(ofDay % 60);
  tm.tm_wday = static_cast<int>(((days + 4) % 7 + 7) % 7);  // 1970-01-01 was a Thursday
  tm.tm_yday = static_cast<int>(days - daysFromCivil(date.year, 1, 1));
  return tm;
}

std::time_t momentOfLocal(std::tm local) {
  local = utcCalendar(asUtc(local));  // fields out of range brought into it, as mktime does
  if (local.tm_year + 1900 < 1601 || local.tm_year + 1900 > 30827) return -1;  // beyond SYSTEMTIME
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
  return static_cast<long>(asUtc(wall) - when);
}

}  // namespace zel

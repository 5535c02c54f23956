/*
 * Turns the text of a date and time into calendar fields with a zone offset, and builds such a
 * text from local calendar values. DateTime::parse tries readCommonForm first, which reads at
 * fixed places and answers a bad or unusual text with false; such a text then takes the general
 * reading, which fills the fields or throws a ConversionError. fromLocal goes the other way: it
 * gets the offset through momentOfLocal and utcOffsetSeconds, writes the text and hands it to
 * parse, so that both ways in share the same range checks.
 */
#include "DateTime.h"

#include "CalendarTime.h"
#include "Errors.h"
#include "ValueText.h"

#include <charconv>
#include <cstdio>
#include <ctime>
#include <string>

namespace zel {
namespace {

// Reads exactly `width` digits at `pos`; false when they are not all there.
bool digits(std::string_view s, std::size_t pos, std::size_t width, int& out) {
  // More than nine digits (a year beyond 999,999,999) would not fit an int.
  if (width > 9 || pos + width > s.size()) return false;
  int v = 0;
  for (std::size_t i = pos; i < pos + width; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    v = v * 10 + (s[i] - '0');
  }
  // Written only once the whole field has proved numeric; a failed read leaves the caller's value
  // as it was.
  out = v;
  return true;
}

// Holds for negative years too, as a multiple leaves remainder 0 whatever its sign: 2000 and -4
// are leap years, 1900 is not.
bool isLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// m indexes the table, so callers must have checked that it is 1 to 12 first.
int daysInMonth(int y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && isLeap(y) ? 29 : kDays[m - 1];
}

[[noreturn]] void fail(std::string message) { throw ConversionError(std::move(message)); }

// Keeps the quick reading apart from the DateTime, so that an attempt given up halfway leaves
// nothing behind in it.
struct Parts {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
  bool hasOffset = false;
  int offsetMinutes = 0;
};

// Two digits at s[i]: false when they are not.
bool twoDigits(std::string_view s, std::size_t i, int& out) {
  // A character below '0' wraps to a large unsigned number, so one comparison rejects both sides.
  // Nothing here checks the length: the caller must know that i + 1 is inside the text.
  const auto a = static_cast<unsigned>(s[i] - '0');
  const auto b = static_cast<unsigned>(s[i + 1] - '0');
  if (a > 9 || b > 9) return false;
  out = static_cast<int>(a * 10 + b);
  return true;
}

// The form the kernel writes, "YYYY-MM-DDThh:mm:ss" with an optional fraction and zone and
// nothing around it, read at its fixed places without searching. False for any other form
// and for any value out of range: the general reading then gives the value or the message.
bool readCommonForm(std::string_view s, Parts& p) {
  // The length is tested first; it makes every fixed index up to 18 valid.
  if (s.size() < 19 || s[4] != '-' || s[7] != '-' || s[10] != 'T' || s[13] != ':' || s[16] != ':') return false;
  int century = 0, yearInCentury = 0;
  if (!twoDigits(s, 0, century) || !twoDigits(s, 2, yearInCentury) || !twoDigits(s, 5, p.month) ||
      !twoDigits(s, 8, p.day) || !twoDigits(s, 11, p.hour) || !twoDigits(s, 14, p.minute) ||
      !twoDigits(s, 17, p.second))
    return false;
  p.year = century * 100 + yearInCentury;
  std::size_t i = 19;
  if (i < s.size() && s[i] == '.') {
    const std::size_t first = ++i;
    int ms = 0;
    // Digits after the third are stepped over, not rounded: ".1239" gives 123.
    for (; i < s.size() && static_cast<unsigned>(s[i] - '0') <= 9; ++i)
      if (i - first < 3) ms = ms * 10 + (s[i] - '0');
    if (i == first) return false;
    // Short fractions are scaled up: ".5" is read as 5 and becomes 500.
    for (std::size_t n = i - first; n < 3; ++n) ms *= 10;
    p.millisecond = ms;
  }
  if (i < s.size()) {
    p.hasOffset = true;
    if (s[i] == 'Z' && i + 1 == s.size()) {
      p.offsetMinutes = 0;
    } else {
      int oh = 0, om = 0;
      // The exact length is tested before any digit is read, which keeps twoDigits inside the
      // text.
      if ((s[i] != '+' && s[i] != '-') || s.size() != i + 6 || s[i + 3] != ':' || !twoDigits(s, i + 1, oh) ||
          !twoDigits(s, i + 4, om) || oh > 14 || (oh == 14 && om != 0) || om > 59)
        return false;
      p.offsetMinutes = (s[i] == '-' ? -1 : 1) * (oh * 60 + om);
    }
  }
  // 24:00:00 is accepted as the end of the day; the hour stays 24 and the day is not moved on.
  const bool endOfDay = p.hour == 24 && p.minute == 0 && p.second == 0 && p.millisecond == 0;
  return p.month >= 1 && p.month <= 12 && p.day >= 1 && p.day <= daysInMonth(p.year, p.month) &&
         (p.hour <= 23 || endOfDay) && p.minute <= 59 && p.second <= 59;
}

}  // namespace

DateTime DateTime::parse(std::string_view text) {
  DateTime dt;
  // Keeps the text as given, with any surrounding white space; the messages below quote it.
  dt.text_.assign(text);
  if (Parts p; readCommonForm(text, p)) {
    dt.year_ = p.year;
    dt.month_ = p.month;
    dt.day_ = p.day;
    dt.hour_ = p.hour;
    dt.minute_ = p.minute;
    dt.second_ = p.second;
    dt.millisecond_ = p.millisecond;
    dt.hasOffset_ = p.hasOffset;
    dt.offsetMinutes_ = p.offsetMinutes;
    return dt;
  }
  text = trimXmlSpace(text);  // surrounding XML white space is not part of the value

  // Without a 'T' the whole text counts as the date, so a wrong month is reported before the
  // missing time.
  const auto t = text.find('T');
  const std::string_view datePart = text.substr(0, t);
  // Date: [-]YYYY[Y...]-MM-DD
  {
    std::size_t p = 0;
    bool negative = false;
    if (!datePart.empty() && datePart[0] == '-') {
      negative = true;
      p = 1;
    }
    // The search starts after a leading minus, which would otherwise end the year at once. In
    // "2024-05-17" yearEnd is 4, and the size must be 4 + 6.
    std::size_t yearEnd = datePart.find('-', p);
    if (yearEnd == std::string_view::npos || yearEnd - p < 4 || datePart.size() != yearEnd + 6 ||
        datePart[yearEnd + 3] != '-')
      fail("Ungültiger Datums-String: " + dt.text_);
    int year = 0;
    if (!digits(datePart, p, yearEnd - p, year) || !digits(datePart, yearEnd + 1, 2, dt.month_) ||
        !digits(datePart, yearEnd + 4, 2, dt.day_))
      fail("Ungültiger Datums-String: " + dt.text_);
    dt.year_ = negative ? -year : year;
    if (dt.month_ < 1 || dt.month_ > 12) fail("Ungültiger Monat: " + std::to_string(dt.month_));
    if (dt.day_ < 1 || dt.day_ > daysInMonth(dt.year_, dt.month_)) fail("Ungültiger Tag: " + std::to_string(dt.day_));
  }
  if (t == std::string_view::npos) fail("Ungültiger Zeit-String: " + dt.text_);

  // Time: hh:mm:ss[.fff...][Z|(+|-)hh:mm]
  std::string_view timePart = text.substr(t + 1);
  std::string_view zone;
  if (const auto z = timePart.find_first_of("Z+-"); z != std::string_view::npos) {
    zone = timePart.substr(z);
    timePart = timePart.substr(0, z);
  }
  if (timePart.size() < 8 || timePart[2] != ':' || timePart[5] != ':' || !digits(timePart, 0, 2, dt.hour_) ||
      !digits(timePart, 3, 2, dt.minute_) || !digits(timePart, 6, 2, dt.second_))
    fail("Ungültiger Zeit-String: " + dt.text_);
  if (timePart.size() > 8) {
    if (timePart[8] != '.' || timePart.size() == 9) fail("Ungültiger Zeit-String: " + dt.text_);
    // Fractions beyond milliseconds are kept in the text and truncated in the value.
    int ms = 0;
    // Counts all digits, so the padding below runs only for short fractions: ".25" becomes 250,
    // ".98765" stays 987.
    std::size_t n = 0;
    for (std::size_t i = 9; i < timePart.size(); ++i, ++n) {
      const char c = timePart[i];
      if (c < '0' || c > '9') fail("Ungültiger Zeit-String: " + dt.text_);
      if (n < 3) ms = ms * 10 + (c - '0');
    }
    for (; n < 3; ++n) ms *= 10;
    dt.millisecond_ = ms;
  }
  const bool endOfDay = dt.hour_ == 24 && dt.minute_ == 0 && dt.second_ == 0 && dt.millisecond_ == 0;
  if (dt.hour_ > 23 && !endOfDay) fail("Ungültige Stunde: " + std::to_string(dt.hour_));
  if (dt.minute_ > 59) fail("Ungültige Minute: " + std::to_string(dt.minute_));
  if (dt.second_ > 59) fail("Ungültige Sekunde: " + std::to_string(dt.second_));
  if (dt.millisecond_ > 999) fail("Ungültige Millisekunde: " + std::to_string(dt.millisecond_));

  if (!zone.empty()) {
    dt.hasOffset_ = true;
    if (zone == "Z") {
      dt.offsetMinutes_ = 0;
    } else {
      int oh = 0, om = 0;
      if (zone.size() != 6 || zone[3] != ':' || !digits(zone, 1, 2, oh) || !digits(zone, 4, 2, om))
        fail("Ungültiger Zeit-String: " + dt.text_);
      if (oh > 14 || (oh == 14 && om != 0)) fail("Ungültiger Stunden-Offset: " + std::to_string(oh));
      if (om > 59) fail("Ungültige Minute: " + std::to_string(om));
      // The sign covers hours and minutes together: "-03:30" is -210.
      dt.offsetMinutes_ = (zone[0] == '-' ? -1 : 1) * (oh * 60 + om);
    }
  }
  return dt;
}

DateTime DateTime::fromLocal(int year, int month, int day, int hour, int minute, int second, int millisecond) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  tm.tm_isdst = -1;
  const std::time_t when = momentOfLocal(tm);
  const long offsetSeconds = utcOffsetSeconds(when);

  std::string zone = "Z";
  if (offsetSeconds != 0) {
    // Split as a magnitude, with the sign written separately, since a negative remainder would put
    // a second minus into the text: -12600 s is 210 minutes, "-03:30".
    const long minutes = (offsetSeconds < 0 ? -offsetSeconds : offsetSeconds) / 60;
    char buf[24];
    std::snprintf(buf, sizeof buf, "%c%02ld:%02ld", offsetSeconds < 0 ? '-' : '+', minutes / 60, minutes % 60);
    zone = buf;
  }
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", year, month, day, hour, minute, second,
                millisecond);
  // The text holds the arguments as passed, so a day such as 30 February is refused here with a
  // ConversionError.
  return parse(buf + zone);
}

}  // namespace zel

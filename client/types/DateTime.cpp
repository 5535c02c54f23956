#include "DateTime.h"

#include "ValueText.h"
#include "client/base/Errors.h"
#include "client/sys/CalendarTime.h"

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
  out = v;
  return true;
}

bool isLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysInMonth(int y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && isLeap(y) ? 29 : kDays[m - 1];
}

[[noreturn]] void fail(std::string message) { throw ConversionError(std::move(message)); }

struct Parts {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
  bool hasOffset = false;
  int offsetMinutes = 0;
};

// Two digits at s[i]: false when they are not.
bool twoDigits(std::string_view s, std::size_t i, int& out) {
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
    for (; i < s.size() && static_cast<unsigned>(s[i] - '0') <= 9; ++i)
      if (i - first < 3) ms = ms * 10 + (s[i] - '0');
    if (i == first) return false;
    for (std::size_t n = i - first; n < 3; ++n) ms *= 10;
    p.millisecond = ms;
  }
  if (i < s.size()) {
    p.hasOffset = true;
    if (s[i] == 'Z' && i + 1 == s.size()) {
      p.offsetMinutes = 0;
    } else {
      int oh = 0, om = 0;
      if ((s[i] != '+' && s[i] != '-') || s.size() != i + 6 || s[i + 3] != ':' || !twoDigits(s, i + 1, oh) ||
          !twoDigits(s, i + 4, om) || oh > 14 || (oh == 14 && om != 0) || om > 59)
        return false;
      p.offsetMinutes = (s[i] == '-' ? -1 : 1) * (oh * 60 + om);
    }
  }
  const bool endOfDay = p.hour == 24 && p.minute == 0 && p.second == 0 && p.millisecond == 0;
  return p.month >= 1 && p.month <= 12 && p.day >= 1 && p.day <= daysInMonth(p.year, p.month) &&
         (p.hour <= 23 || endOfDay) && p.minute <= 59 && p.second <= 59;
}

// The general reading: any year of four digits or more, a sign, fractions of any length,
// white space around. Throws with the kernel runtime's message for a malformed text (which
// quotes the whole text) or for the first field out of range (which quotes the field).
class LexicalReading {
 public:
  explicit LexicalReading(std::string_view original) : original_(original) {}

  Parts read() {
    const std::string_view text = trimXmlSpace(original_);  // white space around is not part of it
    const auto t = text.find('T');
    readDate(text.substr(0, t));
    if (t == std::string_view::npos) malformed(kBadTime);
    std::string_view time = text.substr(t + 1);
    std::string_view zone;
    if (const auto z = time.find_first_of("Z+-"); z != std::string_view::npos) {
      zone = time.substr(z);
      time = time.substr(0, z);
    }
    readTime(time);
    if (!zone.empty()) readZone(zone);
    return p_;
  }

 private:
  static constexpr std::string_view kBadDate = "Ungültiger Datums-String: ";
  static constexpr std::string_view kBadTime = "Ungültiger Zeit-String: ";

  [[noreturn]] void malformed(std::string_view message) const { fail(std::string(message) + std::string(original_)); }
  [[noreturn]] static void outOfRange(std::string_view message, int value) {
    fail(std::string(message) + std::to_string(value));
  }

  // [-]YYYY[Y...]-MM-DD
  void readDate(std::string_view date) {
    const bool negative = !date.empty() && date[0] == '-';
    const std::size_t yearAt = negative ? 1 : 0;
    const std::size_t yearEnd = date.find('-', yearAt);
    if (yearEnd == std::string_view::npos || yearEnd - yearAt < 4 || date.size() != yearEnd + 6 ||
        date[yearEnd + 3] != '-' || !digits(date, yearAt, yearEnd - yearAt, p_.year) ||
        !digits(date, yearEnd + 1, 2, p_.month) || !digits(date, yearEnd + 4, 2, p_.day))
      malformed(kBadDate);
    if (negative) p_.year = -p_.year;
    if (p_.month < 1 || p_.month > 12) outOfRange("Ungültiger Monat: ", p_.month);
    if (p_.day < 1 || p_.day > daysInMonth(p_.year, p_.month)) outOfRange("Ungültiger Tag: ", p_.day);
  }

  // hh:mm:ss[.fff...]; fractions beyond milliseconds are kept in the text and truncated in the value.
  void readTime(std::string_view time) {
    if (time.size() < 8 || time[2] != ':' || time[5] != ':' || !digits(time, 0, 2, p_.hour) ||
        !digits(time, 3, 2, p_.minute) || !digits(time, 6, 2, p_.second))
      malformed(kBadTime);
    if (time.size() > 8) {
      if (time[8] != '.' || time.size() == 9) malformed(kBadTime);
      std::size_t n = 0;
      for (const char c : time.substr(9)) {
        if (c < '0' || c > '9') malformed(kBadTime);
        if (n++ < 3) p_.millisecond = p_.millisecond * 10 + (c - '0');
      }
      for (; n < 3; ++n) p_.millisecond *= 10;
    }
    const bool endOfDay = p_.hour == 24 && p_.minute == 0 && p_.second == 0 && p_.millisecond == 0;
    if (p_.hour > 23 && !endOfDay) outOfRange("Ungültige Stunde: ", p_.hour);
    if (p_.minute > 59) outOfRange("Ungültige Minute: ", p_.minute);
    if (p_.second > 59) outOfRange("Ungültige Sekunde: ", p_.second);
    if (p_.millisecond > 999) outOfRange("Ungültige Millisekunde: ", p_.millisecond);
  }

  // Z or (+|-)hh:mm
  void readZone(std::string_view zone) {
    p_.hasOffset = true;
    if (zone == "Z") return;
    int hours = 0, minutes = 0;
    if (zone.size() != 6 || zone[3] != ':' || !digits(zone, 1, 2, hours) || !digits(zone, 4, 2, minutes))
      malformed(kBadTime);
    if (hours > 14 || (hours == 14 && minutes != 0)) outOfRange("Ungültiger Stunden-Offset: ", hours);
    if (minutes > 59) outOfRange("Ungültige Minute: ", minutes);
    p_.offsetMinutes = (zone[0] == '-' ? -1 : 1) * (hours * 60 + minutes);
  }

  std::string_view original_;
  Parts p_;
};

}  // namespace

DateTime DateTime::parse(std::string_view text) {
  Parts p;
  if (!readCommonForm(text, p)) p = LexicalReading(text).read();
  DateTime dt;
  dt.text_.assign(text);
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
    const long minutes = (offsetSeconds < 0 ? -offsetSeconds : offsetSeconds) / 60;
    char buf[24];
    std::snprintf(buf, sizeof buf, "%c%02ld:%02ld", offsetSeconds < 0 ? '-' : '+', minutes / 60, minutes % 60);
    zone = buf;
  }
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", year, month, day, hour, minute, second,
                millisecond);
  return parse(buf + zone);
}

}  // namespace zel

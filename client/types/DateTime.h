// An XML Schema dateTime as the kernel exchanges it. A value read from a response keeps
// the exact text it was read from and is written back with that text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zel {

class DateTime {
 public:
  DateTime() = default;

  // Parses and validates a dateTime text; throws ConversionError with the kernel
  // runtime's messages ("Ungültiger Datums-String: %s", "Ungültige Stunde: %d", ...).
  static DateTime parse(std::string_view text);
  // A local wall-clock time, written with the machine's current UTC offset (or Z).
  static DateTime fromLocal(int year, int month, int day, int hour, int minute, int second, int millisecond);

  [[nodiscard]] const std::string& text() const noexcept { return text_; }
  [[nodiscard]] int year() const noexcept { return year_; }
  [[nodiscard]] int month() const noexcept { return month_; }
  [[nodiscard]] int day() const noexcept { return day_; }
  [[nodiscard]] int hour() const noexcept { return hour_; }
  [[nodiscard]] int minute() const noexcept { return minute_; }
  [[nodiscard]] int second() const noexcept { return second_; }
  [[nodiscard]] int millisecond() const noexcept { return millisecond_; }
  // Offset from UTC in minutes; hasOffset() is false for a text without zone.
  [[nodiscard]] bool hasOffset() const noexcept { return hasOffset_; }
  [[nodiscard]] int offsetMinutes() const noexcept { return offsetMinutes_; }

  friend bool operator==(const DateTime& a, const DateTime& b) noexcept { return a.text_ == b.text_; }

 private:
  std::string text_;
  int year_ = 0, month_ = 0, day_ = 0, hour_ = 0, minute_ = 0, second_ = 0, millisecond_ = 0;
  bool hasOffset_ = false;
  int offsetMinutes_ = 0;
};

}  // namespace zel

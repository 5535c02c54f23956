/*
 * Turns numbers and booleans of the wire into C++ values, and doubles into wire text. appendFloat
 * goes outward: it rounds to decimal digits, then places the point or an exponent. Inward, the
 * number parsers accept a whole text or throw ConversionError quoting it as received, while a
 * boolean text that is not recognised simply reads as false. parseWireInteger narrows the range of
 * parseWireInt64, which tries a quick path before the general one. Nothing is kept between calls.
 */
#include "ValueText.h"

#include "client/base/Errors.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace zel {

// Drops only the four characters XML counts as white space. The result is a view into the caller's
// text, empty when that text is all blank.
std::string_view trimXmlSpace(std::string_view s) noexcept {
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

namespace {

// Whether d.ddd × 10^exponent (n digits) is at most the largest double.
bool fitsADouble(const char* digits, std::size_t n, int exponent) {
  // At most 15 digits, the 'e' and a short exponent fit easily.
  char text[40];
  std::memcpy(text, digits, n);
  text[n] = 'e';
  // The digits are written as a whole number, so the exponent shrinks by n - 1: 1.79769313486232
  // with exponent 308 becomes 179769313486232e294. Reading that back reports out of range, which
  // gives false.
  const char* end = std::to_chars(text + n + 1, text + sizeof text, exponent - static_cast<int>(n) + 1).ptr;
  double back = 0;
  return std::from_chars(text, end, back).ec == std::errc();
}

}  // namespace

void appendFloat(std::string& out, double value) {
  if (std::isnan(value)) {
    out += "NaN";
    return;
  }
  if (std::isinf(value)) {
    out += value < 0 ? "-INF" : "INF";
    return;
  }
  // Zero is handled here because it has no significant digit to lay out below.
  if (value == 0) {
    out += std::signbit(value) ? "-0" : "0";
    return;
  }  // the sign of zero survives

  // Round to 15 significant digits, then lay the digits out by the exponent.
  char buf[40];
  // Precision 14 counts the digits after the point, so with the leading one there are 15. The
  // noise of binary fractions vanishes here: 0.1 + 0.2 gives 3.00000000000000e-01 and ends as
  // "0.3".
  const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
  std::string_view sci(buf, static_cast<std::size_t>(res.ptr - buf));  // -d.ddddddddddddddde+XX
  const bool negative = sci.front() == '-';
  if (negative) sci.remove_prefix(1);
  const auto ePos = sci.find('e');
  int exponent = 0;
  // from_chars takes a minus sign but no plus, so a '+' of the exponent is stepped over.
  std::from_chars(sci.data() + ePos + (sci[ePos + 1] == '+' ? 2 : 1), sci.data() + sci.size(), exponent);
  char digits[16];
  std::size_t n = 0;
  for (std::size_t i = 0; i < ePos; ++i)
    if (sci[i] != '.') digits[n++] = sci[i];
  while (n > 1 && digits[n - 1] == '0') --n;
  // Rounded to nearest, the largest doubles would read 1.79769313486232E308, beyond the largest
  // double, which no reader takes back: those are cut off in the last place instead.
  if (exponent == std::numeric_limits<double>::max_exponent10 && !fitsADouble(digits, n, exponent)) {
    // The last digit is not zero, since trailing zeros are gone, so lowering it needs no borrow:
    // ...232 becomes ...231.
    --digits[n - 1];
    while (n > 1 && digits[n - 1] == '0') --n;
  }

  if (negative) out += '-';
  // Exponent -5 is 0.00001 and exponent 14 has 15 integral digits; anything outside takes the E
  // form, so 1e15 is written "1E15".
  if (exponent >= -5 && exponent < 15) {
    if (exponent < 0) {
      out += "0.";
      // The point is already written, so one zero fewer than the exponent says: 0.00015 has
      // exponent -4 and digits 15, giving three zeros and then "15".
      out.append(static_cast<std::size_t>(-exponent - 1), '0');
      out.append(digits, n);
    } else {
      const auto intDigits = static_cast<std::size_t>(exponent) + 1;
      // Digits stripped as trailing zeros come back here: 123000 has digits 123 and exponent 5, so
      // three zeros are appended.
      if (n <= intDigits) {
        out.append(digits, n);
        out.append(intDigits - n, '0');
      } else {
        // The point falls inside the digits: 12.5 has digits 125 and exponent 1, hence "12", the
        // point and "5".
        out.append(digits, intDigits);
        out += '.';
        out.append(digits + intDigits, n - intDigits);
      }
    }
  } else {
    out += digits[0];
    if (n > 1) {
      out += '.';
      out.append(digits + 1, n - 1);
    }
    out += 'E';
    out += std::to_string(exponent);
  }
}

namespace {

// Callers pass the text as received, not the trimmed view, so the message shows the white space
// and sign that came in.
[[noreturn]] void badInteger(std::string_view text) {
  throw ConversionError("'" + std::string(text) + "' ist kein gültiger Integerwert");
}
[[noreturn]] void badFloat(std::string_view text) {
  throw ConversionError("'" + std::string(text) + "' ist kein gültiger Gleitkommawert");
}

}  // namespace

std::int64_t parseWireInt64(std::string_view text) {
  // The usual text: one to eighteen digits, perhaps after a minus sign, nothing around them.
  if (const std::size_t first = !text.empty() && text[0] == '-' ? 1 : 0;
      text.size() > first && text.size() - first <= 18) {
    // Eighteen digits stay below the 64-bit limit of about 9.2E18, so the loop needs no overflow
    // check.
    std::int64_t v = 0;
    std::size_t i = first;
    for (; i < text.size(); ++i) {
      // A character below '0' wraps to a huge unsigned value, so one comparison rejects both sides
      // of the digit range.
      const auto digit = static_cast<unsigned>(text[i] - '0');
      if (digit > 9) break;
      v = v * 10 + digit;
    }
    // Any other character ended the loop early; such a text is not yet an error and goes on to the
    // general path.
    if (i == text.size()) return first == 1 ? -v : v;
  }
  // The general path takes white space, a plus sign and longer numbers. from_chars knows no plus,
  // so it is removed first, and the check after it keeps "+-5" from passing as -5.
  std::string_view s = trimXmlSpace(text);
  const bool plus = !s.empty() && s.front() == '+';
  if (plus) s.remove_prefix(1);
  if (s.empty() || s.front() == '+' || (plus && s.front() == '-')) badInteger(text);  // one sign at most
  std::int64_t v = 0;
  const auto res = std::from_chars(s.data(), s.data() + s.size(), v, 10);
  // Both tests are needed: the error code catches overflow and missing digits, the end pointer
  // catches a rest such as the "a" of "12a".
  if (res.ec != std::errc() || res.ptr != s.data() + s.size()) badInteger(text);
  return v;
}

std::int64_t parseWireInteger(std::string_view text) {
  const std::int64_t v = parseWireInt64(text);
  if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::uint32_t>::max()) badInteger(text);
  return v;
}

// Checks the grammar by hand first, then lets from_chars compute the value, and sorts out what
// falls outside a double's range.
double parseWireFloat(std::string_view text) {
  const std::string_view s = trimXmlSpace(text);
  if (equalsIgnoreCase(s, "NaN")) return std::numeric_limits<double>::quiet_NaN();
  if (equalsIgnoreCase(s, "INF") || equalsIgnoreCase(s, "+INF")) return std::numeric_limits<double>::infinity();
  if (equalsIgnoreCase(s, "-INF")) return -std::numeric_limits<double>::infinity();
  // Only [sign] digits [. digits] [e [sign] digits]: from_chars alone would accept "inf" and hex.
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  const std::size_t mantissaStart = i;
  bool anyDigit = false;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
    ++i;
    anyDigit = true;
  }
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
      ++i;
      anyDigit = true;
    }
  }
  // At least one digit on either side of the point is required: "5." and ".5" pass, "." and "-" do
  // not.
  if (!anyDigit) badFloat(text);
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    const std::size_t expStart = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    if (i == expStart) badFloat(text);
  }
  if (i != s.size()) badFloat(text);
  double v = 0;
  // Starts on a minus sign but after a plus, which from_chars would refuse.
  const char* first = s.data() + mantissaStart - (mantissaStart > 0 && s[0] == '-' ? 1 : 0);
  const auto res = std::from_chars(first, s.data() + s.size(), v, std::chars_format::general);
  if (res.ec == std::errc::result_out_of_range) {
    // Too large is an error; too small reads as zero. The decimal magnitude tells which.
    long magnitude = 0;
    // Counts the exponent of the form 0.ddd × 10^magnitude: "123" gives 3 and "0.001" gives -2.
    // Adding the written exponent makes "1e400" 401, an error, and "1e-400" -399, which reads as
    // zero.
    std::size_t j = mantissaStart;
    while (j < s.size() && s[j] == '0') ++j;
    if (j < s.size() && s[j] >= '1' && s[j] <= '9') {
      while (j < s.size() && s[j] >= '0' && s[j] <= '9') {
        ++j;
        ++magnitude;
      }
    } else if (j < s.size() && s[j] == '.') {
      ++j;
      while (j < s.size() && s[j] == '0') {
        ++j;
        --magnitude;
      }
    }
    if (const auto e = s.find_first_of("eE"); e != std::string_view::npos) {
      long exp = 0;
      const char* p = s.data() + e + 1;
      if (*p == '+') ++p;
      const auto r = std::from_chars(p, s.data() + s.size(), exp);
      // An exponent too long even for a long leaves exp unset, so a large value of the same sign
      // stands in.
      if (r.ec == std::errc::result_out_of_range) exp = *p == '-' ? -1000000 : 1000000;
      magnitude += exp;
    }
    if (magnitude > 0) badFloat(text);
    return 0.0;
  }
  if (res.ec != std::errc() || res.ptr != s.data() + s.size()) badFloat(text);
  return v;
}

bool isTrueText(std::string_view text) noexcept { return text == "1" || equalsIgnoreCase(text, "true"); }

bool parseWireBoolean(std::string_view text) { return isTrueText(trimXmlSpace(text)); }

}  // namespace zel

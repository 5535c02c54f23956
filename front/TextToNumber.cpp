/*
 * Turns text into a 32-bit integer, a double or a boolean, and throws ConversionError quoting the
 * whole text when it breaks the rules. Both number readers skip leading blanks and take one sign;
 * the integer reader then needs decimal or hexadecimal digits up to the very end. The float reader
 * rebuilds the number with a '.' before std::from_chars sees it, and the boolean reader tries the
 * float reader before the words.
 */
#include "TextToNumber.h"

#include "client/Errors.h"
#include "client/ValueText.h"

#include <charconv>
#include <cmath>
#include <string>

namespace zel::front {
namespace {

[[noreturn]] void notInteger(std::string_view text) {
  throw ConversionError("'" + std::string(text) + "' is not a valid integer value");
}
[[noreturn]] void notFloat(std::string_view text) {
  throw ConversionError("'" + std::string(text) + "' is not a valid floating point value");
}
[[noreturn]] void notBoolean(std::string_view text) {
  throw ConversionError("'" + std::string(text) + "' is not a valid boolean value");
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::int32_t textToInteger(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const std::string_view rest = text.substr(i);
  // A null data pointer means that no hex marker was found. A marker with nothing after it, as in
  // "$", leaves an empty view with a non-null pointer and is refused.
  std::string_view hex;
  if (rest.starts_with("0x") || rest.starts_with("0X")) hex = rest.substr(2);
  else if (!rest.empty() && (rest[0] == '$' || rest[0] == 'x' || rest[0] == 'X')) hex = rest.substr(1);
  else hex = std::string_view{};

  std::int64_t value = 0;
  if (hex.data() != nullptr) {
    if (hex.empty()) notInteger(text);
    int significant = 0;
    for (const char c : hex) {
      const int d = hexDigit(c);
      if (d < 0) notInteger(text);
      // Leading zeros do not count: "$000000001F" is 31, while a ninth significant digit is
      // refused.
      if (value != 0 || d != 0) ++significant;
      if (significant > 8) notInteger(text);
      value = value * 16 + d;
    }
    // Eight hex digits are a 32-bit pattern: 80000000..FFFFFFFF are negative.
    value = static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    // The sign applies to the signed pattern, so "-$FFFFFFFF" is 1 and "-$80000000" wraps back to
    // -2147483648.
    if (negative) value = -value;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
  }
  if (rest.empty()) notInteger(text);
  for (const char c : rest) {
    if (c < '0' || c > '9') notInteger(text);
    value = value * 10 + (c - '0');
    // One above the largest result, so that "-2147483648" passes; the check after the sign refuses
    // the same digits without a minus. Stopping here also keeps long input from overflowing value.
    if (value > 2147483648LL) notInteger(text);
  }
  if (negative) value = -value;
  if (value > 2147483647LL) notInteger(text);
  return static_cast<std::int32_t>(value);
}

double textToFloat(std::string_view text, char decimalSeparator) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  std::string normalised;  // the number in the form from_chars reads
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    // std::from_chars takes no leading plus, so only a minus is carried over.
    if (text[i] == '-') normalised += '-';
    ++i;
  }
  const std::size_t bodyStart = i;
  std::string digits;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') digits += text[i++];
  std::string fraction;
  if (i < text.size() && text[i] == decimalSeparator) {
    ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') fraction += text[i++];
  }
  if (i == bodyStart) notFloat(text);  // neither a digit nor the separator after the sign
  // With ',' as separator, ",5" becomes "0.5" and a lone "," reads as 0.
  normalised += digits.empty() ? "0" : digits;
  if (!fraction.empty()) normalised += "." + fraction;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    std::string exponent;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
      if (text[i] == '-') exponent += '-';
      ++i;
    }
    std::string expDigits;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') expDigits += text[i++];
    // An exponent mark without digits is dropped: "2e" and "2e+" read as 2.
    if (!expDigits.empty()) normalised += "e" + exponent + expDigits;
  }
  while (i < text.size() && text[i] == ' ') ++i;
  if (i != text.size()) notFloat(text);

  double value = 0;
  const auto r = std::from_chars(normalised.data(), normalised.data() + normalised.size(), value);
  if (r.ec == std::errc::result_out_of_range) {
    // Too small rounds to zero; too large is an error.
    const bool tiny = normalised.find("e-") != std::string::npos;
    if (!tiny) notFloat(text);
    return normalised.front() == '-' ? -0.0 : 0.0;
  }
  if (r.ec != std::errc() || !std::isfinite(value)) notFloat(text);
  return value;
}

// Any non-zero number is true. The words must fill the whole text: " 1 " is accepted, " True " is
// not.
bool textToBoolean(std::string_view text, char decimalSeparator) {
  try {
    return textToFloat(text, decimalSeparator) != 0.0;
  } catch (const ConversionError&) {
  }
  if (equalsIgnoreCase(text, "True")) return true;
  if (equalsIgnoreCase(text, "False")) return false;
  notBoolean(text);
}

}  // namespace zel::front

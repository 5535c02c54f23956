#include "TextToNumber.h"

#include "cli/IntegerText.h"
#include "client/base/AsciiCase.h"
#include "client/base/Errors.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>

namespace zel::access {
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

}  // namespace

std::int32_t textToInteger(std::string_view text) {
  if (const std::optional<std::int32_t> value = cli::integerOfText(text)) return *value;
  notInteger(text);
}

namespace {

// A text the float rule accepts, reduced to what decides its value: the sign, the significant
// digits (no leading or trailing zeros; none for zero) and the decimal exponent of the first
// of them, so that the value is d.ddd × 10^exponent whatever way the text spread it over
// integral digits, fraction and exponent.
struct DecimalNumber {
  bool negative = false;
  std::string digits;
  std::int64_t exponent = 0;
};

// An exponent beyond this is out of every floating type's range; clamping it keeps the
// arithmetic small for exponents of any length.
constexpr std::int64_t kExponentLimit = 1'000'000'000'000;

std::optional<DecimalNumber> readDecimal(std::string_view text, char decimalSeparator) {
  DecimalNumber n;
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) n.negative = text[i++] == '-';
  const std::size_t bodyStart = i;
  std::int64_t integralDigits = 0;
  std::int64_t leadingZeros = 0;  // zeros before the first significant digit, point or not
  auto digit = [&](char c) {
    if (n.digits.empty() && c == '0')
      ++leadingZeros;
    else
      n.digits += c;
  };
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++integralDigits) digit(text[i]);
  if (i < text.size() && text[i] == decimalSeparator) {
    ++i;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) digit(text[i]);
  }
  if (i == bodyStart) return std::nullopt;  // neither a digit nor the separator after the sign
  std::int64_t exponent = 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool negativeExponent = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negativeExponent = text[i++] == '-';
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
      exponent = std::min(kExponentLimit, exponent * 10 + (text[i] - '0'));
    if (negativeExponent) exponent = -exponent;
  }
  while (i < text.size() && text[i] == ' ') ++i;
  if (i != text.size()) return std::nullopt;
  while (!n.digits.empty() && n.digits.back() == '0') n.digits.pop_back();
  n.exponent = exponent + integralDigits - leadingZeros - 1;
  return n;
}

// Digits with an exponent and no decimal point, so no locale involved.
std::errc readScientific(const std::string& scientific, double& value) {
  return std::from_chars(scientific.data(), scientific.data() + scientific.size(), value).ec;
}
// Some standard libraries read a long double through a double, losing its range (MinGW-w64's
// from_chars refuses 1e400); strtold reads it whole everywhere. A value below the smallest
// normal one is still a value; only zero or an infinity is out of range.
std::errc readScientific(const std::string& scientific, long double& value) {
  errno = 0;
  char* end = nullptr;
  value = std::strtold(scientific.c_str(), &end);
  if (end != scientific.c_str() + scientific.size()) return std::errc::invalid_argument;
  if (errno == ERANGE && (value == 0 || std::isinf(value))) return std::errc::result_out_of_range;
  return std::errc();
}

// The value in T: too large is an error, too small to represent reads as zero.
template <class T>
T valueOf(const DecimalNumber& n, std::string_view text) {
  using Limits = std::numeric_limits<T>;
  const T zero = n.negative ? -T{0} : T{0};
  if (n.digits.empty()) return zero;
  if (n.exponent > Limits::max_exponent10) notFloat(text);                          // beyond the largest value
  if (n.exponent < Limits::min_exponent10 - Limits::max_digits10 - 2) return zero;  // below half the least
  // The digits as an integer with a small exponent: no decimal point, so no locale involved.
  std::string scientific = n.negative ? "-" : "";
  scientific += n.digits;
  scientific += 'e';
  scientific += std::to_string(n.exponent - static_cast<std::int64_t>(n.digits.size()) + 1);
  T value{};
  const std::errc error = readScientific(scientific, value);
  if (error == std::errc::result_out_of_range) {
    if (n.exponent > 0) notFloat(text);
    return zero;
  }
  if (error != std::errc() || !std::isfinite(value)) notFloat(text);
  return value;
}

}  // namespace

double textToFloat(std::string_view text, char decimalSeparator) {
  const std::optional<DecimalNumber> n = readDecimal(text, decimalSeparator);
  if (!n) notFloat(text);
  return valueOf<double>(*n, text);
}

long double textToExtended(std::string_view text, char decimalSeparator) {
  const std::optional<DecimalNumber> n = readDecimal(text, decimalSeparator);
  if (!n) notFloat(text);
  return valueOf<long double>(*n, text);
}

bool textToBoolean(std::string_view text, char decimalSeparator) {
  // A number in the rule's own range decides; a text that is no number (or too large for
  // the extended type) may still be one of the two words.
  if (const std::optional<DecimalNumber> n = readDecimal(text, decimalSeparator)) {
    try {
      return valueOf<long double>(*n, text) != 0;
    } catch (const ConversionError&) {}
  }
  if (equalsIgnoreCase(text, "True")) return true;
  if (equalsIgnoreCase(text, "False")) return false;
  notBoolean(text);
}

}  // namespace zel::access

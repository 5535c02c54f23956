/*
 * Reads a signed 32-bit integer from text in one pass: spaces, then a sign, then either
 * hexadecimal or decimal digits. hexDigits decides which by the prefix, and the value is gathered
 * in 64 bits so that the range can be checked before it is narrowed.
 */
#include "IntegerText.h"

namespace zel::cli {
namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The digits after a hexadecimal prefix, or none when the text has no such prefix.
std::optional<std::string_view> hexDigits(std::string_view rest) {
  if (rest.starts_with("0x") || rest.starts_with("0X")) return rest.substr(2);
  if (!rest.empty() && (rest[0] == '$' || rest[0] == 'x' || rest[0] == 'X')) return rest.substr(1);
  return std::nullopt;
}

}  // namespace

std::optional<std::int32_t> integerOfText(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const std::string_view rest = text.substr(i);

  std::int64_t value = 0;
  if (const std::optional<std::string_view> hex = hexDigits(rest)) {
    if (hex->empty()) return std::nullopt;
    int significant = 0;
    for (const char c : *hex) {
      const int d = hexDigit(c);
      if (d < 0) return std::nullopt;
      // Leading zeros don't count, so "$0000000001" is 1, while a ninth significant digit is
      // refused.
      if (value != 0 || d != 0) ++significant;
      if (significant > 8) return std::nullopt;
      value = value * 16 + d;
    }
    // Eight hex digits are a 32-bit pattern: 80000000..FFFFFFFF are negative.
    value = static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    // The sign applies after the wrap: "-$FFFFFFFF" is 1, and "-$80000000" wraps back to
    // -2147483648.
    if (negative) value = -value;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
  }
  if (rest.empty()) return std::nullopt;
  for (const char c : rest) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    // The limit is one above the largest positive value, so that "-2147483648" passes; the check
    // after the sign refuses it unsigned. Stopping here also keeps a long text from overflowing
    // `value`.
    if (value > 2147483648LL) return std::nullopt;
  }
  if (negative) value = -value;
  if (value > 2147483647LL) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

}  // namespace zel::cli

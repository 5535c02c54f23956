/*
 * Converts bytes to Base64 text and back. Encoding takes three bytes at a time as one 24-bit
 * number and pads the last group with "="; decoding collects six bits per symbol and gives out a
 * byte whenever eight are there.
 */
#include "Base64.h"

#include "Errors.h"

namespace zel {
namespace {
constexpr std::string_view kBase64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
}  // namespace

std::string base64Encode(std::span<const std::uint8_t> bytes) {
  std::string out;
  // Each group of up to three bytes gives four characters, so the length is exact.
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    const std::uint32_t n = (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
    for (int s = 18; s >= 0; s -= 6) out += kBase64[(n >> s) & 63];
  }
  // One or two bytes remain: "M" (0x4D) gives "TQ==", two bytes give three symbols and one "=".
  if (i < bytes.size()) {
    std::uint32_t n = std::uint32_t{bytes[i]} << 16;
    if (i + 1 < bytes.size()) n |= std::uint32_t{bytes[i + 1]} << 8;
    out += kBase64[(n >> 18) & 63];
    out += kBase64[(n >> 12) & 63];
    out += i + 1 < bytes.size() ? kBase64[(n >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::vector<std::uint8_t> base64Decode(std::string_view text) {
  std::vector<std::uint8_t> out;
  std::uint32_t acc = 0;
  int bits = 0;
  std::size_t padding = 0;
  std::size_t symbols = 0;
  for (const char c : text) {
    if (c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
    if (c == '=') {
      ++padding;
      ++symbols;
      continue;
    }
    const std::size_t pos = kBase64.find(c);
    // No symbol may follow a "=", though white space may.
    if (pos == std::string_view::npos || padding > 0) throw ConversionError("not a Base64 text");
    // Bits already given out drop off the top of acc; only the low ones still count.
    acc = (acc << 6) | static_cast<std::uint32_t>(pos);
    bits += 6;
    ++symbols;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<std::uint8_t>((acc >> bits) & 0xFF));
    }
  }
  // Padding counts as symbols, so "TQ" without its "==" is refused.
  if (symbols % 4 != 0 || padding > 2) throw ConversionError("not a Base64 text");
  return out;
}

}  // namespace zel

#include "Codeset.h"

#include "CharacterTable.h"
#include "client/base/AsciiCase.h"
#include "client/xml/XmlText.h"

#include <algorithm>
#include <array>
#include <span>

namespace zel::front {
namespace {

constexpr std::array<std::string_view, 2> kUtf8Names{"UTF-8", "UTF8"};
// The names glibc and other C libraries give the 7-bit codeset of the C and POSIX locales.
constexpr std::array<std::string_view, 6> kAsciiNames{"ANSI_X3.4-1968", "ANSI_X3.4-1986", "ASCII",
                                                      "US-ASCII",       "ISO646-US",      "646"};

bool namedIn(std::string_view name, std::span<const std::string_view> names) {
  return std::any_of(names.begin(), names.end(), [&](std::string_view n) { return equalsIgnoreCase(name, n); });
}

bool isAscii(std::string_view text) noexcept {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// UTF-8 kept as it is, each byte outside a well-formed character replaced.
std::string cleanUtf8(std::string_view text) {
  if (isValidUtf8(text)) return std::string(text);
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const std::size_t n = utf8CharacterLength(text);
    if (n == 0) {
      out += kSubstitute;
      text.remove_prefix(1);
    } else {
      out.append(text.substr(0, n));
      text.remove_prefix(n);
    }
  }
  return out;
}

}  // namespace

Codeset::Codeset() : Codeset(codeset_system::currentName()) {}

Codeset::Codeset(std::string name)
    : name_(std::move(name)), utf8_(namedIn(name_, kUtf8Names) || namedIn(name_, kAsciiNames)) {}

std::string Codeset::toUtf8(std::string_view text) const {
  // ASCII reads the same in every codeset we meet, which spares loading a converter for the
  // common word.
  if (isAscii(text)) return std::string(text);
  if (utf8_) return cleanUtf8(text);
  return codeset_system::toUtf8(name_, text);
}

std::string Codeset::fromUtf8(std::string_view text) const {
  if (isAscii(text)) return std::string(text);
  if (utf8_) return cleanUtf8(text);
  return codeset_system::fromUtf8(name_, text);
}

std::string Codeset::clean(std::string_view text) const {
  if (isAscii(text)) return std::string(text);
  if (utf8_) return cleanUtf8(text);
  return fromUtf8(toUtf8(text));
}

}  // namespace zel::front

// Letter case in ASCII only. The words compared without regard to case (HTTP headers and
// schemes, host names, ~/.netrc keywords, the wire's "true" and "NaN", option names) are ASCII
// words, and the C library's tolower follows the user's locale, which may map a byte of UTF-8
// text onto an ASCII letter.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zel {

constexpr char asciiLower(char c) noexcept { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr char asciiUpper(char c) noexcept { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

inline std::string asciiLowered(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = asciiLower(c);
  return out;
}

constexpr bool equalsIgnoreCase(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (asciiLower(a[i]) != asciiLower(b[i])) return false;
  return true;
}

}  // namespace zel

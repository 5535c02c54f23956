// Texts joined when compiling, for documentation tables that name a value kept elsewhere (an
// exit code in an option's help): the value is written once and the text follows it.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace zel::cli {

inline constexpr std::size_t kFixedTextCapacity = 1024;

struct FixedText {
  std::array<char, kFixedTextCapacity> chars{};
  std::size_t size = 0;

  constexpr void append(std::string_view text) {
    // Past the capacity the index is out of range, which stops compiling.
    for (const char c : text) chars.at(size++) = c;
  }
  [[nodiscard]] constexpr std::string_view view() const { return {chars.data(), size}; }
};

template <class... Parts>
constexpr FixedText joined(Parts... parts) {
  FixedText text;
  (text.append(std::string_view(parts)), ...);
  return text;
}

// A small number's decimal text ("0" to "99"), for exit codes.
constexpr std::string_view decimalText(int n) {
  constexpr std::string_view kDigits = "0123456789";
  constexpr std::string_view kTens =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  return n < 10 ? kDigits.substr(static_cast<std::size_t>(n), 1) : kTens.substr(static_cast<std::size_t>(n) * 2, 2);
}

}  // namespace zel::cli

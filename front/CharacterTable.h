// A codeset that the system converts one stretch of text at a time, and the two conversions
// that put the substitute "?" in for what does not convert, by the rule of Codeset.h: one
// "?" for each well-formed character the target lacks, one for each byte that forms no
// character. The Windows code pages are converted this way (CodesetWindows.cpp).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zel::front {

class CharacterTable {
 public:
  virtual ~CharacterTable() = default;
  // How many bytes the character that text begins with takes, judged by its first bytes (1
  // for a single-byte codeset; 2 for the lead byte of a double-byte one). The text may end
  // before the character does.
  [[nodiscard]] virtual std::size_t characterLength(std::string_view text) const = 0;
  // The text's characters in UTF-8; false when any byte is no part of a character.
  virtual bool decode(std::string_view text, std::string& utf8) const = 0;
  // Well-formed UTF-8 in the codeset; false when the codeset lacks any of its characters.
  virtual bool encode(std::string_view utf8, std::string& out) const = 0;
};

// Text in the table's codeset to UTF-8.
[[nodiscard]] std::string decodeSubstituting(const CharacterTable& table, std::string_view text);
// UTF-8 (well-formed or not) to the table's codeset.
[[nodiscard]] std::string encodeSubstituting(const CharacterTable& table, std::string_view utf8);

// Length of the well-formed UTF-8 character at the start of text; 0 when there is none.
[[nodiscard]] std::size_t utf8CharacterLength(std::string_view text);

inline constexpr char kSubstitute = '?';

}  // namespace zel::front

#include "CharacterTable.h"

#include "client/xml/XmlText.h"

#include <algorithm>

namespace zel::front {

std::size_t utf8CharacterLength(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text.front());
  if (lead < 0x80) return 1;
  const std::size_t n = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  return n != 0 && n <= text.size() && isValidUtf8(text.substr(0, n)) ? n : 0;
}

std::string decodeSubstituting(const CharacterTable& table, std::string_view text) {
  std::string out;
  // The whole text at once, the common case; one character at a time only when that fails.
  if (table.decode(text, out)) return out;
  out.clear();
  std::string character;
  while (!text.empty()) {
    const std::size_t n = std::max<std::size_t>(1, table.characterLength(text));
    character.clear();
    if (table.decode(text.substr(0, n), character)) {
      out += character;
      text.remove_prefix(std::min(n, text.size()));
    } else {
      out += kSubstitute;  // this byte starts no character: the next one may
      text.remove_prefix(1);
    }
  }
  return out;
}

std::string encodeSubstituting(const CharacterTable& table, std::string_view utf8) {
  std::string out;
  if (isValidUtf8(utf8) && table.encode(utf8, out)) return out;
  out.clear();
  std::string character;
  while (!utf8.empty()) {
    const std::size_t n = utf8CharacterLength(utf8);
    character.clear();
    if (n == 0) {
      out += kSubstitute;  // a byte outside any well-formed character
      utf8.remove_prefix(1);
      continue;
    }
    if (table.encode(utf8.substr(0, n), character))
      out += character;
    else
      out += kSubstitute;  // a character the codeset lacks, however many bytes it has
    utf8.remove_prefix(n);
  }
  return out;
}

}  // namespace zel::front

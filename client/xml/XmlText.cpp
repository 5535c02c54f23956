/*
 * Escapes UTF-8 text for XML and checks that text is well-formed UTF-8. One strict decoder serves
 * both the check and the escaper, so they agree on what is malformed. The attribute form runs the
 * content escaper first, then rewrites quotes, tabs and line feeds in its result.
 */
#include "XmlText.h"

#include "client/base/Errors.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace zel {
namespace {

// Decodes one UTF-8 sequence at s[i]; returns its length, 0 when malformed.
std::size_t decodeUtf8(std::string_view s, std::size_t i, char32_t& cp) noexcept {
  const auto b0 = static_cast<unsigned char>(s[i]);
  std::size_t len = 0;
  char32_t min = 0;
  if (b0 < 0x80) {
    cp = b0;
    return 1;
  }
  if ((b0 & 0xE0) == 0xC0) {
    len = 2;
    cp = b0 & 0x1F;
    // The smallest code point that needs this length: C0 80 decodes to 0, below 0x80, and is
    // refused as overlong.
    min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3;
    cp = b0 & 0x0F;
    min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4;
    cp = b0 & 0x07;
    min = 0x10000;
  } else
    return 0;
  if (i + len > s.size()) return 0;
  for (std::size_t k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) return 0;
    // E2 82 AC grows from 0x2 to 0x82 to 0x20AC.
    cp = (cp << 6) | (b & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

[[noreturn]] void cannotCarry(std::string_view text, std::size_t pos, const char* what, char32_t cp = 0) {
  char code[16] = "";
  // Zero doubles as "no code given", so the first letter of the message tells a real NUL, printed
  // as U+0000, from invalid UTF-8.
  if (cp != 0 || what[0] == 'c') std::snprintf(code, sizeof code, " U+%04X", static_cast<unsigned>(cp));
  throw ConversionError(std::string("Text cannot be sent to the kernel: ") + what + code + " at byte " +
                        std::to_string(pos) + " of \"" + std::string(text.substr(0, 40)) +
                        (text.size() > 40 ? "…" : "") + "\"");
}

}  // namespace

bool isValidUtf8(std::string_view text) noexcept {
  std::size_t i = 0;
  // Most text is ASCII: eight bytes at a time up to the first byte with its high bit set.
  for (std::uint64_t word = 0; i + 8 <= text.size(); i += 8) {
    std::memcpy(&word, text.data() + i, 8);
    // i stays at the start of this word, and the loop below goes through its bytes singly.
    if ((word & 0x8080808080808080u) != 0) break;
  }
  while (i < text.size()) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {  // most text is ASCII
      ++i;
      continue;
    }
    char32_t cp = 0;
    const std::size_t n = decodeUtf8(text, i, cp);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

void appendXmlText(std::string& out, std::string_view text) {
  // Start of the run not yet copied. Tabs, line feeds and multi-byte characters stay in the run;
  // "a<b" appends "a", "&lt;", then "b" in the last flush.
  std::size_t plainStart = 0;
  auto flush = [&](std::size_t upTo) { out.append(text.data() + plainStart, upTo - plainStart); };
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c < 0x80 && c != '&' && c != '<' && c != '>') {
      ++i;
      continue;
    }
    const char* replacement = nullptr;
    std::size_t len = 1;
    switch (c) {
      case '&':
        replacement = "&amp;";
        break;
      case '<':
        replacement = "&lt;";
        break;
      case '>':
        replacement = "&gt;";
        break;  // keeps "]]>" out of the text
      case '\r':
        replacement = "&#13;";
        break;  // a bare CR would be read back as LF
      case '\t':
      case '\n':
        ++i;
        continue;
      default:
        if (c < 0x20) cannotCarry(text, i, "control character", c);
        {
          char32_t cp = 0;
          len = decodeUtf8(text, i, cp);
          if (len == 0) cannotCarry(text, i, "invalid UTF-8");
          // These two are well-formed UTF-8, so isValidUtf8 accepts them and only this test stops
          // them.
          if (cp == 0xFFFE || cp == 0xFFFF) cannotCarry(text, i, "character", cp);
        }
        i += len;
        continue;
    }
    flush(i);
    out += replacement;
    i += len;
    plainStart = i;
  }
  flush(text.size());
}

void appendXmlAttribute(std::string& out, std::string_view text) {
  // Escaping into a string of its own leaves out untouched when the text is refused, and keeps the
  // ampersands of the references added below from being escaped again.
  std::string escaped;
  appendXmlText(escaped, text);
  for (const char c : escaped) {
    switch (c) {
      case '"':
        out += "&quot;";
        break;
      case '\t':
        out += "&#9;";
        break;
      case '\n':
        out += "&#10;";
        break;
      default:
        out += c;
    }
  }
}

}  // namespace zel

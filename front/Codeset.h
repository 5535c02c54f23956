// Command-line words and messages are in the locale's codeset; the kernel speaks UTF-8.
//
// Nothing is refused for its characters. What cannot be converted becomes the substitute
// character "?": one "?" for each well-formed character that the target codeset lacks, and one
// "?" for each byte that is no part of a well-formed character of its own codeset (a stray byte
// in UTF-8, a byte a single-byte codeset leaves undefined). A locale whose codeset is plain
// ASCII (the C and POSIX locales) reads and writes UTF-8, as current runtimes do there.
//
// On Windows the codeset is the ANSI code page ("CP1252"; "UTF-8" for code page 65001), and
// the system's tables convert it by the same rule.
#pragma once

#include <string>
#include <string_view>

namespace zel::front {

class Codeset {
 public:
  // Reads the codeset of the current locale (call after setlocale); on Windows the ANSI code
  // page.
  Codeset();
  explicit Codeset(std::string name);

  // Locale text to UTF-8.
  [[nodiscard]] std::string toUtf8(std::string_view text) const;
  // UTF-8 to locale text.
  [[nodiscard]] std::string fromUtf8(std::string_view text) const;
  // The text as this codeset reads it, each byte that forms no character replaced: what the
  // run keeps of a command-line word, so that its debug record shows what was sent.
  [[nodiscard]] std::string clean(std::string_view text) const;

  // The codeset's name as the locale gives it.
  [[nodiscard]] const std::string& name() const noexcept { return name_; }
  // Texts are UTF-8: a UTF-8 codeset, or plain ASCII read as UTF-8.
  [[nodiscard]] bool isUtf8() const noexcept { return utf8_; }

 private:
  std::string name_;
  bool utf8_ = false;
};

// What the system does for a Codeset (CodesetPosix.cpp with iconv, CodesetWindows.cpp with
// the code page functions): the current codeset's name, and converting a text that is not
// plain ASCII between a codeset that is not UTF-8 and UTF-8, substituting as above. A name the
// system does not know is a ConversionError.
namespace codeset_system {
std::string currentName();
std::string toUtf8(const std::string& codeset, std::string_view text);
std::string fromUtf8(const std::string& codeset, std::string_view text);
}  // namespace codeset_system

}  // namespace zel::front

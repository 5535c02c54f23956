// Command-line words and messages are in the locale's codeset; the kernel speaks UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace zel::front {

class Codeset {
 public:
  // Reads the codeset of the current locale (call after setlocale).
  Codeset();
  explicit Codeset(std::string name);

  // Locale text to UTF-8; throws ConversionError for bytes the codeset does not define.
  [[nodiscard]] std::string toUtf8(std::string_view text) const;
  // UTF-8 to locale text; characters the codeset lacks become its substitute character "?".
  [[nodiscard]] std::string fromUtf8(std::string_view text) const;
  [[nodiscard]] const std::string& name() const noexcept { return name_; }
  [[nodiscard]] bool isUtf8() const noexcept { return utf8_; }

 private:
  std::string name_;
  bool utf8_ = false;
};

}  // namespace zel::front

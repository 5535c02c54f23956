// The codeset on Windows: the ANSI code page, converted with the system's tables
// (MultiByteToWideChar, WideCharToMultiByte) one stretch at a time, so that what a code page
// lacks becomes "?" by the same rule as elsewhere, never a best-fit look-alike.
#include "CharacterTable.h"
#include "Codeset.h"
#include "client/base/AsciiCase.h"
#include "client/base/Errors.h"
#include "client/sys/WindowsText.h"

#include <windows.h>

#include <charconv>

namespace zel::front::codeset_system {
namespace {

class CodePage final : public CharacterTable {
 public:
  explicit CodePage(UINT number) : number_(number) {
    CPINFO info{};
    doubleByte_ = ::GetCPInfo(number, &info) && info.MaxCharSize > 1;
  }

  [[nodiscard]] std::size_t characterLength(std::string_view text) const override {
    return doubleByte_ && ::IsDBCSLeadByteEx(number_, static_cast<BYTE>(text.front())) ? 2 : 1;
  }

  bool decode(std::string_view text, std::string& utf8) const override {
    const std::wstring wide = strictWide(number_, text);
    if (wide.empty() != text.empty()) return false;
    utf8 = utf8FromWide(wide);
    return true;
  }

  bool encode(std::string_view utf8, std::string& out) const override {
    const std::wstring wide = strictWide(CP_UTF8, utf8);
    if (wide.empty() != utf8.empty()) return false;
    if (wide.empty()) return true;
    const int size = static_cast<int>(wide.size());
    BOOL usedDefault = FALSE;
    const int n =
        ::WideCharToMultiByte(number_, WC_NO_BEST_FIT_CHARS, wide.data(), size, nullptr, 0, nullptr, &usedDefault);
    if (n <= 0 || usedDefault) return false;
    out.resize(static_cast<std::size_t>(n));
    ::WideCharToMultiByte(number_, WC_NO_BEST_FIT_CHARS, wide.data(), size, out.data(), n, nullptr, nullptr);
    return true;
  }

 private:
  // The text in UTF-16; empty when a byte is no part of a character.
  static std::wstring strictWide(UINT codePage, std::string_view text) {
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    const int n = ::MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
    if (n <= 0) return {};
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data(), size, wide.data(), n);
    return wide;
  }

  UINT number_;
  bool doubleByte_ = false;
};

// The number after a prefix of the name (in any case); 0 for none.
UINT numberAfter(std::string_view name, std::string_view prefix) {
  if (name.size() <= prefix.size()) return 0;
  if (!equalsIgnoreCase(name.substr(0, prefix.size()), prefix)) return 0;
  UINT number = 0;
  const auto [end, error] = std::from_chars(name.data() + prefix.size(), name.data() + name.size(), number);
  return error == std::errc{} && end == name.data() + name.size() ? number : 0;
}

// "CP1252" and the like: the code page's number; "ISO-8859-1" and its kin are the code pages
// 28591 and on, as Windows numbers them. None for any other name.
UINT numberOf(std::string_view name) {
  UINT number = numberAfter(name, "CP");
  if (const UINT part = numberAfter(name, "ISO-8859-"); part >= 1 && part <= 16) number = 28590 + part;
  return number != 0 && ::IsValidCodePage(number) ? number : 0;
}

}  // namespace

std::string currentName() {
  const UINT acp = ::GetACP();
  return acp == CP_UTF8 ? "UTF-8" : "CP" + std::to_string(acp);
}

std::string toUtf8(const std::string& codeset, std::string_view text) {
  const UINT number = numberOf(codeset);
  if (number == 0) throw ConversionError("No conversion from " + codeset + " to UTF-8");
  return decodeSubstituting(CodePage(number), text);
}

std::string fromUtf8(const std::string& codeset, std::string_view text) {
  const UINT number = numberOf(codeset);
  if (number == 0) throw ConversionError("No conversion from UTF-8 to " + codeset);
  return encodeSubstituting(CodePage(number), text);
}

}  // namespace zel::front::codeset_system

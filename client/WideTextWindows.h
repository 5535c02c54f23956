// Texts between the Windows API's UTF-16 and the 8-bit forms the code keeps (UTF-8, or a code
// page), for the Windows sources only. A character the code page lacks becomes "?" (no
// best-fit look-alike); a byte that forms no character becomes U+FFFD.
#pragma once

#include <windows.h>

#include <algorithm>
#include <string>
#include <string_view>

namespace zel::windows {

inline std::wstring toWide(std::string_view text, UINT codePage = CP_UTF8) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int n = ::MultiByteToWideChar(codePage, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0) ::MultiByteToWideChar(codePage, 0, text.data(), size, wide.data(), n);
  return wide;
}

inline std::string fromWide(std::wstring_view wide, UINT codePage = CP_UTF8) {
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  // UTF-8 takes no flags; a code page is asked for its own characters only.
  const DWORD flags = codePage == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
  const char* substitute = codePage == CP_UTF8 ? nullptr : "?";
  const int n = ::WideCharToMultiByte(codePage, flags, wide.data(), size, nullptr, 0, substitute, nullptr);
  std::string text(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
  if (n > 0) ::WideCharToMultiByte(codePage, flags, wide.data(), size, text.data(), n, substitute, nullptr);
  return text;
}

// Writes the text, in the code page given, to a console in UTF-16, so that it shows whatever
// the console's own code page is. False when the console took not all of it.
inline bool writeConsole(HANDLE console, std::string_view text, UINT codePage) {
  const std::wstring wide = toWide(text, codePage);
  std::wstring_view rest = wide;
  while (!rest.empty()) {
    DWORD written = 0;
    const auto chunk = static_cast<DWORD>(std::min<std::size_t>(rest.size(), 16 * 1024));
    if (!::WriteConsoleW(console, rest.data(), chunk, &written, nullptr) || written == 0) return false;
    rest.remove_prefix(written);
  }
  return true;
}

}  // namespace zel::windows

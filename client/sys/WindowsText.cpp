#include "WindowsText.h"

#include <windows.h>

#include <algorithm>
#include <climits>

namespace zel {

static_assert(kUtf8CodePage == CP_UTF8 && kAnsiCodePage == CP_ACP);

// A character beyond the Basic Multilingual Plane as one U+FFFD, which no ANSI code page has:
// it becomes one "?", as any other character the code page lacks, not one per UTF-16 unit.
std::wstring oneUnitPerCharacter(std::wstring_view text) {
  std::wstring out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool pair =
        text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
    out += pair ? L'\xFFFD' : text[i];
    if (pair) ++i;
  }
  return out;
}

std::string narrowFromWide(std::wstring_view text, unsigned codePage) {
  if (text.empty() || text.size() > INT_MAX) return {};
  if (codePage != CP_UTF8) {
    const std::wstring single = oneUnitPerCharacter(text);
    if (single.size() != text.size()) return narrowFromWide(single, codePage);
  }
  const int length = static_cast<int>(text.size());
  // UTF-8 takes no flags and no substitute; a code page is asked for its own characters only.
  const bool utf8 = codePage == CP_UTF8;
  const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
  const char* substitute = utf8 ? nullptr : "?";
  const int size = ::WideCharToMultiByte(codePage, flags, text.data(), length, nullptr, 0, substitute, nullptr);
  std::string out(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
  if (size > 0) ::WideCharToMultiByte(codePage, flags, text.data(), length, out.data(), size, substitute, nullptr);
  return out;
}

std::string utf8FromWide(std::wstring_view text) { return narrowFromWide(text, CP_UTF8); }

std::wstring wideFrom(std::string_view text, unsigned codePage) {
  if (text.empty() || text.size() > INT_MAX) return {};
  const int length = static_cast<int>(text.size());
  const int size = ::MultiByteToWideChar(codePage, 0, text.data(), length, nullptr, 0);
  std::wstring out(static_cast<std::size_t>(size > 0 ? size : 0), L'\0');
  if (size > 0) ::MultiByteToWideChar(codePage, 0, text.data(), length, out.data(), size);
  return out;
}

bool writeConsole(void* console, std::string_view text, unsigned codePage) {
  const std::wstring wide = wideFrom(text, codePage);
  std::wstring_view rest = wide;
  while (!rest.empty()) {
    DWORD written = 0;
    // Consoles refuse very large single writes; a chunk at a time.
    const auto chunk = static_cast<DWORD>(std::min<std::size_t>(rest.size(), 16 * 1024));
    if (!::WriteConsoleW(console, rest.data(), chunk, &written, nullptr) || written == 0) return false;
    rest.remove_prefix(written);
  }
  return true;
}

std::string systemMessage(unsigned long code) {
  wchar_t* buffer = nullptr;
  const DWORD length =
      ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring_view text(buffer, buffer != nullptr ? length : 0);
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r')) text.remove_suffix(1);
  std::string message = utf8FromWide(text);
  if (buffer != nullptr) ::LocalFree(buffer);
  return message.empty() ? "error " + std::to_string(code) : message;
}

}  // namespace zel

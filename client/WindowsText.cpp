/*
 * Both conversions call the system twice: once without an output buffer to learn the length, then
 * again to fill a string of that size. systemMessage sends its text through utf8FromWide.
 */
#include "WindowsText.h"

#include <windows.h>

#include <climits>

namespace zel {

std::string utf8FromWide(std::wstring_view text) {
  // The API takes the length as an int and treats zero as an error, so empty and oversized texts
  // both give an empty result here.
  if (text.empty() || text.size() > INT_MAX) return {};
  const int length = static_cast<int>(text.size());
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
  if (size > 0) ::WideCharToMultiByte(CP_UTF8, 0, text.data(), length, out.data(), size, nullptr, nullptr);
  return out;
}

std::wstring wideFrom(std::string_view text, unsigned codePage) {
  if (text.empty() || text.size() > INT_MAX) return {};
  const int length = static_cast<int>(text.size());
  const int size = ::MultiByteToWideChar(codePage, 0, text.data(), length, nullptr, 0);
  std::wstring out(static_cast<std::size_t>(size > 0 ? size : 0), L'\0');
  if (size > 0) ::MultiByteToWideChar(codePage, 0, text.data(), length, out.data(), size);
  return out;
}

std::string systemMessage(unsigned long code) {
  wchar_t* buffer = nullptr;
  const DWORD length =
      ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  // On failure buffer stays null and the view is empty, so code 5 would come out as "error 5".
  std::wstring_view text(buffer, buffer != nullptr ? length : 0);
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r')) text.remove_suffix(1);
  std::string message = utf8FromWide(text);
  // The system allocated this buffer and text points into it, so it is freed only after the
  // conversion.
  if (buffer != nullptr) ::LocalFree(buffer);
  return message.empty() ? "error " + std::to_string(code) : message;
}

}  // namespace zel

// Text at the edge of the Windows API, which speaks UTF-16: conversions to and from the 8-bit
// forms the rest of the program holds (UTF-8, or a code page), the console's own writer, and
// the system's text for an error code. Built on Windows only, for the per-platform files there.
#pragma once

#include <string>
#include <string_view>

namespace zel {

// The code page numbers of the Windows API, so that callers need not include <windows.h>.
inline constexpr unsigned kUtf8CodePage = 65001;  // CP_UTF8
inline constexpr unsigned kAnsiCodePage = 0;      // CP_ACP

// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string utf8FromWide(std::wstring_view text);
// UTF-16 to the code page given. A character the code page lacks becomes "?" (no best-fit
// look-alike, which could turn a harmless character into a quote or a slash).
std::string narrowFromWide(std::wstring_view text, unsigned codePage);
// Text in the given code page (UTF-8, or the ANSI code page) to UTF-16; a byte that forms no
// character becomes U+FFFD.
std::wstring wideFrom(std::string_view text, unsigned codePage = kUtf8CodePage);
// Writes the text, in the code page given, to a console in UTF-16, so that it shows whatever
// the console's own code page is. False when the console took not all of it.
bool writeConsole(void* console, std::string_view text, unsigned codePage);
// What the system says of an error code (GetLastError, WSAGetLastError), in the user's
// language, as UTF-8 without the line break that ends it; "error N" when it has no text for it.
std::string systemMessage(unsigned long code);

}  // namespace zel

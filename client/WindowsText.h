// Text at the edge of the Windows API, which speaks UTF-16: conversions to and from the UTF-8
// that the rest of the program holds, and the system's own text for an error code. Built on
// Windows only, for the per-platform files there.
#pragma once

#include <string>
#include <string_view>

namespace zel {

// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string utf8FromWide(std::wstring_view text);
// Text in the given code page (CP_UTF8, or CP_ACP for what main's arguments hold) to UTF-16.
std::wstring wideFrom(std::string_view text, unsigned codePage);
// What the system says of an error code (GetLastError, WSAGetLastError), in the user's
// language, as UTF-8 without the line break that ends it; "error N" when it has no text for it.
std::string systemMessage(unsigned long code);

}  // namespace zel

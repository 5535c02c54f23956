// The one place where the programs' messages and reports reach stdout or stderr.
#pragma once

#include <cstdio>
#include <string_view>

namespace zel {

// What a text's bytes are.
enum class TextEncoding {
  Utf8,      // the library's own messages (paths as the file system gives them)
  Locale,    // the front end's words and messages: the locale's codeset, the ANSI code page on Windows
  Utf8Kept,  // UTF-8 that a reader of the redirected stream expects as UTF-8: zelcall's messages
};

// Writes the text and flushes. On POSIX systems the bytes go out as they are. On Windows a
// console is written in UTF-16, so that every character shows whatever the console's code
// page; a redirected stream receives the ANSI code page's bytes, except for Utf8Kept text,
// which stays UTF-8.
void writeText(std::FILE* stream, std::string_view text, TextEncoding encoding);

}  // namespace zel

// Messages on Windows: a console takes UTF-16 (WriteConsoleW), so that the text shows right
// whatever the console's code page; a file or pipe takes the ANSI code page's bytes.
#include "ConsoleText.h"
#include "WindowsText.h"

#include <io.h>
#include <windows.h>

#include <string>

namespace zel {
namespace {

// The console behind the stream; nullptr when it is redirected to a file or a pipe.
HANDLE consoleOf(std::FILE* stream) {
  const int fd = ::_fileno(stream);
  if (fd < 0) return nullptr;
  const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode) ? handle : nullptr;
}

UINT codePageOf(TextEncoding encoding) { return encoding == TextEncoding::Utf8 ? CP_UTF8 : CP_ACP; }

}  // namespace

void writeText(std::FILE* stream, std::string_view text, TextEncoding encoding) {
  if (const HANDLE console = consoleOf(stream)) {
    std::fflush(stream);  // what the stream holds goes first
    writeConsole(console, text, codePageOf(encoding));
    return;
  }
  if (encoding == TextEncoding::Utf8 && ::GetACP() != CP_UTF8) {
    const std::string bytes = narrowFromWide(wideFrom(text), CP_ACP);
    std::fwrite(bytes.data(), 1, bytes.size(), stream);
  } else {
    std::fwrite(text.data(), 1, text.size(), stream);
  }
  std::fflush(stream);
}

}  // namespace zel

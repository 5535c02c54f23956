// Messages on Windows: a console takes UTF-16 (WriteConsoleW), so that the text shows right
// whatever the console's code page; a file or pipe takes the ANSI code page's bytes. A program
// without standard handles writes into the console it was started from, if any.
#include "ConsoleText.h"
#include "WindowsText.h"

#include <io.h>
#include <windows.h>

#include <string>

namespace zel {
namespace {

// The console a program without standard handles was started from: a GUI-subsystem program
// (ZELCommand, so that no console window flashes up from a desktop shortcut) run from a batch
// file or cmd. Attached at the first message, so that a run that writes nothing attaches to
// nothing; nullptr when the parent has no console (a shortcut, Explorer).
HANDLE callersConsole() {
  static const HANDLE console = []() -> HANDLE {
    if (!::AttachConsole(ATTACH_PARENT_PROCESS)) return nullptr;
    const HANDLE out = ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     nullptr, OPEN_EXISTING, 0, nullptr);
    return out == INVALID_HANDLE_VALUE ? nullptr : out;
  }();
  return console;
}

// The system's handle behind the stream; nullptr when the process was started without one.
HANDLE handleOf(std::FILE* stream) {
  const int fd = ::_fileno(stream);
  if (fd < 0) return nullptr;
  const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
  if (handle == INVALID_HANDLE_VALUE || handle == nullptr) return nullptr;
  return ::GetFileType(handle) == FILE_TYPE_UNKNOWN ? nullptr : handle;
}

bool isConsole(HANDLE handle) {
  DWORD mode = 0;
  return ::GetConsoleMode(handle, &mode) != FALSE;
}

UINT codePageOf(TextEncoding encoding) { return encoding == TextEncoding::Locale ? CP_ACP : CP_UTF8; }

}  // namespace

void writeText(std::FILE* stream, std::string_view text, TextEncoding encoding) {
  const HANDLE handle = handleOf(stream);
  if (handle == nullptr) {
    // Nowhere else to write: a box is a window of its own, and a report has no reader.
    if (const HANDLE console = callersConsole()) writeConsole(console, text, codePageOf(encoding));
    return;
  }
  if (isConsole(handle)) {
    std::fflush(stream);  // what the stream holds goes first
    writeConsole(handle, text, codePageOf(encoding));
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

// The console on Windows: CONIN$ and CONOUT$, whatever the standard handles are redirected
// to. Texts cross in UTF-16 (ReadConsoleW, WriteConsoleW), so that a name or password with
// characters beyond the console's code page arrives whole; the echo is switched with the
// console input's mode.
#include "Credentials.h"
#include "Terminal.h"
#include "client/sys/WindowsText.h"

#include <windows.h>

namespace zel {
namespace {

constexpr wchar_t kEndOfInput = 0x1A;  // Ctrl+Z at the start of a line

HANDLE openConsole(const wchar_t* name) {
  return ::CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                       0, nullptr);
}

bool isConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode);
}

}  // namespace

struct Terminal::State {
  HANDLE in = INVALID_HANDLE_VALUE;
  HANDLE out = INVALID_HANDLE_VALUE;
  DWORD savedMode = 0;
};

Terminal::Terminal() {
  const HANDLE in = openConsole(L"CONIN$");
  const HANDLE out = openConsole(L"CONOUT$");
  if (isConsole(in) && isConsole(out)) {
    state_ = std::make_unique<State>();
    state_->in = in;
    state_->out = out;
    return;
  }
  // No console: a program started without one, or detached from it.
  if (in != INVALID_HANDLE_VALUE) ::CloseHandle(in);
  if (out != INVALID_HANDLE_VALUE) ::CloseHandle(out);
}

Terminal::~Terminal() {
  if (state_) {
    ::CloseHandle(state_->in);
    ::CloseHandle(state_->out);
  }
}

bool Terminal::say(std::string_view text) { return writeConsole(state_->out, text, CP_UTF8); }

bool Terminal::readLine(std::string& line) {
  line.clear();
  line.reserve(1024);  // a password typed in full moves nowhere else in memory
  std::wstring wide;
  wide.reserve(512);
  bool ended = false;
  for (;;) {
    wchar_t c = 0;
    DWORD n = 0;
    if (!::ReadConsoleW(state_->in, &c, 1, &n, nullptr) || n == 0) break;
    if (c == L'\n') {
      ended = true;
      break;
    }
    if (c != L'\r') wide += c;
  }
  if (!wide.empty() && wide.front() == kEndOfInput) {
    ended = false;
  } else if (!wide.empty()) {
    const int size = static_cast<int>(wide.size());
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    if (n > 0) {
      line.resize(static_cast<std::size_t>(n));
      ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, line.data(), n, nullptr, nullptr);
    }
  }
  wipeMemory(wide.data(), wide.size() * sizeof(wchar_t));
  return ended || !line.empty();
}

bool Terminal::echoOff() {
  if (!::GetConsoleMode(state_->in, &state_->savedMode)) return false;
  return ::SetConsoleMode(state_->in, state_->savedMode & ~static_cast<DWORD>(ENABLE_ECHO_INPUT)) != 0;
}

void Terminal::restoreEcho() { ::SetConsoleMode(state_->in, state_->savedMode); }

}  // namespace zel

// The controlling terminal on POSIX systems: /dev/tty, the echo switched with termios.
#include "Terminal.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace zel {

struct Terminal::State {
  int fd = -1;
  termios saved{};
};

Terminal::Terminal() {
  const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return;
  state_ = std::make_unique<State>();
  state_->fd = fd;
}

Terminal::~Terminal() {
  if (state_) ::close(state_->fd);
}

bool Terminal::say(std::string_view text) { return ::write(state_->fd, text.data(), text.size()) >= 0; }

bool Terminal::readLine(std::string& line) {
  char c;
  line.clear();
  line.reserve(256);  // a password typed in full moves nowhere else in memory
  for (;;) {
    const ssize_t n = ::read(state_->fd, &c, 1);
    if (n <= 0) return !line.empty();
    if (c == '\n') return true;
    if (c != '\r') line += c;
  }
}

bool Terminal::echoOff() {
  if (::tcgetattr(state_->fd, &state_->saved) != 0) return false;
  termios silent = state_->saved;
  silent.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  ::tcsetattr(state_->fd, TCSAFLUSH, &silent);
  return true;
}

void Terminal::restoreEcho() { ::tcsetattr(state_->fd, TCSAFLUSH, &state_->saved); }

}  // namespace zel

// The credential prompt on the controlling terminal.
#include "CredentialSources.h"

#include <mutex>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace zel {

SourceAnswer fromTerminal(const CredentialRequest& request, Credentials& out) {
  // One dialogue at a time: connections on several threads share the one terminal, and two
  // questions at once would mix their lines and their echo settings.
  static std::mutex terminal;
  const std::lock_guard lock(terminal);
  const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return SourceAnswer::Unavailable;
  auto say = [fd](std::string_view s) { return ::write(fd, s.data(), s.size()) >= 0; };
  auto readLine = [fd](std::string& line) {
    char c;
    line.clear();
    line.reserve(256);  // a password typed in full moves nowhere else in memory
    for (;;) {
      const ssize_t n = ::read(fd, &c, 1);
      if (n <= 0) return !line.empty();
      if (c == '\n') return true;
      if (c != '\r') line += c;
    }
  };
  std::string what = request.proxy ? "Proxy server " : "Server ";
  what += request.target;
  if (!request.realm.empty()) what += " (" + std::string(request.realm) + ")";
  Credentials c;
  bool ok = false;
  if (request.user.empty()) {
    ok = say(what + " asks for credentials.\nUser name: ") && readLine(c.user) && !c.user.empty();
  } else {
    c.user = request.user;
    ok = say(what + " asks for the password of " + c.user + ".\n");
  }
  if (ok) {
    termios saved{};
    const bool isTty = ::tcgetattr(fd, &saved) == 0;
    if (isTty) {
      termios silent = saved;
      silent.c_lflag &= ~static_cast<tcflag_t>(ECHO);
      ::tcsetattr(fd, TCSAFLUSH, &silent);
    }
    ok = say("Password: ");
    if (ok) readLine(c.password);
    if (isTty) ::tcsetattr(fd, TCSAFLUSH, &saved);
    say("\n");
  }
  ::close(fd);
  if (!ok) return SourceAnswer::Declined;
  out = c;
  return SourceAnswer::Given;
}

std::optional<Credentials> askOnTerminal(std::string_view target, std::string_view realm, bool proxy) {
  Credentials c;
  if (fromTerminal({target, realm, proxy, {}}, c) != SourceAnswer::Given) return std::nullopt;
  return c;
}

}  // namespace zel

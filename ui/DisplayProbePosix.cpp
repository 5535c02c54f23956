// The display servers of POSIX systems: X11 and Wayland, by their sockets.
#include "DisplayProbe.h"

#include <netdb.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <charconv>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>

namespace zel::ui {
namespace {

constexpr int kX11TcpPortBase = 6000;

bool nonEmptyVariable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

// Owns one descriptor and closes it at the end of its scope. Copying is deleted because two owners
// would close the same number twice; a negative value from a failed socket() is left alone.
class Socket {
 public:
  explicit Socket(int fd) : fd_(fd) {}
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  ~Socket() {
    if (fd_ >= 0) {
      ::close(fd_);
    }
  }
  int fd() const { return fd_; }

 private:
  int fd_;
};

// abstractName puts the path into Linux's abstract namespace (leading NUL), where X servers
// listen besides the file system.
bool unixSocketAnswers(const std::string& path, bool abstractName) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::size_t offset = abstractName ? 1 : 0;
  // One byte of sun_path is kept back in both forms: for the terminating NUL of a file path, or
  // for the leading NUL of an abstract name. A longer path is refused rather than cut, since a cut
  // one would name another socket.
  if (path.empty() || path.size() + offset >= sizeof address.sun_path) {
    return false;
  }
  std::memcpy(address.sun_path + offset, path.data(), path.size());
  // Every byte counted here belongs to an abstract name, so a trailing NUL would make it a
  // different name; a file path counts its terminator. For /tmp/.X11-unix/X0, 17 characters, both
  // forms come to 18 bytes after the offset of sun_path.
  const auto length =
      static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size() + (abstractName ? 0 : 1));
  const Socket socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  return socket.fd() >= 0 && ::connect(socket.fd(), reinterpret_cast<const sockaddr*>(&address), length) == 0;
}

bool tcpAnswers(const std::string& host, int port) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  if (::getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0) {
    return false;
  }
  bool answered = false;
  // A host may resolve to several addresses, for example IPv6 and IPv4; they are tried in turn
  // until one accepts. Each attempt's socket closes before the next begins.
  for (const addrinfo* a = found; a != nullptr && !answered; a = a->ai_next) {
    const Socket socket(::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol));
    answered = socket.fd() >= 0 && ::connect(socket.fd(), a->ai_addr, a->ai_addrlen) == 0;
  }
  ::freeaddrinfo(found);
  return answered;
}

}  // namespace

bool displayAvailable() { return nonEmptyVariable("DISPLAY") || nonEmptyVariable("WAYLAND_DISPLAY"); }

std::string_view withoutDisplay() { return "Without a display (DISPLAY and WAYLAND_DISPLAY unset or empty)"; }

bool x11DisplayReachable(std::string_view display) {
  // The last colon separates the host, so a host may contain colons itself. "localhost:10.0" gives
  // host "localhost" and rest "10.0", cut to "10" below, hence port 6010.
  const std::size_t colon = display.rfind(':');
  if (colon == std::string_view::npos) {
    return false;
  }
  const std::string_view host = display.substr(0, colon);
  std::string_view rest = display.substr(colon + 1);
  rest = rest.substr(0, rest.find('.'));
  int number = -1;
  const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), number);
  // from_chars stops at the first character that is no digit and accepts a minus sign, so "0x" is
  // caught by the end check and "-1" by the range check.
  if (error != std::errc{} || end != rest.data() + rest.size() || number < 0) {
    return false;
  }
  if (host.empty() || host == "unix") {
    const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
    return unixSocketAnswers(path, true) || unixSocketAnswers(path, false);
  }
  return tcpAnswers(std::string(host), kX11TcpPortBase + number);
}

bool waylandDisplayReachable(std::string_view name) {
  if (name.empty()) {
    return false;
  }
  if (name.front() == '/') {
    return unixSocketAnswers(std::string(name), false);
  }
  const char* runtimeDir = std::getenv("XDG_RUNTIME_DIR");
  if (runtimeDir == nullptr || *runtimeDir == '\0') {
    return false;
  }
  return unixSocketAnswers(std::string(runtimeDir) + "/" + std::string(name), false);
}

}  // namespace zel::ui

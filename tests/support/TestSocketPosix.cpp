/*
 * Implements the loopback socket calls on POSIX sockets, each a thin layer over a few system
 * calls. Listener and client connection build their address in the same helper, so the same v6
 * flag and port lead both to the same endpoint. A Handle is the file descriptor itself, and
 * nothing here keeps track of it: whoever receives one closes it. Listening reports failure by
 * throwing, the calls on connections through their return values.
 */
#include "TestSocket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace zeltest::net {
namespace {

// Returns the size of the structure filled in, since bind and connect want the length of the
// family's own address and not that of sockaddr_storage.
socklen_t loopback(bool v6, std::uint16_t port, sockaddr_storage& addr) {
  addr = {};
  if (v6) {
    auto& a6 = reinterpret_cast<sockaddr_in6&>(addr);
    a6.sin6_family = AF_INET6;
    a6.sin6_addr = in6addr_loopback;
    a6.sin6_port = htons(port);
    return sizeof a6;
  }
  auto& a4 = reinterpret_cast<sockaddr_in&>(addr);
  a4.sin_family = AF_INET;
  a4.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a4.sin_port = htons(port);
  return sizeof a4;
}

}  // namespace

Listener listenOnLoopback(bool v6, std::uint16_t port) {
  const int fd = ::socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throw std::system_error(errno, std::generic_category(), "socket");
  // Lets a fixed port be bound again while old connections on it are still in TIME_WAIT.
  const int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_storage addr{};
  socklen_t len = loopback(v6, port, addr);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), len) != 0 || ::listen(fd, 64) != 0) {
    // Saved first, because close may overwrite errno.
    const int error = errno;
    ::close(fd);
    throw std::system_error(error, std::generic_category(), "bind/listen");
  }
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  // For port 0 the system chose the port, so it is read back from the bound address and not taken
  // from the parameter.
  return {fd,
          ntohs(v6 ? reinterpret_cast<sockaddr_in6&>(addr).sin6_port : reinterpret_cast<sockaddr_in&>(addr).sin_port)};
}

Handle accept(Handle listener) {
  for (;;) {
    const int fd = ::accept4(static_cast<int>(listener), nullptr, nullptr, SOCK_CLOEXEC);
    // A signal, or a client that gave up before it was accepted, doesn't end the listener; other
    // errors do.
    if (fd < 0 && (errno == EINTR || errno == ECONNABORTED)) continue;
    if (fd < 0) return kNone;
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
  }
}

Handle connectToLoopback(std::uint16_t port, bool v6) {
  const int fd = ::socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return kNone;
  sockaddr_storage addr{};
  const socklen_t len = loopback(v6, port, addr);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), len) != 0) {
    ::close(fd);
    return kNone;
  }
  const int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return fd;
}

bool poke(std::uint16_t port, bool v6) {
  const Handle h = connectToLoopback(port, v6);
  if (h == kNone) return false;
  ::close(static_cast<int>(h));
  return true;
}

bool readable(Handle h, std::chrono::milliseconds limit) {
  pollfd p{static_cast<int>(h), POLLIN, 0};
  return ::poll(&p, 1, static_cast<int>(limit.count())) > 0;
}

long receive(Handle h, char* into, std::size_t size) {
  for (;;) {
    const ssize_t n = ::recv(static_cast<int>(h), into, size, 0);
    if (n < 0 && errno == EINTR) continue;
    return n;
  }
}

long send(Handle h, const char* from, std::size_t size) {
  for (;;) {
    // MSG_NOSIGNAL turns the SIGPIPE of a departed peer into an ordinary EPIPE failure.
    const ssize_t n = ::send(static_cast<int>(h), from, size, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    return n;
  }
}

void shutdown(Handle h) { ::shutdown(static_cast<int>(h), SHUT_RDWR); }

void close(Handle h, bool reset) {
  if (reset) {
    // Lingering for zero seconds makes close drop unsent data and send RST instead of FIN.
    const linger abort{1, 0};
    ::setsockopt(static_cast<int>(h), SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
  }
  ::close(static_cast<int>(h));
}

std::string refusedText() { return std::strerror(ECONNREFUSED); }
std::string resetText() { return std::strerror(ECONNRESET); }

}  // namespace zeltest::net

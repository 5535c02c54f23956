#include "Socket.h"

#include "client/base/Errors.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <memory>
#include <system_error>

namespace zel {
namespace {

std::string systemText(int error) { return std::system_category().message(error); }

[[noreturn]] void fail(int error) {
  const bool lost = error == ECONNRESET || error == EPIPE || error == ECONNABORTED;
  const bool refused = error == ECONNREFUSED;
  throw SocketError(lost      ? SocketError::Reason::Lost
                    : refused ? SocketError::Reason::Refused
                              : SocketError::Reason::Other,
                    systemText(error));
}

// Waits until fd is ready for events (or has an error the next call reports); throws TimedOut
// when the deadline passes first. The events that came.
short waitFor(int fd, short events, Deadline deadline) {
  for (;;) {
    pollfd p{fd, events, 0};
    const int n = ::poll(&p, 1, deadline.waitMilliseconds());
    if (n > 0) return p.revents;
    if (n == 0) throw SocketError(SocketError::Reason::TimedOut, systemText(ETIMEDOUT));
    if (errno != EINTR) fail(errno);
  }
}

struct AddressListDeleter {
  void operator()(addrinfo* a) const noexcept { ::freeaddrinfo(a); }
};
using AddressList = std::unique_ptr<addrinfo, AddressListDeleter>;

// A literal address costs no lookup; a name is asked of the resolver once.
AddressList resolve(const std::string& host, std::uint16_t port) {
  const std::string service = std::to_string(port);
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
  if (rc == EAI_NONAME) {
    hints.ai_flags = AI_NUMERICSERV | AI_ADDRCONFIG;
    rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
  }
  if (rc == 0) return AddressList(found);
  const std::string why = rc == EAI_SYSTEM ? systemText(errno) : ::gai_strerror(rc);
  const bool notFound = rc == EAI_NONAME
#ifdef EAI_NODATA
                        || rc == EAI_NODATA
#endif
#ifdef EAI_ADDRFAMILY
                        || rc == EAI_ADDRFAMILY
#endif
      ;
  if (notFound) throw SocketError(SocketError::Reason::NameNotFound, "Host '" + host + "' not found (" + why + ")");
  throw SocketError(SocketError::Reason::Other, "Host '" + host + "' cannot be resolved (" + why + ")");
}

}  // namespace

void Socket::close() noexcept {
  if (handle_ == kNoHandle) return;
  ::close(static_cast<int>(handle_));
  handle_ = kNoHandle;
  moreWaiting_ = false;
}

bool Socket::isIdleAndOpen() const noexcept {
  if (handle_ == kNoHandle) return false;
  char next;
  const ssize_t n = ::recv(static_cast<int>(handle_), &next, 1, MSG_PEEK | MSG_DONTWAIT);
  // Nothing to read is the one good answer: 0 is the peer's close, an error its reset, and
  // a byte before the request would be taken for the start of its answer.
  return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
}

Socket Socket::connect(const std::string& host, std::uint16_t port, Deadline deadline) {
  const AddressList addresses = resolve(host, port);
  int lastError = ECONNREFUSED;
  for (const addrinfo* a = addresses.get(); a != nullptr; a = a->ai_next) {
    // Non-blocking from the start: the connect is bounded by the deadline, every later call
    // by a wait of its own.
    Socket s(::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol));
    if (!s.isOpen()) {
      lastError = errno;
      continue;
    }
    const int fd = static_cast<int>(s.handle_);
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0) return s;
    if (errno != EINPROGRESS) {
      lastError = errno;
      continue;
    }
    // Writable says only that the attempt ended; its pending error tells whether it connected
    // (a refusal need not come with POLLERR everywhere).
    waitFor(fd, POLLOUT, deadline);
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
    if (error == 0) return s;
    lastError = error;
  }
  fail(lastError);
}

void Socket::send(std::span<const std::string_view> pieces, Deadline deadline) {
  const int fd = static_cast<int>(handle_);
  std::array<iovec, 8> iov{};
  std::size_t count = 0;
  for (const std::string_view piece : pieces) {
    if (piece.empty()) continue;
    if (count == iov.size()) throw UsageError("Socket::send takes at most 8 pieces");
    iov[count++] = iovec{const_cast<char*>(piece.data()), piece.size()};
  }
  std::size_t first = 0;
  while (first < count) {
    msghdr message{};
    message.msg_iov = iov.data() + first;
    message.msg_iovlen = count - first;
    const ssize_t sent = ::sendmsg(fd, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent < 0) {
      if (errno == EINTR) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) fail(errno);
      waitFor(fd, POLLOUT, deadline);
      continue;
    }
    // Step past what went out: whole pieces, then part of the next one.
    auto left = static_cast<std::size_t>(sent);
    while (first < count && left >= iov[first].iov_len) left -= iov[first++].iov_len;
    if (first < count) {
      iov[first].iov_base = static_cast<char*>(iov[first].iov_base) + left;
      iov[first].iov_len -= left;
    }
  }
}

std::size_t Socket::receive(char* into, std::size_t size, Deadline deadline) {
  const int fd = static_cast<int>(handle_);
  // Waiting first costs a call when the data is there already, reading first one when it is
  // not: the size of the last read tells which is likelier.
  if (!moreWaiting_) waitFor(fd, POLLIN, deadline);
  for (;;) {
    const ssize_t n = ::recv(fd, into, size, MSG_DONTWAIT);
    if (n >= 0) {
      moreWaiting_ = static_cast<std::size_t>(n) == size;
      return static_cast<std::size_t>(n);
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) fail(errno);
    waitFor(fd, POLLIN, deadline);
  }
}

void Socket::keepAliveProbes(int idle, int interval, int count) noexcept {
  const int fd = static_cast<int>(handle_);
  const int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &one, sizeof one);
  ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
  ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
  ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof count);
}

bool isIpv6Address(std::string_view text) {
  const std::string address(text.substr(0, text.find('%')));
  if (address.size() != text.size() && address.size() + 1 == text.size()) return false;  // "%" without a zone
  in6_addr parsed{};
  return ::inet_pton(AF_INET6, address.c_str(), &parsed) == 1;
}

}  // namespace zel

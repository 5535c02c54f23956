// The socket calls on Windows: Winsock 2, with the same deadlines, reasons and texts as on
// POSIX (SocketPosix.cpp); the texts are the system's own, in the user's language.
#include "Socket.h"

#include "WindowsText.h"
#include "client/base/Errors.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <mstcpip.h>

#include <algorithm>
#include <array>
#include <climits>
#include <memory>

namespace zel {
namespace {

// Winsock is started once for the process, on the first use of a socket by any thread, and
// stopped when the process ends.
class Winsock {
 public:
  Winsock() { error_ = ::WSAStartup(MAKEWORD(2, 2), &data_); }
  ~Winsock() {
    if (error_ == 0) ::WSACleanup();
  }
  Winsock(const Winsock&) = delete;
  Winsock& operator=(const Winsock&) = delete;
  [[nodiscard]] int error() const { return error_; }

 private:
  WSADATA data_{};
  int error_ = 0;
};

[[noreturn]] void fail(int error) {
  const bool lost = error == WSAECONNRESET || error == WSAECONNABORTED || error == WSAENETRESET;
  const bool refused = error == WSAECONNREFUSED;
  throw SocketError(lost      ? SocketError::Reason::Lost
                    : refused ? SocketError::Reason::Refused
                              : SocketError::Reason::Other,
                    systemMessage(static_cast<unsigned long>(error)));
}

void startWinsock() {
  static const Winsock winsock;
  if (winsock.error() != 0) fail(winsock.error());
}

SOCKET native(std::intptr_t handle) { return static_cast<SOCKET>(handle); }

// Waits until the socket is ready for events (or has an error the next call reports); throws
// TimedOut when the deadline passes first. The events that came.
short waitFor(SOCKET s, short events, Deadline deadline) {
  WSAPOLLFD p{s, events, 0};
  const int n = ::WSAPoll(&p, 1, deadline.waitMilliseconds());
  if (n > 0) return p.revents;
  if (n == 0) throw SocketError(SocketError::Reason::TimedOut, systemMessage(WSAETIMEDOUT));
  fail(::WSAGetLastError());
}

struct AddressListDeleter {
  void operator()(addrinfoW* a) const noexcept { ::FreeAddrInfoW(a); }
};
using AddressList = std::unique_ptr<addrinfoW, AddressListDeleter>;

// A literal address costs no lookup; a name is asked of the resolver once. The wide form of
// the call, so that a name beyond ASCII (held in UTF-8) reaches the resolver whole.
AddressList resolve(const std::string& host, std::uint16_t port) {
  const std::wstring name = wideFrom(host, CP_UTF8);
  const std::wstring service = std::to_wstring(port);
  addrinfoW hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
  addrinfoW* found = nullptr;
  int rc = ::GetAddrInfoW(name.c_str(), service.c_str(), &hints, &found);
  if (rc == EAI_NONAME) {
    hints.ai_flags = AI_NUMERICSERV | AI_ADDRCONFIG;
    rc = ::GetAddrInfoW(name.c_str(), service.c_str(), &hints, &found);
  }
  if (rc == 0) return AddressList(found);
  const std::string why = systemMessage(static_cast<unsigned long>(rc));
  if (rc == WSAHOST_NOT_FOUND || rc == WSANO_DATA)
    throw SocketError(SocketError::Reason::NameNotFound, "Host '" + host + "' not found (" + why + ")");
  throw SocketError(SocketError::Reason::Other, "Host '" + host + "' cannot be resolved (" + why + ")");
}

}  // namespace

void Socket::close() noexcept {
  if (handle_ == kNoHandle) return;
  ::closesocket(native(handle_));
  handle_ = kNoHandle;
  moreWaiting_ = false;
}

bool Socket::isIdleAndOpen() const noexcept {
  if (handle_ == kNoHandle) return false;
  char next;
  const int n = ::recv(native(handle_), &next, 1, MSG_PEEK);  // the socket does not block
  // Nothing to read is the one good answer: 0 is the peer's close, an error its reset, and
  // a byte before the request would be taken for the start of its answer.
  return n == SOCKET_ERROR && ::WSAGetLastError() == WSAEWOULDBLOCK;
}

Socket Socket::connect(const std::string& host, std::uint16_t port, Deadline deadline) {
  startWinsock();
  const AddressList addresses = resolve(host, port);
  int lastError = WSAECONNREFUSED;
  for (const addrinfoW* a = addresses.get(); a != nullptr; a = a->ai_next) {
    // Not inherited by child processes; non-blocking from the start: the connect is bounded
    // by the deadline, every later call by a wait of its own.
    Socket s(static_cast<Handle>(
        ::WSASocketW(a->ai_family, a->ai_socktype, a->ai_protocol, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT)));
    if (!s.isOpen()) {
      lastError = ::WSAGetLastError();
      continue;
    }
    const SOCKET socket = native(s.handle_);
    u_long nonBlocking = 1;
    if (::ioctlsocket(socket, FIONBIO, &nonBlocking) != 0) {
      lastError = ::WSAGetLastError();
      continue;
    }
    const BOOL one = TRUE;
    ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&one), sizeof one);
    if (::connect(socket, a->ai_addr, static_cast<int>(a->ai_addrlen)) == 0) return s;
    if (const int error = ::WSAGetLastError(); error != WSAEWOULDBLOCK) {
      lastError = error;
      continue;
    }
    // Writable says only that the attempt ended; its pending error tells whether it connected
    // (a refusal comes with POLLERR or POLLHUP, and not at all from the WSAPoll of Windows
    // releases before 10 2004, where the wait then runs to its deadline).
    waitFor(socket, POLLWRNORM, deadline);
    int error = 0;
    int length = sizeof error;
    if (::getsockopt(socket, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length) != 0)
      error = ::WSAGetLastError();
    if (error == 0) return s;
    lastError = error;
  }
  fail(lastError);
}

void Socket::send(std::span<const std::string_view> pieces, Deadline deadline) {
  const SOCKET socket = native(handle_);
  std::array<WSABUF, 8> buffers{};
  std::size_t count = 0;
  for (const std::string_view piece : pieces) {
    if (piece.empty()) continue;
    if (count == buffers.size()) throw UsageError("Socket::send takes at most 8 pieces");
    if (piece.size() > ULONG_MAX) throw UsageError("Socket::send takes pieces of at most 4 GiB");
    buffers[count++] = WSABUF{static_cast<ULONG>(piece.size()), const_cast<char*>(piece.data())};
  }
  std::size_t first = 0;
  while (first < count) {
    DWORD sent = 0;
    if (::WSASend(socket, buffers.data() + first, static_cast<DWORD>(count - first), &sent, 0, nullptr, nullptr) != 0) {
      if (const int error = ::WSAGetLastError(); error != WSAEWOULDBLOCK) fail(error);
      waitFor(socket, POLLWRNORM, deadline);
      continue;
    }
    // Step past what went out: whole pieces, then part of the next one.
    std::size_t left = sent;
    while (first < count && left >= buffers[first].len) left -= buffers[first++].len;
    if (first < count) {
      buffers[first].buf += left;
      buffers[first].len -= static_cast<ULONG>(left);
    }
  }
}

std::size_t Socket::receive(char* into, std::size_t size, Deadline deadline) {
  const SOCKET socket = native(handle_);
  const int room = static_cast<int>(std::min<std::size_t>(size, INT_MAX));
  // Waiting first costs a call when the data is there already, reading first one when it is
  // not: the size of the last read tells which is likelier.
  if (!moreWaiting_) waitFor(socket, POLLRDNORM, deadline);
  for (;;) {
    const int n = ::recv(socket, into, room, 0);  // the socket does not block
    if (n != SOCKET_ERROR) {
      moreWaiting_ = n == room;
      return static_cast<std::size_t>(n);
    }
    if (const int error = ::WSAGetLastError(); error != WSAEWOULDBLOCK) fail(error);
    waitFor(socket, POLLRDNORM, deadline);
  }
}

// The count of probes is the system's (ten since Windows Vista): Winsock sets the idle time and
// the interval only.
void Socket::keepAliveProbes(int idle, int interval, int /*count*/) noexcept {
  tcp_keepalive probes{1, static_cast<ULONG>(idle) * 1000, static_cast<ULONG>(interval) * 1000};
  DWORD returned = 0;
  ::WSAIoctl(native(handle_), SIO_KEEPALIVE_VALS, &probes, sizeof probes, nullptr, 0, &returned, nullptr, nullptr);
}

bool isIpv6Address(std::string_view text) {
  const std::string address(text.substr(0, text.find('%')));
  if (address.size() != text.size() && address.size() + 1 == text.size()) return false;  // "%" without a zone
  in6_addr parsed{};
  return ::inet_pton(AF_INET6, address.c_str(), &parsed) == 1;
}

}  // namespace zel

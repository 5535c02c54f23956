// A TCP connection made of plain synchronous calls, each bounded by a deadline. The operating
// system's socket calls live behind this one narrow interface, one file per platform
// (SocketPosix.cpp, SocketWindows.cpp, what they share in Socket.cpp), so that the HTTP exchange
// above it is the same everywhere.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zel {

// A point in time by which a wait must end; unlimited() never ends a wait.
class Deadline {
 public:
  using Clock = std::chrono::steady_clock;
  static Deadline after(std::chrono::milliseconds limit) { return Deadline(Clock::now() + limit, false); }
  // A limit of 0 means none.
  static Deadline afterOrNever(std::chrono::milliseconds limit) {
    return limit.count() > 0 ? after(limit) : unlimited();
  }
  static Deadline unlimited() { return Deadline({}, true); }
  // The one of the two that comes first.
  static Deadline earlier(const Deadline& a, const Deadline& b) {
    if (a.never_) return b;
    if (b.never_) return a;
    return a.at_ <= b.at_ ? a : b;
  }
  [[nodiscard]] bool passed() const { return !never_ && Clock::now() >= at_; }
  // Milliseconds left for one wait (rounded up, so that a wait never ends early); -1 for none.
  [[nodiscard]] int waitMilliseconds() const;

 private:
  Deadline(Clock::time_point at, bool never) : at_(at), never_(never) {}
  Clock::time_point at_;
  bool never_;
};

// A failure of the network layer, with the operating system's text for it.
class SocketError : public std::runtime_error {
 public:
  enum class Reason {
    TimedOut,      // a deadline passed
    Lost,          // reset by the peer or the pipe broke: a kept connection the peer dropped
    NameNotFound,  // the host name does not resolve
    Refused,       // nothing accepts connections at the address
    Other,
  };
  SocketError(Reason reason, const std::string& text) : std::runtime_error(text), reason_(reason) {}
  [[nodiscard]] Reason reason() const noexcept { return reason_; }

 private:
  Reason reason_;
};

class Socket {
 public:
  Socket() = default;
  ~Socket();
  Socket(Socket&& other) noexcept;
  Socket& operator=(Socket&& other) noexcept;
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;

  // Resolves host (a name, an IPv4 or an IPv6 address, the latter with an optional "%zone")
  // and connects to the first of its addresses that accepts, with Nagle's delay off.
  // Throws SocketError.
  static Socket connect(const std::string& host, std::uint16_t port, Deadline deadline);

  [[nodiscard]] bool isOpen() const noexcept { return handle_ != kNoHandle; }
  void close() noexcept;
  // Whether a kept connection can carry the next request: one look without waiting, which
  // sees a close or a reset that has already arrived, and bytes that nobody asked for.
  [[nodiscard]] bool isIdleAndOpen() const noexcept;

  // Writes all pieces, in as few calls as the kernel's send buffer allows. Throws SocketError.
  void send(std::span<const std::string_view> pieces, Deadline deadline);
  // Reads at most size bytes into the place given, waiting until some arrive; 0 at the end of
  // the stream. Throws SocketError.
  std::size_t receive(char* into, std::size_t size, Deadline deadline);
  // TCP keep-alive probes, so that a long wait finds a dead host: first probe after idle
  // seconds, then every interval seconds, given up after count unanswered ones.
  void keepAliveProbes(int idle, int interval, int count) noexcept;

 private:
  // The system's handle of the socket: a descriptor on POSIX, a SOCKET on Windows (whose
  // INVALID_SOCKET is -1 here too).
  using Handle = std::intptr_t;
  static constexpr Handle kNoHandle = -1;

  explicit Socket(Handle handle) : handle_(handle) {}
  Handle handle_ = kNoHandle;
  bool moreWaiting_ = false;  // the last read filled its space: more is probably there already
};

// Whether text is an IPv6 address, with an optional "%zone" after it.
bool isIpv6Address(std::string_view text);

}  // namespace zel

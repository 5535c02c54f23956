/*
 * Implements the loopback socket calls on Winsock, plus the system's error texts in UTF-8. Winsock
 * is started by the two functions that create sockets from nothing, listening and connecting; the
 * others work on handles that came from those, so they don't start it again. A Handle is the
 * SOCKET value cast to a signed integer, and whoever receives one closes it. Errors come from
 * WSAGetLastError, not errno, and only listening throws them.
 */
#include "TestSocket.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <mutex>
#include <system_error>

namespace zeltest::net {
namespace {

// Each caller may come from a different thread; call_once starts Winsock for the first and makes
// the others wait until that is done. It stays started until the process ends.
void startWinsock() {
  static std::once_flag once;
  std::call_once(once, [] {
    WSADATA data;
    ::WSAStartup(MAKEWORD(2, 2), &data);
  });
}

// Undoes the cast made when the handle was handed out. INVALID_SOCKET has all bits set, so it
// corresponds to kNone (-1).
SOCKET sock(Handle h) { return static_cast<SOCKET>(h); }

int loopback(bool v6, std::uint16_t port, sockaddr_storage& addr) {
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
  startWinsock();
  const SOCKET s = ::socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) throw std::system_error(::WSAGetLastError(), std::system_category(), "socket");
  // A port taken by another listener must fail here, as it does on Linux.
  const BOOL exclusive = TRUE;
  ::setsockopt(s, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&exclusive), sizeof exclusive);
  sockaddr_storage addr{};
  int len = loopback(v6, port, addr);
  if (::bind(s, reinterpret_cast<sockaddr*>(&addr), len) != 0 || ::listen(s, 64) != 0) {
    // Read before closesocket, which may replace the thread's last error.
    const int error = ::WSAGetLastError();
    ::closesocket(s);
    throw std::system_error(error, std::system_category(), "bind/listen");
  }
  ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
  // The port comes from the bound address, since a request for port 0 leaves the choice to the
  // system.
  return {static_cast<Handle>(s),
          ntohs(v6 ? reinterpret_cast<sockaddr_in6&>(addr).sin6_port : reinterpret_cast<sockaddr_in&>(addr).sin_port)};
}

Handle accept(Handle listener) {
  for (;;) {
    const SOCKET s = ::accept(sock(listener), nullptr, nullptr);
    // The client reset its connection before it was accepted; the listener still works, so the
    // wait goes on.
    if (s == INVALID_SOCKET && ::WSAGetLastError() == WSAECONNRESET) continue;
    if (s == INVALID_SOCKET) return kNone;
    const BOOL one = TRUE;
    ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&one), sizeof one);
    return static_cast<Handle>(s);
  }
}

Handle connectToLoopback(std::uint16_t port, bool v6) {
  startWinsock();
  const SOCKET s = ::socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) return kNone;
  sockaddr_storage addr{};
  const int len = loopback(v6, port, addr);
  if (::connect(s, reinterpret_cast<sockaddr*>(&addr), len) != 0) {
    ::closesocket(s);
    return kNone;
  }
  const BOOL one = TRUE;
  ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&one), sizeof one);
  return static_cast<Handle>(s);
}

bool poke(std::uint16_t port, bool v6) {
  const Handle h = connectToLoopback(port, v6);
  if (h == kNone) return false;
  ::closesocket(sock(h));
  return true;
}

bool readable(Handle h, std::chrono::milliseconds limit) {
  WSAPOLLFD p{sock(h), POLLRDNORM, 0};
  return ::WSAPoll(&p, 1, static_cast<INT>(limit.count())) > 0;
}

long receive(Handle h, char* into, std::size_t size) {
  // Winsock takes the length as an int, so one call is capped at 1 GiB: a size of 3 GiB reads at
  // most 1 GiB, and the caller goes by the returned count.
  return ::recv(sock(h), into, static_cast<int>(std::min<std::size_t>(size, 1 << 30)), 0);
}

long send(Handle h, const char* from, std::size_t size) {
  // Capped as in receive, so a larger block is sent only in part and the caller has to send the
  // rest.
  return ::send(sock(h), from, static_cast<int>(std::min<std::size_t>(size, 1 << 30)), 0);
}

void shutdown(Handle h) {
  ::shutdown(sock(h), SD_BOTH);
  // A read that already waits on another thread is not woken by the shutdown everywhere (Wine
  // leaves it waiting): its I/O is cancelled, and it returns with an error.
  ::CancelIoEx(reinterpret_cast<HANDLE>(sock(h)), nullptr);
}

void close(Handle h, bool reset) {
  if (reset) {
    const linger abort{1, 0};
    ::setsockopt(sock(h), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&abort), sizeof abort);
  }
  ::closesocket(sock(h));
}

namespace {

// Gives the message for a Windows error code without its trailing line break, or "" when the
// system has no text for it.
std::string systemText(int code) {
  wchar_t* buffer = nullptr;
  // With ALLOCATE_BUFFER the function stores a pointer to memory of its own in buffer, hence the
  // cast of its address; LocalFree releases it once the text is copied.
  const DWORD length =
      ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring text(buffer, buffer != nullptr ? length : 0);
  if (buffer != nullptr) ::LocalFree(buffer);
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r')) text.pop_back();
  // The first conversion only measures. The length is passed explicitly, so no terminating null is
  // counted; for an empty text size is 0 and the second call is skipped.
  const int size =
      ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
  if (size > 0)
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
  return out;
}

}  // namespace

std::string refusedText() { return systemText(WSAECONNREFUSED); }
std::string resetText() { return systemText(WSAECONNRESET); }

}  // namespace zeltest::net

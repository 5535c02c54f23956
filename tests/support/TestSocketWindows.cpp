#include "TestSocket.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <mutex>
#include <system_error>

namespace zeltest::net {
namespace {

void startWinsock() {
  static std::once_flag once;
  std::call_once(once, [] {
    WSADATA data;
    ::WSAStartup(MAKEWORD(2, 2), &data);
  });
}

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
    const int error = ::WSAGetLastError();
    ::closesocket(s);
    throw std::system_error(error, std::system_category(), "bind/listen");
  }
  ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
  return {static_cast<Handle>(s),
          ntohs(v6 ? reinterpret_cast<sockaddr_in6&>(addr).sin6_port : reinterpret_cast<sockaddr_in&>(addr).sin_port)};
}

Handle accept(Handle listener) {
  for (;;) {
    const SOCKET s = ::accept(sock(listener), nullptr, nullptr);
    if (s == INVALID_SOCKET && ::WSAGetLastError() == WSAECONNRESET) continue;
    if (s == INVALID_SOCKET) return kNone;
    const BOOL one = TRUE;
    ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&one), sizeof one);
    return static_cast<Handle>(s);
  }
}

bool poke(std::uint16_t port, bool v6) {
  startWinsock();
  const SOCKET s = ::socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) return false;
  sockaddr_storage addr{};
  const int len = loopback(v6, port, addr);
  const bool connected = ::connect(s, reinterpret_cast<sockaddr*>(&addr), len) == 0;
  ::closesocket(s);
  return connected;
}

long receive(Handle h, char* into, std::size_t size) {
  return ::recv(sock(h), into, static_cast<int>(std::min<std::size_t>(size, 1 << 30)), 0);
}

long send(Handle h, const char* from, std::size_t size) {
  return ::send(sock(h), from, static_cast<int>(std::min<std::size_t>(size, 1 << 30)), 0);
}

void shutdown(Handle h) { ::shutdown(sock(h), SD_BOTH); }

void close(Handle h, bool reset) {
  if (reset) {
    const linger abort{1, 0};
    ::setsockopt(sock(h), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&abort), sizeof abort);
  }
  ::closesocket(sock(h));
}

}  // namespace zeltest::net

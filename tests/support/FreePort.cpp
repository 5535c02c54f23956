/*
 * Takes its ports from a new loopback listener, which is closed again or left open for the caller.
 */
#include "FreePort.h"

#include <thread>

namespace zeltest {

std::uint16_t freePort() {
  const net::Listener l = net::listenOnLoopback(false, 0);
  net::close(l.handle);
  return l.port;
}

net::Handle listenOnLoopback(std::uint16_t& port) {
  const net::Listener l = net::listenOnLoopback(false, 0);
  port = l.port;
  return l.handle;
}

bool waitForPort(std::uint16_t port, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // Tries once even with a zero limit; the last sleep may overrun the limit by some 20 ms.
  do {
    if (net::poke(port)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  } while (std::chrono::steady_clock::now() < deadline);
  return false;
}

}  // namespace zeltest

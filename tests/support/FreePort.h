// Loopback ports for tests: one that nothing listens on, one that listens and never answers,
// and a wait for a server to come up.
#pragma once

#include "TestSocket.h"

#include <chrono>
#include <cstdint>

namespace zeltest {

// A loopback port that was free a moment ago: bound, read back and released. A connection to
// it is refused (unless something else takes it in between, which a test run does not do).
std::uint16_t freePort();
// A socket listening on a free loopback port, close-on-exec; its handle, and the port in
// `port`. Connections are queued but never accepted.
net::Handle listenOnLoopback(std::uint16_t& port);
// Polls until something accepts connections on the loopback port; false when nothing did in time.
bool waitForPort(std::uint16_t port, std::chrono::milliseconds limit);

}  // namespace zeltest

// The few socket calls of the scripted test kernel, one file per platform: a listener on the
// loopback, accepting, reading, writing and closing (with an orderly close or a reset).
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

namespace zeltest::net {

using Handle = std::intptr_t;  // a socket of the platform's
constexpr Handle kNone = -1;

struct Listener {
  Handle handle = kNone;
  std::uint16_t port = 0;
};

// Listens on 127.0.0.1 or ::1 at port (0: a free one). Throws std::system_error.
Listener listenOnLoopback(bool v6, std::uint16_t port);
// Waits for the next connection, with Nagle's delay off; kNone when the listener failed.
Handle accept(Handle listener);
// A connection to the loopback port, with Nagle's delay off; kNone when none was made.
Handle connectToLoopback(std::uint16_t port, bool v6 = false);
// Makes a connection to the loopback port and drops it at once (it wakes an accept that
// waits there); whether something accepted it.
bool poke(std::uint16_t port, bool v6 = false);
// Whether a read would not wait: bytes came, or the peer closed; false when the limit passed.
bool readable(Handle h, std::chrono::milliseconds limit);
// At most size bytes; 0 at the end of the stream, negative on a failure (interrupted reads
// are retried).
long receive(Handle h, char* into, std::size_t size);
// At most size bytes; negative on a failure (never a signal for a peer that went).
long send(Handle h, const char* from, std::size_t size);
// Ends both directions, so that a read waiting on another thread returns.
void shutdown(Handle h);
// The system's own texts for a refused and for a reset connection, as the client's messages
// carry them.
std::string refusedText();
std::string resetText();
// Closes; with reset, the peer sees a reset instead of an orderly close.
void close(Handle h, bool reset = false);

}  // namespace zeltest::net

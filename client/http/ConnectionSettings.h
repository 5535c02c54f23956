// The settings of a proxy's connection that a program chooses: time-outs, size limits and a
// trace of what travels.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string_view>

namespace zel {

// Every network wait has a limit, chosen per operation. An ordinary call gives up when its
// answer has not begun 30 s after the request went out. A call that waits for the kernel's work
// (a script run with DoWait) waits as long as the work takes: TCP keep-alive probes find a
// dead host meanwhile. A limit of 0 means none. Beside the waits, a whole call (from the
// connection to the answer's last byte) has a limit, so that a kernel sending its answer a byte
// at a time cannot hold a call for ever: two minutes for an ordinary call, none for a call that
// waits for the kernel's work.
struct Timeouts {
  std::chrono::milliseconds connect{15'000};
  std::chrono::milliseconds send{60'000};         // for each wait to put more of the request out
  std::chrono::milliseconds firstByte{30'000};    // ordinary calls: from the end of the request to the answer's head
  std::chrono::milliseconds firstByteWaiting{0};  // calls that wait for the kernel's work; 0 = no limit
  std::chrono::milliseconds idle{120'000};        // between two pieces of an answer
  std::chrono::milliseconds total{120'000};       // ordinary calls: the whole call
  std::chrono::milliseconds totalWaiting{0};      // calls that wait for the kernel's work; 0 = no limit
};

struct HttpLimits {
  std::uint32_t maxHeaderBytes = 64 * 1024;
  std::uint64_t maxBodyBytes = 256ull * 1024 * 1024;
};

// What travels, for a trace: each piece as it goes out or comes in. The value of an
// Authorization or Proxy-Authorization header is masked before it reaches the sink.
enum class TraceEvent { RequestHead, RequestBody, ResponseHead, ResponseBody };
using TraceSink = std::function<void(TraceEvent event, std::string_view bytes)>;

}  // namespace zel

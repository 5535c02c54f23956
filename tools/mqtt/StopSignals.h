// SIGTERM and SIGINT as an event: blocked in every thread, and waited for by a thread of their own.
#pragma once

#include <functional>

namespace zel::mqtt {

// Blocks the signals in the calling thread (and so in every thread started after it); call
// before any other thread starts.
void blockStopSignals();

// A thread that calls onStop (once) when one of them arrives; it ends with the process.
void watchStopSignals(std::function<void()> onStop);

}  // namespace zel::mqtt

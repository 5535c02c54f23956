/*
 * Blocks the stop signals and lets a detached thread collect one with sigwait(), so onStop runs as
 * ordinary code, without a signal handler's limits.
 */
#include "StopSignals.h"

#include <csignal>
#include <pthread.h>
#include <thread>

namespace zel::mqtt {
namespace {

sigset_t stopSet() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  return set;
}

}  // namespace

void blockStopSignals() {
  const sigset_t set = stopSet();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void watchStopSignals(std::function<void()> onStop) {
  std::thread([onStop = std::move(onStop)] {
    const sigset_t set = stopSet();
    int signal = 0;
    // A nonzero result is an error, not a signal, so the wait begins again.
    while (sigwait(&set, &signal) != 0) {}
    onStop();
  }).detach();
}

}  // namespace zel::mqtt

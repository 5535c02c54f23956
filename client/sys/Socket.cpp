/*
 * Turns deadlines into millisecond waits and moves a socket's handle so that only one object holds
 * it.
 */
#include "Socket.h"

#include <algorithm>
#include <climits>

namespace zel {

int Deadline::waitMilliseconds() const {
  if (never_) return -1;
  // Rounded up: 0.3 ms left gives 1, so 0 means the time is over.
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(at_ - Clock::now()).count();
  return static_cast<int>(std::clamp<long long>(left, 0, INT_MAX));
}

Socket::~Socket() { close(); }

Socket::Socket(Socket&& other) noexcept : handle_(other.handle_), moreWaiting_(other.moreWaiting_) {
  other.handle_ = kNoHandle;
}

Socket& Socket::operator=(Socket&& other) noexcept {
  if (this != &other) {
    close();
    handle_ = other.handle_;
    moreWaiting_ = other.moreWaiting_;
    other.handle_ = kNoHandle;
  }
  return *this;
}

}  // namespace zel

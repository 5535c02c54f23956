/*
 * One mutex guards the handles, the count of active connections and the stop flag, so a connection
 * is either registered before a stop and cut off by it, or refused.
 */
#include "Serving.h"

namespace zel::sim {

bool Connections::add(Handle handle) {
  const std::lock_guard lock(mutex_);
  if (stopping_) return false;
  handles_.insert(handle);
  return true;
}

void Connections::close(boost::asio::ip::tcp::socket& socket) {
  const std::lock_guard lock(mutex_);
  handles_.erase(socket.native_handle());
  boost::system::error_code ec;
  socket.shutdown(boost::asio::ip::tcp::socket::shutdown_both, ec);
  socket.close(ec);
}

void Connections::started() {
  const std::lock_guard lock(mutex_);
  ++active_;
}

void Connections::finished() {
  const std::lock_guard lock(mutex_);
  if (--active_ == 0) done_.notify_all();
}

void Connections::stopAndWait() {
  std::unique_lock lock(mutex_);
  stopping_ = true;
  for (const Handle& handle : handles_) cutOff(handle);
  // Waiting releases the mutex, which the connection threads need for close and finished.
  done_.wait(lock, [&] { return active_ == 0; });
}

}  // namespace zel::sim

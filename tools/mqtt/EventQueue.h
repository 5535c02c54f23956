// What the broker's thread and the signals hand to the bridge's own thread, in order: the
// bridge acts on the kernel from one thread only.
#pragma once

#include "MqttClient.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

namespace zel::mqtt {

struct BridgeEvent {
  enum class Kind { Connected, Refused, Lost, Trouble, Received, Stop };
  Kind kind = Kind::Stop;
  int code = 0;
  std::string words;
  Message message;
};

class EventQueue {
 public:
  void push(BridgeEvent event) {
    {
      std::lock_guard lock(mutex_);
      events_.push_back(std::move(event));
    }
    ready_.notify_one();
  }

  // The next event, or none when the deadline passes first.
  std::optional<BridgeEvent> pop(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(mutex_);
    if (!ready_.wait_until(lock, deadline, [&] { return !events_.empty(); })) return std::nullopt;
    BridgeEvent e = std::move(events_.front());
    events_.pop_front();
    return e;
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<BridgeEvent> events_;
};

}  // namespace zel::mqtt

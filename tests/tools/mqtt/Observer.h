// A client of the test's broker that keeps every message it receives, for the tests to wait for.
#pragma once

#include "tools/mqtt/MqttClient.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace zeltools {

class Observer {
 public:
  // Subscribed to `filter` once connected (the constructor waits for that).
  explicit Observer(std::uint16_t port, const std::string& filter = "#");
  ~Observer();

  // How many messages came so far: a mark to wait for later ones from.
  std::size_t mark();
  // The first message from `from` on that topic whose payload the test accepts.
  std::optional<zel::mqtt::Message> waitFor(const std::string& topic,
                                            const std::function<bool(const std::string&)>& accept, std::size_t from = 0,
                                            std::chrono::milliseconds limit = std::chrono::seconds(5));
  std::optional<zel::mqtt::Message> waitFor(const std::string& topic, const std::string& payload, std::size_t from = 0,
                                            std::chrono::milliseconds limit = std::chrono::seconds(5));
  // Every message on the topic from the mark, after waiting `quiet` for more.
  std::vector<zel::mqtt::Message> on(const std::string& topic, std::size_t from, std::chrono::milliseconds quiet);
  void publish(const std::string& topic, const std::string& payload, bool retained = false);

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<zel::mqtt::Message> messages_;
  bool connected_ = false;
  std::unique_ptr<zel::mqtt::MqttClient> client_;
};

// The retained message of a topic as a new client finds it: none when there is none (or it is
// empty, which clears it).
std::optional<std::string> retained(std::uint16_t port, const std::string& topic);

}  // namespace zeltools

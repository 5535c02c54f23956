/*
 * Records what a broker delivers and lets a test wait for it. The client's callbacks append to
 * messages_ and wake the waiting test through arrived_, both under mutex_. Messages are not
 * removed, so an index from mark() stays valid; take it before the action whose answer is awaited,
 * or an older message may match.
 */
#include "Observer.h"

#include <stdexcept>
#include <thread>

namespace zeltools {

using zel::mqtt::Message;

Observer::Observer(std::uint16_t port, const std::string& filter) {
  zel::mqtt::ClientSettings settings;
  settings.broker = {false, "127.0.0.1", port};
  zel::mqtt::ClientEvents events;
  events.connected = [this](int code, const std::string&) {
    std::lock_guard lock(mutex_);
    // A refused connection leaves this false, so the constructor runs into its time limit and
    // throws.
    connected_ = code == 0;
    arrived_.notify_all();
  };
  events.received = [this](Message m) {
    std::lock_guard lock(mutex_);
    messages_.push_back(std::move(m));
    arrived_.notify_all();
  };
  client_ = std::make_unique<zel::mqtt::MqttClient>(settings, events);
  client_->subscribe(filter);
  client_->start();
  std::unique_lock lock(mutex_);
  // The predicate also covers a connection made before the wait began.
  if (!arrived_.wait_for(lock, std::chrono::seconds(5), [&] { return connected_; }))
    throw std::runtime_error("the observer did not connect to the broker");
}

// Ends the client while the mutex and the list its callbacks use still exist.
Observer::~Observer() { client_.reset(); }

std::size_t Observer::mark() {
  std::lock_guard lock(mutex_);
  return messages_.size();
}

std::optional<Message> Observer::waitFor(const std::string& topic,
                                         const std::function<bool(const std::string&)>& accept, std::size_t from,
                                         std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  std::optional<Message> found;
  // Every wake searches again from the mark, so a message that is already there counts at once.
  // accept runs with the mutex held and must not call this Observer.
  arrived_.wait_for(lock, limit, [&] {
    for (std::size_t i = from; i < messages_.size(); ++i)
      if (messages_[i].topic == topic && accept(messages_[i].payload)) {
        found = messages_[i];
        return true;
      }
    return false;
  });
  return found;
}

std::optional<Message> Observer::waitFor(const std::string& topic, const std::string& payload, std::size_t from,
                                         std::chrono::milliseconds limit) {
  return waitFor(
      topic, [&](const std::string& p) { return p == payload; }, from, limit);
}

std::vector<Message> Observer::on(const std::string& topic, std::size_t from, std::chrono::milliseconds quiet) {
  // Sleeps without the lock, so that messages can still be added meanwhile.
  std::this_thread::sleep_for(quiet);
  std::lock_guard lock(mutex_);
  std::vector<Message> found;
  for (std::size_t i = from; i < messages_.size(); ++i)
    if (messages_[i].topic == topic) found.push_back(messages_[i]);
  return found;
}

void Observer::publish(const std::string& topic, const std::string& payload, bool retained) {
  if (!client_->publish(topic, payload, retained)) throw std::runtime_error("the observer could not publish");
}

std::optional<std::string> retained(std::uint16_t port, const std::string& topic) {
  Observer fresh(port, topic);
  // Retained messages come right after the subscription; a short wait sees them.
  const auto m = fresh.waitFor(
      topic, [](const std::string&) { return true; }, 0, std::chrono::milliseconds(200));
  // The broker sets the retained flag when it hands a stored message to a new subscription, so one
  // published live during the wait does not count.
  if (!m || !m->retained || m->payload.empty()) return std::nullopt;
  return m->payload;
}

}  // namespace zeltools

/*
 * Keeps a message queue for each client session: start hands out an ID, post copies a message into
 * the queues whose filters pass it, and take empties one. Calls that change or fetch a session go
 * through at, which checks the switch before the ID.
 */
#include "MessageSessions.h"

#include "Fault.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>

namespace zel::sim {

MessageSessions::MessageSessions() {
  std::random_device random;
  const std::uint64_t drawn = (std::uint64_t{random()} << 32) ^ random();
  // Sixteen hex digits for 64 bits, and the terminator.
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(drawn));
  prefix_ = std::string("session-") + hex + "-";
}

void MessageSessions::requireOn() const {
  if (off_) serverFault("message sessions are switched off");
}

bool MessageSessions::valid(const std::string& id) const {
  requireOn();
  return sessions_.contains(id);
}

std::string MessageSessions::start(TFilterType type) {
  requireOn();
  std::string id = prefix_ + std::to_string(++started_);
  sessions_[id].type = type;
  return id;
}

MessageSessions::Session& MessageSessions::at(const std::string& id) {
  requireOn();
  const auto it = sessions_.find(id);
  if (it == sessions_.end()) serverFault("session '" + id + "' does not exist");
  return it->second;
}

void MessageSessions::addFilter(const std::string& id, std::int32_t sender, std::int32_t message) {
  at(id).filter.emplace_back(sender, message);
}

void MessageSessions::clearFilter(const std::string& id) { at(id).filter.clear(); }

TZELMessages MessageSessions::take(const std::string& id) { return std::exchange(at(id).queue, {}); }

void MessageSessions::post(const TZELMessage& message) {
  const auto matches = [&](const std::pair<std::int32_t, std::int32_t>& pair) {
    return (pair.first == 0 || pair.first == message.SenderID) && (pair.second == 0 || pair.second == message.Message_);
  };
  for (auto& [id, session] : sessions_) {
    const bool matched = std::ranges::any_of(session.filter, matches);
    // Equal values mean the message passes. An empty filter matches nothing, so a new include
    // session receives nothing and a new exclude session everything.
    if (matched != (session.type == ftIncludeFilter)) continue;
    // Dropping the oldest before adding keeps the queue at kQueueLimit.
    if (session.queue.size() == kQueueLimit) session.queue.erase(session.queue.begin());
    // Each session owns its copy.
    session.queue.push_back(std::make_unique<TZELMessage>(message));
  }
}

}  // namespace zel::sim

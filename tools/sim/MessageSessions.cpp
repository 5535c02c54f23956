#include "MessageSessions.h"

#include "Fault.h"

#include <algorithm>
#include <memory>

namespace zel::sim {

std::string MessageSessions::start(TFilterType type) {
  std::string id = "session-" + std::to_string(++started_);
  sessions_[id].type = type;
  return id;
}

MessageSessions::Session& MessageSessions::at(const std::string& id) {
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
    if (matched != (session.type == ftIncludeFilter)) continue;
    if (session.queue.size() == kQueueLimit) session.queue.erase(session.queue.begin());
    session.queue.push_back(std::make_unique<TZELMessage>(message));
  }
}

}  // namespace zel::sim

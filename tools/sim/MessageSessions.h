// The kernel's message sessions: each queues the messages its filter lets through from the
// time they are posted until the session's next fetch.
#pragma once

#include "api/UZELSOAPServer.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace zel::sim {

// The message the kernel posts for every write to a variable: the variable is the sender,
// the value written the data.
inline constexpr std::int32_t kVariableWritten = 1001;

class MessageSessions {
 public:
  // Session IDs are "session-R-N": R is drawn when the kernel starts, so that a kernel started
  // again never takes a session of the one before for its own, and N counts from 1.
  MessageSessions();

  // A kernel whose sessions are switched off answers every session call with a fault.
  void switchOff() { off_ = true; }

  // A new session with an empty filter.
  std::string start(TFilterType type);
  [[nodiscard]] bool valid(const std::string& id) const;
  // A pair matches a message when its sender and its message number are each 0 or equal.
  void addFilter(const std::string& id, std::int32_t sender, std::int32_t message);
  void clearFilter(const std::string& id);
  // The queued messages, oldest first; the queue is empty afterwards.
  TZELMessages take(const std::string& id);
  // Queues the message for every session whose filter lets it through: an include filter
  // what matches one of its pairs, an exclude filter what matches none.
  void post(const TZELMessage& message);

 private:
  struct Session {
    TFilterType type = ftIncludeFilter;
    std::vector<std::pair<std::int32_t, std::int32_t>> filter;  // sender, message
    TZELMessages queue;
  };
  // Bounds what a session that is never fetched holds: the oldest messages go first.
  static constexpr std::size_t kQueueLimit = 1000;

  // A fault "session 'ID' does not exist" when there is none.
  Session& at(const std::string& id);

  // The fault for every call while the sessions are switched off.
  void requireOn() const;

  std::map<std::string, Session> sessions_;
  std::string prefix_;
  unsigned started_ = 0;
  bool off_ = false;
};

}  // namespace zel::sim

/*
 * Forwards the session operations to data.sessions, which does the work of starting, checking,
 * filtering and emptying sessions; no state is kept here.
 */
#include "Handlers.h"

#include "api/UZELSOAPServer.h"

namespace zel::sim {

// The sessions live until the kernel ends; what they receive is MessageSessions'.
void addSessionHandlers(Dispatcher& dispatch, KernelData& data) {
  // Every handler captures this one reference, so all act on the same sessions, and data has to
  // outlive them.
  auto& sessions = data.sessions;
  dispatch.on(ops::IsSessionValid, [&sessions](const std::string& id) { return sessions.valid(id); });
  dispatch.on(ops::StartSession, [&sessions](TFilterType type) { return sessions.start(type); });
  dispatch.on(ops::AddSessionFilter, [&sessions](const std::string& id, std::int32_t sender, std::int32_t message) {
    sessions.addFilter(id, sender, message);
  });
  dispatch.on(ops::ClearSessionFilter, [&sessions](const std::string& id) { sessions.clearFilter(id); });
  dispatch.on(ops::GetSessionMessages, [&sessions](const std::string& id) { return sessions.take(id); });
}

}  // namespace zel::sim

/*
 * Answers SOAP requests from simulated kernel data without any socket code. handle finds the
 * service by the path and leaves the operation to the dispatcher, whose handlers the constructor
 * registers; the log record is written before the reply is returned. Calls and the two switches,
 * setLog and switchSessionsOff, take the same mutex, so neither switch takes effect in the middle
 * of a call.
 */
#include "KernelSim.h"

#include "sim/CallLog.h"
#include "sim/Dispatch.h"
#include "sim/Handlers.h"
#include "sim/KernelData.h"

#include "api/Registry.h"

#include <nlohmann/json.hpp>

#include <mutex>

namespace zel::sim {

// One lock for the whole state: calls are answered one at a time, as the log shows them.
struct KernelSim::State {
  std::mutex mutex;
  KernelData data;
  Dispatcher dispatch;
  CallLog log;
};

KernelSim::KernelSim(const Json& data) : state_(std::make_unique<State>()) {
  for (const auto addGroup : kHandlerGroups) addGroup(state_->dispatch, state_->data);
  state_->data.load(data);
}

// Defined here, where State is complete, because unique_ptr needs the full type to delete it.
KernelSim::~KernelSim() = default;

void KernelSim::setLog(std::ostream* log) {
  const std::lock_guard lock(state_->mutex);
  state_->log.setStream(log);
}

void KernelSim::switchSessionsOff() {
  const std::lock_guard lock(state_->mutex);
  state_->data.sessions.switchOff();
}

Json KernelSim::sampleData() { return KernelData::sample(); }

HttpReply KernelSim::handle(std::string_view method, std::string_view target, std::string body,
                            std::string_view soapAction) {
  constexpr std::string_view kPrefix = "/soap/";
  std::string_view path = target.substr(0, target.find('?'));
  // The query is already cut off: "/soap/Name?x" looks up "Name". An unknown path gives 404
  // whatever the method; 405 is for a known service only.
  const ServiceInfo* service = path.starts_with(kPrefix) ? findService(path.substr(kPrefix.size())) : nullptr;
  if (service == nullptr) return {404, "text/plain; charset=utf-8", "no kernel service at " + std::string(path) + "\n"};
  if (method != "POST") return {405, "text/plain; charset=utf-8", "only POST is served\n"};

  const std::lock_guard lock(state_->mutex);
  CallRecord record;
  record.service = service->name;
  record.soapAction = soapAction;
  HttpReply reply = state_->dispatch.answer(*service, std::move(body), record);
  state_->log.write(record);
  return reply;
}

}  // namespace zel::sim

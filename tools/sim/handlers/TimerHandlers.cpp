#include "Handlers.h"

#include "api/UZELTimerPool.h"

namespace zel::sim {
namespace {

const std::unique_ptr<TZELTimer>& timer(const KernelData& data, ID id) {
  const auto it = data.timers.find(id);
  if (it == data.timers.end()) serverFault("timer #" + std::to_string(id) + " does not exist");
  return it->second;
}

}  // namespace

// The timer pool is read-only: its timers are those of the data file, as it gives them.
void addTimerHandlers(Dispatcher& dispatch, KernelData& data) {
  dispatch.on(ops::TimerExists, [&data](ID id) { return data.timers.contains(id); });
  dispatch.on(ops::CheckTimer, [&data](ID id) { static_cast<void>(timer(data, id)); });
  dispatch.on(ops::GetTimer, [&data](ID id) { return copyOf(timer(data, id)); });
  dispatch.on(ops::GetTimers, [&data](const TTimerIDs& ids) {
    TZELTimers records;
    for (const ID id : ids) records.push_back(copyOf(timer(data, id)));
    return records;
  });
  dispatch.on(ops::GetTimerList, [&data] {
    TTimerIDs ids;
    for (const auto& [id, t] : data.timers) ids.push_back(id);
    return ids;
  });
}

}  // namespace zel::sim

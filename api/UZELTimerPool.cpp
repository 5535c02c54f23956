#include "UZELTimerPool.h"

#include "ServiceAdapter.h"

using zel::field;
using zel::in;
using ID = std::uint16_t;

const zel::TypeInfo& TZELTimer::soapType() {
  return zel::recordType<TZELTimer>("TZELTimer", field<&TZELTimer::TimerID>("TimerID"),
                                    field<&TZELTimer::InstanceID>("InstanceID"),
                                    field<&TZELTimer::Name_>("Name_", "Name"), field<&TZELTimer::Interval>("Interval"),
                                    field<&TZELTimer::LastRun>("LastRun"), field<&TZELTimer::NextRun>("NextRun"),
                                    field<&TZELTimer::Running>("Running"));
}

// The operations, each with its name and signature once: the table below and the typed
// methods both refer to these.
namespace ops {
constexpr zel::Op<bool(ID)> TimerExists{"TimerExists"};
constexpr zel::Op<void(ID)> CheckTimer{"CheckTimer"};
constexpr zel::Op<std::unique_ptr<TZELTimer>(ID)> GetTimer{"GetTimer"};
constexpr zel::Op<TZELTimers(TTimerIDs)> GetTimers{"GetTimers"};
constexpr zel::Op<TTimerIDs()> GetTimerList{"GetTimerList"};
}  // namespace ops

const zel::ServiceInfo& IZELTimerPool::Service() {
  static const zel::ServiceInfo service = zel::ServiceBuilder("IZELTimerPool")
                                              .registers({&TZELTimer::soapType})
                                              .op(ops::TimerExists, in("TimerID"))
                                              .op(ops::CheckTimer, in("TimerID"))
                                              .op(ops::GetTimer, in("TimerID"))
                                              .op(ops::GetTimers, in("TimerIDs"))
                                              .op(ops::GetTimerList)
                                              .build();
  return service;
}

namespace {

class TimerPool final : public zel::ServiceAdapter<IZELTimerPool> {
 public:
  using ServiceAdapter::ServiceAdapter;
  bool TimerExists(ID TimerID) override { return call(ops::TimerExists, TimerID); }
  void CheckTimer(ID TimerID) override { call(ops::CheckTimer, TimerID); }
  std::unique_ptr<TZELTimer> GetTimer(ID TimerID) override { return call(ops::GetTimer, TimerID); }
  TZELTimers GetTimers(const TTimerIDs& TimerIDs) override { return call(ops::GetTimers, TimerIDs); }
  TTimerIDs GetTimerList() override { return call(ops::GetTimerList); }
};

}  // namespace

std::shared_ptr<IZELTimerPool> IZELTimerPool::Bind(std::shared_ptr<zel::TZELRio> rio) {
  return std::make_shared<TimerPool>(std::move(rio));
}

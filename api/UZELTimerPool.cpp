#include "UZELTimerPool.h"

#include "ServiceAdapter.h"

using zel::field;
using zel::in;
using ID = std::uint16_t;

const zel::TypeInfo& TZELTimer::soapType() {
  return zel::recordType<TZELTimer>(
      "TZELTimer", field<&TZELTimer::TimerID>("TimerID"), field<&TZELTimer::InstanceID>("InstanceID"),
      field<&TZELTimer::Name_>("Name_", "Name"), field<&TZELTimer::Interval>("Interval"),
      field<&TZELTimer::LastRun>("LastRun"), field<&TZELTimer::NextRun>("NextRun"),
      field<&TZELTimer::Running>("Running"));
}

const zel::ServiceInfo& IZELTimerPool::Service() {
  static const zel::ServiceInfo service = zel::ServiceBuilder("IZELTimerPool")
                                              .registers({&TZELTimer::soapType})
                                              .op<bool>("TimerExists", in<ID>("TimerID"))
                                              .op<void>("CheckTimer", in<ID>("TimerID"))
                                              .op<std::unique_ptr<TZELTimer>>("GetTimer", in<ID>("TimerID"))
                                              .op<TZELTimers>("GetTimers", in<TTimerIDs>("TimerIDs"))
                                              .op<TTimerIDs>("GetTimerList")
                                              .build();
  return service;
}

namespace {

class TimerPool final : public zel::ServiceAdapter<IZELTimerPool> {
 public:
  using ServiceAdapter::ServiceAdapter;
  bool TimerExists(ID TimerID) override { return call<bool>("TimerExists", TimerID); }
  void CheckTimer(ID TimerID) override { call<void>("CheckTimer", TimerID); }
  std::unique_ptr<TZELTimer> GetTimer(ID TimerID) override {
    return call<std::unique_ptr<TZELTimer>>("GetTimer", TimerID);
  }
  TZELTimers GetTimers(const TTimerIDs& TimerIDs) override { return call<TZELTimers>("GetTimers", TimerIDs); }
  TTimerIDs GetTimerList() override { return call<TTimerIDs>("GetTimerList"); }
};

}  // namespace

std::shared_ptr<IZELTimerPool> IZELTimerPool::Bind(std::shared_ptr<zel::TZELRio> rio) {
  return std::make_shared<TimerPool>(std::move(rio));
}

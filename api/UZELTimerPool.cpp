/*
 * Describes the timer record and the timer service for the wire, and supplies the client object
 * behind the interface. Bind returns a TimerPool, whose methods hand their arguments to call()
 * with the matching ops handle. The rio goes to the adapter base at construction; TimerPool adds
 * no state of its own.
 */
#include "UZELTimerPool.h"

#include "ServiceAdapter.h"

using zel::field;
using ID = std::uint16_t;

const zel::TypeInfo& TZELTimer::soapType() {
  return zel::recordType<TZELTimer>("TZELTimer", field<&TZELTimer::TimerID>("TimerID"),
                                    field<&TZELTimer::InstanceID>("InstanceID"),
                                    field<&TZELTimer::Name_>("Name_", "Name"), field<&TZELTimer::Interval>("Interval"),
                                    field<&TZELTimer::LastRun>("LastRun"), field<&TZELTimer::NextRun>("NextRun"),
                                    field<&TZELTimer::Running>("Running"));
}

const zel::ServiceInfo& IZELTimerPool::Service() {
  // Built on the first call and kept, so later calls return a reference to the same object.
  static const zel::ServiceInfo service =
      zel::ServiceBuilder("IZELTimerPool").registers({&TZELTimer::soapType}).operations<IZELTimerPool>().build();
  return service;
}

namespace {

// Inside the class a bare TimerExists names the method, so the ops:: prefix is what selects the
// handle.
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

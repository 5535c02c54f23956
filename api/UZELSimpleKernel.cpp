/*
 * Offers the kernel's facts and its log through a bound proxy. Service builds the operation table,
 * and the adapter made by Bind forwards calls to it with the handles from ops.
 */
#include "UZELSimpleKernel.h"

#include "ServiceAdapter.h"

const zel::ServiceInfo& IZELSimpleKernel::Service() {
  // No types are registered: the operations use only integers, strings and an optional date. One
  // that takes a record or enum would need a registers step.
  static const zel::ServiceInfo service =
      zel::ServiceBuilder("IZELSimpleKernel").operations<IZELSimpleKernel>().build();
  return service;
}

namespace {

class SimpleKernel final : public zel::ServiceAdapter<IZELSimpleKernel> {
 public:
  using ServiceAdapter::ServiceAdapter;
  std::uint16_t GetKernelVersion() override { return call(ops::GetKernelVersion); }
  void LogMessage(std::int32_t LType, std::uint16_t LSenderID, const std::string& LSender,
                  const std::string& LMessage) override {
    call(ops::LogMessage, LType, LSenderID, LSender, LMessage);
  }
  std::string GetKernelDir() override { return call(ops::GetKernelDir); }
  std::int32_t GetKernelRunlevel() override { return call(ops::GetKernelRunlevel); }
  // The result may be empty, so callers must test it before using the time.
  std::optional<zel::DateTime> GetKernelTicktime() override { return call(ops::GetKernelTicktime); }
  std::string GetLicensee() override { return call(ops::GetLicensee); }
  std::string GetLiveUpdateVersion() override { return call(ops::GetLiveUpdateVersion); }
};

}  // namespace

// Moving the pointer hands over the caller's share without another count change.
std::shared_ptr<IZELSimpleKernel> IZELSimpleKernel::Bind(std::shared_ptr<zel::TZELRio> rio) {
  return std::make_shared<SimpleKernel>(std::move(rio));
}

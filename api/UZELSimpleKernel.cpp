#include "UZELSimpleKernel.h"

#include "ServiceAdapter.h"

using zel::in;

// The operations, each with its name and signature once: the table below and the typed
// methods both refer to these.
namespace ops {
constexpr zel::Op<std::uint16_t()> GetKernelVersion{"GetKernelVersion"};
constexpr zel::Op<void(std::int32_t, std::uint16_t, std::string, std::string)> LogMessage{"LogMessage"};
constexpr zel::Op<std::string()> GetKernelDir{"GetKernelDir"};
constexpr zel::Op<std::int32_t()> GetKernelRunlevel{"GetKernelRunlevel"};
constexpr zel::Op<std::optional<zel::DateTime>()> GetKernelTicktime{"GetKernelTicktime"};
constexpr zel::Op<std::string()> GetLicensee{"GetLicensee"};
constexpr zel::Op<std::string()> GetLiveUpdateVersion{"GetLiveUpdateVersion"};
}  // namespace ops

const zel::ServiceInfo& IZELSimpleKernel::Service() {
  static const zel::ServiceInfo service =
      zel::ServiceBuilder("IZELSimpleKernel")
          .op(ops::GetKernelVersion)
          .op(ops::LogMessage, in("LType"), in("LSenderID"), in("LSender"), in("LMessage"))
          .op(ops::GetKernelDir)
          .op(ops::GetKernelRunlevel)
          .op(ops::GetKernelTicktime)
          .op(ops::GetLicensee)
          .op(ops::GetLiveUpdateVersion)
          .build();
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
  std::optional<zel::DateTime> GetKernelTicktime() override { return call(ops::GetKernelTicktime); }
  std::string GetLicensee() override { return call(ops::GetLicensee); }
  std::string GetLiveUpdateVersion() override { return call(ops::GetLiveUpdateVersion); }
};

}  // namespace

std::shared_ptr<IZELSimpleKernel> IZELSimpleKernel::Bind(std::shared_ptr<zel::TZELRio> rio) {
  return std::make_shared<SimpleKernel>(std::move(rio));
}

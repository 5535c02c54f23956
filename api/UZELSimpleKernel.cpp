#include "UZELSimpleKernel.h"

#include "ServiceAdapter.h"

using zel::in;

const zel::ServiceInfo& IZELSimpleKernel::Service() {
  static const zel::ServiceInfo service =
      zel::ServiceBuilder("IZELSimpleKernel")
          .op<std::uint16_t>("GetKernelVersion")
          .op<void>("LogMessage", in<std::int32_t>("LType"), in<std::uint16_t>("LSenderID"),
                    in<std::string>("LSender"), in<std::string>("LMessage"))
          .op<std::string>("GetKernelDir")
          .op<std::int32_t>("GetKernelRunlevel")
          .op<std::optional<zel::DateTime>>("GetKernelTicktime")
          .op<std::string>("GetLicensee")
          .op<std::string>("GetLiveUpdateVersion")
          .build();
  return service;
}

namespace {

class SimpleKernel final : public zel::ServiceAdapter<IZELSimpleKernel> {
 public:
  using ServiceAdapter::ServiceAdapter;
  std::uint16_t GetKernelVersion() override { return call<std::uint16_t>("GetKernelVersion"); }
  void LogMessage(std::int32_t LType, std::uint16_t LSenderID, const std::string& LSender,
                  const std::string& LMessage) override {
    call<void>("LogMessage", LType, LSenderID, LSender, LMessage);
  }
  std::string GetKernelDir() override { return call<std::string>("GetKernelDir"); }
  std::int32_t GetKernelRunlevel() override { return call<std::int32_t>("GetKernelRunlevel"); }
  std::optional<zel::DateTime> GetKernelTicktime() override {
    return call<std::optional<zel::DateTime>>("GetKernelTicktime");
  }
  std::string GetLicensee() override { return call<std::string>("GetLicensee"); }
  std::string GetLiveUpdateVersion() override { return call<std::string>("GetLiveUpdateVersion"); }
};

}  // namespace

std::shared_ptr<IZELSimpleKernel> IZELSimpleKernel::Bind(std::shared_ptr<zel::TZELRio> rio) {
  return std::make_shared<SimpleKernel>(std::move(rio));
}

// The kernel's identity service: its version, a few facts about it, and log entries.
#pragma once

#include "ServiceInterface.h"
#include "UZELTypes.h"
#include "client/types/Operation.h"
#include "client/types/Service.h"

#include <memory>

class IZELSimpleKernel : public zel::IService {
 public:
  virtual std::uint16_t GetKernelVersion() = 0;
  virtual void LogMessage(std::int32_t LType, std::uint16_t LSenderID, const std::string& LSender,
                          const std::string& LMessage) = 0;
  virtual std::string GetKernelDir() = 0;
  virtual std::int32_t GetKernelRunlevel() = 0;
  virtual std::optional<zel::DateTime> GetKernelTicktime() = 0;
  virtual std::string GetLicensee() = 0;
  virtual std::string GetLiveUpdateVersion() = 0;

  static const zel::ServiceInfo& Service();
  static std::shared_ptr<IZELSimpleKernel> Bind(std::shared_ptr<zel::TZELRio> rio);
};

// The operations: each one's name and parameter names, once. Their types are the methods
// above; the table, the typed calls and the simulator all start from these handles.
namespace ops {
inline constexpr zel::Op<&IZELSimpleKernel::GetKernelVersion> GetKernelVersion{"GetKernelVersion"};
inline constexpr zel::Op<&IZELSimpleKernel::LogMessage> LogMessage{"LogMessage",
                                                                   {"LType", "LSenderID", "LSender", "LMessage"}};
inline constexpr zel::Op<&IZELSimpleKernel::GetKernelDir> GetKernelDir{"GetKernelDir"};
inline constexpr zel::Op<&IZELSimpleKernel::GetKernelRunlevel> GetKernelRunlevel{"GetKernelRunlevel"};
inline constexpr zel::Op<&IZELSimpleKernel::GetKernelTicktime> GetKernelTicktime{"GetKernelTicktime"};
inline constexpr zel::Op<&IZELSimpleKernel::GetLicensee> GetLicensee{"GetLicensee"};
inline constexpr zel::Op<&IZELSimpleKernel::GetLiveUpdateVersion> GetLiveUpdateVersion{"GetLiveUpdateVersion"};
}  // namespace ops

template <>
struct zel::OperationsOf<IZELSimpleKernel>
    : zel::OperationList<ops::GetKernelVersion, ops::LogMessage, ops::GetKernelDir, ops::GetKernelRunlevel,
                         ops::GetKernelTicktime, ops::GetLicensee, ops::GetLiveUpdateVersion> {};

// The kernel's identity service: its version, a few facts about it, and log entries.
#pragma once

#include "UZELTypes.h"
#include "client/Service.h"
#include "ServiceInterface.h"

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

// The kernel's timers, for reading only.
#pragma once

#include "ServiceInterface.h"
#include "UZELTypes.h"
#include "client/types/Operation.h"
#include "client/types/Service.h"

#include <memory>
#include <optional>

struct TZELTimer {
  std::uint16_t TimerID = 0;
  std::uint16_t InstanceID = 0;
  std::string Name_;  // travels as "Name"
  std::int32_t Interval = 0;
  std::optional<zel::DateTime> LastRun;
  std::optional<zel::DateTime> NextRun;
  bool Running = false;
  static const zel::TypeInfo& soapType();
};
using TZELTimers = std::vector<std::unique_ptr<TZELTimer>>;
using TTimerIDs = std::vector<std::uint16_t>;

class IZELTimerPool : public zel::IService {
 public:
  virtual bool TimerExists(std::uint16_t TimerID) = 0;
  virtual void CheckTimer(std::uint16_t TimerID) = 0;
  virtual std::unique_ptr<TZELTimer> GetTimer(std::uint16_t TimerID) = 0;
  virtual TZELTimers GetTimers(const TTimerIDs& TimerIDs) = 0;
  virtual TTimerIDs GetTimerList() = 0;

  static const zel::ServiceInfo& Service();
  static std::shared_ptr<IZELTimerPool> Bind(std::shared_ptr<zel::TZELRio> rio);
};

// The operations: each one's name and parameter names, once. Their types are the methods
// above; the table, the typed calls and the simulator all start from these handles.
namespace ops {
inline constexpr zel::Op<&IZELTimerPool::TimerExists> TimerExists{"TimerExists", {"TimerID"}};
inline constexpr zel::Op<&IZELTimerPool::CheckTimer> CheckTimer{"CheckTimer", {"TimerID"}};
inline constexpr zel::Op<&IZELTimerPool::GetTimer> GetTimer{"GetTimer", {"TimerID"}};
inline constexpr zel::Op<&IZELTimerPool::GetTimers> GetTimers{"GetTimers", {"TimerIDs"}};
inline constexpr zel::Op<&IZELTimerPool::GetTimerList> GetTimerList{"GetTimerList"};
}  // namespace ops

template <>
struct zel::OperationsOf<IZELTimerPool>
    : zel::OperationList<ops::TimerExists, ops::CheckTimer, ops::GetTimer, ops::GetTimers, ops::GetTimerList> {};

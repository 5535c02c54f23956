// The kernel's event service: trigger and cyclic events with their settings, their script
// and their run times.
#pragma once

#include "ServiceInterface.h"
#include "UZELTypes.h"
#include "client/types/Operation.h"
#include "client/types/Service.h"

#include <array>
#include <memory>
#include <optional>
#include <string_view>

// The enumerators are unscoped and land in the global namespace, so the prefixes keep them apart,
// as with cdtOnce and cttOnce. Values count up from 0, and the name tables below rely on the same
// order.
enum TZELEventType : std::int32_t { etTrigger, etCyclic };
enum TZELTriggerType : std::int32_t { evtOnUpdate, evtOnChange, evtOnLimitExceed, evtOnLimitDrop, evtOnValue };
// cdtNone is 0 and is also what a new TZELEvent starts with.
enum TZELCyclicDateType : std::int32_t { cdtNone, cdtOnce, cdtDay, cdtWeek, cdtMonth, cdtYear };
// Unlike the date types, this has no "none" entry; value 0 is cttOnce.
enum TZELCyclicTimeType : std::int32_t { cttOnce, cttSecond, cttMinute, cttHour };

// Supplies the enumeration's name and the text of its values, which C++ cannot derive from the
// enum itself. It must be visible wherever the type's description is instantiated, so it stays in
// the header beside the enum.
template <>
struct zel::EnumTraits<TZELEventType> {
  static constexpr std::string_view name = "TZELEventType";
  // Position equals value: etCyclic is 1, and names[1] is "etCyclic".
  static constexpr std::array<std::string_view, 2> names{"etTrigger", "etCyclic"};
};
template <>
struct zel::EnumTraits<TZELTriggerType> {
  static constexpr std::string_view name = "TZELTriggerType";
  // When a value is added, raise the array size and add its text at the same index. Too many names
  // for the size fail to compile, but too few do not: with size 6 and these five names, names[5]
  // would be an empty string.
  static constexpr std::array<std::string_view, 5> names{"evtOnUpdate", "evtOnChange", "evtOnLimitExceed",
                                                         "evtOnLimitDrop", "evtOnValue"};
};
template <>
struct zel::EnumTraits<TZELCyclicDateType> {
  static constexpr std::string_view name = "TZELCyclicDateType";
  // Inserting a value in the middle of the enum shifts the later ones, so the same insertion is
  // needed here; cdtWeek is 3 and has to stay at names[3].
  static constexpr std::array<std::string_view, 6> names{"cdtNone", "cdtOnce",  "cdtDay",
                                                         "cdtWeek", "cdtMonth", "cdtYear"};
};
template <>
struct zel::EnumTraits<TZELCyclicTimeType> {
  static constexpr std::string_view name = "TZELCyclicTimeType";
  static constexpr std::array<std::string_view, 4> names{"cttOnce", "cttSecond", "cttMinute", "cttHour"};
};

// Holds the settings of both kinds of event side by side; nothing in the struct ties the trigger
// or cyclic members to EventType. A default-constructed event is an inactive trigger event with ID
// 0, no date type and no dates. A member added here also needs a field line in soapType.
struct TZELEvent {
  std::uint16_t EventID = 0;
  TZELEventType EventType = etTrigger;
  bool EventActive = false;
  std::int32_t EventLimit = 0;
  TZELTriggerType TriggerType = evtOnUpdate;
  std::uint16_t TriggerVariable = 0;
  zel::Variant TriggerValue;
  bool TriggerSubsequentExecution = false;
  TZELCyclicDateType CyclicDateType = cdtNone;
  // Optional, so that a missing date stays distinct from any real date value. The same holds for
  // the other bounds and for the run times below.
  std::optional<zel::DateTime> CyclicDateFrom;
  std::optional<zel::DateTime> CyclicDateTo;
  std::int32_t CyclicDateValue = 0;
  std::int32_t CyclicDateDay = 0;
  std::int32_t CyclicDateDayValue = 0;
  TZELCyclicTimeType CyclicTimeType = cttOnce;
  // The time bounds use the full DateTime type as well, so the type alone does not tell them from
  // the date bounds.
  std::optional<zel::DateTime> CyclicTimeFrom;
  std::optional<zel::DateTime> CyclicTimeTo;
  std::int32_t CyclicTimeValue = 0;
  std::uint16_t EventScript = 0;
  // Empty when the record carries no such time; test it before reading the value.
  std::optional<zel::DateTime> LastRun;
  std::optional<zel::DateTime> NextRun;
  static const zel::TypeInfo& soapType();
};
using TZELEvents = std::vector<std::unique_ptr<TZELEvent>>;
using TEventIDs = std::vector<std::uint16_t>;

// The signatures are the single source of the argument and result types: each handle in ops takes
// its method as a template argument. Changing a type here therefore changes the typed call as
// well, and the override in the .cpp has to follow.
class IZELEventManager : public zel::IService {
 public:
  virtual std::uint16_t CreateEvent(TZELEventType EventType) = 0;
  // EventType comes first here, whereas the methods that act on an existing event start with
  // EventID. Swapped arguments do not compile, because an integer does not convert to an enum
  // implicitly.
  virtual std::uint16_t CreateEventEx(TZELEventType EventType, std::uint16_t EventID) = 0;
  virtual void DeleteEvent(std::uint16_t EventID) = 0;
  virtual void SetEventActive(std::uint16_t EventID, bool Active) = 0;
  virtual void SetEventLimit(std::uint16_t EventID, std::int32_t Count) = 0;
  virtual void SetEventTrigger(std::uint16_t EventID, TZELTriggerType TriggerType, std::uint16_t TriggerVariable) = 0;
  virtual void SetEventTriggerValue(std::uint16_t EventID, const zel::Variant& TriggerValue) = 0;
  virtual void SetEventTriggerSubsequentExecution(std::uint16_t EventID, bool AllowSubsequentExecutions) = 0;
  // Sets the date and time parts in one call. For example, (id, cdtDay, 2, 0, 0, cttHour, 3) gives
  // DateValue 2, DateDay 0, DateDayValue 0 and TimeValue 3. The bounds are not among the
  // parameters; they have their own two methods below.
  virtual void SetEventCyclic(std::uint16_t EventID, TZELCyclicDateType DateType, std::int32_t DateValue,
                              std::int32_t DateDay, std::int32_t DateDayValue, TZELCyclicTimeType TimeType,
                              std::int32_t TimeValue) = 0;
  // Both bounds travel together, so there is no way to pass one alone; an empty optional stands
  // for a bound that is not given.
  virtual void SetEventCyclicDateBounds(std::uint16_t EventID, const std::optional<zel::DateTime>& FromDate,
                                        const std::optional<zel::DateTime>& ToDate) = 0;
  virtual void SetEventCyclicTimeBounds(std::uint16_t EventID, const std::optional<zel::DateTime>& FromTime,
                                        const std::optional<zel::DateTime>& ToTime) = 0;
  virtual void SetEventScript(std::uint16_t EventID, std::uint16_t EventScriptID) = 0;
  virtual bool EventExists(std::uint16_t EventID) = 0;
  virtual void CheckEvent(std::uint16_t EventID) = 0;
  virtual std::unique_ptr<TZELEvent> GetEvent(std::uint16_t EventID) = 0;
  // Each element is a separately owned pointer, so the list can be moved but not copied.
  virtual TZELEvents GetEvents(const TEventIDs& EventIDs) = 0;
  virtual TEventIDs GetEventList() = 0;
  virtual std::uint16_t GetEventIDByName(const std::string& Name_, std::uint16_t ParentID) = 0;
  virtual TEventIDs GetVariableEventList(std::uint16_t VariableID) = 0;
  virtual TEventIDs GetScriptEventList(std::uint16_t ScriptID) = 0;

  // The same table on every call, since the .cpp keeps it in a function-local static.
  static const zel::ServiceInfo& Service();
  static std::shared_ptr<IZELEventManager> Bind(std::shared_ptr<zel::TZELRio> rio);
};

// The operations: each one's name and parameter names, once. Their types are the methods
// above; the table, the typed calls and the simulator all start from these handles.
namespace ops {
// A handle may share its method's name because the two live in different scopes. The ops
// namespace, however, is shared by the service headers, so a handle name must be unique among the
// services that one unit includes.
inline constexpr zel::Op<&IZELEventManager::CreateEvent> CreateEvent{"CreateEvent", {"EventType"}};
inline constexpr zel::Op<&IZELEventManager::CreateEventEx> CreateEventEx{"CreateEventEx", {"EventType", "EventID"}};
inline constexpr zel::Op<&IZELEventManager::DeleteEvent> DeleteEvent{"DeleteEvent", {"EventID"}};
inline constexpr zel::Op<&IZELEventManager::SetEventActive> SetEventActive{"SetEventActive", {"EventID", "Active"}};
inline constexpr zel::Op<&IZELEventManager::SetEventLimit> SetEventLimit{"SetEventLimit", {"EventID", "Count"}};
inline constexpr zel::Op<&IZELEventManager::SetEventTrigger> SetEventTrigger{
    "SetEventTrigger", {"EventID", "TriggerType", "TriggerVariable"}};
inline constexpr zel::Op<&IZELEventManager::SetEventTriggerValue> SetEventTriggerValue{"SetEventTriggerValue",
                                                                                       {"EventID", "TriggerValue"}};
inline constexpr zel::Op<&IZELEventManager::SetEventTriggerSubsequentExecution> SetEventTriggerSubsequentExecution{
    "SetEventTriggerSubsequentExecution", {"EventID", "AllowSubsequentExecutions"}};
inline constexpr zel::Op<&IZELEventManager::SetEventCyclic> SetEventCyclic{
    "SetEventCyclic", {"EventID", "DateType", "DateValue", "DateDay", "DateDayValue", "TimeType", "TimeValue"}};
inline constexpr zel::Op<&IZELEventManager::SetEventCyclicDateBounds> SetEventCyclicDateBounds{
    "SetEventCyclicDateBounds", {"EventID", "FromDate", "ToDate"}};
inline constexpr zel::Op<&IZELEventManager::SetEventCyclicTimeBounds> SetEventCyclicTimeBounds{
    "SetEventCyclicTimeBounds", {"EventID", "FromTime", "ToTime"}};
inline constexpr zel::Op<&IZELEventManager::SetEventScript> SetEventScript{"SetEventScript",
                                                                           {"EventID", "EventScriptID"}};
inline constexpr zel::Op<&IZELEventManager::EventExists> EventExists{"EventExists", {"EventID"}};
inline constexpr zel::Op<&IZELEventManager::CheckEvent> CheckEvent{"CheckEvent", {"EventID"}};
inline constexpr zel::Op<&IZELEventManager::GetEvent> GetEvent{"GetEvent", {"EventID"}};
inline constexpr zel::Op<&IZELEventManager::GetEvents> GetEvents{"GetEvents", {"EventIDs"}};
// The method takes no parameters, so the list of names is left out.
inline constexpr zel::Op<&IZELEventManager::GetEventList> GetEventList{"GetEventList"};
// The first parameter has two names, "Name_" as in the C++ signature and "Name"; the second needs
// only one, and both forms can stand in the same list.
inline constexpr zel::Op<&IZELEventManager::GetEventIDByName> GetEventIDByName{
    "GetEventIDByName", {zel::renamed("Name_", "Name"), "ParentID"}};
inline constexpr zel::Op<&IZELEventManager::GetVariableEventList> GetVariableEventList{"GetVariableEventList",
                                                                                       {"VariableID"}};
inline constexpr zel::Op<&IZELEventManager::GetScriptEventList> GetScriptEventList{"GetScriptEventList", {"ScriptID"}};
}  // namespace ops

// Has to follow the handles it names. All twenty methods of the class appear, in the same order; a
// new handle does not join the list by itself.
template <>
struct zel::OperationsOf<IZELEventManager>
    : zel::OperationList<ops::CreateEvent, ops::CreateEventEx, ops::DeleteEvent, ops::SetEventActive,
                         ops::SetEventLimit, ops::SetEventTrigger, ops::SetEventTriggerValue,
                         ops::SetEventTriggerSubsequentExecution, ops::SetEventCyclic, ops::SetEventCyclicDateBounds,
                         ops::SetEventCyclicTimeBounds, ops::SetEventScript, ops::EventExists, ops::CheckEvent,
                         ops::GetEvent, ops::GetEvents, ops::GetEventList, ops::GetEventIDByName,
                         ops::GetVariableEventList, ops::GetScriptEventList> {};

/*
 * Implements the client side of the event service. Service describes the enumerations, the event
 * record and the operations in one table, while Bind supplies the object that makes the calls.
 * That object keeps no event data of its own: each method hands its arguments to the shared proxy
 * and returns what comes back.
 */
#include "UZELEventManager.h"

#include "ServiceAdapter.h"

using zel::field;
using ID = std::uint16_t;
using When = std::optional<zel::DateTime>;

// Pairs each data member of the struct with its name as text, in declaration order. The member
// pointer is a template argument, so the field's type comes from the struct, but a member added
// there stays out of this description until it gets a line here.
const zel::TypeInfo& TZELEvent::soapType() {
  return zel::recordType<TZELEvent>(
      "TZELEvent", field<&TZELEvent::EventID>("EventID"), field<&TZELEvent::EventType>("EventType"),
      field<&TZELEvent::EventActive>("EventActive"), field<&TZELEvent::EventLimit>("EventLimit"),
      field<&TZELEvent::TriggerType>("TriggerType"), field<&TZELEvent::TriggerVariable>("TriggerVariable"),
      field<&TZELEvent::TriggerValue>("TriggerValue"),
      field<&TZELEvent::TriggerSubsequentExecution>("TriggerSubsequentExecution"),
      field<&TZELEvent::CyclicDateType>("CyclicDateType"), field<&TZELEvent::CyclicDateFrom>("CyclicDateFrom"),
      field<&TZELEvent::CyclicDateTo>("CyclicDateTo"), field<&TZELEvent::CyclicDateValue>("CyclicDateValue"),
      field<&TZELEvent::CyclicDateDay>("CyclicDateDay"), field<&TZELEvent::CyclicDateDayValue>("CyclicDateDayValue"),
      field<&TZELEvent::CyclicTimeType>("CyclicTimeType"), field<&TZELEvent::CyclicTimeFrom>("CyclicTimeFrom"),
      field<&TZELEvent::CyclicTimeTo>("CyclicTimeTo"), field<&TZELEvent::CyclicTimeValue>("CyclicTimeValue"),
      field<&TZELEvent::EventScript>("EventScript"), field<&TZELEvent::LastRun>("LastRun"),
      field<&TZELEvent::NextRun>("NextRun"));
}

const zel::ServiceInfo& IZELEventManager::Service() {
  // The types are passed as addresses of functions, not as finished descriptions. The list aliases
  // TZELEvents and TEventIDs are not registered, only the record and the enumerations are.
  static const zel::ServiceInfo service =
      zel::ServiceBuilder("IZELEventManager")
          .registers({&zel::typeOf<TZELEventType>, &zel::typeOf<TZELTriggerType>, &zel::typeOf<TZELCyclicDateType>,
                      &zel::typeOf<TZELCyclicTimeType>, &TZELEvent::soapType})
          .operations<IZELEventManager>()
          .build();
  return service;
}

namespace {

// Has no state beyond the proxy pointer in its base, whose constructor it inherits. Being in an
// unnamed namespace, it can be created only in this unit, which Bind does.
class EventManager final : public zel::ServiceAdapter<IZELEventManager> {
 public:
  using ServiceAdapter::ServiceAdapter;
  // The handle's type carries the method, so call returns that method's own result type, here a
  // 16-bit ID, without a cast.
  ID CreateEvent(TZELEventType EventType) override { return call(ops::CreateEvent, EventType); }
  ID CreateEventEx(TZELEventType EventType, ID EventID) override {
    return call(ops::CreateEventEx, EventType, EventID);
  }
  void DeleteEvent(ID EventID) override { call(ops::DeleteEvent, EventID); }
  void SetEventActive(ID EventID, bool Active) override { call(ops::SetEventActive, EventID, Active); }
  void SetEventLimit(ID EventID, std::int32_t Count) override { call(ops::SetEventLimit, EventID, Count); }
  void SetEventTrigger(ID EventID, TZELTriggerType TriggerType, ID TriggerVariable) override {
    call(ops::SetEventTrigger, EventID, TriggerType, TriggerVariable);
  }
  void SetEventTriggerValue(ID EventID, const zel::Variant& TriggerValue) override {
    call(ops::SetEventTriggerValue, EventID, TriggerValue);
  }
  void SetEventTriggerSubsequentExecution(ID EventID, bool AllowSubsequentExecutions) override {
    call(ops::SetEventTriggerSubsequentExecution, EventID, AllowSubsequentExecutions);
  }
  void SetEventCyclic(ID EventID, TZELCyclicDateType DateType, std::int32_t DateValue, std::int32_t DateDay,
                      std::int32_t DateDayValue, TZELCyclicTimeType TimeType, std::int32_t TimeValue) override {
    // The order must match the names in the handle. DateValue, DateDay and DateDayValue are
    // neighbours of the same integer type, so swapping two of them would still compile and send
    // each value under the other's name.
    call(ops::SetEventCyclic, EventID, DateType, DateValue, DateDay, DateDayValue, TimeType, TimeValue);
  }
  // An empty bound is passed on as empty; no default date is put in its place here.
  void SetEventCyclicDateBounds(ID EventID, const When& FromDate, const When& ToDate) override {
    call(ops::SetEventCyclicDateBounds, EventID, FromDate, ToDate);
  }
  void SetEventCyclicTimeBounds(ID EventID, const When& FromTime, const When& ToTime) override {
    call(ops::SetEventCyclicTimeBounds, EventID, FromTime, ToTime);
  }
  void SetEventScript(ID EventID, ID EventScriptID) override { call(ops::SetEventScript, EventID, EventScriptID); }
  bool EventExists(ID EventID) override { return call(ops::EventExists, EventID); }
  void CheckEvent(ID EventID) override { call(ops::CheckEvent, EventID); }
  // The caller owns the returned event. The pointer type allows null, so test it before use.
  std::unique_ptr<TZELEvent> GetEvent(ID EventID) override { return call(ops::GetEvent, EventID); }
  TZELEvents GetEvents(const TEventIDs& EventIDs) override { return call(ops::GetEvents, EventIDs); }
  TEventIDs GetEventList() override { return call(ops::GetEventList); }
  ID GetEventIDByName(const std::string& Name_, ID ParentID) override {
    return call(ops::GetEventIDByName, Name_, ParentID);
  }
  TEventIDs GetVariableEventList(ID VariableID) override { return call(ops::GetVariableEventList, VariableID); }
  TEventIDs GetScriptEventList(ID ScriptID) override { return call(ops::GetScriptEventList, ScriptID); }
};

}  // namespace

// Moving the pointer hands this reference to the adapter instead of counting another one.
std::shared_ptr<IZELEventManager> IZELEventManager::Bind(std::shared_ptr<zel::TZELRio> rio) {
  return std::make_shared<EventManager>(std::move(rio));
}

#include "UZELEventManager.h"

#include "ServiceAdapter.h"

using zel::field;
using zel::in;
using ID = std::uint16_t;
using When = std::optional<zel::DateTime>;

const zel::TypeInfo& TZELEvent::soapType() {
  return zel::recordType<TZELEvent>(
      "TZELEvent", field<&TZELEvent::EventID>("EventID"), field<&TZELEvent::EventType>("EventType"),
      field<&TZELEvent::EventActive>("EventActive"), field<&TZELEvent::EventLimit>("EventLimit"),
      field<&TZELEvent::TriggerType>("TriggerType"), field<&TZELEvent::TriggerVariable>("TriggerVariable"),
      field<&TZELEvent::TriggerValue>("TriggerValue"),
      field<&TZELEvent::TriggerSubsequentExecution>("TriggerSubsequentExecution"),
      field<&TZELEvent::CyclicDateType>("CyclicDateType"), field<&TZELEvent::CyclicDateFrom>("CyclicDateFrom"),
      field<&TZELEvent::CyclicDateTo>("CyclicDateTo"), field<&TZELEvent::CyclicDateValue>("CyclicDateValue"),
      field<&TZELEvent::CyclicDateDay>("CyclicDateDay"),
      field<&TZELEvent::CyclicDateDayValue>("CyclicDateDayValue"),
      field<&TZELEvent::CyclicTimeType>("CyclicTimeType"), field<&TZELEvent::CyclicTimeFrom>("CyclicTimeFrom"),
      field<&TZELEvent::CyclicTimeTo>("CyclicTimeTo"), field<&TZELEvent::CyclicTimeValue>("CyclicTimeValue"),
      field<&TZELEvent::EventScript>("EventScript"), field<&TZELEvent::LastRun>("LastRun"),
      field<&TZELEvent::NextRun>("NextRun"));
}

const zel::ServiceInfo& IZELEventManager::Service() {
  static const zel::ServiceInfo service =
      zel::ServiceBuilder("IZELEventManager")
          .registers({&zel::typeOf<TZELEventType>, &zel::typeOf<TZELTriggerType>, &zel::typeOf<TZELCyclicDateType>,
                      &zel::typeOf<TZELCyclicTimeType>, &TZELEvent::soapType})
          .op<ID>("CreateEvent", in<TZELEventType>("EventType"))
          .op<ID>("CreateEventEx", in<TZELEventType>("EventType"), in<ID>("EventID"))
          .op<void>("DeleteEvent", in<ID>("EventID"))
          .op<void>("SetEventActive", in<ID>("EventID"), in<bool>("Active"))
          .op<void>("SetEventLimit", in<ID>("EventID"), in<std::int32_t>("Count"))
          .op<void>("SetEventTrigger", in<ID>("EventID"), in<TZELTriggerType>("TriggerType"),
                    in<ID>("TriggerVariable"))
          .op<void>("SetEventTriggerValue", in<ID>("EventID"), in<zel::Variant>("TriggerValue"))
          .op<void>("SetEventTriggerSubsequentExecution", in<ID>("EventID"), in<bool>("AllowSubsequentExecutions"))
          .op<void>("SetEventCyclic", in<ID>("EventID"), in<TZELCyclicDateType>("DateType"),
                    in<std::int32_t>("DateValue"), in<std::int32_t>("DateDay"), in<std::int32_t>("DateDayValue"),
                    in<TZELCyclicTimeType>("TimeType"), in<std::int32_t>("TimeValue"))
          .op<void>("SetEventCyclicDateBounds", in<ID>("EventID"), in<When>("FromDate"), in<When>("ToDate"))
          .op<void>("SetEventCyclicTimeBounds", in<ID>("EventID"), in<When>("FromTime"), in<When>("ToTime"))
          .op<void>("SetEventScript", in<ID>("EventID"), in<ID>("EventScriptID"))
          .op<bool>("EventExists", in<ID>("EventID"))
          .op<void>("CheckEvent", in<ID>("EventID"))
          .op<std::unique_ptr<TZELEvent>>("GetEvent", in<ID>("EventID"))
          .op<TZELEvents>("GetEvents", in<TEventIDs>("EventIDs"))
          .op<TEventIDs>("GetEventList")
          .op<ID>("GetEventIDByName", in<std::string>("Name_", "Name"), in<ID>("ParentID"))
          .op<TEventIDs>("GetVariableEventList", in<ID>("VariableID"))
          .op<TEventIDs>("GetScriptEventList", in<ID>("ScriptID"))
          .build();
  return service;
}

namespace {

class EventManager final : public zel::ServiceAdapter<IZELEventManager> {
 public:
  using ServiceAdapter::ServiceAdapter;
  ID CreateEvent(TZELEventType EventType) override { return call<ID>("CreateEvent", EventType); }
  ID CreateEventEx(TZELEventType EventType, ID EventID) override {
    return call<ID>("CreateEventEx", EventType, EventID);
  }
  void DeleteEvent(ID EventID) override { call<void>("DeleteEvent", EventID); }
  void SetEventActive(ID EventID, bool Active) override { call<void>("SetEventActive", EventID, Active); }
  void SetEventLimit(ID EventID, std::int32_t Count) override { call<void>("SetEventLimit", EventID, Count); }
  void SetEventTrigger(ID EventID, TZELTriggerType TriggerType, ID TriggerVariable) override {
    call<void>("SetEventTrigger", EventID, TriggerType, TriggerVariable);
  }
  void SetEventTriggerValue(ID EventID, const zel::Variant& TriggerValue) override {
    call<void>("SetEventTriggerValue", EventID, TriggerValue);
  }
  void SetEventTriggerSubsequentExecution(ID EventID, bool AllowSubsequentExecutions) override {
    call<void>("SetEventTriggerSubsequentExecution", EventID, AllowSubsequentExecutions);
  }
  void SetEventCyclic(ID EventID, TZELCyclicDateType DateType, std::int32_t DateValue, std::int32_t DateDay,
                      std::int32_t DateDayValue, TZELCyclicTimeType TimeType, std::int32_t TimeValue) override {
    call<void>("SetEventCyclic", EventID, DateType, DateValue, DateDay, DateDayValue, TimeType, TimeValue);
  }
  void SetEventCyclicDateBounds(ID EventID, const When& FromDate, const When& ToDate) override {
    call<void>("SetEventCyclicDateBounds", EventID, FromDate, ToDate);
  }
  void SetEventCyclicTimeBounds(ID EventID, const When& FromTime, const When& ToTime) override {
    call<void>("SetEventCyclicTimeBounds", EventID, FromTime, ToTime);
  }
  void SetEventScript(ID EventID, ID EventScriptID) override { call<void>("SetEventScript", EventID, EventScriptID); }
  bool EventExists(ID EventID) override { return call<bool>("EventExists", EventID); }
  void CheckEvent(ID EventID) override { call<void>("CheckEvent", EventID); }
  std::unique_ptr<TZELEvent> GetEvent(ID EventID) override {
    return call<std::unique_ptr<TZELEvent>>("GetEvent", EventID);
  }
  TZELEvents GetEvents(const TEventIDs& EventIDs) override { return call<TZELEvents>("GetEvents", EventIDs); }
  TEventIDs GetEventList() override { return call<TEventIDs>("GetEventList"); }
  ID GetEventIDByName(const std::string& Name_, ID ParentID) override {
    return call<ID>("GetEventIDByName", Name_, ParentID);
  }
  TEventIDs GetVariableEventList(ID VariableID) override {
    return call<TEventIDs>("GetVariableEventList", VariableID);
  }
  TEventIDs GetScriptEventList(ID ScriptID) override { return call<TEventIDs>("GetScriptEventList", ScriptID); }
};

}  // namespace

std::shared_ptr<IZELEventManager> IZELEventManager::Bind(std::shared_ptr<zel::TZELRio> rio) {
  return std::make_shared<EventManager>(std::move(rio));
}

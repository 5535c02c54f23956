/*
 * Answers the event service by storing and listing event records; nothing here runs an event. The
 * common operations come from the shared object handlers, and the setters each find the record by
 * ID and overwrite its fields. References to variables and scripts are checked when they are set,
 * and the two list operations follow them backwards by searching the events.
 */
#include "Handlers.h"
#include "ObjectHandlers.h"

#include "api/UZELEventManager.h"

namespace zel::sim {
namespace {

// An event's reference to another object: none (0), or one that exists.
template <class Object>
ID reference(ObjectTable<Object>& table, ID id) {
  // Called for its check alone; the object found is not needed.
  if (id != 0) static_cast<void>(table.at(id));
  return id;
}

// The events whose field names this object.
TEventIDs eventsWith(const KernelData& data, std::uint16_t TZELEvent::*field, ID id) {
  // Goes through all events at each call, as no index from object to event is kept. If none
  // matches, the list is empty.
  TEventIDs ids;
  for (const auto& [event, e] : data.events)
    if ((*e.record).*field == id) ids.push_back(event);
  return ids;
}

}  // namespace

// The setters store what GetEvent shows; when an event runs is not simulated, so LastRun and
// NextRun stay as the data file gives them.
void addEventHandlers(Dispatcher& dispatch, KernelData& data) {
  auto& events = data.events;
  // The operations are given by position, so their order matters. NoOperation fills the place
  // where media objects pass GetMediaID.
  addObjectHandlers<TZELEventType, TZELEvents>(
      dispatch, data, events, &KernelData::addEvent,
      ObjectOperations{ops::CreateEvent, ops::CreateEventEx, ops::DeleteEvent, ops::EventExists, ops::CheckEvent,
                       ops::GetEvent, ops::GetEvents, ops::GetEventList, NoOperation{}, ops::GetEventIDByName});
  // The handlers below copy this lambda, so it outlives this function; what it refers to is the
  // event table in data.
  const auto record = [&events](ID id) -> TZELEvent& { return *events.at(id).record; };
  dispatch.on(ops::SetEventActive, [record](ID id, bool active) { record(id).EventActive = active; });
  dispatch.on(ops::SetEventLimit, [record](ID id, std::int32_t count) { record(id).EventLimit = count; });
  dispatch.on(ops::SetEventTrigger, [record, &data](ID id, TZELTriggerType type, ID variable) {
    TZELEvent& e = record(id);
    // The variable is checked before either field is assigned, so an unknown one leaves the old
    // trigger whole.
    e.TriggerVariable = reference(data.variables, variable);
    e.TriggerType = type;
  });
  dispatch.on(ops::SetEventTriggerValue, [record](ID id, const Variant& value) { record(id).TriggerValue = value; });
  dispatch.on(ops::SetEventTriggerSubsequentExecution,
              [record](ID id, bool allow) { record(id).TriggerSubsequentExecution = allow; });
  dispatch.on(ops::SetEventCyclic,
              [record](ID id, TZELCyclicDateType dateType, std::int32_t dateValue, std::int32_t dateDay,
                       std::int32_t dateDayValue, TZELCyclicTimeType timeType, std::int32_t timeValue) {
                TZELEvent& e = record(id);
                e.CyclicDateType = dateType;
                e.CyclicDateValue = dateValue;
                e.CyclicDateDay = dateDay;
                e.CyclicDateDayValue = dateDayValue;
                e.CyclicTimeType = timeType;
                e.CyclicTimeValue = timeValue;
              });
  using Time = std::optional<DateTime>;
  // Both bounds are replaced together, and an absent one clears what was stored. Their order is
  // not compared.
  dispatch.on(ops::SetEventCyclicDateBounds, [record](ID id, const Time& from, const Time& to) {
    TZELEvent& e = record(id);
    e.CyclicDateFrom = from;
    e.CyclicDateTo = to;
  });
  dispatch.on(ops::SetEventCyclicTimeBounds, [record](ID id, const Time& from, const Time& to) {
    TZELEvent& e = record(id);
    e.CyclicTimeFrom = from;
    e.CyclicTimeTo = to;
  });
  // The right side of an assignment is evaluated first, so with both IDs unknown the script is
  // reported, not the event.
  dispatch.on(ops::SetEventScript,
              [record, &data](ID id, ID script) { record(id).EventScript = reference(data.scripts, script); });
  dispatch.on(ops::GetVariableEventList, [&data](ID variable) {
    // Without this check an unknown ID would get an empty list, and 0 would match the events that
    // have no trigger variable.
    static_cast<void>(data.variables.at(variable));
    return eventsWith(data, &TZELEvent::TriggerVariable, variable);
  });
  dispatch.on(ops::GetScriptEventList, [&data](ID script) {
    static_cast<void>(data.scripts.at(script));
    return eventsWith(data, &TZELEvent::EventScript, script);
  });
}

}  // namespace zel::sim

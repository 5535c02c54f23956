// Events, media and timers: objects whose state is their record as it is, so that the data
// file gives each one as that record by field name, beside its ID and its place in the tree.
#include "KernelData.h"

#include "client/base/Errors.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <span>
#include <string_view>

namespace zel::sim {
namespace {

// The entry's keys that are not fields of the record: "id" and, for objects of the tree, the
// keys of their place (entryFromData). The record's own ID field is the entry's "id".
template <class Record>
std::unique_ptr<Record> recordFromData(const Json& entry, std::span<const std::string_view> ownKeys,
                                       std::uint16_t Record::*idField, std::string_view idName, ID id,
                                       const std::string& path) {
  Json fields = Json::object();
  for (const auto& [key, value] : entry.items()) {
    if (key == idName) throw ConversionError(path + "." + key + ": the ID is given as \"id\"");
    if (std::ranges::find(ownKeys, key) == ownKeys.end()) fields[key] = value;
  }
  std::unique_ptr<Record> record;
  jsonToSlot(fields, typeOf<std::unique_ptr<Record>>(), &record, path);
  (*record).*idField = id;
  return record;
}

// The entries of one list of the data file, each an object with an "id".
template <class F>
void forEntries(const Json& data, const char* key, F&& take) {
  const Json list = data.value(key, Json::array());
  if (!list.is_array()) throw ConversionError(std::string(key) + ": expected an array");
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::string path = std::string(key) + "[" + std::to_string(i) + "]";
    if (!list[i].is_object()) throw ConversionError(path + ": expected an object");
    Json id;
    if (const auto it = list[i].find("id"); it != list[i].end()) id = *it;
    ID value = 0;
    jsonToSlot(id, typeOf<ID>(), &value, path + ".id");
    take(list[i], value, path);
  }
}

constexpr std::array<std::string_view, 7> kTreeKeys = {"id",      "name",     "parent",    "info",
                                                       "summary", "position", "persistent"};
constexpr std::array<std::string_view, 1> kTimerKeys = {"id"};

// A reference from a record to another object: none (0) or an object of that table.
template <class Object>
void checkReference(const ObjectTable<Object>& table, const char* noun, ID id, const std::string& path) {
  if (id != 0 && !table.contains(id))
    throw ConversionError(path + ": no " + noun + " " + std::to_string(id) + " is listed");
}

}  // namespace

void KernelData::addEvent(ID id, TZELEventType type) {
  Event e;
  e.record = std::make_unique<TZELEvent>();
  e.record->EventID = id;
  e.record->EventType = type;
  events.add(id, "", 0, std::move(e));
}

void KernelData::addMedia(ID id, TZELMediaType type) {
  Media m;
  m.record = std::make_unique<TZELMedia>();
  m.record->MediaID = id;
  m.record->MediaType = type;
  media.add(id, "", 0, std::move(m));
}

void KernelData::loadRecordObjects(const Json& data) {
  forEntries(data, "events", [this](const Json& entry, ID id, const std::string& path) {
    TreeEntry place = entryFromData(tree, otEvent, id, entry, path);
    Event e{recordFromData(entry, kTreeKeys, &TZELEvent::EventID, "EventID", id, path)};
    checkReference(variables, "variable", e.record->TriggerVariable, path + ".TriggerVariable");
    checkReference(scripts, "script", e.record->EventScript, path + ".EventScript");
    events.add(id, place.name, place.parent, std::move(e));
    tree.at(id) = std::move(place);
  });
  forEntries(data, "media", [this](const Json& entry, ID id, const std::string& path) {
    TreeEntry place = entryFromData(tree, otMedia, id, entry, path);
    media.add(id, place.name, place.parent,
              Media{recordFromData(entry, kTreeKeys, &TZELMedia::MediaID, "MediaID", id, path)});
    tree.at(id) = std::move(place);
  });
  forEntries(data, "timers", [this](const Json& entry, ID id, const std::string& path) {
    if (timers.contains(id)) throw ConversionError(path + ".id: " + std::to_string(id) + " appears twice");
    timers[id] = recordFromData(entry, kTimerKeys, &TZELTimer::TimerID, "TimerID", id, path);
  });
}

}  // namespace zel::sim

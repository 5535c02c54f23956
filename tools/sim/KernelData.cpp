/*
 * Turns the data file's JSON into the records of the simulated kernel, and makes blank variables
 * and scripts. load works section by section: variables and scripts are converted to a tree entry
 * and a record, then stored through their ObjectTable, which also puts them in the tree that all
 * kinds share. The order of sections and of list entries matters, because a parent must be in the
 * tree before its child is read. The helpers pass a growing path down, so that a ConversionError
 * can name the exact value that is wrong.
 */
#include "KernelData.h"

#include "client/base/Errors.h"
#include "client/sys/CalendarTime.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <vector>

namespace zel::sim {
namespace {

// T alone picks the conversion: typeOf<T>() describes the slot and jsonToSlot fills it through its
// address, so both must speak of the same T.
template <class T>
T fromJson(const Json& j, const std::string& path) {
  T value{};
  jsonToSlot(j, typeOf<T>(), &value, path);
  return value;
}

// A value in the data file's form as the kernel's record.
std::unique_ptr<TZELVarValue> valueFromData(TZELVarType type, const Json& given, const std::string& path) {
  // The type decides which one field is filled; the others keep their defaults. A missing value
  // arrives as null, and for scalars and arrays that leaves the default as well.
  auto value = std::make_unique<TZELVarValue>();
  value->ValueType = type;
  switch (type) {
    case vtBoolean:
      if (!given.is_null()) value->ValueBoolean = fromJson<bool>(given, path);
      break;
    case vtInteger:
      if (!given.is_null()) value->ValueInteger = fromJson<std::int32_t>(given, path);
      break;
    case vtFloat:
      if (!given.is_null()) value->ValueFloat = fromJson<double>(given, path);
      break;
    case vtString:
      if (!given.is_null()) value->ValueString = fromJson<std::string>(given, path);
      break;
    case vtVariant:
      // Null is passed on here, unlike in the other cases, so jsonToVariant decides what an empty
      // variant is.
      value->ValueVariant = jsonToVariant(given, path);
      break;
    case vtArray: {
      if (given.is_null()) break;
      if (!given.is_array()) throw ConversionError(path + ": expected an array of {\"index\", \"type\", \"value\"}");
      // Each element has a type of its own and is read by a recursive call, so arrays may nest.
      // {"index": "k", "type": "vtString", "value": "v"} becomes a vtString element holding "v"
      // under the string index "k".
      for (std::size_t i = 0; i < given.size(); ++i) {
        const Json& e = given[i];
        const std::string p = path + "[" + std::to_string(i) + "]";
        if (!e.is_object()) throw ConversionError(p + ": expected an object {\"index\", \"type\", \"value\"}");
        const auto elementType = fromJson<TZELVarType>(e.value("type", Json("vtInteger")), p + ".type");
        auto element = valueFromData(elementType, e.value("value", Json()), p + ".value");
        auto index = std::make_unique<TZELVarIndex>();
        // An element without an index gets its position, so the third one gets 2. A string stays a
        // string index even when it consists of digits.
        const Json key = e.value("index", Json(i));
        if (key.is_string()) {
          index->IndexType = itStr;
          index->IndexStr = key.get<std::string>();
        } else {
          index->IndexType = itInt;
          index->IndexInt = fromJson<std::int32_t>(key, p + ".index");
        }
        // Attached here and not in the recursive call, since only elements have an index: the
        // outermost value is returned with ValueIndex unset.
        element->ValueIndex = std::move(index);
        value->ValueArray.push_back(std::move(element));
      }
      break;
    }
  }
  return value;
}

}  // namespace

// Only reads and checks; adding the entry is left to the caller. It must run before the object is
// added, or the object's own ID would be found in use. The section order of load limits the
// parents: a variable may lie under a category or an earlier variable, but not under a script of
// the same data.
TreeEntry entryFromData(const ObjectTree& tree, TZELObjectType type, ID id, const Json& o, const std::string& path) {
  if (tree.contains(id)) throw ConversionError(path + ".id: " + std::to_string(id) + " is in use");
  TreeEntry e{.type = type};
  e.name = fromJson<std::string>(o.value("name", Json("")), path + ".name");
  // Without a parent the object goes under 0, the top of the tree.
  e.parent = fromJson<ID>(o.value("parent", Json(0)), path + ".parent");
  if (!tree.contains(e.parent))
    throw ConversionError(path + ".parent: no object " + std::to_string(e.parent) + " is listed before it");
  e.info = fromJson<std::string>(o.value("info", Json("")), path + ".info");
  e.summary = fromJson<std::string>(o.value("summary", Json("")), path + ".summary");
  e.position = fromJson<std::uint16_t>(o.value("position", Json(0)), path + ".position");
  e.persistent = fromJson<bool>(o.value("persistent", Json(true)), path + ".persistent");
  return e;
}

DateTime now() {
  const auto t = std::chrono::system_clock::now();
  const std::time_t secs = std::chrono::system_clock::to_time_t(t);
  // Taken from the same clock reading as the seconds, so the two belong together: 1704092400123 ms
  // since the epoch leaves 123.
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count() % 1000;
  const std::tm tm = utcCalendar(secs);
  char buf[96];  // room for any int the compiler imagines
  // The calendar counts years from 1900 and months from 0: tm_year 124 and tm_mon 0 are printed as
  // 2024-01.
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms));
  return DateTime::parse(buf);
}

// Adds to what the kernel holds and clears nothing first. The first mistake ends the load with an
// exception, and objects added before it stay, so after a throw the data is only partly filled.
void KernelData::load(const Json& data) {
  if (!data.is_object()) throw ConversionError("the data must be a JSON object");
  // An absent key leaves the member's default, such as version 516 or runlevel 1.
  if (data.contains("version")) version = fromJson<std::uint16_t>(data["version"], "version");
  if (data.contains("kernel_dir")) kernelDir = fromJson<std::string>(data["kernel_dir"], "kernel_dir");
  if (data.contains("runlevel")) runlevel = fromJson<std::int32_t>(data["runlevel"], "runlevel");
  if (data.contains("licensee")) licensee = fromJson<std::string>(data["licensee"], "licensee");
  if (data.contains("live_update_version"))
    liveUpdateVersion = fromJson<std::string>(data["live_update_version"], "live_update_version");
  // Read once, so that all variables without times of their own share one moment.
  const DateTime loaded = now();
  const Json cats = data.value("categories", Json::array());
  if (!cats.is_array()) throw ConversionError("categories: expected an array");
  for (std::size_t i = 0; i < cats.size(); ++i) {
    const std::string path = "categories[" + std::to_string(i) + "]";
    if (!cats[i].is_object()) throw ConversionError(path + ": expected an object");
    const ID id = fromJson<ID>(cats[i].value("id", Json()), path + ".id");
    // Categories have no table and go straight into the tree. They are loaded first so that
    // objects of the later sections can lie in them.
    tree.add(id, entryFromData(tree, otCategory, id, cats[i], path));
  }
  const Json vars = data.value("variables", Json::array());
  if (!vars.is_array()) throw ConversionError("variables: expected an array");
  for (std::size_t i = 0; i < vars.size(); ++i) {
    const Json& v = vars[i];
    const std::string path = "variables[" + std::to_string(i) + "]";
    if (!v.is_object()) throw ConversionError(path + ": expected an object");
    const ID id = fromJson<ID>(v.value("id", Json()), path + ".id");
    // Asked before entryFromData, which would refuse the ID too, but with the less exact "is in
    // use".
    if (variables.contains(id)) throw ConversionError(path + ".id: " + std::to_string(id) + " appears twice");
    TreeEntry entry = entryFromData(tree, otVariable, id, v, path);
    Variable var;
    var.record = std::make_unique<TZELVariable>();
    var.record->VariableID = id;
    const auto type = fromJson<TZELVarType>(v.value("type", Json()), path + ".type");
    var.record->VariableValue = valueFromData(type, v.value("value", Json()), path + ".value");
    var.record->VariableIsBinary = fromJson<bool>(v.value("binary", Json(false)), path + ".binary");
    var.record->VariableUpdated =
        v.contains("updated") ? fromJson<std::optional<DateTime>>(v["updated"], path + ".updated") : loaded;
    var.record->VariableChanged =
        v.contains("changed") ? fromJson<std::optional<DateTime>>(v["changed"], path + ".changed") : loaded;
    if (v.contains("profile")) {
      jsonToSlot(v["profile"], TZELVarProfile::soapType(), &var.record->VariableProfile, path + ".profile");
      // The flag follows the record and not the key: a "profile" that converts to no profile
      // leaves it false.
      var.useCustomProfile = var.record->VariableProfile != nullptr;
    }
    // add makes a tree entry with no more than type, name and parent. The full entry replaces it
    // on the next line, or info, summary, position and persistent would be lost. add gets a copy
    // of the name, so the entry is still whole when it is moved.
    variables.add(id, entry.name, entry.parent, std::move(var));
    tree.at(id) = std::move(entry);
  }
  const Json scr = data.value("scripts", Json::array());
  if (!scr.is_array()) throw ConversionError("scripts: expected an array");
  for (std::size_t i = 0; i < scr.size(); ++i) {
    const Json& s = scr[i];
    const std::string path = "scripts[" + std::to_string(i) + "]";
    if (!s.is_object()) throw ConversionError(path + ": expected an object");
    const ID id = fromJson<ID>(s.value("id", Json()), path + ".id");
    // Has to come before addScript, which takes the ID that is checked here.
    TreeEntry entry = entryFromData(tree, otScript, id, s, path);
    addScript(id, fromJson<TZELScriptType>(s.value("type", Json("stPHPScript")), path + ".type"));
    // addScript put the script nameless at the top; this gives it the name and place from the
    // data.
    tree.at(id) = std::move(entry);
    Script& script = scripts.at(id);
    script.output = fromJson<std::string>(s.value("output", Json("")), path + ".output");
    script.record->ScriptFile = fromJson<std::string>(s.value("file", Json("")), path + ".file");
    script.record->IsBroken = fromJson<bool>(s.value("broken", Json(false)), path + ".broken");
  }
  loadRecordObjects(data);
  // Needs the variables in their table, because the instances' status variables are bound to them
  // and their types compared.
  loadModules(data);
  const Json faults = data.value("faults", Json::object());
  if (!faults.is_object()) throw ConversionError("faults: expected an object");
  // The listed IDs are not compared with the objects, so one without an object is accepted.
  // Repeats collapse in the set.
  for (const ID id : fromJson<std::vector<ID>>(faults.value("write", Json::array()), "faults.write"))
    writeFaults.insert(id);
  for (const ID id : fromJson<std::vector<ID>>(faults.value("execute", Json::array()), "faults.execute"))
    executeFaults.insert(id);
}

Json KernelData::sample() {
  // The raw string hands the doubled backslashes to the JSON parser, which makes them single.
  // Sections may stand in any order, as load fetches them by key, but within a list what is
  // referred to comes first: instance 34567 before 34568, which connects to it.
  return Json::parse(R"({
    "version": 516,
    "kernel_dir": "C:\\ZEL\\",
    "runlevel": 1,
    "licensee": "Simulated Home",
    "variables": [
      {"id": 12345, "name": "Kitchen", "type": "vtBoolean", "value": false},
      {"id": 12346, "name": "Counter", "type": "vtInteger", "value": 0},
      {"id": 12347, "name": "Temperature", "type": "vtFloat", "value": 21.5,
       "profile": {"ProfileName": "~Temperature", "Suffix": " °C", "MinValue": -40, "MaxValue": 60,
                   "StepSize": 0.5, "Digits": 1, "NamedValues": []}},
      {"id": 12348, "name": "Greeting", "type": "vtString", "value": "hi"},
      {"id": 12349, "name": "Anything", "type": "vtVariant", "value": 7},
      {"id": 12350, "name": "Table", "type": "vtArray",
       "value": [{"index": 0, "type": "vtInteger", "value": 1}, {"index": "k", "type": "vtString", "value": "v"}]}
    ],
    "scripts": [
      {"id": 23456, "name": "Hello", "output": "Hello world", "file": "Hello.php"},
      {"id": 23457, "name": "Lights", "output": "Lights: 3 on, 5 off", "file": "Lights.php"}
    ],
    "categories": [{"id": 34560, "name": "Automation", "info": "Events and media of the sample"}],
    "events": [
      {"id": 34561, "name": "Kitchen switched", "parent": 34560, "EventType": "etTrigger", "EventActive": true,
       "TriggerType": "evtOnChange", "TriggerVariable": 12345, "TriggerValue": true, "EventScript": 23457},
      {"id": 34562, "name": "Every morning", "parent": 34560, "EventType": "etCyclic", "CyclicDateType": "cdtDay",
       "CyclicDateValue": 1, "CyclicTimeType": "cttOnce", "CyclicTimeFrom": "2024-01-01T07:00:00.000Z",
       "EventScript": 23456}
    ],
    "media": [
      {"id": 34563, "name": "Doorbell", "parent": 34560, "MediaType": "mtSound", "MediaFile": "media/Doorbell.wav",
       "MediaCRC": "5D41402A", "MediaSize": 18432, "IsAvailable": true}
    ],
    "timers": [{"id": 1, "InstanceID": 0, "Name": "Poll", "Interval": 60, "Running": true}],
    "libraries": [
      {"id": "{6D1C2A40-3B7E-4F19-9A85-2E4B7C0D1F63}", "name": "Home Devices", "author": "ZELCommand",
       "version": 1, "build": 1, "date": "2024-01-01T00:00:00.000Z", "file": "HomeDevices.dll",
       "modules": [
         {"id": "{0B8E5F21-7C3D-4A96-B1E4-58D2F9A60C17}", "name": "Serial Port", "type": "mtIO",
          "implemented": ["{8F3A0D52-1E6B-4C79-A2D4-9B7E5C31F086}"]},
         {"id": "{C4A7E913-6F28-4B5D-8E01-3D9B2A7F64C5}", "name": "Switch", "type": "mtDevice",
          "parent_requirements": ["{8F3A0D52-1E6B-4C79-A2D4-9B7E5C31F086}"], "searching": true,
          "status_variables": [{"ident": "STATE", "name": "State", "type": "vtBoolean", "action": true}],
          "functions": [{"name": "SW_Switch", "parameters": [{"description": "InstanceID", "type": "vtInteger"},
                                                             {"description": "On", "type": "vtBoolean"}],
                         "result": {"description": "Success", "type": "vtBoolean"}}]}
       ]}
    ],
    "instances": [
      {"id": 34567, "name": "Serial Port", "module": "{0B8E5F21-7C3D-4A96-B1E4-58D2F9A60C17}"},
      {"id": 34568, "name": "Kitchen switch", "module": "{C4A7E913-6F28-4B5D-8E01-3D9B2A7F64C5}",
       "connected_to": 34567, "status_variables": {"STATE": 12345}}
    ],
    "functions": [
      {"name": "ZEL_GetValue", "parameters": [{"description": "VariableID", "type": "vtInteger"}],
       "result": {"description": "Value", "type": "vtVariant"}},
      {"name": "ZEL_SetValue", "parameters": [{"description": "VariableID", "type": "vtInteger"},
                                              {"description": "Value", "type": "vtVariant"}],
       "result": {"description": "Success", "type": "vtBoolean"}}
    ]
  })");
}

// The ID must be free. The variable starts nameless at the top with the default value of its type;
// VariableValue is made even so, because code such as the binding check in loadModules follows it
// without a test for null.
void KernelData::addVariable(ID id, TZELVarType type) {
  Variable v;
  v.record = std::make_unique<TZELVariable>();
  v.record->VariableID = id;
  v.record->VariableValue = std::make_unique<TZELVarValue>();
  v.record->VariableValue->ValueType = type;
  // One reading serves both fields, so a new variable has equal times.
  v.record->VariableUpdated = v.record->VariableChanged = now();
  variables.add(id, "", 0, std::move(v));
}

// The ID must be free. The script starts nameless at the top, without output or file, and callers
// such as load fill in the rest.
void KernelData::addScript(ID id, TZELScriptType type) {
  Script s;
  s.record = std::make_unique<TZELScript>();
  s.record->ScriptID = id;
  s.record->ScriptType = type;
  scripts.add(id, "", 0, std::move(s));
}

ID KernelData::scriptWithFile(const std::string& file) const {
  // Many scripts may have no file, so without the test for an empty name the first of them would
  // match. The comparison is exact, and of several scripts with the same file the lowest ID wins.
  // In the sample "Lights.php" gives 23457.
  return scripts.find([&](const Script& s) { return !file.empty() && s.record->ScriptFile == file; },
                      "no script has the file '" + file + "'");
}

}  // namespace zel::sim

#include "KernelSim.h"

#include "api/UZELScriptEngine.h"
#include "api/UZELScriptManager.h"
#include "api/UZELSimpleKernel.h"
#include "api/UZELVariableManager.h"
#include "client/Errors.h"
#include "api/Registry.h"
#include "server/RequestReader.h"
#include "server/ResponseWriter.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>

namespace zel::sim {
namespace {

using ID = std::uint16_t;

// A fault the simulated kernel answers with; code is "Server" or "Client".
struct Fault : std::runtime_error {
  Fault(std::string c, const std::string& message) : std::runtime_error(message), code(std::move(c)) {}
  std::string code;
};

[[noreturn]] void serverFault(const std::string& message) { throw Fault("SOAP-ENV:Server", message); }

// One decoded call as a handler sees it: arguments and result by declared name and C++ type.
// The type asked for must be the table's, so a changed table shows up as a clear fault.
class Call {
 public:
  Call(const OperationInfo& op, std::vector<AnyValue>& args, AnyValue* result)
      : op_(op), args_(args), result_(result) {}

  template <class T>
  T& arg(std::string_view name) {
    for (std::size_t i = 0; i < op_.params.size(); ++i)
      if (op_.params[i].name == name) {
        if (&op_.params[i].type() != &typeOf<T>()) mismatch("parameter " + std::string(name));
        return *static_cast<T*>(args_[i].slot());
      }
    mismatch("parameter " + std::string(name));
  }

  template <class T>
  void result(T value) {
    if (result_ == nullptr || &result_->type() != &typeOf<T>()) mismatch("result");
    *static_cast<T*>(result_->slot()) = std::move(value);
  }

 private:
  [[noreturn]] void mismatch(const std::string& what) const {
    throw UsageError("the simulator's " + std::string(op_.name) + " does not match the table's " + what);
  }
  const OperationInfo& op_;
  std::vector<AnyValue>& args_;
  AnyValue* result_;
};

using Handler = std::function<void(Call&)>;

DateTime now() {
  const auto t = std::chrono::system_clock::now();
  const std::time_t secs = std::chrono::system_clock::to_time_t(t);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count() % 1000;
  std::tm tm{};
  gmtime_r(&secs, &tm);
  char buf[96];  // room for any int the compiler imagines
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms));
  return DateTime::parse(buf);
}

// A deep copy of a record through its table (answers must not hand out the state's records).
template <class T>
std::unique_ptr<T> copyOf(const std::unique_ptr<T>& from) {
  std::unique_ptr<T> to;
  const TypeInfo& t = typeOf<std::unique_ptr<T>>();
  jsonToSlot(slotToJson(t, &from), t, &to, "");
  return to;
}

template <class T>
T fromJson(const Json& j, const std::string& path) {
  T value{};
  jsonToSlot(j, typeOf<T>(), &value, path);
  return value;
}

std::string typeName(TZELVarType t) { return std::string(EnumTraits<TZELVarType>::names.at(t)); }

// A value in the data file's form (see KernelSim.h) as the kernel's record.
std::unique_ptr<TZELVarValue> valueFromData(TZELVarType type, const Json& v, const std::string& path) {
  auto value = std::make_unique<TZELVarValue>();
  value->ValueType = type;
  const Json& given = v;
  switch (type) {
    case vtBoolean: if (!given.is_null()) value->ValueBoolean = fromJson<bool>(given, path); break;
    case vtInteger: if (!given.is_null()) value->ValueInteger = fromJson<std::int32_t>(given, path); break;
    case vtFloat: if (!given.is_null()) value->ValueFloat = fromJson<double>(given, path); break;
    case vtString: if (!given.is_null()) value->ValueString = fromJson<std::string>(given, path); break;
    case vtVariant: value->ValueVariant = jsonToVariant(given, path); break;
    case vtArray: {
      if (given.is_null()) break;
      if (!given.is_array()) throw ConversionError(path + ": expected an array of {\"index\", \"type\", \"value\"}");
      for (std::size_t i = 0; i < given.size(); ++i) {
        const Json& e = given[i];
        const std::string p = path + "[" + std::to_string(i) + "]";
        if (!e.is_object()) throw ConversionError(p + ": expected an object {\"index\", \"type\", \"value\"}");
        const auto elementType = fromJson<TZELVarType>(e.value("type", Json("vtInteger")), p + ".type");
        auto element = valueFromData(elementType, e.value("value", Json()), p + ".value");
        auto index = std::make_unique<TZELVarIndex>();
        const Json key = e.value("index", Json(i));
        if (key.is_string()) {
          index->IndexType = itStr;
          index->IndexStr = key.get<std::string>();
        } else {
          index->IndexType = itInt;
          index->IndexInt = fromJson<std::int32_t>(key, p + ".index");
        }
        element->ValueIndex = std::move(index);
        value->ValueArray.push_back(std::move(element));
      }
      break;
    }
  }
  return value;
}

// A fault whose text XML cannot carry still goes out, as a fault that says so.
std::string faultText(std::string_view code, std::string_view message) {
  try {
    return writeFault(code, message);
  } catch (const ConversionError&) {
    return writeFault(code, "the fault's text cannot be written in XML");
  }
}

struct Variable {
  std::string name;
  ID parent = 0;
  bool useCustomProfile = false;
  std::unique_ptr<TZELVariable> record;  // VariableValue is always present
};

struct Script {
  std::string name;
  ID parent = 0;
  std::string output;
  std::unique_ptr<TZELScript> record;
};

}  // namespace

struct KernelSim::State {
  std::mutex mutex;
  std::ostream* log = nullptr;
  std::uint16_t version = 516;
  std::string kernelDir = "C:\\ZEL\\";
  std::int32_t runlevel = 1;
  std::string licensee;
  std::string liveUpdateVersion;
  std::map<ID, Variable> variables;
  std::map<ID, Script> scripts;
  std::set<ID> writeFaults;
  std::set<ID> executeFaults;
  std::map<std::pair<std::string_view, std::string_view>, Handler> handlers;

  void on(std::string_view service, std::string_view operation, Handler h) {
    const ServiceInfo* s = findService(service);
    const OperationInfo* op = s != nullptr ? s->find(operation) : nullptr;
    if (op == nullptr) throw UsageError("the simulator handles " + std::string(operation) + ", which " +
                                              std::string(service) + " does not declare");
    handlers.emplace(std::make_pair(s->name, op->name), std::move(h));
  }

  void load(const Json& data);
  void installHandlers();

  Variable& variable(ID id) {
    const auto it = variables.find(id);
    if (it == variables.end()) serverFault("variable #" + std::to_string(id) + " does not exist");
    return it->second;
  }
  TZELVarValue& typed(ID id, TZELVarType type) {
    Variable& v = variable(id);
    TZELVarValue& value = *v.record->VariableValue;
    if (value.ValueType != type)
      serverFault("variable #" + std::to_string(id) + " is of type " + typeName(value.ValueType) + ", not " +
                  typeName(type));
    return value;
  }
  // Checks the type and the refusal list, applies the change and stamps the times.
  template <class F>
  void write(ID id, TZELVarType type, F&& change) {
    TZELVarValue& value = typed(id, type);
    if (writeFaults.contains(id)) serverFault("write to variable #" + std::to_string(id) + " refused");
    const bool changed = change(value);
    TZELVariable& rec = *variables[id].record;
    rec.VariableUpdated = now();
    if (changed) rec.VariableChanged = rec.VariableUpdated;
  }
  Script& script(ID id) {
    const auto it = scripts.find(id);
    if (it == scripts.end()) serverFault("script #" + std::to_string(id) + " does not exist");
    return it->second;
  }
  std::string run(ID id) {
    Script& s = script(id);
    if (executeFaults.contains(id)) serverFault("script #" + std::to_string(id) + " failed");
    s.record->LastExecute = now();
    return s.output;
  }
  // Variables and scripts share one ID space, as the kernel's objects do.
  ID freeId() const {
    for (std::uint32_t id = 10000; id <= 0xFFFF; ++id)
      if (!variables.contains(static_cast<ID>(id)) && !scripts.contains(static_cast<ID>(id)))
        return static_cast<ID>(id);
    serverFault("no free ID");
  }
  void checkFree(ID id) const {
    if (variables.contains(id) || scripts.contains(id)) serverFault("ID " + std::to_string(id) + " is in use");
  }
  void addVariable(ID id, TZELVarType type) {
    Variable v;
    v.record = std::make_unique<TZELVariable>();
    v.record->VariableID = id;
    v.record->VariableValue = std::make_unique<TZELVarValue>();
    v.record->VariableValue->ValueType = type;
    v.record->VariableUpdated = v.record->VariableChanged = now();
    variables[id] = std::move(v);
  }
  void addScript(ID id, TZELScriptType type) {
    Script s;
    s.record = std::make_unique<TZELScript>();
    s.record->ScriptID = id;
    s.record->ScriptType = type;
    scripts[id] = std::move(s);
  }
};

void KernelSim::State::load(const Json& data) {
  if (!data.is_object()) throw ConversionError("the data must be a JSON object");
  if (data.contains("version")) version = fromJson<std::uint16_t>(data["version"], "version");
  if (data.contains("kernel_dir")) kernelDir = fromJson<std::string>(data["kernel_dir"], "kernel_dir");
  if (data.contains("runlevel")) runlevel = fromJson<std::int32_t>(data["runlevel"], "runlevel");
  if (data.contains("licensee")) licensee = fromJson<std::string>(data["licensee"], "licensee");
  if (data.contains("live_update_version"))
    liveUpdateVersion = fromJson<std::string>(data["live_update_version"], "live_update_version");
  const DateTime loaded = now();
  const Json vars = data.value("variables", Json::array());
  for (std::size_t i = 0; i < vars.size(); ++i) {
    const Json& v = vars[i];
    const std::string path = "variables[" + std::to_string(i) + "]";
    if (!v.is_object()) throw ConversionError(path + ": expected an object");
    const ID id = fromJson<ID>(v.value("id", Json()), path + ".id");
    if (variables.contains(id)) throw ConversionError(path + ".id: " + std::to_string(id) + " appears twice");
    Variable var;
    var.name = fromJson<std::string>(v.value("name", Json("")), path + ".name");
    var.parent = fromJson<ID>(v.value("parent", Json(0)), path + ".parent");
    var.record = std::make_unique<TZELVariable>();
    var.record->VariableID = id;
    const auto type = fromJson<TZELVarType>(v.value("type", Json()), path + ".type");
    var.record->VariableValue = valueFromData(type, v.value("value", Json()), path + ".value");
    var.record->VariableIsBinary = fromJson<bool>(v.value("binary", Json(false)), path + ".binary");
    var.record->VariableUpdated = v.contains("updated") ? fromJson<std::optional<DateTime>>(v["updated"], path + ".updated") : loaded;
    var.record->VariableChanged = v.contains("changed") ? fromJson<std::optional<DateTime>>(v["changed"], path + ".changed") : loaded;
    if (v.contains("profile")) {
      jsonToSlot(v["profile"], TZELVarProfile::soapType(), &var.record->VariableProfile, path + ".profile");
      var.useCustomProfile = var.record->VariableProfile != nullptr;
    }
    variables[id] = std::move(var);
  }
  const Json scr = data.value("scripts", Json::array());
  for (std::size_t i = 0; i < scr.size(); ++i) {
    const Json& s = scr[i];
    const std::string path = "scripts[" + std::to_string(i) + "]";
    if (!s.is_object()) throw ConversionError(path + ": expected an object");
    const ID id = fromJson<ID>(s.value("id", Json()), path + ".id");
    if (scripts.contains(id) || variables.contains(id))
      throw ConversionError(path + ".id: " + std::to_string(id) + " is in use");
    addScript(id, fromJson<TZELScriptType>(s.value("type", Json("stPHPScript")), path + ".type"));
    Script& script = scripts[id];
    script.name = fromJson<std::string>(s.value("name", Json("")), path + ".name");
    script.parent = fromJson<ID>(s.value("parent", Json(0)), path + ".parent");
    script.output = fromJson<std::string>(s.value("output", Json("")), path + ".output");
    script.record->ScriptFile = fromJson<std::string>(s.value("file", Json("")), path + ".file");
    script.record->IsBroken = fromJson<bool>(s.value("broken", Json(false)), path + ".broken");
  }
  const Json faults = data.value("faults", Json::object());
  for (const ID id : fromJson<std::vector<ID>>(faults.value("write", Json::array()), "faults.write"))
    writeFaults.insert(id);
  for (const ID id : fromJson<std::vector<ID>>(faults.value("execute", Json::array()), "faults.execute"))
    executeFaults.insert(id);
}

void KernelSim::State::installHandlers() {
  // Identity.
  const std::string_view k = "IZELSimpleKernel";
  on(k, "GetKernelVersion", [this](Call& c) { c.result<ID>(version); });
  on(k, "GetKernelDir", [this](Call& c) { c.result(kernelDir); });
  on(k, "GetKernelRunlevel", [this](Call& c) { c.result(runlevel); });
  on(k, "GetKernelTicktime", [](Call& c) { c.result(std::optional<DateTime>(now())); });
  on(k, "GetLicensee", [this](Call& c) { c.result(licensee); });
  on(k, "GetLiveUpdateVersion", [this](Call& c) { c.result(liveUpdateVersion); });
  on(k, "LogMessage", [](Call&) {});  // the call log shows the message

  // Variables.
  const std::string_view vm = "IZELVariableManager";
  on(vm, "CreateVariable", [this](Call& c) {
    const ID id = freeId();
    addVariable(id, c.arg<TZELVarType>("VarType"));
    c.result(id);
  });
  on(vm, "CreateVariableEx", [this](Call& c) {
    const ID id = c.arg<ID>("VariableID");
    checkFree(id);
    addVariable(id, c.arg<TZELVarType>("VarType"));
    c.result(id);
  });
  on(vm, "DeleteVariable", [this](Call& c) {
    const ID id = c.arg<ID>("VariableID");
    variable(id);
    variables.erase(id);
  });
  on(vm, "SetVariableUseCustomProfile", [this](Call& c) {
    variable(c.arg<ID>("VariableID")).useCustomProfile = c.arg<bool>("UseCustomProfile");
  });
  on(vm, "SetVariableCustomProfile", [this](Call& c) {
    Variable& v = variable(c.arg<ID>("VariableID"));
    v.record->VariableProfile = copyOf(c.arg<std::unique_ptr<TZELVarProfile>>("Profile"));
  });
  on(vm, "ReadVariableBoolean", [this](Call& c) { c.result(typed(c.arg<ID>("VariableID"), vtBoolean).ValueBoolean); });
  on(vm, "ReadVariableInteger", [this](Call& c) { c.result(typed(c.arg<ID>("VariableID"), vtInteger).ValueInteger); });
  on(vm, "ReadVariableFloat", [this](Call& c) { c.result(typed(c.arg<ID>("VariableID"), vtFloat).ValueFloat); });
  on(vm, "ReadVariableString", [this](Call& c) { c.result(typed(c.arg<ID>("VariableID"), vtString).ValueString); });
  on(vm, "WriteVariableBoolean", [this](Call& c) {
    const bool v = c.arg<bool>("VarValue");
    write(c.arg<ID>("VariableID"), vtBoolean, [&](TZELVarValue& x) { return std::exchange(x.ValueBoolean, v) != v; });
  });
  on(vm, "WriteVariableInteger", [this](Call& c) {
    const std::int32_t v = c.arg<std::int32_t>("VarValue");
    write(c.arg<ID>("VariableID"), vtInteger, [&](TZELVarValue& x) { return std::exchange(x.ValueInteger, v) != v; });
  });
  on(vm, "WriteVariableFloat", [this](Call& c) {
    const double v = c.arg<double>("VarValue");
    write(c.arg<ID>("VariableID"), vtFloat, [&](TZELVarValue& x) { return std::exchange(x.ValueFloat, v) != v; });
  });
  // Binary content is kept as its Base64 text with VariableIsBinary set, so that every read
  // can carry it in XML; plain text goes Base64-encoded only when the caller asks for that.
  on(vm, "ReadVariableStringEx", [this](Call& c) {
    const ID id = c.arg<ID>("VariableID");
    const std::string& text = typed(id, vtString).ValueString;
    bool& encoded = c.arg<bool>("Base64Encoded");
    if (variables[id].record->VariableIsBinary) {
      encoded = true;
      c.result(text);
    } else {
      c.result(encoded ? base64Encode({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}) : text);
    }
  });
  on(vm, "WriteVariableStringEx", [this](Call& c) {
    const ID id = c.arg<ID>("VariableID");
    const bool encoded = c.arg<bool>("Base64Encoded");
    std::string v = c.arg<std::string>("VarValue");
    if (encoded) {
      try {
        v = base64Encode(base64Decode(v));  // one canonical form
      } catch (const ConversionError&) {
        throw Fault("SOAP-ENV:Client", "parameter 'VarValue' is not Base64");
      }
    }
    write(id, vtString, [&](TZELVarValue& x) { return std::exchange(x.ValueString, v) != v; });
    variables[id].record->VariableIsBinary = encoded;
  });
  on(vm, "WriteVariableString", [this](Call& c) {
    const ID id = c.arg<ID>("VariableID");
    const std::string v = c.arg<std::string>("VarValue");
    write(id, vtString, [&](TZELVarValue& x) { return std::exchange(x.ValueString, v) != v; });
    variables[id].record->VariableIsBinary = false;
  });
  on(vm, "GetVariableID", [this](Call& c) {
    const std::string& name = c.arg<std::string>("VarName");
    for (const auto& [id, v] : variables)
      if (v.name == name) return c.result(id);
    serverFault("variable '" + name + "' not found");
  });
  on(vm, "VariableExists", [this](Call& c) { c.result(variables.contains(c.arg<ID>("VariableID"))); });
  on(vm, "CheckVariable", [this](Call& c) { variable(c.arg<ID>("VariableID")); });
  on(vm, "GetVariable", [this](Call& c) { c.result(copyOf(variable(c.arg<ID>("VariableID")).record)); });
  on(vm, "GetVariables", [this](Call& c) {
    TZELVariables out;
    for (const ID id : c.arg<TVariableIDs>("VariableIDs")) out.push_back(copyOf(variable(id).record));
    c.result(std::move(out));
  });
  on(vm, "GetVariableList", [this](Call& c) {
    TVariableIDs ids;
    for (const auto& [id, v] : variables) ids.push_back(id);
    c.result(std::move(ids));
  });
  on(vm, "GetVariableIDByName", [this](Call& c) {
    const std::string& name = c.arg<std::string>("Name_");
    const ID parent = c.arg<ID>("ParentID");
    for (const auto& [id, v] : variables)
      if (v.name == name && v.parent == parent) return c.result(id);
    serverFault("variable '" + name + "' not found under #" + std::to_string(parent));
  });

  // Scripts.
  const std::string_view sm = "IZELScriptManager";
  on(sm, "CreateScript", [this](Call& c) {
    const ID id = freeId();
    addScript(id, c.arg<TZELScriptType>("ScriptType"));
    c.result(id);
  });
  on(sm, "CreateScriptEx", [this](Call& c) {
    const ID id = c.arg<ID>("ScriptID");
    checkFree(id);
    addScript(id, c.arg<TZELScriptType>("ScriptType"));
    c.result(id);
  });
  on(sm, "DeleteScript", [this](Call& c) {
    const ID id = c.arg<ID>("ScriptID");
    script(id);
    scripts.erase(id);
  });
  on(sm, "SetScriptFile", [this](Call& c) {
    script(c.arg<ID>("ScriptID")).record->ScriptFile = c.arg<std::string>("ScriptFile");
  });
  on(sm, "GetScriptID", [this](Call& c) {
    const std::string& name = c.arg<std::string>("ScriptName");
    for (const auto& [id, s] : scripts)
      if (s.name == name) return c.result(id);
    serverFault("script '" + name + "' not found");
  });
  on(sm, "ScriptExists", [this](Call& c) { c.result(scripts.contains(c.arg<ID>("ScriptID"))); });
  on(sm, "CheckScript", [this](Call& c) { script(c.arg<ID>("ScriptID")); });
  on(sm, "GetScript", [this](Call& c) { c.result(copyOf(script(c.arg<ID>("ScriptID")).record)); });
  on(sm, "GetScripts", [this](Call& c) {
    TZELScripts out;
    for (const ID id : c.arg<TScriptIDs>("ScriptIDs")) out.push_back(copyOf(script(id).record));
    c.result(std::move(out));
  });
  on(sm, "GetScriptList", [this](Call& c) {
    TScriptIDs ids;
    for (const auto& [id, s] : scripts) ids.push_back(id);
    c.result(std::move(ids));
  });
  on(sm, "GetScriptIDByName", [this](Call& c) {
    const std::string& name = c.arg<std::string>("Name_");
    const ID parent = c.arg<ID>("ParentID");
    for (const auto& [id, s] : scripts)
      if (s.name == name && s.parent == parent) return c.result(id);
    serverFault("script '" + name + "' not found under #" + std::to_string(parent));
  });
  on(sm, "GetScriptIDByFile", [this](Call& c) {
    const std::string& file = c.arg<std::string>("Filepath");
    for (const auto& [id, s] : scripts)
      if (!file.empty() && s.record->ScriptFile == file) return c.result(id);
    serverFault("no script has the file '" + file + "'");
  });

  // Script engine: runs are synchronous, so no script thread is ever seen running.
  const std::string_view se = "IZELScriptEngine";
  const auto byFile = [this](const std::string& file) -> ID {
    for (const auto& [id, s] : scripts)
      if (!file.empty() && s.record->ScriptFile == file) return id;
    serverFault("no script has the file '" + file + "'");
  };
  const auto fillInfo = [](Call& c, std::string output) {
    auto& info = c.arg<std::unique_ptr<TZELExecuteInfo>>("ExecuteInfo");
    if (!info) info = std::make_unique<TZELExecuteInfo>();
    info->ScriptResult = std::move(output);
  };
  on(se, "ExecuteScript", [this](Call& c) { c.result(run(c.arg<ID>("ScriptID"))); });
  on(se, "ExecuteFile", [this, byFile](Call& c) { c.result(run(byFile(c.arg<std::string>("ScriptFile")))); });
  on(se, "ExecuteText", [](Call& c) { c.result(c.arg<std::string>("ScriptText")); });
  on(se, "ExecuteScriptEx", [this, fillInfo](Call& c) { fillInfo(c, run(c.arg<ID>("ScriptID"))); });
  on(se, "ExecuteFileEx",
     [this, byFile, fillInfo](Call& c) { fillInfo(c, run(byFile(c.arg<std::string>("ScriptFile")))); });
  on(se, "ExecuteTextEx", [fillInfo](Call& c) { fillInfo(c, c.arg<std::string>("ScriptText")); });
  on(se, "ScriptThreadExists", [](Call& c) { c.result(false); });
  on(se, "GetScriptThreadList", [](Call& c) { c.result(TThreadIDs{}); });
  on(se, "CheckScriptThread", [](Call& c) {
    serverFault("script thread #" + std::to_string(c.arg<std::int32_t>("ThreadID")) + " does not exist");
  });
}

KernelSim::KernelSim(const Json& data) : state_(std::make_unique<State>()) {
  state_->installHandlers();
  state_->load(data);
}

KernelSim::~KernelSim() = default;

void KernelSim::setLog(std::ostream* log) {
  const std::lock_guard lock(state_->mutex);
  state_->log = log;
}

Json KernelSim::sampleData() {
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
    ]
  })");
}

HttpReply KernelSim::handle(std::string_view method, std::string_view target, std::string body,
                            std::string_view soapAction) {
  constexpr std::string_view kPrefix = "/soap/";
  std::string_view path = target.substr(0, target.find('?'));
  const ServiceInfo* service = path.starts_with(kPrefix) ? findService(path.substr(kPrefix.size())) : nullptr;
  if (service == nullptr) return {404, "text/plain; charset=utf-8", "no kernel service at " + std::string(path) + "\n"};
  if (method != "POST") return {405, "text/plain; charset=utf-8", "only POST is served\n"};

  const std::lock_guard lock(state_->mutex);
  Json entry = Json::object();
  entry["service"] = service->name;
  entry["operation"] = nullptr;
  entry["soapaction"] = soapAction;
  entry["args"] = nullptr;
  HttpReply reply;
  try {
    ParsedRequest request;
    try {
      request = readRequest(body, serviceCatalogue(), *service);
    } catch (const Error& e) {
      throw Fault("SOAP-ENV:Client", std::string("the request cannot be read: ") + e.what());
    }
    if (request.operationName.empty()) throw Fault("SOAP-ENV:Client", "the request names no operation");
    entry["operation"] = request.operationName;
    if (request.operation == nullptr)
      throw Fault("SOAP-ENV:Client",
                  "operation '" + request.operationName + "' is not an operation of " + std::string(service->name));
    const OperationInfo& op = *request.operation;
    Json args = Json::object();
    for (std::size_t i = 0; i < op.params.size(); ++i)
      args[std::string(op.params[i].name)] = slotToJson(op.params[i].type(), request.args[i].slot());
    entry["args"] = std::move(args);
    if (request.operationNamespace != service->nameSpace)
      throw Fault("SOAP-ENV:Client", "operation element in namespace '" + request.operationNamespace +
                                         "', expected '" + service->nameSpace + "'");
    const auto handler = state_->handlers.find({service->name, op.name});
    if (handler == state_->handlers.end())
      serverFault("operation '" + std::string(op.name) + "' of " + std::string(service->name) +
                  " is not implemented by the kernel simulator");
    std::optional<AnyValue> result;
    if (op.result != nullptr) result.emplace(op.result());
    Call call(op, request.args, result ? &*result : nullptr);
    handler->second(call);
    std::vector<Argument> out;
    for (AnyValue& a : request.args) out.push_back(Argument{a.slot(), nullptr});
    reply.body = writeResponse(*service, op, result ? result->slot() : nullptr, out);
    entry["fault"] = nullptr;
  } catch (const Fault& f) {
    reply = {500, "text/xml; charset=utf-8", faultText(f.code, f.what())};
    entry["fault"] = f.what();
  } catch (const std::exception& e) {
    reply = {500, "text/xml; charset=utf-8", faultText("SOAP-ENV:Server", e.what())};
    entry["fault"] = e.what();
  }
  if (state_->log != nullptr) {
    *state_->log << entry.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
    state_->log->flush();
  }
  return reply;
}

}  // namespace zel::sim

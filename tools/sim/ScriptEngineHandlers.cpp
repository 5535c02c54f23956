#include "Handlers.h"

#include "api/UZELScriptEngine.h"

namespace zel::sim {
namespace {

// A run of the script: its output, or the fault the data asks for.
std::string run(KernelData& data, ID id) {
  Script& s = data.scripts.at(id);
  if (data.executeFaults.contains(id)) serverFault("script #" + std::to_string(id) + " failed");
  s.record->LastExecute = now();
  return s.output;
}

void fillInfo(Call& c, std::string output) {
  auto& info = c.arg<std::unique_ptr<TZELExecuteInfo>>("ExecuteInfo");
  if (!info) info = std::make_unique<TZELExecuteInfo>();
  info->ScriptResult = std::move(output);
}

}  // namespace

// Runs are synchronous, so no script thread is ever seen running.
void addScriptEngineHandlers(Dispatcher& dispatch, KernelData& data) {
  const std::string_view se = "IZELScriptEngine";
  dispatch.on(se, "ExecuteScript", [&data](Call& c) { c.result(run(data, c.arg<ID>("ScriptID"))); });
  dispatch.on(se, "ExecuteFile",
              [&data](Call& c) { c.result(run(data, data.scriptWithFile(c.arg<std::string>("ScriptFile")))); });
  dispatch.on(se, "ExecuteText", [](Call& c) { c.result(c.arg<std::string>("ScriptText")); });
  dispatch.on(se, "ExecuteScriptEx", [&data](Call& c) { fillInfo(c, run(data, c.arg<ID>("ScriptID"))); });
  dispatch.on(se, "ExecuteFileEx",
              [&data](Call& c) { fillInfo(c, run(data, data.scriptWithFile(c.arg<std::string>("ScriptFile")))); });
  dispatch.on(se, "ExecuteTextEx", [](Call& c) { fillInfo(c, c.arg<std::string>("ScriptText")); });
  dispatch.on(se, "ScriptThreadExists", [](Call& c) { c.result(false); });
  dispatch.on(se, "GetScriptThreadList", [](Call& c) { c.result(TThreadIDs{}); });
  dispatch.on(se, "CheckScriptThread", [](Call& c) {
    serverFault("script thread #" + std::to_string(c.arg<std::int32_t>("ThreadID")) + " does not exist");
  });
}

}  // namespace zel::sim

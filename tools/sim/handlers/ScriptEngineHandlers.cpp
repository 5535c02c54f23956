#include "Handlers.h"

#include "api/UZELScriptEngine.h"

#include <map>

namespace zel::sim {
namespace {

// A run of the script: its output, or the fault the data asks for.
std::string run(KernelData& data, ID id) {
  Script& s = data.scripts.at(id);
  if (data.executeFaults.contains(id)) serverFault("script #" + std::to_string(id) + " failed");
  s.record->LastExecute = now();
  return s.output;
}

void fillInfo(std::unique_ptr<TZELExecuteInfo>& info, std::string output) {
  if (!info) info = std::make_unique<TZELExecuteInfo>();
  info->ScriptResult = std::move(output);
}

// The kernel's own functions and those of every module with an instance, each offered for
// the module's instances. A filter of 0 takes all; an instance's ID only its module's,
// offered for it alone.
TZELPHPFunctions functionList(KernelData& data, ID filter) {
  TZELPHPFunctions out;
  if (filter == 0)
    for (const auto& f : data.functions) out.push_back(copyOf(f));
  std::map<std::string, TZELPHPInstances> offered;  // by module
  for (const auto& [id, instance] : data.instances)
    if (filter == 0 || filter == id)
      offered[instance.module].push_back(std::make_unique<TZELPHPInstance>(TZELPHPInstance{.InstanceID = id}));
  if (filter != 0 && offered.empty()) data.instances.at(filter);  // the fault for a missing instance
  for (auto& [module, instances] : offered)
    for (const auto& f : data.modules.module(module).functions) {
      out.push_back(copyOf(f));
      for (const auto& i : instances) out.back()->Instances.push_back(std::make_unique<TZELPHPInstance>(*i));
    }
  return out;
}

}  // namespace

// Runs are synchronous, so no script thread is ever seen running.
void addScriptEngineHandlers(Dispatcher& dispatch, KernelData& data) {
  using Info = std::unique_ptr<TZELExecuteInfo>;
  dispatch.on(ops::ExecuteScript, [&data](ID id, bool) { return run(data, id); });
  dispatch.on(ops::ExecuteFile,
              [&data](const std::string& file, bool) { return run(data, data.scriptWithFile(file)); });
  dispatch.on(ops::ExecuteText, [](const std::string& text, bool) { return text; });
  dispatch.on(ops::ExecuteScriptEx,
              [&data](ID id, const std::string&, bool, Info& info) { fillInfo(info, run(data, id)); });
  dispatch.on(ops::ExecuteFileEx, [&data](const std::string& file, const std::string&, bool, Info& info) {
    fillInfo(info, run(data, data.scriptWithFile(file)));
  });
  dispatch.on(ops::ExecuteTextEx,
              [](const std::string& text, const std::string&, bool, Info& info) { fillInfo(info, text); });
  dispatch.on(ops::ScriptThreadExists, [](std::int32_t) { return false; });
  dispatch.on(ops::GetScriptThreadList, [] { return TThreadIDs{}; });
  dispatch.on(ops::CheckScriptThread,
              [](std::int32_t thread) { serverFault("script thread #" + std::to_string(thread) + " does not exist"); });
  dispatch.on(ops::GetScriptThread, [](std::int32_t thread) -> std::unique_ptr<TZELScriptThreadInfo> {
    serverFault("script thread #" + std::to_string(thread) + " does not exist");
  });
  dispatch.on(ops::GetScriptThreads, [](const TThreadIDs& threads) {
    if (!threads.empty()) serverFault("script thread #" + std::to_string(threads.front()) + " does not exist");
    return TZELScriptThreadInfos{};
  });
  dispatch.on(ops::GetFunctionList, [&data](std::uint16_t filter) { return functionList(data, filter); });
}

}  // namespace zel::sim

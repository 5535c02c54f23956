/*
 * Answers the script engine's calls without interpreting any script. Runs by ID or by file both
 * end in run, which gives back the output stored with the script, while a run of text gives back
 * the text itself. The Ex variants put the same result into an info record instead of returning
 * it.
 */
#include "Handlers.h"

#include "api/UZELScriptEngine.h"

namespace zel::sim {
namespace {

// A run of the script: its output, or the fault the data asks for.
std::string run(KernelData& data, ID id) {
  Script& s = data.scripts.at(id);
  // Checked after the lookup, so an unknown ID gets the lookup's fault, and before the time is
  // set, so a failed run leaves LastExecute as it was.
  if (data.executeFaults.contains(id)) serverFault("script #" + std::to_string(id) + " failed");
  s.record->LastExecute = now();
  return s.output;
}

void fillInfo(std::unique_ptr<TZELExecuteInfo>& info, std::string output) {
  // A record that came with the call is kept and only its ScriptResult replaced; a null one is
  // created first.
  if (!info) info = std::make_unique<TZELExecuteInfo>();
  info->ScriptResult = std::move(output);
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
}

}  // namespace zel::sim

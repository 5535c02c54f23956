#include "Actions.h"
#include "UFunctions.h"
#include "api/UZELScriptEngine.h"
#include "api/UZELScriptManager.h"

namespace zel::front {

void RunScriptAction(RunState& run) {
  const std::int32_t resolved = ResolveScriptID(*run.Kernel, run.word(run.position), run.codeset);
  TDebug& record = run.DebugList->emplace_back();
  record.Action = "Run";
  record.Parameter = run.word(run.position);
  record.ID = static_cast<std::uint16_t>(resolved);

  // Not guarded: a failing kernel ends the run through the last-resort report.
  if (run.Kernel->GetScriptManager()->ScriptExists(record.ID)) {
    const std::string output = run.Kernel->GetScriptEngine()->ExecuteScript(record.ID, true);
    run.LastMessage = run.codeset.fromUtf8(output);
    record.Success = true;
  } else {
    run.LastMessage = "Script not found.";
    record.Success = false;
  }
  record.Message = run.LastMessage;
}

}  // namespace zel::front

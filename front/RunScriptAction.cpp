#include "Actions.h"
#include "UFunctions.h"
#include "api/UZELScriptEngine.h"
#include "api/UZELScriptManager.h"
#include "client/types/ValueText.h"

namespace zel::front {

void RunScriptAction(RunState& run) {
  TDebug& record = BeginAction(run, "Run", &ResolveScriptID);

  // Not guarded: a failing kernel ends the run through the last-resort report.
  if (run.Kernel->GetScriptManager()->ScriptExists(record.ID)) {
    const std::string output = run.Kernel->GetScriptEngine()->ExecuteScript(record.ID, true);
    // Output of nothing but white space (spaces, tabs, line breaks) is no message: no box
    // follows and the record's message is empty, as for a script that printed nothing.
    run.LastMessage = trimXmlSpace(output).empty() ? std::string() : run.codeset.fromUtf8(output);
    record.Success = true;
  } else {
    run.LastMessage = "Script not found.";
    record.Success = false;
  }
  record.Message = run.LastMessage;
}

}  // namespace zel::front

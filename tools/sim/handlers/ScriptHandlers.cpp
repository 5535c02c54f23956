/*
 * Registers the script manager's operations: addObjectHandlers supplies those shared with the
 * variable manager, bound to data.scripts, and the two that concern a script's file are added
 * here.
 */
#include "Handlers.h"
#include "ObjectHandlers.h"

#include "api/UZELScriptManager.h"

namespace zel::sim {

void addScriptHandlers(Dispatcher& dispatch, KernelData& data) {
  addObjectHandlers<TZELScriptType, TZELScripts>(
      dispatch, data, data.scripts, &KernelData::addScript,
      ObjectOperations{ops::CreateScript, ops::CreateScriptEx, ops::DeleteScript, ops::ScriptExists, ops::CheckScript,
                       ops::GetScript, ops::GetScripts, ops::GetScriptList, ops::GetScriptID, ops::GetScriptIDByName});
  // Stores the name as given in the script's record; no file is opened.
  dispatch.on(ops::SetScriptFile,
              [&data](ID id, const std::string& file) { data.scripts.at(id).record->ScriptFile = file; });
  dispatch.on(ops::GetScriptIDByFile, [&data](const std::string& file) { return data.scriptWithFile(file); });
}

}  // namespace zel::sim

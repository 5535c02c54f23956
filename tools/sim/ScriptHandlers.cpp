/*
 * Registers the script manager's operations with the dispatcher. Those it shares with other object
 * managers come from addObjectHandlers, driven by the table of names below; the two that concern a
 * script's file are added here.
 */
#include "Handlers.h"
#include "ObjectHandlers.h"

#include "api/UZELScriptManager.h"

namespace zel::sim {
namespace {

// Arguments are looked up by these strings when a call arrives, so a misspelt one still compiles.
constexpr ObjectOperations kOperations{.service = "IZELScriptManager",
                                       .create = "CreateScript",
                                       .createEx = "CreateScriptEx",
                                       .remove = "DeleteScript",
                                       .exists = "ScriptExists",
                                       .check = "CheckScript",
                                       .get = "GetScript",
                                       .getMany = "GetScripts",
                                       .list = "GetScriptList",
                                       .idOf = "GetScriptID",
                                       .idByName = "GetScriptIDByName",
                                       .typeParam = "ScriptType",
                                       .idParam = "ScriptID",
                                       .idsParam = "ScriptIDs",
                                       .nameParam = "ScriptName"};

}  // namespace

// The record and list types are given explicitly because the template cannot deduce the list type;
// the object type follows from data.scripts.
void addScriptHandlers(Dispatcher& dispatch, KernelData& data) {
  const std::string_view sm = kOperations.service;
  addObjectHandlers<TZELScriptType, TZELScripts>(dispatch, data, data.scripts, &KernelData::addScript, kOperations);
  dispatch.on(sm, "SetScriptFile", [&data](Call& c) {
    data.scripts.at(c.arg<ID>("ScriptID")).record->ScriptFile = c.arg<std::string>("ScriptFile");
  });
  // Uses the same lookup as ExecuteFile, so both resolve a path to the same script.
  dispatch.on(sm, "GetScriptIDByFile",
              [&data](Call& c) { c.result(data.scriptWithFile(c.arg<std::string>("Filepath"))); });
}

}  // namespace zel::sim

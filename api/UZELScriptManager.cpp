/*
 * Describes the script record and the script service to the call machinery, and forwards interface
 * calls through a bound proxy. Service builds the table from the registered types and the
 * operations. Bind creates the adapter, whose methods hand the matching handle and their arguments
 * to call and keep nothing between calls.
 */
#include "UZELScriptManager.h"

#include "ServiceAdapter.h"

using zel::field;
using ID = std::uint16_t;

// The strings are the exchanged names and the pointers pick the members, so a new member of
// TZELScript stays out of the description until it has a field here.
const zel::TypeInfo& TZELScript::soapType() {
  return zel::recordType<TZELScript>(
      "TZELScript", field<&TZELScript::ScriptID>("ScriptID"), field<&TZELScript::ScriptType>("ScriptType"),
      field<&TZELScript::ScriptFile>("ScriptFile"), field<&TZELScript::IsBroken>("IsBroken"),
      field<&TZELScript::LastExecute>("LastExecute"));
}

const zel::ServiceInfo& IZELScriptManager::Service() {
  // Initialized once, even if several threads make the first call together, and shared from then
  // on.
  static const zel::ServiceInfo service = zel::ServiceBuilder("IZELScriptManager")
                                              .registers({&zel::typeOf<TZELScriptType>, &TZELScript::soapType})
                                              .operations<IZELScriptManager>()
                                              .build();
  return service;
}

namespace {

// ID is an alias of std::uint16_t, so these signatures match the interface and override holds.
class ScriptManager final : public zel::ServiceAdapter<IZELScriptManager> {
 public:
  using ServiceAdapter::ServiceAdapter;
  ID CreateScript(TZELScriptType ScriptType) override { return call(ops::CreateScript, ScriptType); }
  ID CreateScriptEx(TZELScriptType ScriptType, ID ScriptID) override {
    return call(ops::CreateScriptEx, ScriptType, ScriptID);
  }
  void DeleteScript(ID ScriptID, bool DeleteFile) override { call(ops::DeleteScript, ScriptID, DeleteFile); }
  void SetScriptFile(ID ScriptID, const std::string& ScriptFile) override {
    call(ops::SetScriptFile, ScriptID, ScriptFile);
  }
  ID GetScriptID(const std::string& ScriptName) override { return call(ops::GetScriptID, ScriptName); }
  bool ScriptExists(ID ScriptID) override { return call(ops::ScriptExists, ScriptID); }
  void CheckScript(ID ScriptID) override { call(ops::CheckScript, ScriptID); }
  std::unique_ptr<TZELScript> GetScript(ID ScriptID) override { return call(ops::GetScript, ScriptID); }
  TZELScripts GetScripts(const TScriptIDs& ScriptIDs) override { return call(ops::GetScripts, ScriptIDs); }
  TScriptIDs GetScriptList() override { return call(ops::GetScriptList); }
  // Only the C++ parameter is called Name_; its handle sends it as "Name".
  ID GetScriptIDByName(const std::string& Name_, ID ParentID) override {
    return call(ops::GetScriptIDByName, Name_, ParentID);
  }
  ID GetScriptIDByFile(const std::string& Filepath) override { return call(ops::GetScriptIDByFile, Filepath); }
};

}  // namespace

// The adapter shares ownership of the proxy, so the proxy lives at least as long as the bound
// service.
std::shared_ptr<IZELScriptManager> IZELScriptManager::Bind(std::shared_ptr<zel::TZELRio> rio) {
  return std::make_shared<ScriptManager>(std::move(rio));
}

#include "UZELScriptManager.h"

#include "ServiceAdapter.h"

using zel::field;
using zel::in;
using ID = std::uint16_t;

const zel::TypeInfo& TZELScript::soapType() {
  return zel::recordType<TZELScript>(
      "TZELScript", field<&TZELScript::ScriptID>("ScriptID"), field<&TZELScript::ScriptType>("ScriptType"),
      field<&TZELScript::ScriptFile>("ScriptFile"), field<&TZELScript::IsBroken>("IsBroken"),
      field<&TZELScript::LastExecute>("LastExecute"));
}

// The operations, each with its name and signature once: the table below and the typed
// methods both refer to these.
namespace ops {
constexpr zel::Op<ID(TZELScriptType)> CreateScript{"CreateScript"};
constexpr zel::Op<ID(TZELScriptType, ID)> CreateScriptEx{"CreateScriptEx"};
constexpr zel::Op<void(ID, bool)> DeleteScript{"DeleteScript"};
constexpr zel::Op<void(ID, std::string)> SetScriptFile{"SetScriptFile"};
constexpr zel::Op<ID(std::string)> GetScriptID{"GetScriptID"};
constexpr zel::Op<bool(ID)> ScriptExists{"ScriptExists"};
constexpr zel::Op<void(ID)> CheckScript{"CheckScript"};
constexpr zel::Op<std::unique_ptr<TZELScript>(ID)> GetScript{"GetScript"};
constexpr zel::Op<TZELScripts(TScriptIDs)> GetScripts{"GetScripts"};
constexpr zel::Op<TScriptIDs()> GetScriptList{"GetScriptList"};
constexpr zel::Op<ID(std::string, ID)> GetScriptIDByName{"GetScriptIDByName"};
constexpr zel::Op<ID(std::string)> GetScriptIDByFile{"GetScriptIDByFile"};
}  // namespace ops

const zel::ServiceInfo& IZELScriptManager::Service() {
  static const zel::ServiceInfo service = zel::ServiceBuilder("IZELScriptManager")
                                              .registers({&zel::typeOf<TZELScriptType>, &TZELScript::soapType})
                                              .op(ops::CreateScript, in("ScriptType"))
                                              .op(ops::CreateScriptEx, in("ScriptType"), in("ScriptID"))
                                              .op(ops::DeleteScript, in("ScriptID"), in("DeleteFile"))
                                              .op(ops::SetScriptFile, in("ScriptID"), in("ScriptFile"))
                                              .op(ops::GetScriptID, in("ScriptName"))
                                              .op(ops::ScriptExists, in("ScriptID"))
                                              .op(ops::CheckScript, in("ScriptID"))
                                              .op(ops::GetScript, in("ScriptID"))
                                              .op(ops::GetScripts, in("ScriptIDs"))
                                              .op(ops::GetScriptList)
                                              .op(ops::GetScriptIDByName, in("Name_", "Name"), in("ParentID"))
                                              .op(ops::GetScriptIDByFile, in("Filepath"))
                                              .build();
  return service;
}

namespace {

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
  ID GetScriptIDByName(const std::string& Name_, ID ParentID) override {
    return call(ops::GetScriptIDByName, Name_, ParentID);
  }
  ID GetScriptIDByFile(const std::string& Filepath) override { return call(ops::GetScriptIDByFile, Filepath); }
};

}  // namespace

std::shared_ptr<IZELScriptManager> IZELScriptManager::Bind(std::shared_ptr<zel::TZELRio> rio) {
  return std::make_shared<ScriptManager>(std::move(rio));
}

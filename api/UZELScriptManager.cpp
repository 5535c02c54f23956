#include "UZELScriptManager.h"

#include "ServiceAdapter.h"

using zel::field;
using zel::in;
using ID = std::uint16_t;

const zel::TypeInfo& TZELScript::soapType() {
  return zel::recordType<TZELScript>("TZELScript", field<&TZELScript::ScriptID>("ScriptID"),
                                     field<&TZELScript::ScriptType>("ScriptType"),
                                     field<&TZELScript::ScriptFile>("ScriptFile"),
                                     field<&TZELScript::IsBroken>("IsBroken"),
                                     field<&TZELScript::LastExecute>("LastExecute"));
}

const zel::ServiceInfo& IZELScriptManager::Service() {
  static const zel::ServiceInfo service =
      zel::ServiceBuilder("IZELScriptManager")
          .registers({&zel::typeOf<TZELScriptType>, &TZELScript::soapType})
          .op<ID>("CreateScript", in<TZELScriptType>("ScriptType"))
          .op<ID>("CreateScriptEx", in<TZELScriptType>("ScriptType"), in<ID>("ScriptID"))
          .op<void>("DeleteScript", in<ID>("ScriptID"), in<bool>("DeleteFile"))
          .op<void>("SetScriptFile", in<ID>("ScriptID"), in<std::string>("ScriptFile"))
          .op<ID>("GetScriptID", in<std::string>("ScriptName"))
          .op<bool>("ScriptExists", in<ID>("ScriptID"))
          .op<void>("CheckScript", in<ID>("ScriptID"))
          .op<std::unique_ptr<TZELScript>>("GetScript", in<ID>("ScriptID"))
          .op<TZELScripts>("GetScripts", in<TScriptIDs>("ScriptIDs"))
          .op<TScriptIDs>("GetScriptList")
          .op<ID>("GetScriptIDByName", in<std::string>("Name_", "Name"), in<ID>("ParentID"))
          .op<ID>("GetScriptIDByFile", in<std::string>("Filepath"))
          .build();
  return service;
}

namespace {

class ScriptManager final : public zel::ServiceAdapter<IZELScriptManager> {
 public:
  using ServiceAdapter::ServiceAdapter;
  ID CreateScript(TZELScriptType ScriptType) override { return call<ID>("CreateScript", ScriptType); }
  ID CreateScriptEx(TZELScriptType ScriptType, ID ScriptID) override {
    return call<ID>("CreateScriptEx", ScriptType, ScriptID);
  }
  void DeleteScript(ID ScriptID, bool DeleteFile) override { call<void>("DeleteScript", ScriptID, DeleteFile); }
  void SetScriptFile(ID ScriptID, const std::string& ScriptFile) override {
    call<void>("SetScriptFile", ScriptID, ScriptFile);
  }
  ID GetScriptID(const std::string& ScriptName) override { return call<ID>("GetScriptID", ScriptName); }
  bool ScriptExists(ID ScriptID) override { return call<bool>("ScriptExists", ScriptID); }
  void CheckScript(ID ScriptID) override { call<void>("CheckScript", ScriptID); }
  std::unique_ptr<TZELScript> GetScript(ID ScriptID) override {
    return call<std::unique_ptr<TZELScript>>("GetScript", ScriptID);
  }
  TZELScripts GetScripts(const TScriptIDs& ScriptIDs) override { return call<TZELScripts>("GetScripts", ScriptIDs); }
  TScriptIDs GetScriptList() override { return call<TScriptIDs>("GetScriptList"); }
  ID GetScriptIDByName(const std::string& Name_, ID ParentID) override {
    return call<ID>("GetScriptIDByName", Name_, ParentID);
  }
  ID GetScriptIDByFile(const std::string& Filepath) override { return call<ID>("GetScriptIDByFile", Filepath); }
};

}  // namespace

std::shared_ptr<IZELScriptManager> IZELScriptManager::Bind(std::shared_ptr<zel::TZELRio> rio) {
  return std::make_shared<ScriptManager>(std::move(rio));
}

#include "UZELScriptEngine.h"

#include "ServiceAdapter.h"

using zel::field;
using zel::in;
using zel::inOut;
using ExecuteInfoSlot = std::unique_ptr<TZELExecuteInfo>;

const zel::TypeInfo& TZELPHPParameterInfo::soapType() {
  return zel::recordType<TZELPHPParameterInfo>("TZELPHPParameterInfo",
                                               field<&TZELPHPParameterInfo::Description>("Description"),
                                               field<&TZELPHPParameterInfo::Type_>("Type_"));
}

const zel::TypeInfo& TZELPHPInstance::soapType() {
  return zel::recordType<TZELPHPInstance>("TZELPHPInstance", field<&TZELPHPInstance::InstanceID>("InstanceID"),
                                          field<&TZELPHPInstance::Singleton>("Singleton"));
}

const zel::TypeInfo& TZELPHPFunction::soapType() {
  return zel::recordType<TZELPHPFunction>(
      "TZELPHPFunction", field<&TZELPHPFunction::FunctionName>("FunctionName"),
      field<&TZELPHPFunction::Parameters>("Parameters"), field<&TZELPHPFunction::Result>("Result"),
      field<&TZELPHPFunction::Instances>("Instances"));
}

const zel::TypeInfo& TZELScriptThreadInfo::soapType() {
  return zel::recordType<TZELScriptThreadInfo>(
      "TZELScriptThreadInfo", field<&TZELScriptThreadInfo::ThreadID>("ThreadID"),
      field<&TZELScriptThreadInfo::ExecuteCount>("ExecuteCount"),
      field<&TZELScriptThreadInfo::StartTime>("StartTime"), field<&TZELScriptThreadInfo::Sender>("Sender"),
      field<&TZELScriptThreadInfo::FilePath>("FilePath"));
}

const zel::TypeInfo& TZELPHPVariable::soapType() {
  return zel::recordType<TZELPHPVariable>("TZELPHPVariable",
                                          field<&TZELPHPVariable::VariableName>("VariableName"),
                                          field<&TZELPHPVariable::VariableValue>("VariableValue"));
}

const zel::TypeInfo& TZELExecuteInfo::soapType() {
  return zel::recordType<TZELExecuteInfo>(
      "TZELExecuteInfo", field<&TZELExecuteInfo::RequestMethod>("RequestMethod"),
      field<&TZELExecuteInfo::QueryString>("QueryString"),
      field<&TZELExecuteInfo::ServerVariables>("ServerVariables"), field<&TZELExecuteInfo::Cookies>("Cookies"),
      field<&TZELExecuteInfo::ScriptResult>("ScriptResult"),
      field<&TZELExecuteInfo::ScriptHeaders>("ScriptHeaders"));
}

const zel::ServiceInfo& IZELScriptEngine::Service() {
  static const zel::ServiceInfo service =
      zel::ServiceBuilder("IZELScriptEngine")
          .registers({&TZELPHPFunction::soapType, &zel::typeOf<TZELVarType>, &TZELPHPParameterInfo::soapType,
                      &TZELPHPInstance::soapType, &TZELScriptThreadInfo::soapType, &zel::typeOf<TReqMethod>,
                      &TZELExecuteInfo::soapType, &TZELPHPVariable::soapType, &TZELVarValue::soapType,
                      &zel::typeOf<TZELVarIndexType>, &TZELVarIndex::soapType})
          .op<TZELPHPFunctions>("GetFunctionList", in<std::uint16_t>("Filter"))
          .op<bool>("ScriptThreadExists", in<std::int32_t>("ThreadID"))
          .op<void>("CheckScriptThread", in<std::int32_t>("ThreadID"))
          .op<std::unique_ptr<TZELScriptThreadInfo>>("GetScriptThread", in<std::int32_t>("ThreadID"))
          .op<TZELScriptThreadInfos>("GetScriptThreads", in<TThreadIDs>("ThreadIDs"))
          .op<TThreadIDs>("GetScriptThreadList")
          .op<std::string>("ExecuteScript", in<std::uint16_t>("ScriptID"), in<bool>("DoWait"))
          .waitsWhen("DoWait")
          .op<std::string>("ExecuteFile", in<std::string>("ScriptFile"), in<bool>("DoWait"))
          .waitsWhen("DoWait")
          .op<std::string>("ExecuteText", in<std::string>("ScriptText"), in<bool>("DoWait"))
          .waitsWhen("DoWait")
          .op<void>("ExecuteScriptEx", in<std::uint16_t>("ScriptID"), in<std::string>("Sender"), in<bool>("DoWait"),
                    inOut<ExecuteInfoSlot>("ExecuteInfo"))
          .waitsWhen("DoWait")
          .op<void>("ExecuteFileEx", in<std::string>("ScriptFile"), in<std::string>("Sender"), in<bool>("DoWait"),
                    inOut<ExecuteInfoSlot>("ExecuteInfo"))
          .waitsWhen("DoWait")
          .op<void>("ExecuteTextEx", in<std::string>("ScriptText"), in<std::string>("Sender"), in<bool>("DoWait"),
                    inOut<ExecuteInfoSlot>("ExecuteInfo"))
          .waitsWhen("DoWait")
          .build();
  return service;
}

namespace {

class ScriptEngine final : public zel::ServiceAdapter<IZELScriptEngine> {
 public:
  using ServiceAdapter::ServiceAdapter;
  TZELPHPFunctions GetFunctionList(std::uint16_t Filter) override {
    return call<TZELPHPFunctions>("GetFunctionList", Filter);
  }
  bool ScriptThreadExists(std::int32_t ThreadID) override { return call<bool>("ScriptThreadExists", ThreadID); }
  void CheckScriptThread(std::int32_t ThreadID) override { call<void>("CheckScriptThread", ThreadID); }
  std::unique_ptr<TZELScriptThreadInfo> GetScriptThread(std::int32_t ThreadID) override {
    return call<std::unique_ptr<TZELScriptThreadInfo>>("GetScriptThread", ThreadID);
  }
  TZELScriptThreadInfos GetScriptThreads(const TThreadIDs& ThreadIDs) override {
    return call<TZELScriptThreadInfos>("GetScriptThreads", ThreadIDs);
  }
  TThreadIDs GetScriptThreadList() override { return call<TThreadIDs>("GetScriptThreadList"); }
  std::string ExecuteScript(std::uint16_t ScriptID, bool DoWait) override {
    return call<std::string>("ExecuteScript", ScriptID, DoWait);
  }
  std::string ExecuteFile(const std::string& ScriptFile, bool DoWait) override {
    return call<std::string>("ExecuteFile", ScriptFile, DoWait);
  }
  std::string ExecuteText(const std::string& ScriptText, bool DoWait) override {
    return call<std::string>("ExecuteText", ScriptText, DoWait);
  }
  void ExecuteScriptEx(std::uint16_t ScriptID, const std::string& Sender, bool DoWait,
                       ExecuteInfoSlot& ExecuteInfo) override {
    call<void>("ExecuteScriptEx", ScriptID, Sender, DoWait, ExecuteInfo);
  }
  void ExecuteFileEx(const std::string& ScriptFile, const std::string& Sender, bool DoWait,
                     ExecuteInfoSlot& ExecuteInfo) override {
    call<void>("ExecuteFileEx", ScriptFile, Sender, DoWait, ExecuteInfo);
  }
  void ExecuteTextEx(const std::string& ScriptText, const std::string& Sender, bool DoWait,
                     ExecuteInfoSlot& ExecuteInfo) override {
    call<void>("ExecuteTextEx", ScriptText, Sender, DoWait, ExecuteInfo);
  }
};

}  // namespace

std::shared_ptr<IZELScriptEngine> IZELScriptEngine::Bind(std::shared_ptr<zel::TZELRio> rio) {
  return std::make_shared<ScriptEngine>(std::move(rio));
}

/*
 * Describes the script engine's records, enums and operations to the call machinery, and forwards
 * interface calls to the kernel. The soapType functions pair members with element names, and
 * Service gathers them with the operations into one table. Bind puts a proxy into the adapter,
 * whose methods pass a handle from ops and their arguments to call. The adapter adds no state or
 * checks of its own, so a change of signature has to be made in the interface, in the adapter and,
 * for parameter names, in the handle.
 */
#include "UZELScriptEngine.h"

#include "ServiceAdapter.h"

using zel::field;
using ExecuteInfoSlot = std::unique_ptr<TZELExecuteInfo>;

// The element name is a separate string from the member, so renaming a member in C++ leaves the
// exchanged name as it is, while editing the string changes it.
const zel::TypeInfo& TZELPHPParameterInfo::soapType() {
  return zel::recordType<TZELPHPParameterInfo>("TZELPHPParameterInfo",
                                               field<&TZELPHPParameterInfo::Description>("Description"),
                                               field<&TZELPHPParameterInfo::Type_>("Type_"));
}

const zel::TypeInfo& TZELPHPInstance::soapType() {
  return zel::recordType<TZELPHPInstance>("TZELPHPInstance", field<&TZELPHPInstance::InstanceID>("InstanceID"),
                                          field<&TZELPHPInstance::Singleton>("Singleton"));
}

// A nested record: Parameters and Result both hold TZELPHPParameterInfo, Instances holds
// TZELPHPInstance, and both of those are registered in Service beside this type.
const zel::TypeInfo& TZELPHPFunction::soapType() {
  return zel::recordType<TZELPHPFunction>("TZELPHPFunction", field<&TZELPHPFunction::FunctionName>("FunctionName"),
                                          field<&TZELPHPFunction::Parameters>("Parameters"),
                                          field<&TZELPHPFunction::Result>("Result"),
                                          field<&TZELPHPFunction::Instances>("Instances"));
}

const zel::TypeInfo& TZELScriptThreadInfo::soapType() {
  return zel::recordType<TZELScriptThreadInfo>(
      "TZELScriptThreadInfo", field<&TZELScriptThreadInfo::ThreadID>("ThreadID"),
      field<&TZELScriptThreadInfo::ExecuteCount>("ExecuteCount"), field<&TZELScriptThreadInfo::StartTime>("StartTime"),
      field<&TZELScriptThreadInfo::Sender>("Sender"), field<&TZELScriptThreadInfo::FilePath>("FilePath"));
}

// VariableValue leads to TZELVarValue, which is why the variable types are registered with this
// service too.
const zel::TypeInfo& TZELPHPVariable::soapType() {
  return zel::recordType<TZELPHPVariable>("TZELPHPVariable", field<&TZELPHPVariable::VariableName>("VariableName"),
                                          field<&TZELPHPVariable::VariableValue>("VariableValue"));
}

const zel::TypeInfo& TZELExecuteInfo::soapType() {
  return zel::recordType<TZELExecuteInfo>(
      "TZELExecuteInfo", field<&TZELExecuteInfo::RequestMethod>("RequestMethod"),
      field<&TZELExecuteInfo::QueryString>("QueryString"), field<&TZELExecuteInfo::ServerVariables>("ServerVariables"),
      field<&TZELExecuteInfo::Cookies>("Cookies"), field<&TZELExecuteInfo::ScriptResult>("ScriptResult"),
      field<&TZELExecuteInfo::ScriptHeaders>("ScriptHeaders"));
}

// Besides its own types the service registers TZELVarValue, TZELVarIndexType and TZELVarIndex. The
// list takes the addresses of the describing functions and calls none of them itself. The array
// aliases, such as TZELPHPFunctions, are not listed; a new record or enum used by an operation
// belongs here with the others.
const zel::ServiceInfo& IZELScriptEngine::Service() {
  static const zel::ServiceInfo service =
      zel::ServiceBuilder("IZELScriptEngine")
          .registers({&TZELPHPFunction::soapType, &zel::typeOf<TZELVarType>, &TZELPHPParameterInfo::soapType,
                      &TZELPHPInstance::soapType, &TZELScriptThreadInfo::soapType, &zel::typeOf<TReqMethod>,
                      &TZELExecuteInfo::soapType, &TZELPHPVariable::soapType, &TZELVarValue::soapType,
                      &zel::typeOf<TZELVarIndexType>, &TZELVarIndex::soapType})
          .operations<IZELScriptEngine>()
          .build();
  return service;
}

namespace {

// The inherited constructors let Bind create the adapter straight from a proxy. The ops prefix in
// the methods is required: inside the class the bare name would find the method and not the
// handle.
class ScriptEngine final : public zel::ServiceAdapter<IZELScriptEngine> {
 public:
  using ServiceAdapter::ServiceAdapter;
  TZELPHPFunctions GetFunctionList(std::uint16_t Filter) override { return call(ops::GetFunctionList, Filter); }
  bool ScriptThreadExists(std::int32_t ThreadID) override { return call(ops::ScriptThreadExists, ThreadID); }
  // There is no result to return, so a caller learns only that the call came back or threw;
  // ScriptThreadExists is the form that answers with a bool.
  void CheckScriptThread(std::int32_t ThreadID) override { call(ops::CheckScriptThread, ThreadID); }
  std::unique_ptr<TZELScriptThreadInfo> GetScriptThread(std::int32_t ThreadID) override {
    return call(ops::GetScriptThread, ThreadID);
  }
  TZELScriptThreadInfos GetScriptThreads(const TThreadIDs& ThreadIDs) override {
    return call(ops::GetScriptThreads, ThreadIDs);
  }
  TThreadIDs GetScriptThreadList() override { return call(ops::GetScriptThreadList); }
  // DoWait goes out as an ordinary argument, and the handle also names it in waitsWhen.
  std::string ExecuteScript(std::uint16_t ScriptID, bool DoWait) override {
    return call(ops::ExecuteScript, ScriptID, DoWait);
  }
  std::string ExecuteFile(const std::string& ScriptFile, bool DoWait) override {
    return call(ops::ExecuteFile, ScriptFile, DoWait);
  }
  std::string ExecuteText(const std::string& ScriptText, bool DoWait) override {
    return call(ops::ExecuteText, ScriptText, DoWait);
  }
  // The slot is passed on by reference, so call can put another object in it. A raw pointer taken
  // from the slot before the call may therefore dangle afterwards.
  void ExecuteScriptEx(std::uint16_t ScriptID, const std::string& Sender, bool DoWait,
                       ExecuteInfoSlot& ExecuteInfo) override {
    call(ops::ExecuteScriptEx, ScriptID, Sender, DoWait, ExecuteInfo);
  }
  void ExecuteFileEx(const std::string& ScriptFile, const std::string& Sender, bool DoWait,
                     ExecuteInfoSlot& ExecuteInfo) override {
    call(ops::ExecuteFileEx, ScriptFile, Sender, DoWait, ExecuteInfo);
  }
  void ExecuteTextEx(const std::string& ScriptText, const std::string& Sender, bool DoWait,
                     ExecuteInfoSlot& ExecuteInfo) override {
    call(ops::ExecuteTextEx, ScriptText, Sender, DoWait, ExecuteInfo);
  }
};

}  // namespace

// Returns the interface type, as the adapter class is local to this source file and can't be named
// elsewhere.
std::shared_ptr<IZELScriptEngine> IZELScriptEngine::Bind(std::shared_ptr<zel::TZELRio> rio) {
  return std::make_shared<ScriptEngine>(std::move(rio));
}

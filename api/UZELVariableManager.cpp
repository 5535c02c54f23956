/*
 * Describes the variable service and supplies the client object that callers use through
 * IZELVariableManager. Service() builds the table of types and operations; Bind() wraps a rio in a
 * VariableManager. From there a method call goes to call() with its ops handle and arguments, and
 * the handle's method type fixes what comes back. The class holds no variable data, so a read is a
 * new call and not a cached value.
 */
#include "UZELVariableManager.h"

#include "ServiceAdapter.h"

using ID = std::uint16_t;

const zel::ServiceInfo& IZELVariableManager::Service() {
  // The result names are split by semicolons into 22 slots that line up with the 22 entries of
  // OperationsOf, with an empty slot for an operation that returns void. For example, slots 1 and
  // 2 are "return" for the two create operations, and slots 3 to 5 are empty for DeleteVariable
  // and the two profile setters. An operation inserted in that list needs its slot at the same
  // position here.
  static const zel::ServiceInfo service =
      zel::ServiceBuilder("IZELVariableManager")
          .resultNames(
              "return;return;;;;return;;return;;return;;return;;return;;return;return;;return;return;"
              "return;return")
          .registers({&TZELVarProfile::soapType, &TZELNamedValue::soapType, &TZELVariable::soapType,
                      &zel::typeOf<TZELVarType>, &TZELVarValue::soapType, &zel::typeOf<TZELVarIndexType>,
                      &TZELVarIndex::soapType})
          .operations<IZELVariableManager>()
          .build();
  return service;
}

namespace {

// The inherited constructors let Bind pass the rio straight to the adapter. The overrides need the
// ops:: prefix, because the bare name would find the method itself.
class VariableManager final : public zel::ServiceAdapter<IZELVariableManager> {
 public:
  using ServiceAdapter::ServiceAdapter;
  ID CreateVariable(TZELVarType VarType) override { return call(ops::CreateVariable, VarType); }
  ID CreateVariableEx(TZELVarType VarType, ID VariableID) override {
    return call(ops::CreateVariableEx, VarType, VariableID);
  }
  void DeleteVariable(ID VariableID) override { call(ops::DeleteVariable, VariableID); }
  void SetVariableUseCustomProfile(ID VariableID, bool UseCustomProfile) override {
    call(ops::SetVariableUseCustomProfile, VariableID, UseCustomProfile);
  }
  void SetVariableCustomProfile(ID VariableID, const TZELVarProfile* Profile) override {
    call(ops::SetVariableCustomProfile, VariableID, Profile);
  }
  bool ReadVariableBoolean(ID VariableID) override { return call(ops::ReadVariableBoolean, VariableID); }
  void WriteVariableBoolean(ID VariableID, bool VarValue) override {
    call(ops::WriteVariableBoolean, VariableID, VarValue);
  }
  std::int32_t ReadVariableInteger(ID VariableID) override { return call(ops::ReadVariableInteger, VariableID); }
  void WriteVariableInteger(ID VariableID, std::int32_t VarValue) override {
    call(ops::WriteVariableInteger, VariableID, VarValue);
  }
  double ReadVariableFloat(ID VariableID) override { return call(ops::ReadVariableFloat, VariableID); }
  void WriteVariableFloat(ID VariableID, double VarValue) override {
    call(ops::WriteVariableFloat, VariableID, VarValue);
  }
  std::string ReadVariableString(ID VariableID) override { return call(ops::ReadVariableString, VariableID); }
  void WriteVariableString(ID VariableID, const std::string& VarValue) override {
    call(ops::WriteVariableString, VariableID, VarValue);
  }
  // Base64Encoded is passed on as the caller's own variable, so the call can fill it beside the
  // returned string.
  std::string ReadVariableStringEx(ID VariableID, bool& Base64Encoded) override {
    return call(ops::ReadVariableStringEx, VariableID, Base64Encoded);
  }
  void WriteVariableStringEx(ID VariableID, const std::string& VarValue, bool Base64Encoded) override {
    call(ops::WriteVariableStringEx, VariableID, VarValue, Base64Encoded);
  }
  ID GetVariableID(const std::string& VarName) override { return call(ops::GetVariableID, VarName); }
  bool VariableExists(ID VariableID) override { return call(ops::VariableExists, VariableID); }
  void CheckVariable(ID VariableID) override { call(ops::CheckVariable, VariableID); }
  std::unique_ptr<TZELVariable> GetVariable(ID VariableID) override { return call(ops::GetVariable, VariableID); }
  TZELVariables GetVariables(const TVariableIDs& VariableIDs) override { return call(ops::GetVariables, VariableIDs); }
  TVariableIDs GetVariableList() override { return call(ops::GetVariableList); }
  ID GetVariableIDByName(const std::string& Name_, ID ParentID) override {
    return call(ops::GetVariableIDByName, Name_, ParentID);
  }
};

}  // namespace

// Takes the pointer by value and moves it on, so the service object shares ownership of the rio.
std::shared_ptr<IZELVariableManager> IZELVariableManager::Bind(std::shared_ptr<zel::TZELRio> rio) {
  return std::make_shared<VariableManager>(std::move(rio));
}

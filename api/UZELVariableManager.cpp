#include "UZELVariableManager.h"

#include "ServiceAdapter.h"

using zel::in;
using zel::inOut;
using ID = std::uint16_t;

// The operations, each with its name and signature once: the table below and the typed
// methods both refer to these.
namespace ops {
constexpr zel::Op<ID(TZELVarType)> CreateVariable{"CreateVariable"};
constexpr zel::Op<ID(TZELVarType, ID)> CreateVariableEx{"CreateVariableEx"};
constexpr zel::Op<void(ID)> DeleteVariable{"DeleteVariable"};
constexpr zel::Op<void(ID, bool)> SetVariableUseCustomProfile{"SetVariableUseCustomProfile"};
constexpr zel::Op<void(ID, std::unique_ptr<TZELVarProfile>)> SetVariableCustomProfile{"SetVariableCustomProfile"};
constexpr zel::Op<bool(ID)> ReadVariableBoolean{"ReadVariableBoolean"};
constexpr zel::Op<void(ID, bool)> WriteVariableBoolean{"WriteVariableBoolean"};
constexpr zel::Op<std::int32_t(ID)> ReadVariableInteger{"ReadVariableInteger"};
constexpr zel::Op<void(ID, std::int32_t)> WriteVariableInteger{"WriteVariableInteger"};
constexpr zel::Op<double(ID)> ReadVariableFloat{"ReadVariableFloat"};
constexpr zel::Op<void(ID, double)> WriteVariableFloat{"WriteVariableFloat"};
constexpr zel::Op<std::string(ID)> ReadVariableString{"ReadVariableString"};
constexpr zel::Op<void(ID, std::string)> WriteVariableString{"WriteVariableString"};
constexpr zel::Op<std::string(ID, bool)> ReadVariableStringEx{"ReadVariableStringEx"};
constexpr zel::Op<void(ID, std::string, bool)> WriteVariableStringEx{"WriteVariableStringEx"};
constexpr zel::Op<ID(std::string)> GetVariableID{"GetVariableID"};
constexpr zel::Op<bool(ID)> VariableExists{"VariableExists"};
constexpr zel::Op<void(ID)> CheckVariable{"CheckVariable"};
constexpr zel::Op<std::unique_ptr<TZELVariable>(ID)> GetVariable{"GetVariable"};
constexpr zel::Op<TZELVariables(TVariableIDs)> GetVariables{"GetVariables"};
constexpr zel::Op<TVariableIDs()> GetVariableList{"GetVariableList"};
constexpr zel::Op<ID(std::string, ID)> GetVariableIDByName{"GetVariableIDByName"};
}  // namespace ops

const zel::ServiceInfo& IZELVariableManager::Service() {
  static const zel::ServiceInfo service =
      zel::ServiceBuilder("IZELVariableManager")
          .resultNames(
              "return;return;;;;return;;return;;return;;return;;return;;return;return;;return;return;"
              "return;return")
          .registers({&TZELVarProfile::soapType, &TZELNamedValue::soapType, &TZELVariable::soapType,
                      &zel::typeOf<TZELVarType>, &TZELVarValue::soapType, &zel::typeOf<TZELVarIndexType>,
                      &TZELVarIndex::soapType})
          .op(ops::CreateVariable, in("VarType"))
          .op(ops::CreateVariableEx, in("VarType"), in("VariableID"))
          .op(ops::DeleteVariable, in("VariableID"))
          .op(ops::SetVariableUseCustomProfile, in("VariableID"), in("UseCustomProfile"))
          .op(ops::SetVariableCustomProfile, in("VariableID"), in("Profile"))
          .op(ops::ReadVariableBoolean, in("VariableID"))
          .op(ops::WriteVariableBoolean, in("VariableID"), in("VarValue"))
          .op(ops::ReadVariableInteger, in("VariableID"))
          .op(ops::WriteVariableInteger, in("VariableID"), in("VarValue"))
          .op(ops::ReadVariableFloat, in("VariableID"))
          .op(ops::WriteVariableFloat, in("VariableID"), in("VarValue"))
          .op(ops::ReadVariableString, in("VariableID"))
          .op(ops::WriteVariableString, in("VariableID"), in("VarValue"))
          .op(ops::ReadVariableStringEx, in("VariableID"), inOut("Base64Encoded"))
          .op(ops::WriteVariableStringEx, in("VariableID"), in("VarValue"), in("Base64Encoded"))
          .op(ops::GetVariableID, in("VarName"))
          .op(ops::VariableExists, in("VariableID"))
          .op(ops::CheckVariable, in("VariableID"))
          .op(ops::GetVariable, in("VariableID"))
          .op(ops::GetVariables, in("VariableIDs"))
          .op(ops::GetVariableList)
          .op(ops::GetVariableIDByName, in("Name_", "Name"), in("ParentID"))
          .build();
  return service;
}

namespace {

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

std::shared_ptr<IZELVariableManager> IZELVariableManager::Bind(std::shared_ptr<zel::TZELRio> rio) {
  return std::make_shared<VariableManager>(std::move(rio));
}

#include "UZELVariableManager.h"

#include "ServiceAdapter.h"

using zel::in;
using zel::inOut;
using ID = std::uint16_t;

const zel::ServiceInfo& IZELVariableManager::Service() {
  static const zel::ServiceInfo service =
      zel::ServiceBuilder("IZELVariableManager")
          .resultNames("return;return;;;;return;;return;;return;;return;;return;;return;return;;return;return;"
                       "return;return")
          .registers({&TZELVarProfile::soapType, &TZELNamedValue::soapType, &TZELVariable::soapType,
                      &zel::typeOf<TZELVarType>, &TZELVarValue::soapType, &zel::typeOf<TZELVarIndexType>,
                      &TZELVarIndex::soapType})
          .op<ID>("CreateVariable", in<TZELVarType>("VarType"))
          .op<ID>("CreateVariableEx", in<TZELVarType>("VarType"), in<ID>("VariableID"))
          .op<void>("DeleteVariable", in<ID>("VariableID"))
          .op<void>("SetVariableUseCustomProfile", in<ID>("VariableID"), in<bool>("UseCustomProfile"))
          .op<void>("SetVariableCustomProfile", in<ID>("VariableID"), in<std::unique_ptr<TZELVarProfile>>("Profile"))
          .op<bool>("ReadVariableBoolean", in<ID>("VariableID"))
          .op<void>("WriteVariableBoolean", in<ID>("VariableID"), in<bool>("VarValue"))
          .op<std::int32_t>("ReadVariableInteger", in<ID>("VariableID"))
          .op<void>("WriteVariableInteger", in<ID>("VariableID"), in<std::int32_t>("VarValue"))
          .op<double>("ReadVariableFloat", in<ID>("VariableID"))
          .op<void>("WriteVariableFloat", in<ID>("VariableID"), in<double>("VarValue"))
          .op<std::string>("ReadVariableString", in<ID>("VariableID"))
          .op<void>("WriteVariableString", in<ID>("VariableID"), in<std::string>("VarValue"))
          .op<std::string>("ReadVariableStringEx", in<ID>("VariableID"), inOut<bool>("Base64Encoded"))
          .op<void>("WriteVariableStringEx", in<ID>("VariableID"), in<std::string>("VarValue"),
                    in<bool>("Base64Encoded"))
          .op<ID>("GetVariableID", in<std::string>("VarName"))
          .op<bool>("VariableExists", in<ID>("VariableID"))
          .op<void>("CheckVariable", in<ID>("VariableID"))
          .op<std::unique_ptr<TZELVariable>>("GetVariable", in<ID>("VariableID"))
          .op<TZELVariables>("GetVariables", in<TVariableIDs>("VariableIDs"))
          .op<TVariableIDs>("GetVariableList")
          .op<ID>("GetVariableIDByName", in<std::string>("Name_", "Name"), in<ID>("ParentID"))
          .build();
  return service;
}

namespace {

class VariableManager final : public zel::ServiceAdapter<IZELVariableManager> {
 public:
  using ServiceAdapter::ServiceAdapter;
  ID CreateVariable(TZELVarType VarType) override { return call<ID>("CreateVariable", VarType); }
  ID CreateVariableEx(TZELVarType VarType, ID VariableID) override {
    return call<ID>("CreateVariableEx", VarType, VariableID);
  }
  void DeleteVariable(ID VariableID) override { call<void>("DeleteVariable", VariableID); }
  void SetVariableUseCustomProfile(ID VariableID, bool UseCustomProfile) override {
    call<void>("SetVariableUseCustomProfile", VariableID, UseCustomProfile);
  }
  void SetVariableCustomProfile(ID VariableID, const TZELVarProfile* Profile) override {
    call<void>("SetVariableCustomProfile", VariableID, Profile);
  }
  bool ReadVariableBoolean(ID VariableID) override { return call<bool>("ReadVariableBoolean", VariableID); }
  void WriteVariableBoolean(ID VariableID, bool VarValue) override {
    call<void>("WriteVariableBoolean", VariableID, VarValue);
  }
  std::int32_t ReadVariableInteger(ID VariableID) override {
    return call<std::int32_t>("ReadVariableInteger", VariableID);
  }
  void WriteVariableInteger(ID VariableID, std::int32_t VarValue) override {
    call<void>("WriteVariableInteger", VariableID, VarValue);
  }
  double ReadVariableFloat(ID VariableID) override { return call<double>("ReadVariableFloat", VariableID); }
  void WriteVariableFloat(ID VariableID, double VarValue) override {
    call<void>("WriteVariableFloat", VariableID, VarValue);
  }
  std::string ReadVariableString(ID VariableID) override {
    return call<std::string>("ReadVariableString", VariableID);
  }
  void WriteVariableString(ID VariableID, const std::string& VarValue) override {
    call<void>("WriteVariableString", VariableID, VarValue);
  }
  std::string ReadVariableStringEx(ID VariableID, bool& Base64Encoded) override {
    return call<std::string>("ReadVariableStringEx", VariableID, Base64Encoded);
  }
  void WriteVariableStringEx(ID VariableID, const std::string& VarValue, bool Base64Encoded) override {
    call<void>("WriteVariableStringEx", VariableID, VarValue, Base64Encoded);
  }
  ID GetVariableID(const std::string& VarName) override { return call<ID>("GetVariableID", VarName); }
  bool VariableExists(ID VariableID) override { return call<bool>("VariableExists", VariableID); }
  void CheckVariable(ID VariableID) override { call<void>("CheckVariable", VariableID); }
  std::unique_ptr<TZELVariable> GetVariable(ID VariableID) override {
    return call<std::unique_ptr<TZELVariable>>("GetVariable", VariableID);
  }
  TZELVariables GetVariables(const TVariableIDs& VariableIDs) override {
    return call<TZELVariables>("GetVariables", VariableIDs);
  }
  TVariableIDs GetVariableList() override { return call<TVariableIDs>("GetVariableList"); }
  ID GetVariableIDByName(const std::string& Name_, ID ParentID) override {
    return call<ID>("GetVariableIDByName", Name_, ParentID);
  }
};

}  // namespace

std::shared_ptr<IZELVariableManager> IZELVariableManager::Bind(std::shared_ptr<zel::TZELRio> rio) {
  return std::make_shared<VariableManager>(std::move(rio));
}

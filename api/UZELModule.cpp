#include "UZELModule.h"

#include "ServiceAdapter.h"

using zel::field;
using zel::in;
using Text = std::string;
using StatusVariableSlot = std::unique_ptr<TZELStatusVariable>;

const zel::TypeInfo& TIDHeader::soapType() {
  return zel::headerRecordType<TIDHeader>("TIDHeader", kModuleTypesNamespace, field<&TIDHeader::ID>("ID"));
}

const zel::TypeInfo& TZELStatusVariable::soapType() {
  return zel::recordType<TZELStatusVariable>(
      "TZELStatusVariable", field<&TZELStatusVariable::VariableIdent>("VariableIdent"),
      field<&TZELStatusVariable::VariableName>("VariableName"),
      field<&TZELStatusVariable::VariableType>("VariableType"),
      field<&TZELStatusVariable::VariableProfile>("VariableProfile"),
      field<&TZELStatusVariable::VariableID>("VariableID"),
      field<&TZELStatusVariable::VariableHasAction>("VariableHasAction"));
}

const zel::ServiceInfo& IZELModule::Service() {
  static const zel::ServiceInfo service =
      zel::ServiceBuilder("IZELModule")
          .header(&TIDHeader::soapType)
          .registers({&zel::typeOf<TZELVarType>, &TZELStatusVariable::soapType, &TZELVarProfile::soapType,
                      &TZELNamedValue::soapType})
          .op<bool>("StatusVariableExists", in<Text>("VariableIdent"))
          .op<StatusVariableSlot>("GetStatusVariable", in<Text>("VariableIdent"))
          .op<TZELStatusVariables>("GetStatusVariables")
          .op<TStringArray>("GetStatusVariableIDs")
          .op<std::uint16_t>("GetStatusVariableID", in<Text>("VariableIdent"))
          .op<void>("SetStatusVariableID", in<Text>("VariableIdent"), in<std::uint16_t>("VariableID"))
          .op<void>("RequestAction", in<Text>("VariableIdent"), in<zel::Variant>("Value"))
          .op<bool>("SupportsSearching")
          .op<void>("DoSearching", in<bool>("Enable"))
          .op<void>("SelectDevice", in<std::int32_t>("SearchID"))
          .op<bool>("IsSearching")
          .op<void>("LoadSettings")
          .op<void>("SaveSettings")
          .op<bool>("HasChanges")
          .op<void>("ResetChanges")
          .op<void>("ApplyChanges")
          .build();
  return service;
}

namespace {

class Module final : public zel::ServiceAdapter<IZELModule> {
 public:
  using ServiceAdapter::ServiceAdapter;
  bool StatusVariableExists(const Text& VariableIdent) override {
    return call<bool>("StatusVariableExists", VariableIdent);
  }
  StatusVariableSlot GetStatusVariable(const Text& VariableIdent) override {
    return call<StatusVariableSlot>("GetStatusVariable", VariableIdent);
  }
  TZELStatusVariables GetStatusVariables() override { return call<TZELStatusVariables>("GetStatusVariables"); }
  TStringArray GetStatusVariableIDs() override { return call<TStringArray>("GetStatusVariableIDs"); }
  std::uint16_t GetStatusVariableID(const Text& VariableIdent) override {
    return call<std::uint16_t>("GetStatusVariableID", VariableIdent);
  }
  void SetStatusVariableID(const Text& VariableIdent, std::uint16_t VariableID) override {
    call<void>("SetStatusVariableID", VariableIdent, VariableID);
  }
  void RequestAction(const Text& VariableIdent, const zel::Variant& Value) override {
    call<void>("RequestAction", VariableIdent, Value);
  }
  bool SupportsSearching() override { return call<bool>("SupportsSearching"); }
  void DoSearching(bool Enable) override { call<void>("DoSearching", Enable); }
  void SelectDevice(std::int32_t SearchID) override { call<void>("SelectDevice", SearchID); }
  bool IsSearching() override { return call<bool>("IsSearching"); }
  void LoadSettings() override { call<void>("LoadSettings"); }
  void SaveSettings() override { call<void>("SaveSettings"); }
  bool HasChanges() override { return call<bool>("HasChanges"); }
  void ResetChanges() override { call<void>("ResetChanges"); }
  void ApplyChanges() override { call<void>("ApplyChanges"); }
};

}  // namespace

std::shared_ptr<IZELModule> IZELModule::Bind(std::shared_ptr<zel::TZELRio> rio) {
  return std::make_shared<Module>(std::move(rio));
}

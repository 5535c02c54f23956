/*
 * Describes the module service's records to the SOAP layer and implements the proxy that client
 * code calls. Bind wraps a connection object in a Module and returns it as an IZELModule; each
 * method then passes its operation handle and its arguments to the adapter's call. Service builds
 * the matching description once: the ID header, the types used and the operation table. Both sides
 * start from the same handles in ops, so names and parameters are not spelled again here.
 */
#include "UZELModule.h"

#include "ServiceAdapter.h"

using zel::field;
using Text = std::string;
using StatusVariableSlot = std::unique_ptr<TZELStatusVariable>;

// Unlike the plain record below, the header record is given its XML namespace explicitly.
const zel::TypeInfo& TIDHeader::soapType() {
  return zel::headerRecordType<TIDHeader>("TIDHeader", kModuleTypesNamespace, field<&TIDHeader::ID>("ID"));
}

// Pairs each member with its wire name. A member added to the struct stays out of this description
// until it gets a field entry here.
const zel::TypeInfo& TZELStatusVariable::soapType() {
  return zel::recordType<TZELStatusVariable>("TZELStatusVariable",
                                             field<&TZELStatusVariable::VariableIdent>("VariableIdent"),
                                             field<&TZELStatusVariable::VariableName>("VariableName"),
                                             field<&TZELStatusVariable::VariableType>("VariableType"),
                                             field<&TZELStatusVariable::VariableProfile>("VariableProfile"),
                                             field<&TZELStatusVariable::VariableID>("VariableID"),
                                             field<&TZELStatusVariable::VariableHasAction>("VariableHasAction"));
}

// The function-local static is built on the first call, once even when threads race for it, and
// lives until the program ends, so callers may keep the reference. TZELVarType is an enumeration
// and cannot have a soapType member, hence typeOf for it. The types are passed as function
// addresses, not as finished descriptions.
const zel::ServiceInfo& IZELModule::Service() {
  static const zel::ServiceInfo service = zel::ServiceBuilder("IZELModule")
                                              .header(&TIDHeader::soapType)
                                              .registers({&zel::typeOf<TZELVarType>, &TZELStatusVariable::soapType,
                                                          &TZELVarProfile::soapType, &TZELNamedValue::soapType})
                                              .operations<IZELModule>()
                                              .build();
  return service;
}

namespace {

// The ops:: prefix in these methods is required: inside the class the bare name finds the member
// function, not the handle. The class sits in an unnamed namespace, so other source files reach it
// only through Bind.
class Module final : public zel::ServiceAdapter<IZELModule> {
 public:
  using ServiceAdapter::ServiceAdapter;
  bool StatusVariableExists(const Text& VariableIdent) override {
    return call(ops::StatusVariableExists, VariableIdent);
  }
  StatusVariableSlot GetStatusVariable(const Text& VariableIdent) override {
    return call(ops::GetStatusVariable, VariableIdent);
  }
  TZELStatusVariables GetStatusVariables() override { return call(ops::GetStatusVariables); }
  TStringArray GetStatusVariableIDs() override { return call(ops::GetStatusVariableIDs); }
  std::uint16_t GetStatusVariableID(const Text& VariableIdent) override {
    return call(ops::GetStatusVariableID, VariableIdent);
  }
  void SetStatusVariableID(const Text& VariableIdent, std::uint16_t VariableID) override {
    call(ops::SetStatusVariableID, VariableIdent, VariableID);
  }
  void RequestAction(const Text& VariableIdent, const zel::Variant& Value) override {
    call(ops::RequestAction, VariableIdent, Value);
  }
  bool SupportsSearching() override { return call(ops::SupportsSearching); }
  void DoSearching(bool Enable) override { call(ops::DoSearching, Enable); }
  void SelectDevice(std::int32_t SearchID) override { call(ops::SelectDevice, SearchID); }
  bool IsSearching() override { return call(ops::IsSearching); }
  void LoadSettings() override { call(ops::LoadSettings); }
  void SaveSettings() override { call(ops::SaveSettings); }
  bool HasChanges() override { return call(ops::HasChanges); }
  void ResetChanges() override { call(ops::ResetChanges); }
  void ApplyChanges() override { call(ops::ApplyChanges); }
};

}  // namespace

// The pointer is taken by value and moved on, which hands over the caller's share without another
// reference count change.
std::shared_ptr<IZELModule> IZELModule::Bind(std::shared_ptr<zel::TZELRio> rio) {
  return std::make_shared<Module>(std::move(rio));
}

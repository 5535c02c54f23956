// The per-instance module service: status variables, an action request on one, device
// search, and settings with pending changes. A call names its instance only in the
// TIDHeader that the proxy sends with every request.
#pragma once

#include "ServiceInterface.h"
#include "UZELVarTypes.h"
#include "client/types/Operation.h"
#include "client/types/Service.h"

#include <memory>

// Passed to headerRecordType for TIDHeader; changing the text changes the namespace that the
// header is described with.
inline constexpr std::string_view kModuleTypesNamespace = "urn:UZELModuleTypes";

// The instance-ID header: the instance ID of the proxy, widened without sign.
struct TIDHeader : zel::SoapHeader {
  // Wide enough for every unsigned 16-bit value: 65535 stays 65535 and does not turn into -1.
  std::int32_t ID = 0;
  static const zel::TypeInfo& soapType();
};

// Owns its profile through a unique_ptr, so a record can be moved but not copied.
struct TZELStatusVariable {
  std::string VariableIdent;
  std::string VariableName;
  // Starts as vtBoolean, so this value alone does not show whether a type was ever set.
  TZELVarType VariableType = vtBoolean;
  // Null by default; test it before reading the profile.
  std::unique_ptr<TZELVarProfile> VariableProfile;
  std::uint16_t VariableID = 0;
  bool VariableHasAction = false;
  static const zel::TypeInfo& soapType();
};
using TZELStatusVariables = std::vector<std::unique_ptr<TZELStatusVariable>>;

// No method takes an instance ID, so an argument cannot direct a call to another instance. Code
// that works with two instances needs to keep their proxies apart.
class IZELModule : public zel::IService {
 public:
  virtual bool StatusVariableExists(const std::string& VariableIdent) = 0;
  // The caller receives ownership of the record. A null pointer is a possible value of this type,
  // so check before dereferencing.
  virtual std::unique_ptr<TZELStatusVariable> GetStatusVariable(const std::string& VariableIdent) = 0;
  virtual TZELStatusVariables GetStatusVariables() = 0;
  virtual TStringArray GetStatusVariableIDs() = 0;
  // Maps an ident to its 16-bit ID, whereas GetStatusVariableIDs, one letter longer, takes nothing
  // and returns strings.
  virtual std::uint16_t GetStatusVariableID(const std::string& VariableIdent) = 0;
  virtual void SetStatusVariableID(const std::string& VariableIdent, std::uint16_t VariableID) = 0;
  // Returns nothing, so a caller who wants the variable's value afterwards has to read it by other
  // means. The value is a Variant because the type differs from one variable to the next.
  virtual void RequestAction(const std::string& VariableIdent, const zel::Variant& Value) = 0;
  virtual bool SupportsSearching() = 0;
  virtual void DoSearching(bool Enable) = 0;
  // SearchID is a signed 32-bit number, unlike the unsigned 16-bit VariableID; the two are not
  // interchangeable.
  virtual void SelectDevice(std::int32_t SearchID) = 0;
  virtual bool IsSearching() = 0;
  virtual void LoadSettings() = 0;
  virtual void SaveSettings() = 0;
  virtual bool HasChanges() = 0;
  virtual void ResetChanges() = 0;
  virtual void ApplyChanges() = 0;

  static const zel::ServiceInfo& Service();
  static std::shared_ptr<IZELModule> Bind(std::shared_ptr<zel::TZELRio> rio);
};

// The operations: each one's name and parameter names, once. Their types are the methods
// above; the table, the typed calls and the simulator all start from these handles.
namespace ops {
// The template argument supplies the parameter and result types, so only texts are written here.
// They must follow the order of the method's parameters, since nothing else in the handle ties a
// text to its position.
inline constexpr zel::Op<&IZELModule::StatusVariableExists> StatusVariableExists{"StatusVariableExists",
                                                                                 {"VariableIdent"}};
inline constexpr zel::Op<&IZELModule::GetStatusVariable> GetStatusVariable{"GetStatusVariable", {"VariableIdent"}};
inline constexpr zel::Op<&IZELModule::GetStatusVariables> GetStatusVariables{"GetStatusVariables"};
inline constexpr zel::Op<&IZELModule::GetStatusVariableIDs> GetStatusVariableIDs{"GetStatusVariableIDs"};
inline constexpr zel::Op<&IZELModule::GetStatusVariableID> GetStatusVariableID{"GetStatusVariableID",
                                                                               {"VariableIdent"}};
// "VariableIdent" comes first and "VariableID" second, as in the method. Swapping the two texts
// would label the string as the ID and the number as the ident.
inline constexpr zel::Op<&IZELModule::SetStatusVariableID> SetStatusVariableID{"SetStatusVariableID",
                                                                               {"VariableIdent", "VariableID"}};
inline constexpr zel::Op<&IZELModule::RequestAction> RequestAction{"RequestAction", {"VariableIdent", "Value"}};
inline constexpr zel::Op<&IZELModule::SupportsSearching> SupportsSearching{"SupportsSearching"};
inline constexpr zel::Op<&IZELModule::DoSearching> DoSearching{"DoSearching", {"Enable"}};
inline constexpr zel::Op<&IZELModule::SelectDevice> SelectDevice{"SelectDevice", {"SearchID"}};
inline constexpr zel::Op<&IZELModule::IsSearching> IsSearching{"IsSearching"};
inline constexpr zel::Op<&IZELModule::LoadSettings> LoadSettings{"LoadSettings"};
inline constexpr zel::Op<&IZELModule::SaveSettings> SaveSettings{"SaveSettings"};
inline constexpr zel::Op<&IZELModule::HasChanges> HasChanges{"HasChanges"};
inline constexpr zel::Op<&IZELModule::ResetChanges> ResetChanges{"ResetChanges"};
inline constexpr zel::Op<&IZELModule::ApplyChanges> ApplyChanges{"ApplyChanges"};
}  // namespace ops

// Holds all 16 operations in the order of their declaration. The service description is built from
// this list through operations<IZELModule>(), so a handle that is declared but not entered here
// does not reach it.
template <>
struct zel::OperationsOf<IZELModule>
    : zel::OperationList<ops::StatusVariableExists, ops::GetStatusVariable, ops::GetStatusVariables,
                         ops::GetStatusVariableIDs, ops::GetStatusVariableID, ops::SetStatusVariableID,
                         ops::RequestAction, ops::SupportsSearching, ops::DoSearching, ops::SelectDevice,
                         ops::IsSearching, ops::LoadSettings, ops::SaveSettings, ops::HasChanges, ops::ResetChanges,
                         ops::ApplyChanges> {};

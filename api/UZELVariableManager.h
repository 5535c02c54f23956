// The kernel's variable service: creates and deletes variables, reads and writes their
// values by type, sets their profiles, and reports them by ID, by name and as lists.
#pragma once

#include "ServiceInterface.h"
#include "UZELVarTypes.h"
#include "client/types/Operation.h"
#include "client/types/Service.h"

#include <memory>

// The interface callers program against; Bind supplies an implementation that forwards to a rio.
// Variables are named by 16-bit IDs, so an ID lies between 0 and 65535 and a wider integer must be
// checked before it is narrowed. The method types also feed the handles in ops, so changing a
// signature here changes the typed call as well.
class IZELVariableManager : public zel::IService {
 public:
  virtual std::uint16_t CreateVariable(TZELVarType VarType) = 0;
  // Takes an ID along with the type, and still returns one as CreateVariable does.
  virtual std::uint16_t CreateVariableEx(TZELVarType VarType, std::uint16_t VariableID) = 0;
  virtual void DeleteVariable(std::uint16_t VariableID) = 0;
  virtual void SetVariableUseCustomProfile(std::uint16_t VariableID, bool UseCustomProfile) = 0;
  // The profile stays the caller's: it is a plain pointer to const, unlike the unique_ptr results
  // below, which pass ownership to the caller.
  virtual void SetVariableCustomProfile(std::uint16_t VariableID, const TZELVarProfile* Profile) = 0;
  virtual bool ReadVariableBoolean(std::uint16_t VariableID) = 0;
  virtual void WriteVariableBoolean(std::uint16_t VariableID, bool VarValue) = 0;
  virtual std::int32_t ReadVariableInteger(std::uint16_t VariableID) = 0;
  virtual void WriteVariableInteger(std::uint16_t VariableID, std::int32_t VarValue) = 0;
  virtual double ReadVariableFloat(std::uint16_t VariableID) = 0;
  virtual void WriteVariableFloat(std::uint16_t VariableID, double VarValue) = 0;
  virtual std::string ReadVariableString(std::uint16_t VariableID) = 0;
  virtual void WriteVariableString(std::uint16_t VariableID, const std::string& VarValue) = 0;
  // Has two results: the string is returned and the flag comes back through the reference. Read
  // the flag after the call to know how to treat the text; WriteVariableStringEx takes the same
  // flag by value.
  virtual std::string ReadVariableStringEx(std::uint16_t VariableID, bool& Base64Encoded) = 0;
  virtual void WriteVariableStringEx(std::uint16_t VariableID, const std::string& VarValue, bool Base64Encoded) = 0;
  virtual std::uint16_t GetVariableID(const std::string& VarName) = 0;
  virtual bool VariableExists(std::uint16_t VariableID) = 0;
  // Returns nothing, so the outcome cannot be read from a value; VariableExists is the one that
  // answers with a bool.
  virtual void CheckVariable(std::uint16_t VariableID) = 0;
  virtual std::unique_ptr<TZELVariable> GetVariable(std::uint16_t VariableID) = 0;
  // The records are owned by the returned vector. The signature ties neither their number nor
  // their order to VariableIDs, so match them by their VariableID field and not by position.
  virtual TZELVariables GetVariables(const TVariableIDs& VariableIDs) = 0;
  virtual TVariableIDs GetVariableList() = 0;
  // Looks up a name together with a parent ID, where GetVariableID takes a name alone.
  virtual std::uint16_t GetVariableIDByName(const std::string& Name_, std::uint16_t ParentID) = 0;

  static const zel::ServiceInfo& Service();
  // The returned object shares ownership of the rio, so the caller need not keep its own pointer
  // to it.
  static std::shared_ptr<IZELVariableManager> Bind(std::shared_ptr<zel::TZELRio> rio);
};

// The operations: each one's name and parameter names, once. Their types are the methods
// above; the table, the typed calls and the simulator all start from these handles.
namespace ops {
// A handle takes its result and parameter types from the method pointer, so only the names are
// spelled out. The ops namespace is shared with api/UZELTimerPool.h: a handle name used in both
// headers would clash in a source that includes both.
inline constexpr zel::Op<&IZELVariableManager::CreateVariable> CreateVariable{"CreateVariable", {"VarType"}};
// The names follow the parameter order: "VarType" goes with the TZELVarType and "VariableID" with
// the 16-bit ID. Swapping the strings would still leave two names, but on the wrong arguments.
inline constexpr zel::Op<&IZELVariableManager::CreateVariableEx> CreateVariableEx{"CreateVariableEx",
                                                                                  {"VarType", "VariableID"}};
inline constexpr zel::Op<&IZELVariableManager::DeleteVariable> DeleteVariable{"DeleteVariable", {"VariableID"}};
inline constexpr zel::Op<&IZELVariableManager::SetVariableUseCustomProfile> SetVariableUseCustomProfile{
    "SetVariableUseCustomProfile", {"VariableID", "UseCustomProfile"}};
inline constexpr zel::Op<&IZELVariableManager::SetVariableCustomProfile> SetVariableCustomProfile{
    "SetVariableCustomProfile", {"VariableID", "Profile"}};
inline constexpr zel::Op<&IZELVariableManager::ReadVariableBoolean> ReadVariableBoolean{"ReadVariableBoolean",
                                                                                        {"VariableID"}};
inline constexpr zel::Op<&IZELVariableManager::WriteVariableBoolean> WriteVariableBoolean{"WriteVariableBoolean",
                                                                                          {"VariableID", "VarValue"}};
inline constexpr zel::Op<&IZELVariableManager::ReadVariableInteger> ReadVariableInteger{"ReadVariableInteger",
                                                                                        {"VariableID"}};
inline constexpr zel::Op<&IZELVariableManager::WriteVariableInteger> WriteVariableInteger{"WriteVariableInteger",
                                                                                          {"VariableID", "VarValue"}};
inline constexpr zel::Op<&IZELVariableManager::ReadVariableFloat> ReadVariableFloat{"ReadVariableFloat",
                                                                                    {"VariableID"}};
inline constexpr zel::Op<&IZELVariableManager::WriteVariableFloat> WriteVariableFloat{"WriteVariableFloat",
                                                                                      {"VariableID", "VarValue"}};
inline constexpr zel::Op<&IZELVariableManager::ReadVariableString> ReadVariableString{"ReadVariableString",
                                                                                      {"VariableID"}};
inline constexpr zel::Op<&IZELVariableManager::WriteVariableString> WriteVariableString{"WriteVariableString",
                                                                                        {"VariableID", "VarValue"}};
// "Base64Encoded" is listed although it carries a result, because it is a parameter of the method.
inline constexpr zel::Op<&IZELVariableManager::ReadVariableStringEx> ReadVariableStringEx{
    "ReadVariableStringEx", {"VariableID", "Base64Encoded"}};
inline constexpr zel::Op<&IZELVariableManager::WriteVariableStringEx> WriteVariableStringEx{
    "WriteVariableStringEx", {"VariableID", "VarValue", "Base64Encoded"}};
inline constexpr zel::Op<&IZELVariableManager::GetVariableID> GetVariableID{"GetVariableID", {"VarName"}};
inline constexpr zel::Op<&IZELVariableManager::VariableExists> VariableExists{"VariableExists", {"VariableID"}};
inline constexpr zel::Op<&IZELVariableManager::CheckVariable> CheckVariable{"CheckVariable", {"VariableID"}};
inline constexpr zel::Op<&IZELVariableManager::GetVariable> GetVariable{"GetVariable", {"VariableID"}};
inline constexpr zel::Op<&IZELVariableManager::GetVariables> GetVariables{"GetVariables", {"VariableIDs"}};
// The method has no parameters, so there is no name list.
inline constexpr zel::Op<&IZELVariableManager::GetVariableList> GetVariableList{"GetVariableList"};
// renamed() keeps the C++ parameter name Name_ apart from the wire name "Name", as the field
// descriptions do for members of that name.
inline constexpr zel::Op<&IZELVariableManager::GetVariableIDByName> GetVariableIDByName{
    "GetVariableIDByName", {zel::renamed("Name_", "Name"), "ParentID"}};
}  // namespace ops

// The order matters: the result names in IZELVariableManager::Service() are matched to this list
// by position. DeleteVariable is third here, and the third slot there is empty because it returns
// void. A new operation therefore needs a method, a handle, an entry here and a slot there.
template <>
struct zel::OperationsOf<IZELVariableManager>
    : zel::OperationList<ops::CreateVariable, ops::CreateVariableEx, ops::DeleteVariable,
                         ops::SetVariableUseCustomProfile, ops::SetVariableCustomProfile, ops::ReadVariableBoolean,
                         ops::WriteVariableBoolean, ops::ReadVariableInteger, ops::WriteVariableInteger,
                         ops::ReadVariableFloat, ops::WriteVariableFloat, ops::ReadVariableString,
                         ops::WriteVariableString, ops::ReadVariableStringEx, ops::WriteVariableStringEx,
                         ops::GetVariableID, ops::VariableExists, ops::CheckVariable, ops::GetVariable,
                         ops::GetVariables, ops::GetVariableList, ops::GetVariableIDByName> {};

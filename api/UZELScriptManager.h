// The kernel's script service: creates and deletes scripts, binds them to files, and reports
// them by ID, name or file.
#pragma once

#include "ServiceInterface.h"
#include "UZELTypes.h"
#include "client/types/Operation.h"
#include "client/types/Service.h"

#include <array>
#include <memory>
#include <optional>
#include <string_view>

// Numbered from 0 in this order: stPHPScript is 0, stMacroScript 1 and stBrickScript 2. Inserting
// one in the middle would shift those after it.
enum TZELScriptType : std::int32_t { stPHPScript, stMacroScript, stBrickScript };

template <>
struct zel::EnumTraits<TZELScriptType> {
  static constexpr std::string_view name = "TZELScriptType";
  // Position equals value, so stBrickScript, with value 2, is names[2]. Keep this array in step
  // with the enum.
  static constexpr std::array<std::string_view, 3> names{"stPHPScript", "stMacroScript", "stBrickScript"};
};

// Holds plain values only, so unlike the records of the script engine it can be copied.
struct TZELScript {
  // A fresh record holds 0 until an ID is filled in.
  std::uint16_t ScriptID = 0;
  TZELScriptType ScriptType = stPHPScript;
  std::string ScriptFile;
  bool IsBroken = false;
  // Empty when no execution time is held, so check it before reading the date.
  std::optional<zel::DateTime> LastExecute;
  static const zel::TypeInfo& soapType();
};
using TZELScripts = std::vector<std::unique_ptr<TZELScript>>;
using TScriptIDs = std::vector<std::uint16_t>;

// Scripts are addressed by a 16-bit ID throughout. The lookups turn a name or a file into that ID,
// which the other operations then take.
class IZELScriptManager : public zel::IService {
 public:
  virtual std::uint16_t CreateScript(TZELScriptType ScriptType) = 0;
  // Unlike CreateScript, it takes an ID from the caller, and it still returns one; use the
  // returned ID for later calls.
  virtual std::uint16_t CreateScriptEx(TZELScriptType ScriptType, std::uint16_t ScriptID) = 0;
  // DeleteFile is a separate choice from deleting the script, and has no default, so the caller
  // must state it.
  virtual void DeleteScript(std::uint16_t ScriptID, bool DeleteFile) = 0;
  virtual void SetScriptFile(std::uint16_t ScriptID, const std::string& ScriptFile) = 0;
  virtual std::uint16_t GetScriptID(const std::string& ScriptName) = 0;
  virtual bool ScriptExists(std::uint16_t ScriptID) = 0;
  // Returns nothing, so it can't be used as a condition; ScriptExists can.
  virtual void CheckScript(std::uint16_t ScriptID) = 0;
  virtual std::unique_ptr<TZELScript> GetScript(std::uint16_t ScriptID) = 0;
  // Accepts the list from GetScriptList as it is. Entries are pointers and carry their own
  // ScriptID, so match them by that and not by position.
  virtual TZELScripts GetScripts(const TScriptIDs& ScriptIDs) = 0;
  virtual TScriptIDs GetScriptList() = 0;
  // Needs a ParentID besides the name, while GetScriptID looks up by a name alone.
  virtual std::uint16_t GetScriptIDByName(const std::string& Name_, std::uint16_t ParentID) = 0;
  virtual std::uint16_t GetScriptIDByFile(const std::string& Filepath) = 0;

  static const zel::ServiceInfo& Service();
  static std::shared_ptr<IZELScriptManager> Bind(std::shared_ptr<zel::TZELRio> rio);
};

// The operations: each one's name and parameter names, once. Their types are the methods
// above; the table, the typed calls and the simulator all start from these handles.
namespace ops {
// Handles share the names of the methods but live in ops, which keeps the two apart.
inline constexpr zel::Op<&IZELScriptManager::CreateScript> CreateScript{"CreateScript", {"ScriptType"}};
// The type comes before the ID, as in the method; the names are matched to the arguments by
// position.
inline constexpr zel::Op<&IZELScriptManager::CreateScriptEx> CreateScriptEx{"CreateScriptEx",
                                                                            {"ScriptType", "ScriptID"}};
inline constexpr zel::Op<&IZELScriptManager::DeleteScript> DeleteScript{"DeleteScript", {"ScriptID", "DeleteFile"}};
inline constexpr zel::Op<&IZELScriptManager::SetScriptFile> SetScriptFile{"SetScriptFile", {"ScriptID", "ScriptFile"}};
inline constexpr zel::Op<&IZELScriptManager::GetScriptID> GetScriptID{"GetScriptID", {"ScriptName"}};
inline constexpr zel::Op<&IZELScriptManager::ScriptExists> ScriptExists{"ScriptExists", {"ScriptID"}};
inline constexpr zel::Op<&IZELScriptManager::CheckScript> CheckScript{"CheckScript", {"ScriptID"}};
inline constexpr zel::Op<&IZELScriptManager::GetScript> GetScript{"GetScript", {"ScriptID"}};
inline constexpr zel::Op<&IZELScriptManager::GetScripts> GetScripts{"GetScripts", {"ScriptIDs"}};
inline constexpr zel::Op<&IZELScriptManager::GetScriptList> GetScriptList{"GetScriptList"};
// The first parameter is renamed: Name_ in C++, "Name" in the request. ParentID needs no such
// pair.
inline constexpr zel::Op<&IZELScriptManager::GetScriptIDByName> GetScriptIDByName{
    "GetScriptIDByName", {zel::renamed("Name_", "Name"), "ParentID"}};
inline constexpr zel::Op<&IZELScriptManager::GetScriptIDByFile> GetScriptIDByFile{"GetScriptIDByFile", {"Filepath"}};
}  // namespace ops

// Lists the twelve handles of the interface and has to come after them. An operation left out here
// would still have a method and a handle but be absent from this list.
template <>
struct zel::OperationsOf<IZELScriptManager>
    : zel::OperationList<ops::CreateScript, ops::CreateScriptEx, ops::DeleteScript, ops::SetScriptFile,
                         ops::GetScriptID, ops::ScriptExists, ops::CheckScript, ops::GetScript, ops::GetScripts,
                         ops::GetScriptList, ops::GetScriptIDByName, ops::GetScriptIDByFile> {};

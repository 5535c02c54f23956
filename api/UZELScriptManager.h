// The kernel's script service: creates and deletes scripts, binds them to files, and reports
// them by ID, name or file.
#pragma once

#include "UZELTypes.h"
#include "client/Service.h"
#include "ServiceInterface.h"

#include <array>
#include <memory>
#include <optional>
#include <string_view>

enum TZELScriptType : std::int32_t { stPHPScript, stMacroScript, stBrickScript };

template <>
struct zel::EnumTraits<TZELScriptType> {
  static constexpr std::string_view name = "TZELScriptType";
  static constexpr std::array<std::string_view, 3> names{"stPHPScript", "stMacroScript", "stBrickScript"};
};

struct TZELScript {
  std::uint16_t ScriptID = 0;
  TZELScriptType ScriptType = stPHPScript;
  std::string ScriptFile;
  bool IsBroken = false;
  std::optional<zel::DateTime> LastExecute;
  static const zel::TypeInfo& soapType();
};
using TZELScripts = std::vector<std::unique_ptr<TZELScript>>;
using TScriptIDs = std::vector<std::uint16_t>;

class IZELScriptManager : public zel::IService {
 public:
  virtual std::uint16_t CreateScript(TZELScriptType ScriptType) = 0;
  virtual std::uint16_t CreateScriptEx(TZELScriptType ScriptType, std::uint16_t ScriptID) = 0;
  virtual void DeleteScript(std::uint16_t ScriptID, bool DeleteFile) = 0;
  virtual void SetScriptFile(std::uint16_t ScriptID, const std::string& ScriptFile) = 0;
  virtual std::uint16_t GetScriptID(const std::string& ScriptName) = 0;
  virtual bool ScriptExists(std::uint16_t ScriptID) = 0;
  virtual void CheckScript(std::uint16_t ScriptID) = 0;
  virtual std::unique_ptr<TZELScript> GetScript(std::uint16_t ScriptID) = 0;
  virtual TZELScripts GetScripts(const TScriptIDs& ScriptIDs) = 0;
  virtual TScriptIDs GetScriptList() = 0;
  virtual std::uint16_t GetScriptIDByName(const std::string& Name_, std::uint16_t ParentID) = 0;
  virtual std::uint16_t GetScriptIDByFile(const std::string& Filepath) = 0;

  static const zel::ServiceInfo& Service();
  static std::shared_ptr<IZELScriptManager> Bind(std::shared_ptr<zel::TZELRio> rio);
};

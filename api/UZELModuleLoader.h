// The kernel's module loader: loads and unloads module libraries and describes the libraries
// and the modules they hold.
#pragma once

#include "ServiceInterface.h"
#include "UZELTypes.h"
#include "client/types/Operation.h"
#include "client/types/Service.h"

#include <memory>
#include <optional>

struct TZELLibraryInformation {
  std::string LibraryID;
  std::string Author;
  std::string URL;
  std::string Name_;  // travels as "Name"
  std::uint16_t Version = 0;
  std::uint16_t Build = 0;
  std::optional<zel::DateTime> Date;
  static const zel::TypeInfo& soapType();
};
using TZELLibraryInformations = std::vector<std::unique_ptr<TZELLibraryInformation>>;

// The instance manager declares a record of the same name that extends its basic module
// record; this one extends nothing. Each lives in a namespace named after its unit, and the
// directive below lets code that includes only this header use the plain name.
namespace UZELModuleLoader {

struct TZELModuleInformation {
  std::string ModuleID;
  std::string ModuleName;
  TZELModuleType ModuleType = mtCore;
  TStringArray ParentRequirements;
  TStringArray ChildRequirements;
  TStringArray Implemented;
  std::string Vendor;
  TStringArray Aliases;
  std::string LibraryID;
  static const zel::TypeInfo& soapType();
};

}  // namespace UZELModuleLoader

using namespace UZELModuleLoader;

using TZELModuleInformations = std::vector<std::unique_ptr<UZELModuleLoader::TZELModuleInformation>>;

class IZELModuleLoader : public zel::IService {
 public:
  virtual void LoadLibraries() = 0;
  virtual void UnloadLibraries() = 0;
  virtual void LoadLibrary(const std::string& Filename) = 0;
  virtual void UnloadLibrary(const std::string& LibraryID) = 0;
  virtual bool LibraryExists(const std::string& LibraryID) = 0;
  virtual std::unique_ptr<TZELLibraryInformation> GetLibrary(const std::string& LibraryID) = 0;
  virtual TZELLibraryInformations GetLibraries(const TStringArray& LibraryIDs) = 0;
  virtual TStringArray GetLibraryList() = 0;
  virtual TStringArray GetLibraryModules(const std::string& LibraryID) = 0;
  virtual bool ModuleExists(const std::string& ModuleID) = 0;
  // Qualified: with both unit headers included the plain name is ambiguous.
  virtual std::unique_ptr<UZELModuleLoader::TZELModuleInformation> GetModule(const std::string& ModuleID) = 0;
  virtual TZELModuleInformations GetModules(const TStringArray& ModuleIDs) = 0;
  virtual TStringArray GetModuleList() = 0;
  virtual bool IsModuleCompatible(const std::string& ModuleID, const std::string& ParentModuleID) = 0;
  virtual TStringArray GetCompatibleModules(const std::string& ModuleID) = 0;

  static const zel::ServiceInfo& Service();
  static std::shared_ptr<IZELModuleLoader> Bind(std::shared_ptr<zel::TZELRio> rio);
};

// The operations: each one's name and parameter names, once. Their types are the methods
// above; the table, the typed calls and the simulator all start from these handles.
namespace ops {
inline constexpr zel::Op<&IZELModuleLoader::LoadLibraries> LoadLibraries{"LoadLibraries"};
inline constexpr zel::Op<&IZELModuleLoader::UnloadLibraries> UnloadLibraries{"UnloadLibraries"};
inline constexpr zel::Op<&IZELModuleLoader::LoadLibrary> LoadLibrary{"LoadLibrary", {"Filename"}};
inline constexpr zel::Op<&IZELModuleLoader::UnloadLibrary> UnloadLibrary{"UnloadLibrary", {"LibraryID"}};
inline constexpr zel::Op<&IZELModuleLoader::LibraryExists> LibraryExists{"LibraryExists", {"LibraryID"}};
inline constexpr zel::Op<&IZELModuleLoader::GetLibrary> GetLibrary{"GetLibrary", {"LibraryID"}};
inline constexpr zel::Op<&IZELModuleLoader::GetLibraries> GetLibraries{"GetLibraries", {"LibraryIDs"}};
inline constexpr zel::Op<&IZELModuleLoader::GetLibraryList> GetLibraryList{"GetLibraryList"};
inline constexpr zel::Op<&IZELModuleLoader::GetLibraryModules> GetLibraryModules{"GetLibraryModules", {"LibraryID"}};
inline constexpr zel::Op<&IZELModuleLoader::ModuleExists> ModuleExists{"ModuleExists", {"ModuleID"}};
inline constexpr zel::Op<&IZELModuleLoader::GetModule> GetModule{"GetModule", {"ModuleID"}};
inline constexpr zel::Op<&IZELModuleLoader::GetModules> GetModules{"GetModules", {"ModuleIDs"}};
inline constexpr zel::Op<&IZELModuleLoader::GetModuleList> GetModuleList{"GetModuleList"};
inline constexpr zel::Op<&IZELModuleLoader::IsModuleCompatible> IsModuleCompatible{"IsModuleCompatible",
                                                                                   {"ModuleID", "ParentModuleID"}};
inline constexpr zel::Op<&IZELModuleLoader::GetCompatibleModules> GetCompatibleModules{"GetCompatibleModules",
                                                                                       {"ModuleID"}};
}  // namespace ops

template <>
struct zel::OperationsOf<IZELModuleLoader>
    : zel::OperationList<ops::LoadLibraries, ops::UnloadLibraries, ops::LoadLibrary, ops::UnloadLibrary,
                         ops::LibraryExists, ops::GetLibrary, ops::GetLibraries, ops::GetLibraryList,
                         ops::GetLibraryModules, ops::ModuleExists, ops::GetModule, ops::GetModules, ops::GetModuleList,
                         ops::IsModuleCompatible, ops::GetCompatibleModules> {};

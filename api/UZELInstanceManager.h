// The kernel's instance service: creates instances from modules, deletes, finds and describes
// them, and tells which instances may be parents of which.
#pragma once

#include "ServiceInterface.h"
#include "UZELTypes.h"
#include "client/types/Operation.h"
#include "client/types/Service.h"

#include <memory>
#include <optional>
#include <utility>

// The module description that comes with an instance. The kernel may send the extended
// record in its place, so a holder sees the object through this base.
struct TZELBasicModuleInformation {
  TZELBasicModuleInformation() = default;
  TZELBasicModuleInformation(const TZELBasicModuleInformation&) = default;
  TZELBasicModuleInformation(TZELBasicModuleInformation&&) = default;
  TZELBasicModuleInformation& operator=(const TZELBasicModuleInformation&) = default;
  TZELBasicModuleInformation& operator=(TZELBasicModuleInformation&&) = default;
  virtual ~TZELBasicModuleInformation() = default;

  std::string ModuleID;
  std::string ModuleName;
  TZELModuleType ModuleType = mtCore;
  static const zel::TypeInfo& soapType();
  // Lets the writer and the JSON output see the extended record behind a base pointer.
  static std::pair<const zel::TypeInfo*, const void*> soapDynamic(const TZELBasicModuleInformation* object);
};

// The module loader declares a record of the same name that extends nothing; each unit's
// record lives in a namespace named after the unit, and the directive below lets code that
// includes only this header use the plain name.
namespace UZELInstanceManager {

struct TZELModuleInformation : TZELBasicModuleInformation {
  TStringArray ParentRequirements;
  TStringArray ChildRequirements;
  TStringArray Implemented;
  std::string Vendor;
  TStringArray Aliases;
  std::string LibraryID;
  static const zel::TypeInfo& soapType();
};

}  // namespace UZELInstanceManager

using namespace UZELInstanceManager;

struct TZELInstance {
  std::uint16_t InstanceID = 0;
  std::uint16_t ParentID = 0;
  bool NeedParent = false;
  TInstanceIDs ChildrenIDs;
  std::int32_t InstanceStatus = 0;
  std::optional<zel::DateTime> LastChange;
  std::unique_ptr<TZELBasicModuleInformation> ModuleInfo;  // may hold the extended record
  static const zel::TypeInfo& soapType();
};
using TZELInstances = std::vector<std::unique_ptr<TZELInstance>>;

class IZELInstanceManager : public zel::IService {
 public:
  virtual std::uint16_t CreateInstance(const std::string& ModuleID) = 0;
  virtual std::uint16_t CreateInstanceEx(const std::string& ModuleID, std::uint16_t InstanceID) = 0;
  virtual void DeleteInstance(std::uint16_t InstanceID) = 0;
  virtual void ConnectModuleInstances(const std::string& ModuleID) = 0;
  virtual void DisconnectModuleInstances(const std::string& ModuleID) = 0;
  virtual bool InstanceExists(std::uint16_t InstanceID) = 0;
  virtual void CheckInstance(std::uint16_t InstanceID) = 0;
  virtual std::unique_ptr<TZELInstance> GetInstance(std::uint16_t InstanceID) = 0;
  virtual TZELInstances GetInstances(const TInstanceIDs& InstanceIDs) = 0;
  virtual TInstanceIDs GetInstanceList() = 0;
  virtual std::uint16_t GetInstanceIDByName(const std::string& Name_, std::uint16_t ParentID) = 0;
  virtual TInstanceIDs GetInstancesByModuleID(const std::string& ModuleID) = 0;
  virtual bool IsInstanceCompatible(std::uint16_t InstanceID, std::uint16_t ParentInstanceID) = 0;
  virtual TInstanceIDs GetCompatibleInstances(std::uint16_t InstanceID) = 0;

  static const zel::ServiceInfo& Service();
  static std::shared_ptr<IZELInstanceManager> Bind(std::shared_ptr<zel::TZELRio> rio);
};

// The operations: each one's name and parameter names, once. Their types are the methods
// above; the table, the typed calls and the simulator all start from these handles.
namespace ops {
inline constexpr zel::Op<&IZELInstanceManager::CreateInstance> CreateInstance{"CreateInstance", {"ModuleID"}};
inline constexpr zel::Op<&IZELInstanceManager::CreateInstanceEx> CreateInstanceEx{"CreateInstanceEx",
                                                                                  {"ModuleID", "InstanceID"}};
inline constexpr zel::Op<&IZELInstanceManager::DeleteInstance> DeleteInstance{"DeleteInstance", {"InstanceID"}};
inline constexpr zel::Op<&IZELInstanceManager::ConnectModuleInstances> ConnectModuleInstances{"ConnectModuleInstances",
                                                                                              {"ModuleID"}};
inline constexpr zel::Op<&IZELInstanceManager::DisconnectModuleInstances> DisconnectModuleInstances{
    "DisconnectModuleInstances", {"ModuleID"}};
inline constexpr zel::Op<&IZELInstanceManager::InstanceExists> InstanceExists{"InstanceExists", {"InstanceID"}};
inline constexpr zel::Op<&IZELInstanceManager::CheckInstance> CheckInstance{"CheckInstance", {"InstanceID"}};
inline constexpr zel::Op<&IZELInstanceManager::GetInstance> GetInstance{"GetInstance", {"InstanceID"}};
inline constexpr zel::Op<&IZELInstanceManager::GetInstances> GetInstances{"GetInstances", {"InstanceIDs"}};
inline constexpr zel::Op<&IZELInstanceManager::GetInstanceList> GetInstanceList{"GetInstanceList"};
inline constexpr zel::Op<&IZELInstanceManager::GetInstanceIDByName> GetInstanceIDByName{
    "GetInstanceIDByName", {zel::renamed("Name_", "Name"), "ParentID"}};
inline constexpr zel::Op<&IZELInstanceManager::GetInstancesByModuleID> GetInstancesByModuleID{"GetInstancesByModuleID",
                                                                                              {"ModuleID"}};
inline constexpr zel::Op<&IZELInstanceManager::IsInstanceCompatible> IsInstanceCompatible{
    "IsInstanceCompatible", {"InstanceID", "ParentInstanceID"}};
inline constexpr zel::Op<&IZELInstanceManager::GetCompatibleInstances> GetCompatibleInstances{"GetCompatibleInstances",
                                                                                              {"InstanceID"}};
}  // namespace ops

template <>
struct zel::OperationsOf<IZELInstanceManager>
    : zel::OperationList<ops::CreateInstance, ops::CreateInstanceEx, ops::DeleteInstance, ops::ConnectModuleInstances,
                         ops::DisconnectModuleInstances, ops::InstanceExists, ops::CheckInstance, ops::GetInstance,
                         ops::GetInstances, ops::GetInstanceList, ops::GetInstanceIDByName, ops::GetInstancesByModuleID,
                         ops::IsInstanceCompatible, ops::GetCompatibleInstances> {};

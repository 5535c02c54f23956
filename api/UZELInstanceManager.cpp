/*
 * Implements the client side of the instance service and describes its records. An instance holds
 * its module description through a base pointer, so the descriptions come in two forms, and
 * soapDynamic picks the one that fits the actual object. Calls take the usual path from the
 * adapter's overrides through the ops handles to the proxy.
 */
#include "UZELInstanceManager.h"

#include "ServiceAdapter.h"

using zel::field;
using ID = std::uint16_t;
using ModuleInformation = UZELInstanceManager::TZELModuleInformation;

// Covers only the three members of the base; the extended record has a description of its own
// further down.
const zel::TypeInfo& TZELBasicModuleInformation::soapType() {
  return zel::recordType<TZELBasicModuleInformation>("TZELBasicModuleInformation",
                                                     field<&TZELBasicModuleInformation::ModuleID>("ModuleID"),
                                                     field<&TZELBasicModuleInformation::ModuleName>("ModuleName"),
                                                     field<&TZELBasicModuleInformation::ModuleType>("ModuleType"));
}

// Returns a description together with the address it applies to. The two must match, because a
// void pointer no longer tells which class it was made from.
std::pair<const zel::TypeInfo*, const void*> TZELBasicModuleInformation::soapDynamic(
    const TZELBasicModuleInformation* object) {
  // The cast works at run time because the base has a virtual destructor. It gives null for a
  // plain base object and also for a null pointer, so both go on to the return below.
  if (const auto* extended = dynamic_cast<const ModuleInformation*>(object))
    return {&ModuleInformation::soapType(), extended};
  // A null object comes out as the base description with a null address, so whoever uses the pair
  // has to expect that.
  return {&soapType(), object};
}

// Names the base as a second template argument, yet lists all nine fields: the three inherited
// ones first, then the six of its own. A field added to the base therefore has to be added in both
// descriptions.
const zel::TypeInfo& ModuleInformation::soapType() {
  return zel::derivedRecordType<ModuleInformation, TZELBasicModuleInformation>(
      "TZELModuleInformation", field<&ModuleInformation::ModuleID>("ModuleID"),
      field<&ModuleInformation::ModuleName>("ModuleName"), field<&ModuleInformation::ModuleType>("ModuleType"),
      field<&ModuleInformation::ParentRequirements>("ParentRequirements"),
      field<&ModuleInformation::ChildRequirements>("ChildRequirements"),
      field<&ModuleInformation::Implemented>("Implemented"), field<&ModuleInformation::Vendor>("Vendor"),
      field<&ModuleInformation::Aliases>("Aliases"), field<&ModuleInformation::LibraryID>("LibraryID"));
}

// ModuleInfo is declared as a pointer to the base record, so this description alone does not
// reveal that the extended one may be behind it.
const zel::TypeInfo& TZELInstance::soapType() {
  return zel::recordType<TZELInstance>(
      "TZELInstance", field<&TZELInstance::InstanceID>("InstanceID"), field<&TZELInstance::ParentID>("ParentID"),
      field<&TZELInstance::NeedParent>("NeedParent"), field<&TZELInstance::ChildrenIDs>("ChildrenIDs"),
      field<&TZELInstance::InstanceStatus>("InstanceStatus"), field<&TZELInstance::LastChange>("LastChange"),
      field<&TZELInstance::ModuleInfo>("ModuleInfo"));
}

const zel::ServiceInfo& IZELInstanceManager::Service() {
  // The extended module record is registered explicitly, since no field or operation of this
  // service mentions it by type.
  static const zel::ServiceInfo service =
      zel::ServiceBuilder("IZELInstanceManager")
          .registers({&TZELInstance::soapType, &zel::typeOf<TZELModuleType>, &TZELBasicModuleInformation::soapType,
                      &ModuleInformation::soapType})
          .operations<IZELInstanceManager>()
          .build();
  return service;
}

namespace {

class InstanceManager final : public zel::ServiceAdapter<IZELInstanceManager> {
 public:
  using ServiceAdapter::ServiceAdapter;
  ID CreateInstance(const std::string& ModuleID) override { return call(ops::CreateInstance, ModuleID); }
  ID CreateInstanceEx(const std::string& ModuleID, ID InstanceID) override {
    return call(ops::CreateInstanceEx, ModuleID, InstanceID);
  }
  void DeleteInstance(ID InstanceID) override { call(ops::DeleteInstance, InstanceID); }
  void ConnectModuleInstances(const std::string& ModuleID) override { call(ops::ConnectModuleInstances, ModuleID); }
  void DisconnectModuleInstances(const std::string& ModuleID) override {
    call(ops::DisconnectModuleInstances, ModuleID);
  }
  bool InstanceExists(ID InstanceID) override { return call(ops::InstanceExists, InstanceID); }
  void CheckInstance(ID InstanceID) override { call(ops::CheckInstance, InstanceID); }
  // The caller owns the instance, and through it the module description in ModuleInfo.
  std::unique_ptr<TZELInstance> GetInstance(ID InstanceID) override { return call(ops::GetInstance, InstanceID); }
  TZELInstances GetInstances(const TInstanceIDs& InstanceIDs) override { return call(ops::GetInstances, InstanceIDs); }
  TInstanceIDs GetInstanceList() override { return call(ops::GetInstanceList); }
  ID GetInstanceIDByName(const std::string& Name_, ID ParentID) override {
    return call(ops::GetInstanceIDByName, Name_, ParentID);
  }
  TInstanceIDs GetInstancesByModuleID(const std::string& ModuleID) override {
    return call(ops::GetInstancesByModuleID, ModuleID);
  }
  // The possible child comes first and the parent second. Both are plain 16-bit IDs, so the
  // compiler does not notice a swap.
  bool IsInstanceCompatible(ID InstanceID, ID ParentInstanceID) override {
    return call(ops::IsInstanceCompatible, InstanceID, ParentInstanceID);
  }
  TInstanceIDs GetCompatibleInstances(ID InstanceID) override { return call(ops::GetCompatibleInstances, InstanceID); }
};

}  // namespace

std::shared_ptr<IZELInstanceManager> IZELInstanceManager::Bind(std::shared_ptr<zel::TZELRio> rio) {
  return std::make_shared<InstanceManager>(std::move(rio));
}

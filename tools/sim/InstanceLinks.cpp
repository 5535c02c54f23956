/*
 * Keeps the connections between module instances and builds the record that describes one. A
 * connection is stored once, as the child's parent ID; children are found by searching all
 * instances, so there is no second list to keep in step. Connecting checks the modules first, then
 * that no ring would arise, and only then changes anything.
 */
#include "InstanceLinks.h"

namespace zel::sim {

const Module& moduleOf(KernelData& data, ID id) { return data.modules.module(data.instances.at(id).module); }

bool instancesCompatible(KernelData& data, ID id, ID parent) {
  const Module& child = moduleOf(data, id);
  return id != parent && ModuleCatalogue::accepts(child, moduleOf(data, parent));
}

std::vector<ID> compatibleInstances(KernelData& data, ID id) {
  // The result is dropped: the call is there to fail on an unknown ID before the search.
  moduleOf(data, id);
  std::vector<ID> ids;
  for (const auto& [other, instance] : data.instances)
    if (instancesCompatible(data, id, other)) ids.push_back(other);
  return ids;
}

// Climbs from id's parent until 0, so id does not count as below itself. With #3 under #2 under
// #1, asking for #3 below #1 visits 2, then 1, and gives true. The climb ends only because
// connectInstance lets no ring arise.
bool connectedBelow(KernelData& data, ID id, ID above) {
  for (ID at = data.instances.at(id).parent; at != 0; at = data.instances.at(at).parent)
    if (at == above) return true;
  return false;
}

void connectInstance(KernelData& data, ID id, ID parent) {
  const std::string what =
      "instance #" + std::to_string(id) + " cannot be connected to instance #" + std::to_string(parent);
  if (!instancesCompatible(data, id, parent)) serverFault(what + ": its module does not accept that one's");
  // Note the swapped order: the question is whether the new parent already hangs below this
  // instance. With #3 under #2, connecting #2 to #3 would close a ring.
  if (connectedBelow(data, parent, id)) serverFault(what + ": that one is connected below it");
  Instance& instance = data.instances.at(id);
  // An earlier parent is simply replaced; no disconnect is needed first.
  instance.parent = parent;
  instance.lastChange = now();
}

void disconnectInstance(KernelData& data, ID id) {
  Instance& instance = data.instances.at(id);
  // Already unconnected: lastChange stays as it was.
  if (instance.parent == 0) return;
  instance.parent = 0;
  instance.lastChange = now();
}

std::vector<ID> connectedChildren(const KernelData& data, ID id) {
  std::vector<ID> ids;
  for (const auto& [child, instance] : data.instances)
    if (instance.parent == id) ids.push_back(child);
  return ids;
}

std::vector<ID> instancesOf(KernelData& data, const std::string& module) {
  data.modules.module(module);
  std::vector<ID> ids;
  for (const auto& [id, instance] : data.instances)
    if (instance.module == module) ids.push_back(id);
  return ids;
}

std::unique_ptr<TZELInstance> instanceRecord(KernelData& data, ID id) {
  const Instance& instance = data.instances.at(id);
  const auto& m = *moduleOf(data, id).record;
  auto r = std::make_unique<TZELInstance>();
  r->InstanceID = id;
  r->ParentID = instance.parent;
  // True as soon as the module lists one parent requirement, whether or not a parent is connected.
  r->NeedParent = !m.ParentRequirements.empty();
  r->ChildrenIDs = connectedChildren(data, id);
  r->InstanceStatus = instance.status;
  r->LastChange = instance.lastChange;
  auto info = std::make_unique<UZELInstanceManager::TZELModuleInformation>();
  info->ModuleID = m.ModuleID;
  info->ModuleName = m.ModuleName;
  info->ModuleType = m.ModuleType;
  info->ParentRequirements = m.ParentRequirements;
  info->ChildRequirements = m.ChildRequirements;
  info->Implemented = m.Implemented;
  info->Vendor = m.Vendor;
  info->Aliases = m.Aliases;
  info->LibraryID = m.LibraryID;
  r->ModuleInfo = std::move(info);
  return r;
}

}  // namespace zel::sim

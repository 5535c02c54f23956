#include "Handlers.h"
#include "tools/sim/InstanceLinks.h"

#include "api/UZELInstanceManager.h"

namespace zel::sim {
namespace {

// A new instance of the module, named after it at the root; its status variables unbound.
ID create(KernelData& data, const std::string& module, ID id) {
  const std::string name = data.modules.module(module).record->ModuleName;
  data.checkFree(id);
  Instance instance;
  instance.module = module;
  instance.lastChange = now();
  data.instances.add(id, name, 0, std::move(instance));
  return id;
}

}  // namespace

void addInstanceHandlers(Dispatcher& dispatch, KernelData& data) {
  auto& instances = data.instances;
  dispatch.on(ops::CreateInstance, [&data](const std::string& module) {
    data.modules.module(module);
    return create(data, module, data.freeId());
  });
  dispatch.on(ops::CreateInstanceEx, [&data](const std::string& module, ID id) { return create(data, module, id); });
  // One that others are connected to stays; so does one with objects below it in the tree.
  dispatch.on(ops::DeleteInstance, [&data](ID id) {
    data.instances.at(id);
    const std::vector<ID> children = connectedChildren(data, id);
    if (!children.empty())
      serverFault("instance #" + std::to_string(id) + " cannot be deleted: instance #" +
                  std::to_string(children.front()) + " is connected to it");
    data.instances.erase(id);
  });
  // Every instance of the module without a parent goes to the first instance that its
  // module accepts and that is not connected below it, if there is one.
  dispatch.on(ops::ConnectModuleInstances, [&data](const std::string& module) {
    for (const ID id : instancesOf(data, module)) {
      if (data.instances.at(id).parent != 0) continue;
      for (const ID parent : compatibleInstances(data, id))
        if (!connectedBelow(data, parent, id)) {
          connectInstance(data, id, parent);
          break;
        }
    }
  });
  dispatch.on(ops::DisconnectModuleInstances, [&data](const std::string& module) {
    for (const ID id : instancesOf(data, module)) disconnectInstance(data, id);
  });
  dispatch.on(ops::InstanceExists, [&instances](ID id) { return instances.contains(id); });
  dispatch.on(ops::CheckInstance, [&instances](ID id) { instances.at(id); });
  dispatch.on(ops::GetInstance, [&data](ID id) { return instanceRecord(data, id); });
  dispatch.on(ops::GetInstances, [&data](const TInstanceIDs& ids) {
    TZELInstances out;
    for (const ID id : ids) out.push_back(instanceRecord(data, id));
    return out;
  });
  dispatch.on(ops::GetInstanceList, [&instances] {
    TInstanceIDs ids;
    for (const auto& [id, instance] : instances) ids.push_back(id);
    return ids;
  });
  dispatch.on(ops::GetInstanceIDByName,
              [&instances](const std::string& name, ID parent) { return instances.named(name, parent); });
  dispatch.on(ops::GetInstancesByModuleID, [&data](const std::string& module) { return instancesOf(data, module); });
  dispatch.on(ops::IsInstanceCompatible, [&data](ID id, ID parent) {
    data.instances.at(parent);
    return instancesCompatible(data, id, parent);
  });
  dispatch.on(ops::GetCompatibleInstances, [&data](ID id) { return compatibleInstances(data, id); });
}

}  // namespace zel::sim

#include "Handlers.h"
#include "tools/sim/InstanceLinks.h"

#include "api/UZELDataHandler.h"

namespace zel::sim {

// An instance's parent is the instance it is connected to; its parents are that one and the
// ones above it, nearest first.
void addDataHandlerHandlers(Dispatcher& dispatch, KernelData& data) {
  auto& instances = data.instances;
  dispatch.on(ops::ConnectInstance, [&data](ID id, ID parent) { connectInstance(data, id, parent); });
  dispatch.on(ops::DisconnectInstance, [&data](ID id) { disconnectInstance(data, id); });
  dispatch.on(ops::HasInstanceParent, [&instances](ID id) { return instances.at(id).parent != 0; });
  dispatch.on(ops::GetInstanceParentID, [&instances](ID id) { return instances.at(id).parent; });
  dispatch.on(ops::GetInstanceParentIDs, [&instances](ID id) {
    TInstanceIDs ids;
    for (ID above = instances.at(id).parent; above != 0; above = instances.at(above).parent) ids.push_back(above);
    return ids;
  });
  dispatch.on(ops::HasInstanceChildren, [&data](ID id) {
    data.instances.at(id);
    return !connectedChildren(data, id).empty();
  });
  dispatch.on(ops::GetInstanceChildrenIDs, [&data](ID id) {
    data.instances.at(id);
    return connectedChildren(data, id);
  });
}

}  // namespace zel::sim

/*
 * Carries calls on the data handler interface to the kernel through a proxy. Bind wraps the proxy
 * in an adapter and returns it as the interface; each override then passes its arguments, with the
 * matching handle from ops, to the adapter's call, which forwards them to the proxy.
 */
#include "UZELDataHandler.h"

#include "ServiceAdapter.h"

using ID = std::uint16_t;

// The only type this unit registers is the list TInstanceIDs, which needs no table entry.
const zel::ServiceInfo& IZELDataHandler::Service() {
  // Built on the first call and kept until the program ends, so the returned reference stays valid
  // and later calls get the same object.
  static const zel::ServiceInfo service = zel::ServiceBuilder("IZELDataHandler").operations<IZELDataHandler>().build();
  return service;
}

namespace {

class DataHandler final : public zel::ServiceAdapter<IZELDataHandler> {
 public:
  using ServiceAdapter::ServiceAdapter;
  // The ops:: prefix is needed: inside this class the bare name means the method.
  void ConnectInstance(ID InstanceID, ID ParentID) override { call(ops::ConnectInstance, InstanceID, ParentID); }
  void DisconnectInstance(ID InstanceID) override { call(ops::DisconnectInstance, InstanceID); }
  bool HasInstanceParent(ID InstanceID) override { return call(ops::HasInstanceParent, InstanceID); }
  ID GetInstanceParentID(ID InstanceID) override { return call(ops::GetInstanceParentID, InstanceID); }
  TInstanceIDs GetInstanceParentIDs(ID InstanceID) override { return call(ops::GetInstanceParentIDs, InstanceID); }
  bool HasInstanceChildren(ID InstanceID) override { return call(ops::HasInstanceChildren, InstanceID); }
  TInstanceIDs GetInstanceChildrenIDs(ID InstanceID) override { return call(ops::GetInstanceChildrenIDs, InstanceID); }
};

}  // namespace

std::shared_ptr<IZELDataHandler> IZELDataHandler::Bind(std::shared_ptr<zel::TZELRio> rio) {
  return std::make_shared<DataHandler>(std::move(rio));
}

#include "UZELDataHandler.h"

#include "ServiceAdapter.h"

using zel::in;
using ID = std::uint16_t;

// The only type this unit registers is the list TInstanceIDs, which needs no table entry.
// The operations, each with its name and signature once: the table below and the typed
// methods both refer to these.
namespace ops {
constexpr zel::Op<void(ID, ID)> ConnectInstance{"ConnectInstance"};
constexpr zel::Op<void(ID)> DisconnectInstance{"DisconnectInstance"};
constexpr zel::Op<bool(ID)> HasInstanceParent{"HasInstanceParent"};
constexpr zel::Op<ID(ID)> GetInstanceParentID{"GetInstanceParentID"};
constexpr zel::Op<TInstanceIDs(ID)> GetInstanceParentIDs{"GetInstanceParentIDs"};
constexpr zel::Op<bool(ID)> HasInstanceChildren{"HasInstanceChildren"};
constexpr zel::Op<TInstanceIDs(ID)> GetInstanceChildrenIDs{"GetInstanceChildrenIDs"};
}  // namespace ops

const zel::ServiceInfo& IZELDataHandler::Service() {
  static const zel::ServiceInfo service = zel::ServiceBuilder("IZELDataHandler")
                                              .op(ops::ConnectInstance, in("InstanceID"), in("ParentID"))
                                              .op(ops::DisconnectInstance, in("InstanceID"))
                                              .op(ops::HasInstanceParent, in("InstanceID"))
                                              .op(ops::GetInstanceParentID, in("InstanceID"))
                                              .op(ops::GetInstanceParentIDs, in("InstanceID"))
                                              .op(ops::HasInstanceChildren, in("InstanceID"))
                                              .op(ops::GetInstanceChildrenIDs, in("InstanceID"))
                                              .build();
  return service;
}

namespace {

class DataHandler final : public zel::ServiceAdapter<IZELDataHandler> {
 public:
  using ServiceAdapter::ServiceAdapter;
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

#include "UZELDataHandler.h"

#include "ServiceAdapter.h"

using zel::in;
using ID = std::uint16_t;

// The only type this unit registers is the list TInstanceIDs, which needs no table entry.
const zel::ServiceInfo& IZELDataHandler::Service() {
  static const zel::ServiceInfo service =
      zel::ServiceBuilder("IZELDataHandler")
          .op<void>("ConnectInstance", in<ID>("InstanceID"), in<ID>("ParentID"))
          .op<void>("DisconnectInstance", in<ID>("InstanceID"))
          .op<bool>("HasInstanceParent", in<ID>("InstanceID"))
          .op<ID>("GetInstanceParentID", in<ID>("InstanceID"))
          .op<TInstanceIDs>("GetInstanceParentIDs", in<ID>("InstanceID"))
          .op<bool>("HasInstanceChildren", in<ID>("InstanceID"))
          .op<TInstanceIDs>("GetInstanceChildrenIDs", in<ID>("InstanceID"))
          .build();
  return service;
}

namespace {

class DataHandler final : public zel::ServiceAdapter<IZELDataHandler> {
 public:
  using ServiceAdapter::ServiceAdapter;
  void ConnectInstance(ID InstanceID, ID ParentID) override { call<void>("ConnectInstance", InstanceID, ParentID); }
  void DisconnectInstance(ID InstanceID) override { call<void>("DisconnectInstance", InstanceID); }
  bool HasInstanceParent(ID InstanceID) override { return call<bool>("HasInstanceParent", InstanceID); }
  ID GetInstanceParentID(ID InstanceID) override { return call<ID>("GetInstanceParentID", InstanceID); }
  TInstanceIDs GetInstanceParentIDs(ID InstanceID) override {
    return call<TInstanceIDs>("GetInstanceParentIDs", InstanceID);
  }
  bool HasInstanceChildren(ID InstanceID) override { return call<bool>("HasInstanceChildren", InstanceID); }
  TInstanceIDs GetInstanceChildrenIDs(ID InstanceID) override {
    return call<TInstanceIDs>("GetInstanceChildrenIDs", InstanceID);
  }
};

}  // namespace

std::shared_ptr<IZELDataHandler> IZELDataHandler::Bind(std::shared_ptr<zel::TZELRio> rio) {
  return std::make_shared<DataHandler>(std::move(rio));
}

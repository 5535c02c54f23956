// The kernel's data handler: connects instances to parent instances and answers questions
// about parents and children.
#pragma once

#include "UZELTypes.h"
#include "client/Service.h"
#include "ServiceInterface.h"

#include <memory>

class IZELDataHandler : public zel::IService {
 public:
  virtual void ConnectInstance(std::uint16_t InstanceID, std::uint16_t ParentID) = 0;
  virtual void DisconnectInstance(std::uint16_t InstanceID) = 0;
  virtual bool HasInstanceParent(std::uint16_t InstanceID) = 0;
  virtual std::uint16_t GetInstanceParentID(std::uint16_t InstanceID) = 0;
  virtual TInstanceIDs GetInstanceParentIDs(std::uint16_t InstanceID) = 0;
  virtual bool HasInstanceChildren(std::uint16_t InstanceID) = 0;
  virtual TInstanceIDs GetInstanceChildrenIDs(std::uint16_t InstanceID) = 0;

  static const zel::ServiceInfo& Service();
  static std::shared_ptr<IZELDataHandler> Bind(std::shared_ptr<zel::TZELRio> rio);
};

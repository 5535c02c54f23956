// The kernel's data handler: connects instances to parent instances and answers questions
// about parents and children.
#pragma once

#include "ServiceInterface.h"
#include "UZELTypes.h"
#include "client/types/Operation.h"
#include "client/types/Service.h"

#include <memory>

// Callers hold only this abstract type; the class that implements it is local to the .cpp and is
// reached through Bind. A new operation needs matching edits in four places: a method here, a
// handle in ops, an entry in the list at the end, and an override in the .cpp, without which Bind
// no longer compiles.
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
  // Takes shared ownership of the proxy, so the caller may drop its own pointer while the
  // interface is in use.
  static std::shared_ptr<IZELDataHandler> Bind(std::shared_ptr<zel::TZELRio> rio);
};

// The operations: each one's name and parameter names, once. Their types are the methods
// above; the table, the typed calls and the simulator all start from these handles.
namespace ops {
// The parameter names follow the order of the method's parameters: "InstanceID" belongs to the
// first and "ParentID" to the second. They are plain strings, so renaming a parameter in the class
// does not change them.
inline constexpr zel::Op<&IZELDataHandler::ConnectInstance> ConnectInstance{"ConnectInstance",
                                                                            {"InstanceID", "ParentID"}};
inline constexpr zel::Op<&IZELDataHandler::DisconnectInstance> DisconnectInstance{"DisconnectInstance", {"InstanceID"}};
inline constexpr zel::Op<&IZELDataHandler::HasInstanceParent> HasInstanceParent{"HasInstanceParent", {"InstanceID"}};
inline constexpr zel::Op<&IZELDataHandler::GetInstanceParentID> GetInstanceParentID{"GetInstanceParentID",
                                                                                    {"InstanceID"}};
inline constexpr zel::Op<&IZELDataHandler::GetInstanceParentIDs> GetInstanceParentIDs{"GetInstanceParentIDs",
                                                                                      {"InstanceID"}};
inline constexpr zel::Op<&IZELDataHandler::HasInstanceChildren> HasInstanceChildren{"HasInstanceChildren",
                                                                                    {"InstanceID"}};
inline constexpr zel::Op<&IZELDataHandler::GetInstanceChildrenIDs> GetInstanceChildrenIDs{"GetInstanceChildrenIDs",
                                                                                          {"InstanceID"}};
}  // namespace ops

// Ties the interface to its handles, so it has to come after them. Its seven entries stand in the
// order of the methods in the class.
template <>
struct zel::OperationsOf<IZELDataHandler>
    : zel::OperationList<ops::ConnectInstance, ops::DisconnectInstance, ops::HasInstanceParent,
                         ops::GetInstanceParentID, ops::GetInstanceParentIDs, ops::HasInstanceChildren,
                         ops::GetInstanceChildrenIDs> {};

/*
 * Implements the client side of the object tree service and describes its one record type. Bind
 * creates an ObjectManager around a connection object, and each method forwards its arguments, in
 * their declared order, with the handle of the same name. The proxy keeps no copy of the tree: its
 * methods store nothing, so each question about an object is a new call. Service builds the
 * description from the same handles, which keeps the table and the typed calls in step.
 */
#include "UZELObjectManager.h"

#include "ServiceAdapter.h"

using zel::field;
using Id = std::uint16_t;  // not "ID": that is a parameter name of this service

// The entries follow the member order of the struct, with ParentID ahead of ObjectID. Keep the two
// in step when a field is added.
const zel::TypeInfo& TZELObject::soapType() {
  return zel::recordType<TZELObject>(
      "TZELObject", field<&TZELObject::ParentID>("ParentID"), field<&TZELObject::ObjectID>("ObjectID"),
      field<&TZELObject::ObjectName>("ObjectName"), field<&TZELObject::ObjectInfo>("ObjectInfo"),
      field<&TZELObject::ObjectSummary>("ObjectSummary"), field<&TZELObject::ObjectType>("ObjectType"),
      field<&TZELObject::ObjectPosition>("ObjectPosition"), field<&TZELObject::ObjectFlag>("ObjectFlag"),
      field<&TZELObject::IsPersistent>("IsPersistent"), field<&TZELObject::HasChildren>("HasChildren"),
      field<&TZELObject::ChildrenIDs>("ChildrenIDs"));
}

// A local static: the first call builds the description, later calls return the same object.
// TZELObjectType goes through typeOf because an enumeration has no soapType member.
const zel::ServiceInfo& IZELObjectManager::Service() {
  static const zel::ServiceInfo service = zel::ServiceBuilder("IZELObjectManager")
                                              .registers({&zel::typeOf<TZELObjectType>, &TZELObject::soapType})
                                              .operations<IZELObjectManager>()
                                              .build();
  return service;
}

namespace {

// Id is an alias of std::uint16_t, not a type of its own, so these methods override the ones
// declared with the full name. It also means that an ID and a position mix without a compiler
// error.
class ObjectManager final : public zel::ServiceAdapter<IZELObjectManager> {
 public:
  using ServiceAdapter::ServiceAdapter;
  Id RegisterNewObject(TZELObjectType ObjectType, bool Persistent) override {
    return call(ops::RegisterNewObject, ObjectType, Persistent);
  }
  void RegisterObject(TZELObjectType ObjectType) override { call(ops::RegisterObject, ObjectType); }
  void RegisterObjectEx(TZELObjectType ObjectType, Id ID) override { call(ops::RegisterObjectEx, ObjectType, ID); }
  void UnregisterObject(Id ID) override { call(ops::UnregisterObject, ID); }
  Id CreateCategory() override { return call(ops::CreateCategory); }
  Id CreateCategoryEx(Id ID) override { return call(ops::CreateCategoryEx, ID); }
  void DeleteCategory(Id ID) override { call(ops::DeleteCategory, ID); }
  bool CategoryExists(Id ID) override { return call(ops::CategoryExists, ID); }
  void CheckCategory(Id ID) override { call(ops::CheckCategory, ID); }
  TZELIDs GetCategoryList() override { return call(ops::GetCategoryList); }
  // The handle sends Name_ as "Name"; here only the position matters, name first and parent
  // second.
  Id GetCategoryIDByName(const std::string& Name_, Id ParentID) override {
    return call(ops::GetCategoryIDByName, Name_, ParentID);
  }
  // Two IDs of the same type: the object to move comes first, its new parent second. A swap
  // compiles.
  void SetParent(Id ID, Id ParentID) override { call(ops::SetParent, ID, ParentID); }
  void SetName(Id ID, const std::string& Name_) override { call(ops::SetName, ID, Name_); }
  void SetInfo(Id ID, const std::string& Info) override { call(ops::SetInfo, ID, Info); }
  void SetSummary(Id ID, const std::string& Summary) override { call(ops::SetSummary, ID, Summary); }
  void SetPosition(Id ID, std::uint16_t Position) override { call(ops::SetPosition, ID, Position); }
  bool HasFlag(Id ID, std::uint8_t Flag) override { return call(ops::HasFlag, ID, Flag); }
  // Flag has 8 bits while the record's ObjectFlag has 32. Passing an ObjectFlag value here would
  // cut it down: 256 becomes 0.
  void SetFlag(Id ID, std::uint8_t Flag, bool Value) override { call(ops::SetFlag, ID, Flag, Value); }
  bool ObjectExists(Id ID) override { return call(ops::ObjectExists, ID); }
  void CheckObject(Id ID) override { call(ops::CheckObject, ID); }
  // One call fetches the whole record. Name, persistence and children also have single methods,
  // and reading several of those takes one call each, between which the object may change.
  std::unique_ptr<TZELObject> GetObject(Id ID) override { return call(ops::GetObject, ID); }
  TZELObjects GetObjects(const TZELIDs& IDs) override { return call(ops::GetObjects, IDs); }
  TZELIDs GetObjectList() override { return call(ops::GetObjectList); }
  Id GetObjectIDByName(const std::string& Name_, Id ParentID) override {
    return call(ops::GetObjectIDByName, Name_, ParentID);
  }
  Id GetObjectIDByNameEx(const std::string& Name_, Id ParentID, TZELObjectType ObjectType) override {
    return call(ops::GetObjectIDByNameEx, Name_, ParentID, ObjectType);
  }
  bool HasChildren(Id ID) override { return call(ops::HasChildren, ID); }
  bool IsChild(Id ID, Id Parent, bool Recursive) override { return call(ops::IsChild, ID, Parent, Recursive); }
  TZELIDs GetChildrenIDs(Id ID) override { return call(ops::GetChildrenIDs, ID); }
  bool IsPersistent(Id ID) override { return call(ops::IsPersistent, ID); }
  std::string GetName(Id ID) override { return call(ops::GetName, ID); }
  std::string GetLocation(Id ID) override { return call(ops::GetLocation, ID); }
  // Takes the whole list in one call, where a loop over GetLocation would make one call for each
  // ID.
  TStringArray GetLocations(const TZELIDs& IDs) override { return call(ops::GetLocations, IDs); }
};

}  // namespace

// The shared pointer is moved into the proxy, so the connection object stays alive at least as
// long as the proxy keeps it.
std::shared_ptr<IZELObjectManager> IZELObjectManager::Bind(std::shared_ptr<zel::TZELRio> rio) {
  return std::make_shared<ObjectManager>(std::move(rio));
}

#include "UZELObjectManager.h"

#include "ServiceAdapter.h"

using zel::field;
using zel::in;
using Id = std::uint16_t;  // not "ID": that is a parameter name of this service

const zel::TypeInfo& TZELObject::soapType() {
  return zel::recordType<TZELObject>(
      "TZELObject", field<&TZELObject::ParentID>("ParentID"), field<&TZELObject::ObjectID>("ObjectID"),
      field<&TZELObject::ObjectName>("ObjectName"), field<&TZELObject::ObjectInfo>("ObjectInfo"),
      field<&TZELObject::ObjectSummary>("ObjectSummary"), field<&TZELObject::ObjectType>("ObjectType"),
      field<&TZELObject::ObjectPosition>("ObjectPosition"), field<&TZELObject::ObjectFlag>("ObjectFlag"),
      field<&TZELObject::IsPersistent>("IsPersistent"), field<&TZELObject::HasChildren>("HasChildren"),
      field<&TZELObject::ChildrenIDs>("ChildrenIDs"));
}

const zel::ServiceInfo& IZELObjectManager::Service() {
  static const zel::ServiceInfo service =
      zel::ServiceBuilder("IZELObjectManager")
          .registers({&zel::typeOf<TZELObjectType>, &TZELObject::soapType})
          .op<Id>("RegisterNewObject", in<TZELObjectType>("ObjectType"), in<bool>("Persistent"))
          .op<void>("RegisterObject", in<TZELObjectType>("ObjectType"))
          .op<void>("RegisterObjectEx", in<TZELObjectType>("ObjectType"), in<Id>("ID"))
          .op<void>("UnregisterObject", in<Id>("ID"))
          .op<Id>("CreateCategory")
          .op<Id>("CreateCategoryEx", in<Id>("ID"))
          .op<void>("DeleteCategory", in<Id>("ID"))
          .op<bool>("CategoryExists", in<Id>("ID"))
          .op<void>("CheckCategory", in<Id>("ID"))
          .op<TZELIDs>("GetCategoryList")
          .op<Id>("GetCategoryIDByName", in<std::string>("Name_", "Name"), in<Id>("ParentID"))
          .op<void>("SetParent", in<Id>("ID"), in<Id>("ParentID"))
          .op<void>("SetName", in<Id>("ID"), in<std::string>("Name_", "Name"))
          .op<void>("SetInfo", in<Id>("ID"), in<std::string>("Info"))
          .op<void>("SetSummary", in<Id>("ID"), in<std::string>("Summary"))
          .op<void>("SetPosition", in<Id>("ID"), in<std::uint16_t>("Position"))
          .op<bool>("HasFlag", in<Id>("ID"), in<std::uint8_t>("Flag"))
          .op<void>("SetFlag", in<Id>("ID"), in<std::uint8_t>("Flag"), in<bool>("Value"))
          .op<bool>("ObjectExists", in<Id>("ID"))
          .op<void>("CheckObject", in<Id>("ID"))
          .op<std::unique_ptr<TZELObject>>("GetObject", in<Id>("ID"))
          .op<TZELObjects>("GetObjects", in<TZELIDs>("IDs"))
          .op<TZELIDs>("GetObjectList")
          .op<Id>("GetObjectIDByName", in<std::string>("Name_", "Name"), in<Id>("ParentID"))
          .op<Id>("GetObjectIDByNameEx", in<std::string>("Name_", "Name"), in<Id>("ParentID"),
                  in<TZELObjectType>("ObjectType"))
          .op<bool>("HasChildren", in<Id>("ID"))
          .op<bool>("IsChild", in<Id>("ID"), in<Id>("Parent"), in<bool>("Recursive"))
          .op<TZELIDs>("GetChildrenIDs", in<Id>("ID"))
          .op<bool>("IsPersistent", in<Id>("ID"))
          .op<std::string>("GetName", in<Id>("ID"))
          .op<std::string>("GetLocation", in<Id>("ID"))
          .op<TStringArray>("GetLocations", in<TZELIDs>("IDs"))
          .build();
  return service;
}

namespace {

class ObjectManager final : public zel::ServiceAdapter<IZELObjectManager> {
 public:
  using ServiceAdapter::ServiceAdapter;
  Id RegisterNewObject(TZELObjectType ObjectType, bool Persistent) override {
    return call<Id>("RegisterNewObject", ObjectType, Persistent);
  }
  void RegisterObject(TZELObjectType ObjectType) override { call<void>("RegisterObject", ObjectType); }
  void RegisterObjectEx(TZELObjectType ObjectType, Id ID) override { call<void>("RegisterObjectEx", ObjectType, ID); }
  void UnregisterObject(Id ID) override { call<void>("UnregisterObject", ID); }
  Id CreateCategory() override { return call<Id>("CreateCategory"); }
  Id CreateCategoryEx(Id ID) override { return call<Id>("CreateCategoryEx", ID); }
  void DeleteCategory(Id ID) override { call<void>("DeleteCategory", ID); }
  bool CategoryExists(Id ID) override { return call<bool>("CategoryExists", ID); }
  void CheckCategory(Id ID) override { call<void>("CheckCategory", ID); }
  TZELIDs GetCategoryList() override { return call<TZELIDs>("GetCategoryList"); }
  Id GetCategoryIDByName(const std::string& Name_, Id ParentID) override {
    return call<Id>("GetCategoryIDByName", Name_, ParentID);
  }
  void SetParent(Id ID, Id ParentID) override { call<void>("SetParent", ID, ParentID); }
  void SetName(Id ID, const std::string& Name_) override { call<void>("SetName", ID, Name_); }
  void SetInfo(Id ID, const std::string& Info) override { call<void>("SetInfo", ID, Info); }
  void SetSummary(Id ID, const std::string& Summary) override { call<void>("SetSummary", ID, Summary); }
  void SetPosition(Id ID, std::uint16_t Position) override { call<void>("SetPosition", ID, Position); }
  bool HasFlag(Id ID, std::uint8_t Flag) override { return call<bool>("HasFlag", ID, Flag); }
  void SetFlag(Id ID, std::uint8_t Flag, bool Value) override { call<void>("SetFlag", ID, Flag, Value); }
  bool ObjectExists(Id ID) override { return call<bool>("ObjectExists", ID); }
  void CheckObject(Id ID) override { call<void>("CheckObject", ID); }
  std::unique_ptr<TZELObject> GetObject(Id ID) override { return call<std::unique_ptr<TZELObject>>("GetObject", ID); }
  TZELObjects GetObjects(const TZELIDs& IDs) override { return call<TZELObjects>("GetObjects", IDs); }
  TZELIDs GetObjectList() override { return call<TZELIDs>("GetObjectList"); }
  Id GetObjectIDByName(const std::string& Name_, Id ParentID) override {
    return call<Id>("GetObjectIDByName", Name_, ParentID);
  }
  Id GetObjectIDByNameEx(const std::string& Name_, Id ParentID, TZELObjectType ObjectType) override {
    return call<Id>("GetObjectIDByNameEx", Name_, ParentID, ObjectType);
  }
  bool HasChildren(Id ID) override { return call<bool>("HasChildren", ID); }
  bool IsChild(Id ID, Id Parent, bool Recursive) override { return call<bool>("IsChild", ID, Parent, Recursive); }
  TZELIDs GetChildrenIDs(Id ID) override { return call<TZELIDs>("GetChildrenIDs", ID); }
  bool IsPersistent(Id ID) override { return call<bool>("IsPersistent", ID); }
  std::string GetName(Id ID) override { return call<std::string>("GetName", ID); }
  std::string GetLocation(Id ID) override { return call<std::string>("GetLocation", ID); }
  TStringArray GetLocations(const TZELIDs& IDs) override { return call<TStringArray>("GetLocations", IDs); }
};

}  // namespace

std::shared_ptr<IZELObjectManager> IZELObjectManager::Bind(std::shared_ptr<zel::TZELRio> rio) {
  return std::make_shared<ObjectManager>(std::move(rio));
}

// The kernel's object tree: registers objects of six types, keeps categories, and sets and
// reports each entry's parent, name, info, summary, position, flags and children.
#pragma once

#include "ServiceInterface.h"
#include "UZELTypes.h"
#include "client/types/Operation.h"
#include "client/types/Service.h"

#include <array>
#include <memory>
#include <string_view>

// The values run from 0 for otCategory to 5 for otMedia. They have a fixed 32-bit base and serve
// as indexes into the name table below, so append new types rather than insert them.
enum TZELObjectType : std::int32_t { otCategory, otInstance, otVariable, otScript, otEvent, otMedia };

// names[value] is the text of an enumerator: otScript is 3, and names[3] is "otScript". The array
// size is written out, so a seventh type needs the 6 raised as well as its text added.
template <>
struct zel::EnumTraits<TZELObjectType> {
  static constexpr std::string_view name = "TZELObjectType";
  static constexpr std::array<std::string_view, 6> names{"otCategory", "otInstance", "otVariable",
                                                         "otScript",   "otEvent",    "otMedia"};
};

using TZELIDs = std::vector<std::uint16_t>;

// A fresh record has ID 0, parent ID 0 and type otCategory. These are only the initial values, so
// they do not show that an actual category was read.
struct TZELObject {
  std::uint16_t ParentID = 0;  // the parent comes first on the wire, ahead of the object's own ID
  std::uint16_t ObjectID = 0;
  std::string ObjectName;
  std::string ObjectInfo;
  std::string ObjectSummary;
  TZELObjectType ObjectType = otCategory;
  std::uint16_t ObjectPosition = 0;
  // 32 bits wide, although HasFlag and SetFlag take an 8-bit Flag; do not pass this value to them.
  std::uint32_t ObjectFlag = 0;
  bool IsPersistent = false;
  // Carried separately from ChildrenIDs. Nothing in the struct keeps the two in agreement, so code
  // that fills a record by hand must set both.
  bool HasChildren = false;
  TZELIDs ChildrenIDs;
  static const zel::TypeInfo& soapType();
};
using TZELObjects = std::vector<std::unique_ptr<TZELObject>>;

// IDs, parent IDs and positions are all plain 16-bit unsigned numbers, so the compiler does not
// tell them apart and argument order needs care. A larger integer is reduced modulo 65536 on the
// way in: 65537 would arrive as 1.
class IZELObjectManager : public zel::IService {
 public:
  // Returns the ID of the object, unlike the other two register methods, which return nothing.
  // RegisterObjectEx takes the ID from the caller instead, and only this method has a Persistent
  // argument.
  virtual std::uint16_t RegisterNewObject(TZELObjectType ObjectType, bool Persistent) = 0;
  virtual void RegisterObject(TZELObjectType ObjectType) = 0;
  virtual void RegisterObjectEx(TZELObjectType ObjectType, std::uint16_t ID) = 0;
  virtual void UnregisterObject(std::uint16_t ID) = 0;
  virtual std::uint16_t CreateCategory() = 0;
  // Returns an ID even though the caller passes one in; use the returned value for later calls.
  virtual std::uint16_t CreateCategoryEx(std::uint16_t ID) = 0;
  virtual void DeleteCategory(std::uint16_t ID) = 0;
  virtual bool CategoryExists(std::uint16_t ID) = 0;
  virtual void CheckCategory(std::uint16_t ID) = 0;
  virtual TZELIDs GetCategoryList() = 0;
  // The name comes with a ParentID, so the lookup is tied to a place in the tree and the same name
  // can be asked for under different parents.
  virtual std::uint16_t GetCategoryIDByName(const std::string& Name_, std::uint16_t ParentID) = 0;
  virtual void SetParent(std::uint16_t ID, std::uint16_t ParentID) = 0;
  virtual void SetName(std::uint16_t ID, const std::string& Name_) = 0;
  virtual void SetInfo(std::uint16_t ID, const std::string& Info) = 0;
  virtual void SetSummary(std::uint16_t ID, const std::string& Summary) = 0;
  virtual void SetPosition(std::uint16_t ID, std::uint16_t Position) = 0;
  virtual bool HasFlag(std::uint16_t ID, std::uint8_t Flag) = 0;
  virtual void SetFlag(std::uint16_t ID, std::uint8_t Flag, bool Value) = 0;
  virtual bool ObjectExists(std::uint16_t ID) = 0;
  // Returns nothing, so its answer cannot be read as a value; use ObjectExists where a yes or no
  // is needed.
  virtual void CheckObject(std::uint16_t ID) = 0;
  // The caller owns the record. Check the pointer, since its type allows null.
  virtual std::unique_ptr<TZELObject> GetObject(std::uint16_t ID) = 0;
  // The signature does not promise one record for each requested ID or the same order, so match
  // results by their ObjectID rather than by index.
  virtual TZELObjects GetObjects(const TZELIDs& IDs) = 0;
  virtual TZELIDs GetObjectList() = 0;
  virtual std::uint16_t GetObjectIDByName(const std::string& Name_, std::uint16_t ParentID) = 0;
  // Adds the object type as a third condition to the arguments of GetObjectIDByName.
  virtual std::uint16_t GetObjectIDByNameEx(const std::string& Name_, std::uint16_t ParentID,
                                            TZELObjectType ObjectType) = 0;
  virtual bool HasChildren(std::uint16_t ID) = 0;
  // The first ID is the possible child, the second the possible parent. Both have the same type,
  // so a swapped call compiles and asks the opposite question.
  virtual bool IsChild(std::uint16_t ID, std::uint16_t Parent, bool Recursive) = 0;
  virtual TZELIDs GetChildrenIDs(std::uint16_t ID) = 0;
  virtual bool IsPersistent(std::uint16_t ID) = 0;
  virtual std::string GetName(std::uint16_t ID) = 0;
  virtual std::string GetLocation(std::uint16_t ID) = 0;
  // Returns bare strings without their IDs, unlike GetObjects, whose records carry their own.
  virtual TStringArray GetLocations(const TZELIDs& IDs) = 0;

  static const zel::ServiceInfo& Service();
  static std::shared_ptr<IZELObjectManager> Bind(std::shared_ptr<zel::TZELRio> rio);
};

// The operations: each one's name and parameter names, once. Their types are the methods
// above; the table, the typed calls and the simulator all start from these handles.
namespace ops {
// Each handle binds a method pointer to its texts at compile time. Names in ops repeat the method
// names, which is why code inside a class that has those methods must write the ops:: prefix.
inline constexpr zel::Op<&IZELObjectManager::RegisterNewObject> RegisterNewObject{"RegisterNewObject",
                                                                                  {"ObjectType", "Persistent"}};
inline constexpr zel::Op<&IZELObjectManager::RegisterObject> RegisterObject{"RegisterObject", {"ObjectType"}};
inline constexpr zel::Op<&IZELObjectManager::RegisterObjectEx> RegisterObjectEx{"RegisterObjectEx",
                                                                                {"ObjectType", "ID"}};
inline constexpr zel::Op<&IZELObjectManager::UnregisterObject> UnregisterObject{"UnregisterObject", {"ID"}};
inline constexpr zel::Op<&IZELObjectManager::CreateCategory> CreateCategory{"CreateCategory"};
inline constexpr zel::Op<&IZELObjectManager::CreateCategoryEx> CreateCategoryEx{"CreateCategoryEx", {"ID"}};
inline constexpr zel::Op<&IZELObjectManager::DeleteCategory> DeleteCategory{"DeleteCategory", {"ID"}};
inline constexpr zel::Op<&IZELObjectManager::CategoryExists> CategoryExists{"CategoryExists", {"ID"}};
inline constexpr zel::Op<&IZELObjectManager::CheckCategory> CheckCategory{"CheckCategory", {"ID"}};
inline constexpr zel::Op<&IZELObjectManager::GetCategoryList> GetCategoryList{"GetCategoryList"};
// Name_ is the C++ parameter and "Name" the wire name. The same mapping appears in each handle
// below that takes a Name_; leaving out renamed would give the parameter the single text "Name_".
inline constexpr zel::Op<&IZELObjectManager::GetCategoryIDByName> GetCategoryIDByName{
    "GetCategoryIDByName", {zel::renamed("Name_", "Name"), "ParentID"}};
inline constexpr zel::Op<&IZELObjectManager::SetParent> SetParent{"SetParent", {"ID", "ParentID"}};
// Here the renamed parameter stands second, because SetName takes the ID first, while the lookups
// by name take the name first.
inline constexpr zel::Op<&IZELObjectManager::SetName> SetName{"SetName", {"ID", zel::renamed("Name_", "Name")}};
inline constexpr zel::Op<&IZELObjectManager::SetInfo> SetInfo{"SetInfo", {"ID", "Info"}};
inline constexpr zel::Op<&IZELObjectManager::SetSummary> SetSummary{"SetSummary", {"ID", "Summary"}};
inline constexpr zel::Op<&IZELObjectManager::SetPosition> SetPosition{"SetPosition", {"ID", "Position"}};
inline constexpr zel::Op<&IZELObjectManager::HasFlag> HasFlag{"HasFlag", {"ID", "Flag"}};
inline constexpr zel::Op<&IZELObjectManager::SetFlag> SetFlag{"SetFlag", {"ID", "Flag", "Value"}};
inline constexpr zel::Op<&IZELObjectManager::ObjectExists> ObjectExists{"ObjectExists", {"ID"}};
inline constexpr zel::Op<&IZELObjectManager::CheckObject> CheckObject{"CheckObject", {"ID"}};
// The Windows headers define GetObject as a macro. Where they are included, the identifier may be
// rewritten, but the quoted operation name is not.
inline constexpr zel::Op<&IZELObjectManager::GetObject> GetObject{"GetObject", {"ID"}};
inline constexpr zel::Op<&IZELObjectManager::GetObjects> GetObjects{"GetObjects", {"IDs"}};
inline constexpr zel::Op<&IZELObjectManager::GetObjectList> GetObjectList{"GetObjectList"};
inline constexpr zel::Op<&IZELObjectManager::GetObjectIDByName> GetObjectIDByName{
    "GetObjectIDByName", {zel::renamed("Name_", "Name"), "ParentID"}};
inline constexpr zel::Op<&IZELObjectManager::GetObjectIDByNameEx> GetObjectIDByNameEx{
    "GetObjectIDByNameEx", {zel::renamed("Name_", "Name"), "ParentID", "ObjectType"}};
inline constexpr zel::Op<&IZELObjectManager::HasChildren> HasChildren{"HasChildren", {"ID"}};
// The second parameter is "Parent", not "ParentID" as in SetParent and the lookups by name; the
// text follows the method's own spelling.
inline constexpr zel::Op<&IZELObjectManager::IsChild> IsChild{"IsChild", {"ID", "Parent", "Recursive"}};
inline constexpr zel::Op<&IZELObjectManager::GetChildrenIDs> GetChildrenIDs{"GetChildrenIDs", {"ID"}};
inline constexpr zel::Op<&IZELObjectManager::IsPersistent> IsPersistent{"IsPersistent", {"ID"}};
inline constexpr zel::Op<&IZELObjectManager::GetName> GetName{"GetName", {"ID"}};
inline constexpr zel::Op<&IZELObjectManager::GetLocation> GetLocation{"GetLocation", {"ID"}};
// The parameter text is "IDs" for a list and "ID" for a single value, which is the only difference
// between this handle's parameter list and that of GetLocation.
inline constexpr zel::Op<&IZELObjectManager::GetLocations> GetLocations{"GetLocations", {"IDs"}};
}  // namespace ops

// Names all 32 operations in the order of the interface. IZELObjectManager::Service reads them
// through operations<IZELObjectManager>(), so a method with a handle but no entry here would be
// missing from the description. Each entry must already be declared, which is why this follows the
// ops block.
template <>
struct zel::OperationsOf<IZELObjectManager>
    : zel::OperationList<ops::RegisterNewObject, ops::RegisterObject, ops::RegisterObjectEx, ops::UnregisterObject,
                         ops::CreateCategory, ops::CreateCategoryEx, ops::DeleteCategory, ops::CategoryExists,
                         ops::CheckCategory, ops::GetCategoryList, ops::GetCategoryIDByName, ops::SetParent,
                         ops::SetName, ops::SetInfo, ops::SetSummary, ops::SetPosition, ops::HasFlag, ops::SetFlag,
                         ops::ObjectExists, ops::CheckObject, ops::GetObject, ops::GetObjects, ops::GetObjectList,
                         ops::GetObjectIDByName, ops::GetObjectIDByNameEx, ops::HasChildren, ops::IsChild,
                         ops::GetChildrenIDs, ops::IsPersistent, ops::GetName, ops::GetLocation, ops::GetLocations> {};

/*
 * Serves the object tree: categories, the fields that objects of every type share, such as name,
 * parent and flags, and lookups by name or place. The handlers work on data.tree, captured by
 * reference, so it has to outlive the dispatcher's use of them. Every creation ends in
 * addCategory, whichever operation asked for it, while registering and unregistering first pass
 * checkBare, which holds them to categories. Lookups cast to void are made only for the fault they
 * raise when the ID does not fit.
 */
#include "Handlers.h"

#include "api/UZELObjectManager.h"

#include <vector>

namespace zel::sim {
namespace {

// ObjectFlag holds 32 flags: Flag n is its bit n.
std::uint32_t flagBit(std::uint8_t flag) {
  // Shifting a 32-bit value by 32 or more is undefined, so the range is checked first: flag 31
  // gives 0x80000000, flag 32 a fault.
  if (flag > 31) serverFault("flag " + std::to_string(flag) + " is out of range (0 to 31)");
  return std::uint32_t{1} << flag;
}

// Registering adds a bare entry to the tree, which only a category can be: an object of any
// other type is whole only with its record, which its own service creates and deletes.
void checkBare(TZELObjectType type) {
  if (type != otCategory)
    serverFault("objects of type " + std::string(EnumTraits<TZELObjectType>::names.at(type)) +
                " are created and deleted through their own service");
}

// Hands back the ID it was given, so that a caller can pass tree.freeId() straight in and still
// answer with the ID chosen. Fields not set here keep TreeEntry's defaults.
ID addCategory(ObjectTree& tree, ID id, bool persistent = true) {
  TreeEntry entry;
  entry.type = otCategory;
  entry.persistent = persistent;
  tree.add(id, std::move(entry));
  return id;
}

}  // namespace

void addObjectManagerHandlers(Dispatcher& dispatch, KernelData& data) {
  ObjectTree& tree = data.tree;
  dispatch.on(ops::RegisterNewObject, [&tree](TZELObjectType type, bool persistent) {
    checkBare(type);
    return addCategory(tree, tree.freeId(), persistent);
  });
  dispatch.on(ops::RegisterObject, [&tree](TZELObjectType type) {
    checkBare(type);
    // The ID picked is dropped, as this operation has no answer; RegisterNewObject is the one that
    // returns it.
    addCategory(tree, tree.freeId());
  });
  dispatch.on(ops::RegisterObjectEx, [&tree](TZELObjectType type, ID id) {
    // The ID is tested before the type, so a request that is wrong in both gets the fault about
    // the ID.
    tree.checkFree(id);
    checkBare(type);
    addCategory(tree, id);
  });
  dispatch.on(ops::UnregisterObject, [&tree](ID id) {
    // The caller sends only an ID, so the type comes from the tree entry itself. Without this
    // check a script or variable could lose its entry while its record stayed behind.
    checkBare(tree.object(id).type);
    tree.remove(id);
  });

  dispatch.on(ops::CreateCategory, [&tree] { return addCategory(tree, tree.freeId()); });
  dispatch.on(ops::CreateCategoryEx, [&tree](ID id) { return addCategory(tree, id); });
  dispatch.on(ops::DeleteCategory, [&tree](ID id) {
    static_cast<void>(tree.at(id, otCategory));
    tree.remove(id);
  });
  dispatch.on(ops::CategoryExists, [&tree](ID id) { return tree.contains(id, otCategory); });
  dispatch.on(ops::CheckCategory, [&tree](ID id) { static_cast<void>(tree.at(id, otCategory)); });
  dispatch.on(ops::GetCategoryList, [&tree] { return tree.ofType(otCategory); });
  dispatch.on(ops::GetCategoryIDByName,
              [&tree](const std::string& name, ID parent) { return tree.named(name, parent, otCategory); });

  dispatch.on(ops::SetParent, [&tree](ID id, ID parent) { tree.setParent(id, parent); });
  dispatch.on(ops::SetName, [&tree](ID id, const std::string& name) { tree.object(id).name = name; });
  dispatch.on(ops::SetInfo, [&tree](ID id, const std::string& info) { tree.object(id).info = info; });
  dispatch.on(ops::SetSummary, [&tree](ID id, const std::string& summary) { tree.object(id).summary = summary; });
  dispatch.on(ops::SetPosition, [&tree](ID id, std::uint16_t position) { tree.object(id).position = position; });
  dispatch.on(ops::HasFlag, [&tree](ID id, std::uint8_t flag) { return (tree.object(id).flags & flagBit(flag)) != 0; });
  dispatch.on(ops::SetFlag, [&tree](ID id, std::uint8_t flag, bool value) {
    // Only the named bit changes: from binary 0101, setting flag 1 gives 0111 and clearing flag 0
    // gives 0100. flagBit faults before the assignment, so a flag out of range leaves the value as
    // it was.
    std::uint32_t& flags = tree.object(id).flags;
    flags = value ? flags | flagBit(flag) : flags & ~flagBit(flag);
  });

  dispatch.on(ops::ObjectExists, [&tree](ID id) { return tree.isObject(id); });
  dispatch.on(ops::CheckObject, [&tree](ID id) { static_cast<void>(tree.object(id)); });
  dispatch.on(ops::GetObject, [&tree](ID id) { return tree.record(id); });
  dispatch.on(ops::GetObjects, [&tree](const TZELIDs& ids) { return tree.records(ids); });
  dispatch.on(ops::GetObjectList, [&tree] { return tree.all(); });
  dispatch.on(ops::GetObjectIDByName, [&tree](const std::string& name, ID parent) { return tree.named(name, parent); });
  dispatch.on(ops::GetObjectIDByNameEx, [&tree](const std::string& name, ID parent, TZELObjectType type) {
    return tree.named(name, parent, type);
  });
  // The root's children are the objects at the top.
  dispatch.on(ops::HasChildren, [&tree](ID id) {
    // The lookup comes first so that a missing ID ends in a fault. It uses at, where IsChild uses
    // object, because the root is a valid argument here.
    static_cast<void>(tree.at(id));
    return !tree.children(id).empty();
  });
  dispatch.on(ops::IsChild, [&tree](ID id, ID parent, bool recursive) {
    static_cast<void>(tree.object(id));
    return tree.isChild(id, parent, recursive);
  });
  dispatch.on(ops::GetChildrenIDs, [&tree](ID id) {
    static_cast<void>(tree.at(id));
    return tree.children(id);
  });
  dispatch.on(ops::IsPersistent, [&tree](ID id) { return tree.object(id).persistent; });
  dispatch.on(ops::GetName, [&tree](ID id) { return tree.object(id).name; });
  dispatch.on(ops::GetLocation, [&tree](ID id) { return tree.location(id); });
  dispatch.on(ops::GetLocations, [&tree](const TZELIDs& ids) {
    TStringArray locations;
    for (const ID id : ids) locations.push_back(tree.location(id));
    return locations;
  });
}

}  // namespace zel::sim

/*
 * Keeps the tree as a map from ID to entry in which an entry knows its parent but not its
 * children. Children are therefore found by scanning the map, and paths and ancestry by climbing
 * parent by parent until ID 0, which the constructor puts in place. Those climbs end only if every
 * chain of parents reaches 0, so add and setParent check the new parent before they write it. The
 * map's order makes the ID lists and name searches run from the lowest ID up.
 */
#include "ObjectTree.h"

#include <algorithm>

namespace zel::sim {

ObjectTree::ObjectTree() { entries_[0] = TreeEntry{.type = otCategory, .name = "Root"}; }

std::string ObjectTree::noun(TZELObjectType type) {
  switch (type) {
    case otCategory:
      return "category";
    case otInstance:
      return "instance";
    case otVariable:
      return "variable";
    case otScript:
      return "script";
    case otEvent:
      return "event";
    case otMedia:
      return "media";
  }
  return "object";
}

TreeEntry& ObjectTree::at(ID id) {
  const auto it = entries_.find(id);
  if (it == entries_.end()) serverFault("object #" + std::to_string(id) + " does not exist");
  return it->second;
}

// The cast is sound only while the non-const lookup changes nothing: it uses find, which unlike
// operator[] inserts no entry for an unknown ID.
const TreeEntry& ObjectTree::at(ID id) const { return const_cast<ObjectTree*>(this)->at(id); }

TreeEntry& ObjectTree::object(ID id) {
  if (id == 0) serverFault("object #0 does not exist");
  return at(id);
}

const TreeEntry& ObjectTree::object(ID id) const { return const_cast<ObjectTree*>(this)->object(id); }

TreeEntry& ObjectTree::at(ID id, TZELObjectType type) {
  const auto it = entries_.find(id);
  // The root is stored as a category, so without the test for 0 a request for category 0 would
  // succeed.
  if (id == 0 || it == entries_.end() || it->second.type != type)
    serverFault(noun(type) + " #" + std::to_string(id) + " does not exist");
  return it->second;
}

bool ObjectTree::contains(ID id, TZELObjectType type) const {
  const auto it = entries_.find(id);
  return id != 0 && it != entries_.end() && it->second.type == type;
}

ID ObjectTree::freeId() const {
  // The counter is wider than ID: a 16-bit one would wrap from 65535 to 0 and the loop would never
  // end once all were taken.
  for (std::uint32_t id = 10000; id <= 0xFFFF; ++id)
    if (!entries_.contains(static_cast<ID>(id))) return static_cast<ID>(id);
  serverFault("no free ID");
}

void ObjectTree::checkFree(ID id) const {
  if (entries_.contains(id)) serverFault("ID " + std::to_string(id) + " is in use");
}

void ObjectTree::add(ID id, TreeEntry entry) {
  checkFree(id);
  // The parent is looked up before the insertion, so an entry naming itself as parent faults too.
  // Parent 0 passes, since this lookup accepts the root.
  static_cast<void>(at(entry.parent));
  entries_[id] = std::move(entry);
}

void ObjectTree::remove(ID id) {
  static_cast<void>(object(id));
  if (!children(id).empty()) serverFault("object #" + std::to_string(id) + " has children");
  entries_.erase(id);
}

void ObjectTree::setParent(ID id, ID parent) {
  TreeEntry& entry = object(id);
  static_cast<void>(at(parent));
  // Climbs from the new parent towards the root looking for id. With 10002 under 10001, moving
  // 10001 under 10002 meets 10001 on the first step and faults; otherwise the two would form a
  // ring that later climbs never leave.
  if (parent == id || isChild(parent, id, true))
    serverFault("object #" + std::to_string(id) + " cannot be put under itself");
  entry.parent = parent;
}

ID ObjectTree::named(const std::string& name, std::optional<ID> parent, std::optional<TZELObjectType> type) const {
  for (const auto& [id, e] : entries_)
    if (id != 0 && e.name == name && (!parent || e.parent == *parent) && (!type || e.type == *type)) return id;
  serverFault((type ? noun(*type) : std::string("object")) + " '" + name + "' not found" +
              (parent ? " under #" + std::to_string(*parent) : ""));
}

std::vector<ID> ObjectTree::children(ID id) const {
  std::vector<ID> ids;
  for (const auto& [child, e] : entries_)
    if (child != 0 && e.parent == id) ids.push_back(child);
  return ids;
}

std::vector<ID> ObjectTree::ofType(TZELObjectType type) const {
  std::vector<ID> ids;
  for (const auto& [id, e] : entries_)
    if (id != 0 && e.type == type) ids.push_back(id);
  return ids;
}

std::vector<ID> ObjectTree::all() const {
  std::vector<ID> ids;
  for (const auto& [id, e] : entries_)
    if (id != 0) ids.push_back(id);
  return ids;
}

bool ObjectTree::isChild(ID id, ID parent, bool recursive) const {
  static_cast<void>(at(parent));
  // A direct test stops after one step. With 10002 under 10001 under the root, isChild(10002, 0,
  // false) compares only 10001 and fails, while the recursive one goes on to 0 and succeeds. The
  // root itself is below nothing.
  for (ID at = id; at != 0;) {
    at = this->at(at).parent;
    if (at == parent) return true;
    if (!recursive) return false;
  }
  return false;
}

std::string ObjectTree::location(ID id) const {
  static_cast<void>(object(id));
  std::vector<const std::string*> names;
  // Collects the names from the object upwards, so they are joined in reverse below; the root's
  // own name is left out.
  for (ID at = id; at != 0; at = this->at(at).parent) names.push_back(&this->at(at).name);
  std::string text;
  for (auto it = names.rbegin(); it != names.rend(); ++it) {
    if (!text.empty()) text += '\\';
    text += **it;
  }
  return text;
}

std::unique_ptr<TZELObject> ObjectTree::record(ID id) const { return recordWith(id, children(id)); }

TZELObjects ObjectTree::records(const TZELIDs& ids) const {
  std::map<ID, std::vector<ID>> childrenOf;
  for (const auto& [child, e] : entries_)
    if (child != 0) childrenOf[e.parent].push_back(child);
  TZELObjects out;
  for (const ID id : ids) {
    const auto it = childrenOf.find(id);
    // An ID without children and an unknown one both get an empty list here; recordWith then
    // faults for the unknown one and for 0. The list is copied, so an ID asked for twice gets it
    // both times.
    out.push_back(recordWith(id, it == childrenOf.end() ? std::vector<ID>{} : it->second));
  }
  return out;
}

std::unique_ptr<TZELObject> ObjectTree::recordWith(ID id, std::vector<ID> childIDs) const {
  const TreeEntry& e = object(id);
  auto r = std::make_unique<TZELObject>();
  r->ParentID = e.parent;
  r->ObjectID = id;
  r->ObjectName = e.name;
  r->ObjectInfo = e.info;
  r->ObjectSummary = e.summary;
  r->ObjectType = e.type;
  r->ObjectPosition = e.position;
  r->ObjectFlag = e.flags;
  r->IsPersistent = e.persistent;
  r->ChildrenIDs = std::move(childIDs);
  r->HasChildren = !r->ChildrenIDs.empty();
  return r;
}

}  // namespace zel::sim

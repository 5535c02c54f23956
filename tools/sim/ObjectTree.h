// The simulated kernel's object tree: every object (category, instance, variable, script,
// event, media) has one entry here with its name, its parent and the rest of what the object
// manager reports. IDs are one space for all of them. The tables of each kind hold only what
// is their own.
#pragma once

#include "Fault.h"

#include "api/UZELObjectManager.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zel::sim {

using ID = std::uint16_t;

struct TreeEntry {
  TZELObjectType type = otCategory;
  std::string name{};
  ID parent = 0;
  std::string info{};
  std::string summary{};
  std::uint16_t position = 0;
  std::uint32_t flags = 0;
  bool persistent = true;
};

// ID 0 is the root: always there and taken, the top that objects hang under, and a parent
// whose children can be listed; but no object of its own, so that nothing can name, move,
// flag or remove it (the object manager answers "object #0 does not exist").
class ObjectTree {
 public:
  ObjectTree();

  // An object or the root, as a place in the tree; a fault "object #ID does not exist" when
  // there is none.
  [[nodiscard]] TreeEntry& at(ID id);
  [[nodiscard]] const TreeEntry& at(ID id) const;
  // An object proper, not the root; the same fault.
  [[nodiscard]] TreeEntry& object(ID id);
  [[nodiscard]] const TreeEntry& object(ID id) const;
  [[nodiscard]] bool isObject(ID id) const { return id != 0 && entries_.contains(id); }
  // An object of this type; a fault "<noun> #ID does not exist" for another.
  [[nodiscard]] TreeEntry& at(ID id, TZELObjectType type);
  [[nodiscard]] bool contains(ID id) const { return entries_.contains(id); }
  [[nodiscard]] bool contains(ID id, TZELObjectType type) const;

  // The lowest free ID from 10000 up, as the kernel hands them out.
  [[nodiscard]] ID freeId() const;
  // A fault when the ID is taken.
  void checkFree(ID id) const;
  // Adds an entry; the ID must be free and the parent must exist.
  void add(ID id, TreeEntry entry);
  // Removes an object without children; a fault for one that has some.
  void remove(ID id);
  // Moves an object under another; a fault when that would put it under itself.
  void setParent(ID id, ID parent);

  // The first object by ID with this name, under this parent when one is given and of this
  // type when one is given; a fault naming what was looked for when there is none.
  [[nodiscard]] ID named(const std::string& name, std::optional<ID> parent = {},
                         std::optional<TZELObjectType> type = {}) const;
  [[nodiscard]] std::vector<ID> children(ID id) const;
  // The objects (not the root), by ID.
  [[nodiscard]] std::vector<ID> ofType(TZELObjectType type) const;
  [[nodiscard]] std::vector<ID> all() const;
  // Whether id is below parent: directly, or at any depth when recursive.
  [[nodiscard]] bool isChild(ID id, ID parent, bool recursive) const;
  // The names from below the root down to the object, joined with "\".
  [[nodiscard]] std::string location(ID id) const;
  [[nodiscard]] std::unique_ptr<TZELObject> record(ID id) const;
  // The records of many, their children found in one pass over the tree rather than one per record.
  [[nodiscard]] TZELObjects records(const TZELIDs& ids) const;

  // "variable", "script", ... as the faults name an object of the type.
  static std::string noun(TZELObjectType type);

 private:
  [[nodiscard]] std::unique_ptr<TZELObject> recordWith(ID id, std::vector<ID> childIDs) const;
  std::map<ID, TreeEntry> entries_;
};

}  // namespace zel::sim

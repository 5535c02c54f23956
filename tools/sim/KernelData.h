// What the simulated kernel holds: its identity, its variables and scripts, and the IDs whose
// writes or runs fail. Filled from the data file (its format: tools/sim/KernelSim.h).
#pragma once

#include "Fault.h"
#include "Instance.h"
#include "MessageSessions.h"
#include "ModuleCatalogue.h"
#include "ObjectTree.h"

#include "api/UZELEventManager.h"
#include "api/UZELMediaManager.h"
#include "api/UZELScriptManager.h"
#include "api/UZELTimerPool.h"
#include "api/UZELVarTypes.h"
#include "tools/common/JsonValues.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace zel::sim {

// The kernel's clock, to the millisecond.
DateTime now();

struct Variable {
  bool useCustomProfile = false;
  std::unique_ptr<TZELVariable> record;  // VariableValue is always present
};

struct Script {
  std::string output;
  std::unique_ptr<TZELScript> record;
};

struct Event {
  std::unique_ptr<TZELEvent> record;
};

struct Media {
  std::unique_ptr<TZELMedia> record;
};

// The objects of one kind by ID, in ID order as the kernel lists them; the one place that
// looks them up and says which one is missing. Their names and places are the tree's.
template <class Object>
class ObjectTable {
 public:
  ObjectTable(ObjectTree& tree, TZELObjectType type) : tree_(tree), type_(type) {}

  // A fault "<noun> #ID does not exist" when there is none.
  Object& at(ID id) {
    const auto it = objects_.find(id);
    if (it == objects_.end()) serverFault(ObjectTree::noun(type_) + " #" + std::to_string(id) + " does not exist");
    return it->second;
  }

  // The first ID whose object matches; a fault with the message when none does.
  template <class Matches>
  ID find(Matches matches, const std::string& missing) const {
    for (const auto& [id, object] : objects_)
      if (matches(object)) return id;
    serverFault(missing);
  }

  // By name, and under a parent when one is given.
  ID named(const std::string& name, std::optional<ID> parent = {}) const { return tree_.named(name, parent, type_); }

  [[nodiscard]] bool contains(ID id) const { return objects_.contains(id); }
  // A new object in the tree and in the table: the ID must be free and the parent must exist.
  void add(ID id, std::string name, ID parent, Object object) {
    tree_.add(id, TreeEntry{.type = type_, .name = std::move(name), .parent = parent});
    objects_[id] = std::move(object);
  }
  void erase(ID id) {
    tree_.remove(id);
    objects_.erase(id);
  }
  [[nodiscard]] auto begin() const { return objects_.begin(); }
  [[nodiscard]] auto end() const { return objects_.end(); }

 private:
  ObjectTree& tree_;
  TZELObjectType type_;
  std::map<ID, Object> objects_;
};

// An object's place in the tree as the data file gives it ("name", "parent", "info", "summary",
// "position", "persistent"); its ID must be free and its parent listed before it.
TreeEntry entryFromData(const ObjectTree& tree, TZELObjectType type, ID id, const Json& o, const std::string& path);

struct KernelData {
  std::uint16_t version = 516;
  std::string kernelDir = "C:\\ZEL\\";
  std::int32_t runlevel = 1;
  std::string licensee;
  std::string liveUpdateVersion;
  ObjectTree tree;
  ObjectTable<Variable> variables{tree, otVariable};
  ObjectTable<Script> scripts{tree, otScript};
  ObjectTable<Event> events{tree, otEvent};
  ObjectTable<Media> media{tree, otMedia};
  // Timers are no objects of the tree (it has no type for them): their IDs are their own.
  std::map<ID, std::unique_ptr<TZELTimer>> timers;
  std::set<ID> writeFaults;
  std::set<ID> executeFaults;
  ModuleCatalogue modules;
  ObjectTable<Instance> instances{tree, otInstance};
  MessageSessions sessions;
  TZELPHPFunctions functions;  // the kernel's own, offered for no instance

  // Throws ConversionError naming the path of what is wrong with the data.
  void load(const Json& data);
  // What load reads of "libraries", "instances" and "functions" (tools/sim/ModuleData.cpp).
  void loadModules(const Json& data);
  // The built-in sample: a variable of each of the six types and two scripts at the top, a
  // category with two events and a media object, one timer, and a library of two modules with
  // an instance of each (one with a status variable) and two functions.
  static Json sample();

  // All objects share one ID space.
  [[nodiscard]] ID freeId() const { return tree.freeId(); }
  void checkFree(ID id) const { tree.checkFree(id); }
  void addVariable(ID id, TZELVarType type);
  void addScript(ID id, TZELScriptType type);
  // The script whose file this is; an empty name is no file.
  [[nodiscard]] ID scriptWithFile(const std::string& file) const;
  void addEvent(ID id, TZELEventType type);
  void addMedia(ID id, TZELMediaType type);
  // The data file's "events", "media" and "timers" (tools/sim/RecordObjects.cpp).
  void loadRecordObjects(const Json& data);
};

// An object's place in the tree as the data file gives it ("name", "parent", "info", "summary",
// "position", "persistent"); its ID must be free and its parent listed before it.
TreeEntry entryFromData(const ObjectTree& tree, TZELObjectType type, ID id, const Json& o, const std::string& path);

}  // namespace zel::sim

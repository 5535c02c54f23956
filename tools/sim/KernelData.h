// What the simulated kernel holds: its identity, its variables and scripts, and the IDs whose
// writes or runs fail. Filled from the data file (its format: tools/KernelSim.h).
#pragma once

#include "Fault.h"

#include "api/UZELScriptManager.h"
#include "api/UZELVarTypes.h"
#include "tools/JsonValues.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace zel::sim {

using ID = std::uint16_t;

// The kernel's clock, to the millisecond.
DateTime now();

struct Variable {
  std::string name;
  ID parent = 0;
  bool useCustomProfile = false;
  std::unique_ptr<TZELVariable> record;  // VariableValue is always present
};

struct Script {
  std::string name;
  ID parent = 0;
  std::string output;
  std::unique_ptr<TZELScript> record;
};

// The objects of one kind by ID, in ID order as the kernel lists them; the one place that
// looks them up and says which one is missing.
template <class Object>
class ObjectTable {
 public:
  explicit ObjectTable(std::string_view noun) : noun_(noun) {}

  // A fault "<noun> #ID does not exist" when there is none.
  Object& at(ID id) {
    const auto it = objects_.find(id);
    if (it == objects_.end()) serverFault(noun_ + " #" + std::to_string(id) + " does not exist");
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
  ID named(const std::string& name, std::optional<ID> parent = {}) const {
    return find([&](const Object& o) { return o.name == name && (!parent || o.parent == *parent); },
                noun_ + " '" + name + "' not found" + (parent ? " under #" + std::to_string(*parent) : ""));
  }

  [[nodiscard]] bool contains(ID id) const { return objects_.contains(id); }
  void put(ID id, Object object) { objects_[id] = std::move(object); }
  void erase(ID id) { objects_.erase(id); }
  [[nodiscard]] auto begin() const { return objects_.begin(); }
  [[nodiscard]] auto end() const { return objects_.end(); }

 private:
  std::string noun_;
  std::map<ID, Object> objects_;
};

struct KernelData {
  std::uint16_t version = 516;
  std::string kernelDir = "C:\\ZEL\\";
  std::int32_t runlevel = 1;
  std::string licensee;
  std::string liveUpdateVersion;
  ObjectTable<Variable> variables{"variable"};
  ObjectTable<Script> scripts{"script"};
  std::set<ID> writeFaults;
  std::set<ID> executeFaults;

  // Throws ConversionError naming the path of what is wrong with the data.
  void load(const Json& data);
  // The built-in sample: a variable of each of the six types and two scripts.
  static Json sample();

  // Variables and scripts share one ID space, as the kernel's objects do.
  [[nodiscard]] ID freeId() const;
  void checkFree(ID id) const;
  void addVariable(ID id, TZELVarType type);
  void addScript(ID id, TZELScriptType type);
  // The script whose file this is; an empty name is no file.
  [[nodiscard]] ID scriptWithFile(const std::string& file) const;
};

}  // namespace zel::sim

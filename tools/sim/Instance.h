// A module instance as the kernel keeps it beside its place in the object tree: its module,
// the instance it is connected to, its status variables' bindings, its search and its
// settings.
#pragma once

#include "ObjectTree.h"

#include "client/types/DateTime.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace zel::sim {

// What an instance's settings hold: the device chosen by SelectDevice.
struct InstanceSettings {
  std::int32_t device = 0;
  friend bool operator==(const InstanceSettings&, const InstanceSettings&) = default;
};

struct Instance {
  std::string module;  // its ModuleID
  ID parent = 0;       // the instance it is connected to; 0 for none
  std::int32_t status = 0;
  std::optional<DateTime> lastChange;
  std::map<std::string, ID> variables;  // status variable ident -> variable ID; 0 or none: unbound
  bool searching = false;
  // Changes are made to pending, take effect when applied, and last when saved.
  InstanceSettings saved, applied, pending;
};

}  // namespace zel::sim

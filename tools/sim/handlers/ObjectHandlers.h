// The operations that the variable manager and the script manager both have, written once for
// either kind of object: create at a free or a given ID, delete, check, get one, several or
// all, and find by name.
#pragma once

#include "tools/sim/Dispatch.h"
#include "tools/sim/KernelData.h"

#include <string>
#include <type_traits>
#include <vector>

namespace zel::sim {

// Stands for an operation that a service lacks (the event manager has no lookup by name alone).
struct NoOperation {};

// One service's handles of the shared operations, in the order of the members below.
template <class Create, class CreateEx, class Remove, class Exists, class Check, class Get, class GetMany, class List,
          class IdOf, class IdByName>
struct ObjectOperations {
  const Create& create;
  const CreateEx& createEx;
  const Remove& remove;
  const Exists& exists;
  const Check& check;
  const Get& get;
  const GetMany& getMany;
  const List& list;
  const IdOf& idOf;
  const IdByName& idByName;
};

// Type is the object's type enumeration, Records the list type that GetMany answers.
template <class Type, class Records, class Object, class... Handles>
void addObjectHandlers(Dispatcher& dispatch, KernelData& data, ObjectTable<Object>& objects,
                       void (KernelData::*add)(ID, Type), const ObjectOperations<Handles...>& ops) {
  dispatch.on(ops.create, [&data, add](Type type) {
    const ID id = data.freeId();
    (data.*add)(id, type);
    return id;
  });
  dispatch.on(ops.createEx, [&data, add](Type type, ID id) {
    data.checkFree(id);
    (data.*add)(id, type);
    return id;
  });
  // The script manager's delete also says whether to delete the file; the simulator has none.
  dispatch.on(ops.remove, [&objects](ID id, auto... /*what else the service passes*/) {
    objects.at(id);
    objects.erase(id);
  });
  dispatch.on(ops.exists, [&objects](ID id) { return objects.contains(id); });
  dispatch.on(ops.check, [&objects](ID id) { objects.at(id); });
  dispatch.on(ops.get, [&objects](ID id) { return copyOf(objects.at(id).record); });
  dispatch.on(ops.getMany, [&objects](const std::vector<ID>& ids) {
    Records out;
    for (const ID id : ids) out.push_back(copyOf(objects.at(id).record));
    return out;
  });
  dispatch.on(ops.list, [&objects] {
    std::vector<ID> ids;
    for (const auto& [id, object] : objects) ids.push_back(id);
    return ids;
  });
  if constexpr (!std::is_same_v<std::remove_cvref_t<decltype(ops.idOf)>, NoOperation>)
    dispatch.on(ops.idOf, [&objects](const std::string& name) { return objects.named(name); });
  dispatch.on(ops.idByName, [&objects](const std::string& name, ID parent) { return objects.named(name, parent); });
}

}  // namespace zel::sim

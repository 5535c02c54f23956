// The operations that the variable manager and the script manager both have, written once for
// either kind of object: create at a free or a given ID, delete, check, get one, several or
// all, and find by name.
#pragma once

#include "Dispatch.h"
#include "KernelData.h"

#include <string_view>
#include <vector>

namespace zel::sim {

// The names of the shared operations and of their parameters in one service.
struct ObjectOperations {
  std::string_view service;
  std::string_view create, createEx, remove, exists, check, get, getMany, list, idOf, idByName;
  std::string_view typeParam, idParam, idsParam, nameParam;
};

// Type is the object's type enumeration, Records the list type that GetMany answers.
template <class Type, class Records, class Object>
void addObjectHandlers(Dispatcher& dispatch, KernelData& data, ObjectTable<Object>& objects,
                       void (KernelData::*add)(ID, Type), const ObjectOperations& ops) {
  dispatch.on(ops.service, ops.create, [&data, add, ops](Call& c) {
    const ID id = data.freeId();
    (data.*add)(id, c.arg<Type>(ops.typeParam));
    c.result(id);
  });
  dispatch.on(ops.service, ops.createEx, [&data, add, ops](Call& c) {
    const ID id = c.arg<ID>(ops.idParam);
    data.checkFree(id);
    (data.*add)(id, c.arg<Type>(ops.typeParam));
    c.result(id);
  });
  dispatch.on(ops.service, ops.remove, [&objects, ops](Call& c) {
    const ID id = c.arg<ID>(ops.idParam);
    objects.at(id);
    objects.erase(id);
  });
  dispatch.on(ops.service, ops.exists,
              [&objects, ops](Call& c) { c.result(objects.contains(c.arg<ID>(ops.idParam))); });
  dispatch.on(ops.service, ops.check, [&objects, ops](Call& c) { objects.at(c.arg<ID>(ops.idParam)); });
  dispatch.on(ops.service, ops.get,
              [&objects, ops](Call& c) { c.result(copyOf(objects.at(c.arg<ID>(ops.idParam)).record)); });
  dispatch.on(ops.service, ops.getMany, [&objects, ops](Call& c) {
    Records out;
    for (const ID id : c.arg<std::vector<ID>>(ops.idsParam)) out.push_back(copyOf(objects.at(id).record));
    c.result(std::move(out));
  });
  dispatch.on(ops.service, ops.list, [&objects](Call& c) {
    std::vector<ID> ids;
    for (const auto& [id, object] : objects) ids.push_back(id);
    c.result(std::move(ids));
  });
  dispatch.on(ops.service, ops.idOf,
              [&objects, ops](Call& c) { c.result(objects.named(c.arg<std::string>(ops.nameParam))); });
  dispatch.on(ops.service, ops.idByName,
              [&objects](Call& c) { c.result(objects.named(c.arg<std::string>("Name_"), c.arg<ID>("ParentID"))); });
}

}  // namespace zel::sim

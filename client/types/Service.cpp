/*
 * Builds a service's table step by step and looks operations up in it. The constructor derives the
 * names from the service name, later calls replace the result names or append rows and types, and
 * build() moves the table out, so a builder serves for one table.
 */
#include "Service.h"

#include "client/base/Errors.h"

namespace zel {

const OperationInfo* ServiceInfo::find(std::string_view operation) const noexcept {
  for (const auto& op : operations)
    if (op.name == operation) return &op;
  return nullptr;
}

ServiceBuilder::ServiceBuilder(std::string_view name) {
  info_.name = name;
  info_.nameSpace = std::string(kTypesNamespace) + "-" + std::string(name);
  // For IZELVariableManager, soapAction("GetVariable") gives
  // "urn:UZELTypes-IZELVariableManager#GetVariable".
  info_.soapActionPrefix = info_.nameSpace + "#";
  info_.resultNames = {"Result", "Return"};
}

ServiceBuilder& ServiceBuilder::resultNames(std::string_view list) {
  info_.resultNames = splitResultNames(list);
  return *this;
}

void ServiceBuilder::waitsWhen(std::string_view flag) {
  OperationInfo& op = info_.operations.back();
  // Types compare by address, as typeOf<bool>() returns the same static object each time.
  for (std::size_t i = 0; i < op.params.size(); ++i)
    if (op.params[i].name == flag && &op.params[i].type() == &typeOf<bool>()) op.waitFlag = static_cast<int>(i);
  if (op.waitFlag < 0) throw UsageError(std::string(op.name) + " has no boolean parameter " + std::string(flag));
}

ServiceBuilder& ServiceBuilder::header(TypeRef type) {
  info_.headerTypes.push_back(type);
  return *this;
}

ServiceBuilder& ServiceBuilder::registers(std::initializer_list<TypeRef> types) {
  info_.registeredTypes.insert(info_.registeredTypes.end(), types);
  return *this;
}

std::vector<std::string> splitResultNames(std::string_view list) {
  std::vector<std::string> names;
  std::size_t start = 0;
  // The extra pass at list.size() closes the last entry: "a;;b" gives "a" and "b".
  for (std::size_t i = 0; i <= list.size(); ++i) {
    if (i == list.size() || list[i] == ';' || list[i] == ',' || list[i] == '/' || list[i] == ':') {
      if (i > start) names.emplace_back(list.substr(start, i - start));
      start = i + 1;
    }
  }
  return names;
}

}  // namespace zel

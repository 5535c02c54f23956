/*
 * Turns the registry's tables into readable text on a stream. describe looks a name up in a fixed
 * order: service, SERVICE.OPERATION, record or enumeration, and last an operation that exactly one
 * service has. An unknown or ambiguous name ends in a CommandLineError, thrown before anything is
 * written. Listings and descriptions take their signatures from one helper and so look alike. Type
 * lookups keep no cache and walk the tables anew.
 */
#include "Describe.h"

#include "cli/CommandLineError.h"
#include "tools/common/JsonValues.h"

#include "api/Registry.h"

#include <set>

namespace zel::zelcall {
namespace {

void signature(std::ostream& out, const OperationInfo& op) {
  out << op.name << '(';
  for (std::size_t i = 0; i < op.params.size(); ++i) out << (i ? ", " : "") << describeParam(op.params[i]);
  out << ')';
  if (op.result != nullptr) out << ": " << typeDisplayName(op.result());
}

// The type that first declares the field at `index` of a record: the record itself, or the
// furthest base whose own field list still reaches that far.
const TypeInfo& declaringType(const TypeInfo& record, std::size_t index) {
  // Relies on a record's field list starting with the fields of its base. Say a record has 5
  // fields, its base 3 and that one's base 2: index 1 is within both bases and belongs to the
  // furthest, index 2 to the nearer one, index 4 to the record itself. The loop must not stop at
  // the first match, as a further base may still reach the index.
  const TypeInfo* owner = &record;
  for (TypeRef b = record.recordInfo->base; b != nullptr; b = b().recordInfo->base)
    if (index < b().recordInfo->fields.size()) owner = &b();
  return *owner;
}

void describeRecord(std::ostream& out, const TypeInfo& type) {
  const RecordInfo& info = *type.recordInfo;
  out << (info.header != nullptr ? "header record " : "record ") << type.xmlName;
  if (info.base != nullptr) out << " extends " << info.base().xmlName;
  // The namespace is named only when it is not the usual one for types.
  if (type.xmlNamespace != kTypesNamespace) out << " (namespace " << type.xmlNamespace << ')';
  out << '\n';
  for (std::size_t i = 0; i < info.fields.size(); ++i) {
    const FieldInfo& f = info.fields[i];
    out << "  " << f.declaredName;
    if (f.wireName != f.declaredName) out << " [wire " << f.wireName << ']';
    out << ": " << typeDisplayName(f.type());
    const TypeInfo& owner = declaringType(type, i);
    if (&owner != &type) out << "  (inherited from " << owner.xmlName << ')';
    out << '\n';
  }
}

void describeEnum(std::ostream& out, const TypeInfo& type) {
  out << "enumeration " << type.xmlName << '\n';
  // The number shown is the enumerator's position in the names list, counted from 0.
  for (std::size_t i = 0; i < type.enumInfo->names.size(); ++i)
    out << "  " << type.enumInfo->names[i] << " = " << i << '\n';
}

const TypeInfo* findType(std::string_view name) {
  for (const TypeInfo* t : describedTypes())
    if (t->xmlName == name) return t;
  return nullptr;
}

}  // namespace

std::string describeParam(const ParamInfo& p) {
  std::string s = p.inOut ? "inout " : "";
  s += p.name;
  if (p.wireName != p.name) s += " [wire " + std::string(p.wireName) + "]";
  return s + ": " + typeDisplayName(p.type());
}

void listService(std::ostream& out, const ServiceInfo& service) {
  out << service.name << '\n';
  for (const OperationInfo& op : service.operations) {
    out << "  ";
    signature(out, op);
    out << '\n';
  }
}

std::vector<const TypeInfo*> describedTypes() {
  std::vector<const TypeInfo*> types;
  // Holds views of the types' own names, so nothing is copied. The first type seen under a name
  // wins, and a later one with the same name is left out even if it is another type.
  std::set<std::string_view> seen;
  const auto add = [&](const TypeInfo& t) {
    if ((t.kind == Kind::Record || t.kind == Kind::Enum) && seen.insert(t.xmlName).second) types.push_back(&t);
  };
  for (const ServiceInfo* s : allServices())
    for (const TypeRef t : s->registeredTypes) add(t());
  for (const TypeRef t : allHeaderTypes()) add(t());
  return types;
}

void describe(std::ostream& out, std::string_view name) {
  // A service name is tried before the dot is looked for, and types before bare operation names,
  // so an operation that shares its name with a type can be reached only as SERVICE.OPERATION.
  if (const ServiceInfo* s = findService(name)) return listService(out, *s);
  if (const std::size_t dot = name.find('.'); dot != std::string_view::npos) {
    const std::string_view serviceName = name.substr(0, dot);
    const std::string_view opName = name.substr(dot + 1);
    const ServiceInfo* s = findService(serviceName);
    if (s == nullptr)
      throw cli::CommandLineError("no service '" + std::string(serviceName) + "' (zelcall --list shows them)");
    const OperationInfo* op = s->find(opName);
    if (op == nullptr)
      throw cli::CommandLineError("no operation '" + std::string(opName) + "' in " + std::string(serviceName) +
                                  " (zelcall --list " + std::string(serviceName) + " shows them)");
    out << s->name << '.';
    signature(out, *op);
    out << '\n';
    return;
  }
  if (const TypeInfo* t = findType(name))
    return t->kind == Kind::Enum ? describeEnum(out, *t) : describeRecord(out, *t);
  // Collects the matches from all services instead of stopping at the first, so that the error for
  // an ambiguous name can list every service to choose from.
  std::vector<std::pair<const ServiceInfo*, const OperationInfo*>> found;
  for (const ServiceInfo* s : allServices())
    if (const OperationInfo* op = s->find(name)) found.emplace_back(s, op);
  if (found.empty())
    throw cli::CommandLineError("no service, operation, record or enumeration '" + std::string(name) +
                                "' (zelcall --list shows the services and operations)");
  if (found.size() > 1) {
    std::string services;
    for (const auto& [s, op] : found) {
      if (!services.empty()) services += ", ";
      services += s->name;
    }
    throw cli::CommandLineError("operation '" + std::string(name) + "' is in several services (" + services +
                                "): name it as SERVICE." + std::string(name));
  }
  out << found[0].first->name << '.';
  signature(out, *found[0].second);
  out << '\n';
}

}  // namespace zel::zelcall

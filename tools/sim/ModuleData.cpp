// The data file's module libraries, instances and script functions (format: tools/sim/KernelSim.h).
#include "InstanceLinks.h"
#include "KernelData.h"

#include "client/base/Errors.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace zel::sim {
namespace {

// Converts by the type description of T; the path is what an error message names.
template <class T>
T read(const Json& j, const std::string& path) {
  T value{};
  jsonToSlot(j, typeOf<T>(), &value, path);
  return value;
}

// An array under the key (none: empty), each element an object.
Json objectsAt(const Json& o, const char* key, const std::string& path) {
  // A missing key gives an empty list, so callers can loop without a test. A key holding null is
  // not missing and is refused as no array.
  const Json list = o.value(key, Json::array());
  if (!list.is_array()) throw ConversionError(path + ": expected an array");
  // Checked for the whole list up front, because callers go on to use value() on the elements,
  // which throws nlohmann's own error on anything but an object.
  for (std::size_t i = 0; i < list.size(); ++i)
    if (!list[i].is_object()) throw ConversionError(path + "[" + std::to_string(i) + "]: expected an object");
  return list;
}

// Builds the path of a list element: at("libraries", 0) is "libraries[0]".
std::string at(const std::string& path, std::size_t i) { return path + "[" + std::to_string(i) + "]"; }

std::unique_ptr<TZELPHPParameterInfo> parameterFromData(const Json& p, const std::string& path) {
  // Needed here because the parameter lists and the result do not come through objectsAt.
  if (!p.is_object()) throw ConversionError(path + ": expected an object {\"description\", \"type\"}");
  auto info = std::make_unique<TZELPHPParameterInfo>();
  info->Description = read<std::string>(p.value("description", Json("")), path + ".description");
  info->Type_ = read<TZELVarType>(p.value("type", Json()), path + ".type");
  return info;
}

// {"name", "parameters": [{"description", "type"}], "result": {...} or none}
TZELPHPFunctions functionsFromData(const Json& o, const char* key, const std::string& path) {
  // Serves both the functions of a module and the kernel's own; the path tells them apart in
  // errors. The order of the data is kept, and names are not checked for repeats.
  TZELPHPFunctions functions;
  const Json list = objectsAt(o, key, path);
  for (std::size_t i = 0; i < list.size(); ++i) {
    const Json& f = list[i];
    const std::string p = at(path, i);
    auto function = std::make_unique<TZELPHPFunction>();
    function->FunctionName = read<std::string>(f.value("name", Json()), p + ".name");
    const Json params = f.value("parameters", Json::array());
    if (!params.is_array()) throw ConversionError(p + ".parameters: expected an array");
    for (std::size_t j = 0; j < params.size(); ++j)
      function->Parameters.push_back(parameterFromData(params[j], at(p + ".parameters", j)));
    // A function without a result, or with a null one, keeps Result empty.
    if (f.contains("result") && !f["result"].is_null())
      function->Result = parameterFromData(f["result"], p + ".result");
    functions.push_back(std::move(function));
  }
  return functions;
}

// Builds the module without touching the catalogue; the caller checks that the ID is new.
Module moduleFromData(const Json& m, const std::string& libraryId, const std::string& path) {
  Module module;
  // r refers to the record on the heap, which module owns, so it is a shorthand for filling module
  // itself.
  auto& r = *(module.record = std::make_unique<UZELModuleLoader::TZELModuleInformation>());
  r.ModuleID = read<std::string>(m.value("id", Json()), path + ".id");
  r.ModuleName = read<std::string>(m.value("name", Json("")), path + ".name");
  r.ModuleType = read<TZELModuleType>(m.value("type", Json("mtDevice")), path + ".type");
  r.ParentRequirements = read<TStringArray>(m.value("parent_requirements", Json()), path + ".parent_requirements");
  r.ChildRequirements = read<TStringArray>(m.value("child_requirements", Json()), path + ".child_requirements");
  r.Implemented = read<TStringArray>(m.value("implemented", Json()), path + ".implemented");
  r.Vendor = read<std::string>(m.value("vendor", Json("")), path + ".vendor");
  r.Aliases = read<TStringArray>(m.value("aliases", Json()), path + ".aliases");
  // Comes from the enclosing library and not from the module's own data; the catalogue uses it to
  // tell whether the module's library is loaded.
  r.LibraryID = libraryId;
  module.searching = read<bool>(m.value("searching", Json(false)), path + ".searching");
  const std::string svPath = path + ".status_variables";
  const Json variables = objectsAt(m, "status_variables", svPath);
  for (std::size_t i = 0; i < variables.size(); ++i) {
    const Json& v = variables[i];
    const std::string p = at(svPath, i);
    auto sv = std::make_unique<TZELStatusVariable>();
    sv->VariableIdent = read<std::string>(v.value("ident", Json()), p + ".ident");
    // Idents must be unique within a module, since instances bind their variables by ident. The
    // check covers those already read, so the error names the second of two.
    for (const auto& other : module.statusVariables)
      if (other->VariableIdent == sv->VariableIdent)
        throw ConversionError(p + ".ident: '" + sv->VariableIdent + "' appears twice");
    // Without a name the variable is called by its ident.
    sv->VariableName = read<std::string>(v.value("name", Json(sv->VariableIdent)), p + ".name");
    sv->VariableType = read<TZELVarType>(v.value("type", Json()), p + ".type");
    if (v.contains("profile"))
      jsonToSlot(v["profile"], TZELVarProfile::soapType(), &sv->VariableProfile, p + ".profile");
    sv->VariableHasAction = read<bool>(v.value("action", Json(false)), p + ".action");
    module.statusVariables.push_back(std::move(sv));
  }
  module.functions = functionsFromData(m, "functions", path + ".functions");
  return module;
}

// Modules are stored as they are read, and the library after them, when its list of module IDs is
// complete.
void librariesFromData(KernelData& data, const Json& given) {
  const Json libraries = objectsAt(given, "libraries", "libraries");
  for (std::size_t i = 0; i < libraries.size(); ++i) {
    const Json& l = libraries[i];
    const std::string path = at("libraries", i);
    Library library;
    auto& r = *(library.record = std::make_unique<TZELLibraryInformation>());
    r.LibraryID = read<std::string>(l.value("id", Json()), path + ".id");
    // knowsLibrary also counts unloaded libraries, which hold their IDs as well; hasLibrary would
    // miss them.
    if (data.modules.knowsLibrary(r.LibraryID))
      throw ConversionError(path + ".id: library '" + r.LibraryID + "' appears twice");
    r.Name_ = read<std::string>(l.value("name", Json("")), path + ".name");
    r.Author = read<std::string>(l.value("author", Json("")), path + ".author");
    r.URL = read<std::string>(l.value("url", Json("")), path + ".url");
    r.Version = read<std::uint16_t>(l.value("version", Json(0)), path + ".version");
    r.Build = read<std::uint16_t>(l.value("build", Json(0)), path + ".build");
    r.Date = read<std::optional<DateTime>>(l.value("date", Json()), path + ".date");
    library.file = read<std::string>(l.value("file", Json("")), path + ".file");
    // An unloaded library is still stored with all its modules, but instances of them are refused
    // further on.
    library.loaded = read<bool>(l.value("loaded", Json(true)), path + ".loaded");
    const Json modules = objectsAt(l, "modules", path + ".modules");
    for (std::size_t j = 0; j < modules.size(); ++j) {
      Module module = moduleFromData(modules[j], r.LibraryID, at(path + ".modules", j));
      const std::string& id = module.record->ModuleID;
      // Module IDs must be unique across all libraries, not just within this one.
      if (data.modules.knowsModule(id))
        throw ConversionError(at(path + ".modules", j) + ".id: module '" + id + "' appears twice");
      // The ID is copied into the library before the module is moved into the catalogue.
      library.modules.push_back(id);
      data.modules.addModule(std::move(module));
    }
    data.modules.addLibrary(std::move(library));
  }
}

// The status variables' bindings: {"ident": variable ID}, each to a variable of its type.
void bindingsFromData(KernelData& data, const Module& module, Instance& instance, const Json& given,
                      const std::string& path) {
  // No bindings at all is allowed: the instance's map then stays empty.
  if (given.is_null()) return;
  if (!given.is_object()) throw ConversionError(path + ": expected an object {\"ident\": variable ID}");
  for (const auto& [ident, value] : given.items()) {
    const std::string p = path + "." + ident;
    // Only idents the module declares can be bound, so a misspelt one is reported instead of being
    // stored.
    const auto sv = std::ranges::find(module.statusVariables, ident, [](const auto& s) { return s->VariableIdent; });
    if (sv == module.statusVariables.end())
      throw ConversionError(p + ": module '" + module.record->ModuleID + "' has no status variable '" + ident + "'");
    const ID id = read<ID>(value, p);
    // 0 leaves the status variable unbound and skips the check. contains comes before at, which
    // would answer a missing variable with a fault that lacks the path. Types must be equal: in
    // the sample STATE is vtBoolean and may have 12345, while the vtInteger 12346 would be
    // refused.
    if (id != 0 &&
        (!data.variables.contains(id) || data.variables.at(id).record->VariableValue->ValueType != (*sv)->VariableType))
      throw ConversionError(p + ": no variable " + std::to_string(id) + " of type " +
                            std::string(EnumTraits<TZELVarType>::names.at((*sv)->VariableType)) +
                            " is listed before it");
    instance.variables[ident] = id;
  }
}

// Takes the instances in the order listed, each complete with its connection before the next is
// read. A parent must therefore stand earlier in the list, which also means that connections
// loaded here cannot form a loop.
void instancesFromData(KernelData& data, const Json& given, const DateTime& loaded) {
  const Json instances = objectsAt(given, "instances", "instances");
  for (std::size_t i = 0; i < instances.size(); ++i) {
    const Json& o = instances[i];
    const std::string path = at("instances", i);
    const ID id = read<ID>(o.value("id", Json()), path + ".id");
    // Read while the ID is still free; after the instance is added this check would refuse it.
    TreeEntry entry = entryFromData(data.tree, otInstance, id, o, path);
    Instance instance;
    instance.module = read<std::string>(o.value("module", Json()), path + ".module");
    // Asked first so that the error is a ConversionError with the path; module() below would raise
    // a fault instead.
    if (!data.modules.hasModule(instance.module))
      throw ConversionError(path + ".module: no module '" + instance.module + "' of a loaded library");
    const Module& module = data.modules.module(instance.module);
    instance.status = read<std::int32_t>(o.value("status", Json(0)), path + ".status");
    instance.lastChange =
        o.contains("changed") ? read<std::optional<DateTime>>(o["changed"], path + ".changed") : loaded;
    bindingsFromData(data, module, instance, o.value("status_variables", Json()), path + ".status_variables");
    const ID parent = read<ID>(o.value("connected_to", Json(0)), path + ".connected_to");
    // The instance must be in the table before its connection is checked, because
    // instancesCompatible looks up both by ID. The full tree entry then replaces the short one
    // that add made.
    data.instances.add(id, entry.name, entry.parent, std::move(instance));
    data.tree.at(id) = std::move(entry);
    if (parent == 0) continue;
    // The instance is in the table by now and would be found as its own parent, hence the second
    // test.
    if (!data.instances.contains(parent) || parent == id)
      throw ConversionError(path + ".connected_to: no instance " + std::to_string(parent) + " is listed before it");
    // In the sample 34568 may connect to 34567 because the one parent requirement of its module is
    // among what the other module implements.
    if (!instancesCompatible(data, id, parent))
      throw ConversionError(path + ".connected_to: its module does not accept instance " + std::to_string(parent) +
                            " as its parent");
    // This is the connection between instances, separate from entry.parent, the place in the tree.
    data.instances.at(id).parent = parent;
  }
}

}  // namespace

void KernelData::loadModules(const Json& data) {
  // Libraries go first, since an instance is accepted only when its module is in the catalogue.
  librariesFromData(*this, data);
  // One reading of the clock serves all instances without a "changed" time.
  instancesFromData(*this, data, now());
  functions = functionsFromData(data, "functions", "functions");
}

}  // namespace zel::sim

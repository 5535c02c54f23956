/*
 * Answers the module loader's operations from the catalogue of libraries and modules in
 * KernelData. Loading and unloading only flip a library's loaded flag, and unloading first goes
 * through checkUnused, which looks for instances of the library's modules. The handlers capture
 * references into data, so data has to outlive the dispatcher's use of them. Queries answer with
 * copies of the catalogue's records or with lists of IDs.
 */
#include "Handlers.h"

#include "api/UZELModuleLoader.h"

namespace zel::sim {
namespace {

// A library goes only when no instance of its modules is left.
void checkUnused(const KernelData& data, const Library& library) {
  // The first match ends the call with a fault that names the instance, so a caller may clear the
  // loaded flag as soon as this returns.
  for (const std::string& module : library.modules)
    for (const auto& [id, instance] : data.instances)
      if (instance.module == module)
        serverFault("library '" + library.record->LibraryID + "' cannot be unloaded: instance #" + std::to_string(id) +
                    " is of its module '" + module + "'");
}

}  // namespace

// The libraries are those of the data file; loading and unloading only say which of them,
// and so which modules, exist.
void addModuleLoaderHandlers(Dispatcher& dispatch, KernelData& data) {
  auto& modules = data.modules;
  dispatch.on(ops::LoadLibraries, [&modules] {
    for (Library* library : modules.allLibraries()) library->loaded = true;
  });
  // All or none: the first library still in use refuses it.
  dispatch.on(ops::UnloadLibraries, [&data] {
    // Checking is a pass of its own before any flag is cleared: with library A unused and B in
    // use, a single loop would have unloaded A by the time B raised the fault.
    for (const Library* library : data.modules.allLibraries()) checkUnused(data, *library);
    for (Library* library : data.modules.allLibraries()) library->loaded = false;
  });
  dispatch.on(ops::LoadLibrary, [&modules](const std::string& file) { modules.libraryWithFile(file).loaded = true; });
  dispatch.on(ops::UnloadLibrary, [&data](const std::string& id) {
    Library& library = data.modules.library(id);
    checkUnused(data, library);
    library.loaded = false;
  });
  dispatch.on(ops::LibraryExists, [&modules](const std::string& id) { return modules.hasLibrary(id); });
  dispatch.on(ops::GetLibrary, [&modules](const std::string& id) { return copyOf(modules.library(id).record); });
  dispatch.on(ops::GetLibraries, [&modules](const TStringArray& ids) {
    TZELLibraryInformations out;
    // Records come in the order of the requested IDs, and an ID given twice gets two copies.
    for (const std::string& id : ids) out.push_back(copyOf(modules.library(id).record));
    return out;
  });
  dispatch.on(ops::GetLibraryList, [&modules] { return modules.libraryIds(); });
  dispatch.on(ops::GetLibraryModules, [&modules](const std::string& id) { return modules.library(id).modules; });
  dispatch.on(ops::ModuleExists, [&modules](const std::string& id) { return modules.hasModule(id); });
  dispatch.on(ops::GetModule, [&modules](const std::string& id) { return copyOf(modules.module(id).record); });
  dispatch.on(ops::GetModules, [&modules](const TStringArray& ids) {
    TZELModuleInformations out;
    for (const std::string& id : ids) out.push_back(copyOf(modules.module(id).record));
    return out;
  });
  dispatch.on(ops::GetModuleList, [&modules] { return modules.moduleIds(); });
  dispatch.on(ops::IsModuleCompatible, [&modules](const std::string& id, const std::string& parent) {
    return ModuleCatalogue::accepts(modules.module(id), modules.module(parent));
  });
  dispatch.on(ops::GetCompatibleModules, [&modules](const std::string& id) {
    // The roles are those of IsModuleCompatible: the module asked about is the child, and each
    // module in the catalogue is tried as its parent.
    const Module& module = modules.module(id);
    TStringArray ids;
    for (const std::string& parent : modules.moduleIds())
      if (ModuleCatalogue::accepts(module, modules.module(parent))) ids.push_back(parent);
    return ids;
  });
}

}  // namespace zel::sim

/*
 * Answers which libraries and modules exist for the kernel at the moment. The loaded flag is kept
 * on the library alone; modules are looked up through the LibraryID in their record, so changing
 * that one flag hides or shows all modules of a library at once.
 */
#include "ModuleCatalogue.h"

#include "Fault.h"

#include <algorithm>

namespace zel::sim {

Library& ModuleCatalogue::library(const std::string& id) {
  const auto it = libraries_.find(id);
  // An unloaded library gives the same fault as an unknown one.
  if (it == libraries_.end() || !it->second.loaded) serverFault("library '" + id + "' does not exist");
  return it->second;
}

bool ModuleCatalogue::hasLibrary(const std::string& id) const {
  const auto it = libraries_.find(id);
  return it != libraries_.end() && it->second.loaded;
}

Library& ModuleCatalogue::libraryWithFile(const std::string& file) {
  // Unloaded libraries are searched too, so that one can be found by its file while it is not
  // loaded. Libraries without a file are not matched by an empty name.
  for (auto& [id, library] : libraries_)
    if (!file.empty() && library.file == file) return library;
  serverFault("library file '" + file + "' not found");
}

std::vector<std::string> ModuleCatalogue::libraryIds() const {
  std::vector<std::string> ids;
  for (const auto& [id, library] : libraries_)
    if (library.loaded) ids.push_back(id);
  return ids;
}

std::vector<Library*> ModuleCatalogue::allLibraries() {
  std::vector<Library*> all;
  for (auto& [id, library] : libraries_) all.push_back(&library);
  return all;
}

const Module& ModuleCatalogue::module(const std::string& id) const {
  const auto it = modules_.find(id);
  if (it == modules_.end() || !hasLibrary(it->second.record->LibraryID))
    serverFault("module '" + id + "' does not exist");
  return it->second;
}

bool ModuleCatalogue::hasModule(const std::string& id) const {
  const auto it = modules_.find(id);
  return it != modules_.end() && hasLibrary(it->second.record->LibraryID);
}

std::vector<std::string> ModuleCatalogue::moduleIds() const {
  std::vector<std::string> ids;
  for (const auto& [id, module] : modules_)
    if (hasLibrary(module.record->LibraryID)) ids.push_back(id);
  return ids;
}

bool ModuleCatalogue::accepts(const Module& child, const Module& parent) {
  const auto& p = *parent.record;
  // One match is enough. A module without parent requirements accepts no parent.
  return std::ranges::any_of(child.record->ParentRequirements, [&](const std::string& required) {
    return required == p.ModuleID || std::ranges::find(p.Implemented, required) != p.Implemented.end();
  });
}

}  // namespace zel::sim

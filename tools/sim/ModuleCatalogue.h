// The kernel's module libraries and the modules they hold, as the data file lists them. Only
// the modules of a loaded library exist for the kernel; loading and unloading change no more
// than that.
#pragma once

#include "api/UZELModule.h"
#include "api/UZELModuleLoader.h"
#include "api/UZELScriptEngine.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zel::sim {

struct Module {
  std::unique_ptr<UZELModuleLoader::TZELModuleInformation> record;
  TZELStatusVariables statusVariables;  // VariableID 0: each instance binds its own
  bool searching = false;               // whether its instances can search for devices
  TZELPHPFunctions functions;           // offered for each of its instances; Instances empty
};

struct Library {
  std::unique_ptr<TZELLibraryInformation> record;
  std::string file;                  // what LoadLibrary names it by; empty for none
  std::vector<std::string> modules;  // their IDs, in the data's order
  bool loaded = true;
};

class ModuleCatalogue {
 public:
  // Both take ownership; the IDs must be new (the data loader checks).
  void addLibrary(Library library) {
    const std::string id = library.record->LibraryID;
    libraries_.emplace(id, std::move(library));
  }
  void addModule(Module module) {
    const std::string id = module.record->ModuleID;
    modules_.emplace(id, std::move(module));
  }
  [[nodiscard]] bool knowsLibrary(const std::string& id) const { return libraries_.contains(id); }
  [[nodiscard]] bool knowsModule(const std::string& id) const { return modules_.contains(id); }

  // A loaded library; a fault "library 'ID' does not exist" when there is none.
  Library& library(const std::string& id);
  [[nodiscard]] bool hasLibrary(const std::string& id) const;
  // Any library, loaded or not, by its file; a fault when none has it.
  Library& libraryWithFile(const std::string& file);
  // The IDs of the loaded libraries, in ID order.
  [[nodiscard]] std::vector<std::string> libraryIds() const;
  [[nodiscard]] std::vector<Library*> allLibraries();

  // A module of a loaded library; a fault "module 'ID' does not exist" when there is none.
  const Module& module(const std::string& id) const;
  [[nodiscard]] bool hasModule(const std::string& id) const;
  // The IDs of the modules of the loaded libraries, in ID order.
  [[nodiscard]] std::vector<std::string> moduleIds() const;

  // Whether a module may have an instance of the other as its parent: one of its parent
  // requirements names the parent's module ID or something the parent implements.
  [[nodiscard]] static bool accepts(const Module& child, const Module& parent);

 private:
  std::map<std::string, Library> libraries_;
  std::map<std::string, Module> modules_;  // of every library, loaded or not
};

}  // namespace zel::sim

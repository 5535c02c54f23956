/*
 * Describes library and module records to the SOAP layer and implements the client proxy for the
 * module loader. A ModuleLoader made by Bind turns each method into one call with the operation's
 * handle, and the adapter returns the typed result. Service supplies the description of the same
 * operations together with the types they use. Unlike the module service, this one declares no
 * request header, so a call is described by its arguments alone.
 */
#include "UZELModuleLoader.h"

#include "ServiceAdapter.h"

using zel::field;
using ModuleInformation = UZELModuleLoader::TZELModuleInformation;
using ModuleInformationSlot = std::unique_ptr<ModuleInformation>;
using LibraryInformationSlot = std::unique_ptr<TZELLibraryInformation>;
using Text = std::string;

// The member Name_ is the one field given two texts: the C++ name first, then the wire name
// "Name". The other fields use a single text for both.
const zel::TypeInfo& TZELLibraryInformation::soapType() {
  return zel::recordType<TZELLibraryInformation>(
      "TZELLibraryInformation", field<&TZELLibraryInformation::LibraryID>("LibraryID"),
      field<&TZELLibraryInformation::Author>("Author"), field<&TZELLibraryInformation::URL>("URL"),
      field<&TZELLibraryInformation::Name_>("Name_", "Name"), field<&TZELLibraryInformation::Version>("Version"),
      field<&TZELLibraryInformation::Build>("Build"), field<&TZELLibraryInformation::Date>("Date"));
}

// ModuleInformation is a local alias for the record in the namespace UZELModuleLoader, and the
// definition through it is that record's own soapType. The wire name is written out as
// "TZELModuleInformation", so the alias can be renamed without any effect on the messages.
const zel::TypeInfo& ModuleInformation::soapType() {
  return zel::recordType<ModuleInformation>(
      "TZELModuleInformation", field<&ModuleInformation::ModuleID>("ModuleID"),
      field<&ModuleInformation::ModuleName>("ModuleName"), field<&ModuleInformation::ModuleType>("ModuleType"),
      field<&ModuleInformation::ParentRequirements>("ParentRequirements"),
      field<&ModuleInformation::ChildRequirements>("ChildRequirements"),
      field<&ModuleInformation::Implemented>("Implemented"), field<&ModuleInformation::Vendor>("Vendor"),
      field<&ModuleInformation::Aliases>("Aliases"), field<&ModuleInformation::LibraryID>("LibraryID"));
}

// Built on the first call and then shared, so every caller gets a reference to the same object.
// Both records and the module type enumeration are registered; string lists need no entry here.
const zel::ServiceInfo& IZELModuleLoader::Service() {
  static const zel::ServiceInfo service =
      zel::ServiceBuilder("IZELModuleLoader")
          .registers({&TZELLibraryInformation::soapType, &zel::typeOf<TZELModuleType>, &ModuleInformation::soapType})
          .operations<IZELModuleLoader>()
          .build();
  return service;
}

namespace {

// The aliases Text and the slot types name the same types as the interface spells in full, which
// is why override accepts these signatures.
class ModuleLoader final : public zel::ServiceAdapter<IZELModuleLoader> {
 public:
  using ServiceAdapter::ServiceAdapter;
  void LoadLibraries() override { call(ops::LoadLibraries); }
  void UnloadLibraries() override { call(ops::UnloadLibraries); }
  // On Windows, windows.h defines LoadLibrary as a macro. Where that header is included, the
  // identifier may be rewritten, while the text "LoadLibrary" inside the handle stays as it is.
  void LoadLibrary(const Text& Filename) override { call(ops::LoadLibrary, Filename); }
  void UnloadLibrary(const Text& LibraryID) override { call(ops::UnloadLibrary, LibraryID); }
  bool LibraryExists(const Text& LibraryID) override { return call(ops::LibraryExists, LibraryID); }
  LibraryInformationSlot GetLibrary(const Text& LibraryID) override { return call(ops::GetLibrary, LibraryID); }
  TZELLibraryInformations GetLibraries(const TStringArray& LibraryIDs) override {
    return call(ops::GetLibraries, LibraryIDs);
  }
  TStringArray GetLibraryList() override { return call(ops::GetLibraryList); }
  TStringArray GetLibraryModules(const Text& LibraryID) override { return call(ops::GetLibraryModules, LibraryID); }
  bool ModuleExists(const Text& ModuleID) override { return call(ops::ModuleExists, ModuleID); }
  ModuleInformationSlot GetModule(const Text& ModuleID) override { return call(ops::GetModule, ModuleID); }
  TZELModuleInformations GetModules(const TStringArray& ModuleIDs) override { return call(ops::GetModules, ModuleIDs); }
  TStringArray GetModuleList() override { return call(ops::GetModuleList); }
  // Both arguments are strings, so the compiler cannot notice a swap: the module comes first, its
  // prospective parent second.
  bool IsModuleCompatible(const Text& ModuleID, const Text& ParentModuleID) override {
    return call(ops::IsModuleCompatible, ModuleID, ParentModuleID);
  }
  TStringArray GetCompatibleModules(const Text& ModuleID) override { return call(ops::GetCompatibleModules, ModuleID); }
};

}  // namespace

// Returns the interface type, so callers do not depend on the proxy class; the proxy lives as long
// as a shared pointer to it does.
std::shared_ptr<IZELModuleLoader> IZELModuleLoader::Bind(std::shared_ptr<zel::TZELRio> rio) {
  return std::make_shared<ModuleLoader>(std::move(rio));
}

#include "UZELModuleLoader.h"

#include "ServiceAdapter.h"

using zel::field;
using zel::in;
using ModuleInformation = UZELModuleLoader::TZELModuleInformation;
using ModuleInformationSlot = std::unique_ptr<ModuleInformation>;
using LibraryInformationSlot = std::unique_ptr<TZELLibraryInformation>;
using Text = std::string;

const zel::TypeInfo& TZELLibraryInformation::soapType() {
  return zel::recordType<TZELLibraryInformation>(
      "TZELLibraryInformation", field<&TZELLibraryInformation::LibraryID>("LibraryID"),
      field<&TZELLibraryInformation::Author>("Author"), field<&TZELLibraryInformation::URL>("URL"),
      field<&TZELLibraryInformation::Name_>("Name_", "Name"), field<&TZELLibraryInformation::Version>("Version"),
      field<&TZELLibraryInformation::Build>("Build"), field<&TZELLibraryInformation::Date>("Date"));
}

const zel::TypeInfo& ModuleInformation::soapType() {
  return zel::recordType<ModuleInformation>(
      "TZELModuleInformation", field<&ModuleInformation::ModuleID>("ModuleID"),
      field<&ModuleInformation::ModuleName>("ModuleName"), field<&ModuleInformation::ModuleType>("ModuleType"),
      field<&ModuleInformation::ParentRequirements>("ParentRequirements"),
      field<&ModuleInformation::ChildRequirements>("ChildRequirements"),
      field<&ModuleInformation::Implemented>("Implemented"), field<&ModuleInformation::Vendor>("Vendor"),
      field<&ModuleInformation::Aliases>("Aliases"), field<&ModuleInformation::LibraryID>("LibraryID"));
}

const zel::ServiceInfo& IZELModuleLoader::Service() {
  static const zel::ServiceInfo service =
      zel::ServiceBuilder("IZELModuleLoader")
          .registers({&TZELLibraryInformation::soapType, &zel::typeOf<TZELModuleType>, &ModuleInformation::soapType})
          .op<void>("LoadLibraries")
          .op<void>("UnloadLibraries")
          .op<void>("LoadLibrary", in<Text>("Filename"))
          .op<void>("UnloadLibrary", in<Text>("LibraryID"))
          .op<bool>("LibraryExists", in<Text>("LibraryID"))
          .op<LibraryInformationSlot>("GetLibrary", in<Text>("LibraryID"))
          .op<TZELLibraryInformations>("GetLibraries", in<TStringArray>("LibraryIDs"))
          .op<TStringArray>("GetLibraryList")
          .op<TStringArray>("GetLibraryModules", in<Text>("LibraryID"))
          .op<bool>("ModuleExists", in<Text>("ModuleID"))
          .op<ModuleInformationSlot>("GetModule", in<Text>("ModuleID"))
          .op<TZELModuleInformations>("GetModules", in<TStringArray>("ModuleIDs"))
          .op<TStringArray>("GetModuleList")
          .op<bool>("IsModuleCompatible", in<Text>("ModuleID"), in<Text>("ParentModuleID"))
          .op<TStringArray>("GetCompatibleModules", in<Text>("ModuleID"))
          .build();
  return service;
}

namespace {

class ModuleLoader final : public zel::ServiceAdapter<IZELModuleLoader> {
 public:
  using ServiceAdapter::ServiceAdapter;
  void LoadLibraries() override { call<void>("LoadLibraries"); }
  void UnloadLibraries() override { call<void>("UnloadLibraries"); }
  void LoadLibrary(const Text& Filename) override { call<void>("LoadLibrary", Filename); }
  void UnloadLibrary(const Text& LibraryID) override { call<void>("UnloadLibrary", LibraryID); }
  bool LibraryExists(const Text& LibraryID) override { return call<bool>("LibraryExists", LibraryID); }
  LibraryInformationSlot GetLibrary(const Text& LibraryID) override {
    return call<LibraryInformationSlot>("GetLibrary", LibraryID);
  }
  TZELLibraryInformations GetLibraries(const TStringArray& LibraryIDs) override {
    return call<TZELLibraryInformations>("GetLibraries", LibraryIDs);
  }
  TStringArray GetLibraryList() override { return call<TStringArray>("GetLibraryList"); }
  TStringArray GetLibraryModules(const Text& LibraryID) override {
    return call<TStringArray>("GetLibraryModules", LibraryID);
  }
  bool ModuleExists(const Text& ModuleID) override { return call<bool>("ModuleExists", ModuleID); }
  ModuleInformationSlot GetModule(const Text& ModuleID) override {
    return call<ModuleInformationSlot>("GetModule", ModuleID);
  }
  TZELModuleInformations GetModules(const TStringArray& ModuleIDs) override {
    return call<TZELModuleInformations>("GetModules", ModuleIDs);
  }
  TStringArray GetModuleList() override { return call<TStringArray>("GetModuleList"); }
  bool IsModuleCompatible(const Text& ModuleID, const Text& ParentModuleID) override {
    return call<bool>("IsModuleCompatible", ModuleID, ParentModuleID);
  }
  TStringArray GetCompatibleModules(const Text& ModuleID) override {
    return call<TStringArray>("GetCompatibleModules", ModuleID);
  }
};

}  // namespace

std::shared_ptr<IZELModuleLoader> IZELModuleLoader::Bind(std::shared_ptr<zel::TZELRio> rio) {
  return std::make_shared<ModuleLoader>(std::move(rio));
}

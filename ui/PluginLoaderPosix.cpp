// The window plugin on POSIX systems: a shared object beside the program or in its library
// directory, opened with dlopen.
#include "PluginLoader.h"

#include <dlfcn.h>

#include <algorithm>
#include <system_error>

namespace zel::ui {
namespace {

// A missing symbol comes back as nullptr, which openPlugin() checks before it hands the table out.
template <typename Fn>
Fn entryPoint(void* handle, const char* name) {
  // POSIX guarantees that a data pointer from dlsym() converts to a function pointer.
  return reinterpret_cast<Fn>(::dlsym(handle, name));
}

}  // namespace

std::vector<std::filesystem::path> pluginCandidates() {
  std::vector<std::filesystem::path> candidates;
  std::error_code error;
  // The link names the real executable, so a start through a symbolic link still searches beside
  // the program itself. Where it cannot be read, only the build path can remain as a candidate.
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) {
    const std::filesystem::path dir = exe.parent_path();
    candidates.push_back(dir / ZEL_UI_PLUGIN_FILE_NAME);
    // Folding "bin/../lib" into "lib" lets two spellings of one directory compare equal in the
    // duplicate check below.
    candidates.push_back((dir / ZEL_UI_PLUGIN_INSTALL_SUBDIR / ZEL_UI_PLUGIN_FILE_NAME).lexically_normal());
    candidates.push_back((dir / "../lib/zelcommand" / ZEL_UI_PLUGIN_FILE_NAME).lexically_normal());
  }
#ifdef ZEL_UI_PLUGIN_BUILD_PATH
  candidates.emplace_back(ZEL_UI_PLUGIN_BUILD_PATH);
#endif
  // The install subdirectory is usually ../lib/zelcommand itself; look there once.
  std::vector<std::filesystem::path> unique;
  // The linear search keeps the first occurrence in its place, because the order of the list is
  // the order of preference.
  for (auto& candidate : candidates) {
    if (std::find(unique.begin(), unique.end(), candidate) == unique.end()) {
      unique.push_back(std::move(candidate));
    }
  }
  return unique;
}

std::optional<UiPlugin> openPlugin(const std::filesystem::path& file) {
  // RTLD_NOW makes an unresolved function fail here, where the caller can still fall back, and not
  // in the middle of a later call.
  void* handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    return std::nullopt;
  }
  const auto abiVersion = entryPoint<plugin::AbiVersionFn>(handle, plugin::kAbiVersionSymbol);
  UiPlugin loaded{
      entryPoint<plugin::ShowDebugWindowFn>(handle, plugin::kShowDebugWindowSymbol),
      entryPoint<plugin::ShowErrorBoxFn>(handle, plugin::kShowErrorBoxSymbol),
      entryPoint<plugin::ShowFatalErrorFn>(handle, plugin::kShowFatalErrorSymbol),
      entryPoint<plugin::AskCredentialsFn>(handle, plugin::kAskCredentialsSymbol),
  };
  // The version function is tested for null before it is called, and no other entry point is
  // called until the numbers match, since signatures may differ between ABI versions.
  if (abiVersion == nullptr || abiVersion() != plugin::kAbiVersion || loaded.showDebugWindow == nullptr ||
      loaded.showErrorBox == nullptr || loaded.showFatalError == nullptr || loaded.askCredentials == nullptr) {
    ::dlclose(handle);
    return std::nullopt;
  }
  return loaded;
}

const UiPlugin* uiPlugin() {
  // A failed search is kept too, so later calls do not search again. The returned pointer refers
  // to this static object and stays valid between calls.
  static const std::optional<UiPlugin> loaded = [] {
    for (const auto& candidate : pluginCandidates()) {
      if (auto opened = openPlugin(candidate)) {
        return opened;
      }
    }
    return std::optional<UiPlugin>{};
  }();
  return loaded ? &*loaded : nullptr;
}

}  // namespace zel::ui

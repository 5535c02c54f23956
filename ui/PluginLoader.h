// The windows and boxes of a run, behind one set of entry points. On POSIX systems they are
// the Qt plugin's, found and opened by the first window or box of a run, so that runs that
// show nothing never map Qt (PluginLoaderPosix.cpp). On Windows they are native ones, linked
// in (PluginLoaderWindows.cpp).
#pragma once

#include "PluginAbi.h"

#include <filesystem>
#include <optional>
#include <vector>

namespace zel::ui {

struct UiPlugin {
  plugin::ShowDebugWindowFn showDebugWindow = nullptr;
  plugin::ShowErrorBoxFn showErrorBox = nullptr;
  plugin::ShowFatalErrorFn showFatalError = nullptr;
  plugin::AskCredentialsFn askCredentials = nullptr;
};

// POSIX systems: where the plugin is looked for, in order: beside the executable, the installed library
// directory relative to it, then the build tree it was built in.
std::vector<std::filesystem::path> pluginCandidates();

// Opens one plugin file; nothing when it does not load, lacks an entry point or has another
// ABI number. A loaded plugin stays loaded: unloading Qt mid-process is not safe.
std::optional<UiPlugin> openPlugin(const std::filesystem::path& file);

// The entry points: on POSIX systems the first candidate that opens, looked up once per
// process, nullptr when none does; on Windows the native windows.
const UiPlugin* uiPlugin();

}  // namespace zel::ui

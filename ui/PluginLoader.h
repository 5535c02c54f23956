// Finding and opening the window plugin. Only the first window or box of a run opens it, so
// runs that show nothing never map Qt. Where it is looked for and how it is opened is the
// system's (PluginLoaderPosix.cpp, PluginLoaderWindows.cpp).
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

// Where the plugin is looked for, in order: beside the executable, the installed library
// directory relative to it, then the build tree it was built in.
std::vector<std::filesystem::path> pluginCandidates();

// Opens one plugin file; nothing when it does not load, lacks an entry point or has another
// ABI number. A loaded plugin stays loaded: unloading Qt mid-process is not safe.
std::optional<UiPlugin> openPlugin(const std::filesystem::path& file);

// The first candidate that opens, looked up once per process; nullptr when none does.
const UiPlugin* uiPlugin();

}  // namespace zel::ui

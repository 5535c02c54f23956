// The window plugin on Windows: there is none yet (no Qt there; the windows are to be native
// ones), so no place is looked in and nothing opens, and every report takes its text form.
// Native windows come in here: a plugin file to look for and open, or their entry points
// handed out directly, with no change to the callers.
#include "PluginLoader.h"

namespace zel::ui {

std::vector<std::filesystem::path> pluginCandidates() { return {}; }

std::optional<UiPlugin> openPlugin(const std::filesystem::path&) { return std::nullopt; }

}  // namespace zel::ui

/*
 * Tries the plugin candidates in order on the first call and keeps the outcome, success or
 * failure, for later calls.
 */
#include "PluginLoader.h"

namespace zel::ui {

const UiPlugin* uiPlugin() {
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

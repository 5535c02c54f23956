#include "Report.h"

#include "PluginLoader.h"
#include "TextReport.h"

#include <cstdlib>
#include <iostream>

namespace zel::ui {
namespace {

bool nonEmptyVariable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

// The plugin, when a display is named and the plugin loads; nullptr means "use text".
const UiPlugin* guiPlugin() { return displayAvailable() ? uiPlugin() : nullptr; }

}  // namespace

bool displayAvailable() { return nonEmptyVariable("DISPLAY") || nonEmptyVariable("WAYLAND_DISPLAY"); }

void showDebugWindow(const DebugReport& report) {
  if (const UiPlugin* gui = guiPlugin(); gui != nullptr && gui->showDebugWindow(&report) == plugin::kShown) {
    return;
  }
  writeTextReport(std::cout, report);
  std::cout.flush();
}

void showErrorBox(const std::string& message) {
  if (const UiPlugin* gui = guiPlugin(); gui != nullptr && gui->showErrorBox(message.c_str()) == plugin::kShown) {
    return;
  }
  std::cerr << message << '\n' << std::flush;
}

void showFatalError(const std::string& kind, const std::string& text) {
  if (const UiPlugin* gui = guiPlugin();
      gui != nullptr && gui->showFatalError(kind.c_str(), text.c_str()) == plugin::kShown) {
    return;
  }
  std::cerr << kind << ": " << text << '\n' << std::flush;
}

}  // namespace zel::ui

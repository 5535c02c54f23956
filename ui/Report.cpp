#include "Report.h"

#include "BoxTexts.h"
#include "PluginLoader.h"
#include "TextReport.h"
#include "client/sys/ConsoleText.h"

#include <cstdio>

namespace zel::ui {
namespace {

// stdio rather than iostream: the standard streams' start-up (eight stream objects and the
// classic locale's facets) is a measurable share of a run that shows nothing.
void writeAll(std::FILE* stream, const std::string& text) { writeText(stream, text, TextEncoding::Locale); }

// The plugin, when a display is named and the plugin loads; nullptr means "use text".
const UiPlugin* guiPlugin() { return displayAvailable() ? uiPlugin() : nullptr; }

}  // namespace

void showDebugWindow(const DebugReport& report) {
  if (const UiPlugin* gui = guiPlugin(); gui != nullptr && gui->showDebugWindow(&report) == plugin::kShown) {
    return;
  }
  writeAll(stdout, textReport(report));
}

void showErrorBox(const std::string& message) {
  if (const UiPlugin* gui = guiPlugin(); gui != nullptr && gui->showErrorBox(message.c_str()) == plugin::kShown) {
    return;
  }
  writeAll(stderr, message + '\n');
}

void showFatalError(const std::string& kind, const std::string& text) {
  if (const UiPlugin* gui = guiPlugin();
      gui != nullptr && gui->showFatalError(kind.c_str(), text.c_str()) == plugin::kShown) {
    return;
  }
  writeAll(stderr, fatalErrorText(kind, text) + '\n');
}

}  // namespace zel::ui

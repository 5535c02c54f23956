// The windows of a run on Windows: native ones, linked into the program (no plugin file, no
// Qt). The boxes are the system's message boxes; the debug window and the credentials dialog
// are not native yet, so they answer that no window could be shown and the callers take the
// text report and the terminal instead.
#include "PluginLoader.h"

#include "win/MessageBoxes.h"

namespace zel::ui {
namespace {

int noDebugWindowYet(const DebugReport*) { return plugin::kNoGui; }
int noCredentialDialogYet(const char*, const char*, int, char*, char*) { return plugin::kNoGui; }

}  // namespace

const UiPlugin* uiPlugin() {
  static const UiPlugin native{noDebugWindowYet, win::showErrorBox, win::showFatalError, noCredentialDialogYet};
  return &native;
}

}  // namespace zel::ui

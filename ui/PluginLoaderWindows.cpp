// The windows of a run on Windows: native ones, linked into the program (no plugin file, no
// Qt). The boxes are the system's message boxes; the debug window is a native window. The
// credentials dialog is not native yet: it answers that no window could be shown, and the
// caller takes the terminal instead.
#include "PluginLoader.h"

#include "win32/MessageBoxes.h"
#include "win32/TFrmDebug.h"

namespace zel::ui {
namespace {

int noCredentialDialogYet(const char*, const char*, int, char*, char*) { return plugin::kNoGui; }

}  // namespace

const UiPlugin* uiPlugin() {
  static const UiPlugin native{win32::showDebugWindow, win32::showErrorBox, win32::showFatalError,
                               noCredentialDialogYet};
  return &native;
}

}  // namespace zel::ui

// The windows of a run on Windows: native ones, linked into the program (no plugin file, no
// Qt): the system's message boxes, the debug window and the credentials dialog.
#include "PluginLoader.h"

#include "win32/CredentialDialog.h"
#include "win32/MessageBoxes.h"
#include "win32/TFrmDebug.h"

namespace zel::ui {

const UiPlugin* uiPlugin() {
  static const UiPlugin native{win32::showDebugWindow, win32::showErrorBox, win32::showFatalError,
                               win32::askCredentials};
  return &native;
}

}  // namespace zel::ui

// The window plugin's C entry points (see PluginAbi.h). Exceptions must not cross into the
// caller; a failure to show anything reports kNoGui so that the caller prints the text form.
#include "CredentialDialog.h"
#include "GuiStart.h"
#include "LocaleText.h"
#include "MessageBoxes.h"
#include "PluginAbi.h"
#include "TFrmDebug.h"

#include <QEventLoop>
#include <QMessageBox>

#define ZEL_UI_PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

namespace plugin = zel::ui::plugin;

template <typename Show>
int showGuarded(Show&& show) {
  try {
    if (!zel::ui::startGui()) {
      return plugin::kNoGui;
    }
    show();
    return plugin::kShown;
  } catch (...) {
    return plugin::kNoGui;
  }
}

}  // namespace

ZEL_UI_PLUGIN_EXPORT int zelUiPluginAbiVersion() { return plugin::kAbiVersion; }

ZEL_UI_PLUGIN_EXPORT int zelUiShowDebugWindow(const zel::ui::DebugReport* report) {
  return showGuarded([report] {
    zel::ui::TFrmDebug form;
    form.setConnectionSettings(report->host, report->port);
    form.SetKernelVersion(report->kernelVersion);
    form.SetConnectionState(report->connected);
    form.SetDebugList(report->list);
    // The window is the run's main window: closing it ends this loop and the report.
    QEventLoop loop;
    QObject::connect(&form, &zel::ui::TFrmDebug::closed, &loop, &QEventLoop::quit);
    form.show();
    loop.exec();
  });
}

ZEL_UI_PLUGIN_EXPORT int zelUiShowErrorBox(const char* message) {
  return showGuarded([message] { zel::ui::makeErrorBox(zel::ui::localeText(message))->exec(); });
}

ZEL_UI_PLUGIN_EXPORT int zelUiShowFatalError(const char* kind, const char* text) {
  return showGuarded(
      [kind, text] { zel::ui::makeFatalErrorBox(zel::ui::localeText(kind), zel::ui::localeText(text))->exec(); });
}

ZEL_UI_PLUGIN_EXPORT int zelUiAskCredentials(const char* target, const char* realm, int proxy, char* user,
                                             char* password) {
  bool given = false;
  const int shown = showGuarded([&] {
    zel::ui::CredentialDialog dialog(zel::ui::localeText(target), zel::ui::localeText(realm), proxy != 0);
    given = zel::ui::runCredentialDialog(dialog, user, plugin::kCredentialBufferSize, password,
                                         plugin::kCredentialBufferSize);
  });
  if (shown != plugin::kShown) return shown;
  return given ? plugin::kShown : plugin::kDeclined;
}

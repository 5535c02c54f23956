#include "GuiStart.h"

#include "DisplayProbe.h"
#include "LocaleText.h"
#include "QtMessages.h"

#include <QApplication>
#include <QDir>
#include <QLibraryInfo>

#include <cstdlib>
#include <optional>
#include <string>

namespace zel::ui {
namespace {

const char* environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

bool qtHasPlatformPlugin(const char* name) {
  const QDir platforms(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms"));
  return !platforms.entryList({QStringLiteral("libq%1*").arg(QString::fromLatin1(name))}, QDir::Files).isEmpty();
}

// The platform to ask Qt for: empty to let Qt choose, nothing when no display answers.
std::optional<std::string> platformToUse() {
  if (*environment("QT_QPA_PLATFORM") != '\0') {
    return std::string{};  // chosen by the user
  }
  if (x11DisplayReachable(environment("DISPLAY"))) {
    return std::string{};  // Qt's default; it tries Wayland first only in a Wayland session
  }
  if (waylandDisplayReachable(environment("WAYLAND_DISPLAY")) && qtHasPlatformPlugin("wayland")) {
    return std::string{"wayland"};
  }
  return std::nullopt;
}

}  // namespace

bool startGui() {
  if (QApplication::instance() != nullptr) {
    return qobject_cast<QApplication*>(QApplication::instance()) != nullptr;
  }
  const std::optional<std::string> platform = platformToUse();
  if (!platform) {
    return false;
  }
  // The front end's texts are in the locale's codeset; Qt may change the locale on start.
  rememberLocaleCodeset();
  // Before the application object: Qt warns about the session while it starts.
  silenceQtMessages();
  // QApplication keeps argc and argv for its whole life, so both are static.
  static std::string platformArgument = *platform;
  static char program[] = "ZELCommand";
  static char platformOption[] = "-platform";
  static char* argv[] = {program, platformOption, platformArgument.data(), nullptr};
  static int argc = platformArgument.empty() ? 1 : 3;
  // Never destroyed: the process ends soon after the report, and Qt does not survive being
  // torn down from a library's static destructors.
  static auto* application = new QApplication(argc, argv);
  application->setQuitOnLastWindowClosed(false);
  return true;
}

}  // namespace zel::ui

/*
 * Replaces Qt's message handler with one that passes on fatal messages alone, unless the
 * environment asks otherwise.
 */
#include "QtMessages.h"

#include <QtGlobal>

#include <cstdlib>
#include <string_view>

namespace zel::ui {
namespace {

QtMessageHandler qtsOwnHandler = nullptr;

void dropMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtFatalMsg && qtsOwnHandler != nullptr) qtsOwnHandler(type, context, message);
}

bool developerWantsMessages() {
  const char* value = std::getenv(kQtMessagesVariable);
  return value != nullptr && std::string_view(value) != "" && std::string_view(value) != "0";
}

}  // namespace

void silenceQtMessages() {
  if (developerWantsMessages()) return;
  // Installed once: a second install would return dropMessage itself as the previous handler, and
  // a fatal message would then call it without end.
  static const bool installed = [] {
    qtsOwnHandler = qInstallMessageHandler(&dropMessage);
    return true;
  }();
  static_cast<void>(installed);
}

}  // namespace zel::ui

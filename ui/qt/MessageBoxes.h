// The two modal boxes that can end a run: the error box with the last message, and the
// last-resort report of an error that nothing caught.
#pragma once

#include "BoxTexts.h"

#include <QString>

#include <memory>

class QMessageBox;

namespace zel::ui {

// Error icon, the message, one OK button.
std::unique_ptr<QMessageBox> makeErrorBox(const QString& message);

// Error icon, "<kind>: <text>", one OK button.
std::unique_ptr<QMessageBox> makeFatalErrorBox(const QString& kind, const QString& text);

}  // namespace zel::ui

/*
 * Builds critical-error boxes with an OK button and hands them to the caller, who owns and shows
 * them.
 */
#include "MessageBoxes.h"

#include <QMessageBox>

namespace zel::ui {
namespace {

std::unique_ptr<QMessageBox> makeBox(const char* caption, const QString& text) {
  auto box = std::make_unique<QMessageBox>(QMessageBox::Critical, QString::fromLatin1(caption), text, QMessageBox::Ok);
  // Without this Qt guesses the format, and a message with tags in it could be drawn as rich text.
  box->setTextFormat(Qt::PlainText);
  return box;
}

}  // namespace

std::unique_ptr<QMessageBox> makeErrorBox(const QString& message) { return makeBox(kErrorBoxCaption, message); }

std::unique_ptr<QMessageBox> makeFatalErrorBox(const QString& kind, const QString& text) {
  return makeBox(kFatalErrorBoxCaption, QStringLiteral("%1: %2").arg(kind, text));
}

}  // namespace zel::ui

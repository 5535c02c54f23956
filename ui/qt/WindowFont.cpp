/*
 * Chooses the debug window's font by looking for Tahoma among the installed families, ignoring
 * case.
 */
#include "WindowFont.h"

#include <QFontDatabase>
#include <QString>
#include <QStringList>

namespace zel::ui {
namespace {

constexpr int kCharacterHeightPixels = 11;

}  // namespace

QFont debugWindowFont() {
  const QString tahoma = QStringLiteral("Tahoma");
  QFont font(QFontDatabase::families().contains(tahoma, Qt::CaseInsensitive) ? tahoma : QStringLiteral("Sans Serif"));
  font.setStyleHint(QFont::SansSerif);
  // A size in pixels does not change with the screen's logical DPI, as one in points would.
  font.setPixelSize(kCharacterHeightPixels);
  return font;
}

}  // namespace zel::ui

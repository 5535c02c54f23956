// The font the debug window's layout was drawn with, or the nearest one installed.
#pragma once

#include <QFont>

namespace zel::ui {

// Tahoma with a character height of 11 pixels (8 pt at 96 dpi) when installed, else the
// system's sans-serif font at the same pixel size.
QFont debugWindowFont();

}  // namespace zel::ui

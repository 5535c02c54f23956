// Where an anchored control goes when the window's client area changes size: it keeps its
// distance to every edge it is anchored to, so one anchored left and right grows in width and
// one anchored only right moves.
#pragma once

#include "DebugWindowLayout.h"

namespace zel::ui::debug_window {

// designRect is the control's place in a client area of designClient's size.
Rect anchoredRect(Rect designRect, unsigned anchors, Size designClient, Size client);

// A control widened to at least width, like an auto-sized label, never below its layout
// width: one anchored only on the right grows to the left, keeping its distance to the right
// edge and to what lies left of its own right edge; any other grows to the right.
Rect widenedToFit(Rect layoutRect, unsigned anchors, int width);

}  // namespace zel::ui::debug_window

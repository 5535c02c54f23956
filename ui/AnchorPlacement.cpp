#include "AnchorPlacement.h"

#include <algorithm>

namespace zel::ui::debug_window {
namespace {

// One axis: anchored at both ends the control stretches, at the far end only it moves,
// otherwise it stays where the layout put it.
void placeAxis(int& start, int& length, int grown, bool nearAnchor, bool farAnchor) {
  if (nearAnchor && farAnchor) {
    length = std::max(0, length + grown);
  } else if (farAnchor) {
    start += grown;
  }
}

}  // namespace

Rect anchoredRect(Rect designRect, unsigned anchors, Size designClient, Size client) {
  Rect placed = designRect;
  placeAxis(placed.left, placed.width, client.width - designClient.width, (anchors & kAnchorLeft) != 0,
            (anchors & kAnchorRight) != 0);
  placeAxis(placed.top, placed.height, client.height - designClient.height, (anchors & kAnchorTop) != 0,
            (anchors & kAnchorBottom) != 0);
  return placed;
}

Rect widenedToFit(Rect layoutRect, unsigned anchors, int width) {
  Rect rect = layoutRect;
  rect.width = std::max(layoutRect.width, width);
  if ((anchors & (kAnchorLeft | kAnchorRight)) == kAnchorRight) {
    rect.left = layoutRect.right() - rect.width;
  }
  return rect;
}

}  // namespace zel::ui::debug_window

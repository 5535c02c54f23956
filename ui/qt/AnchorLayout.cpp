/*
 * Computes each widget's geometry from its design rectangle, not from its current one, so repeated
 * resizing adds no drift. add() and fitWidth() place a widget at once, for the size last given to
 * apply().
 */
#include "AnchorLayout.h"

#include "AnchorPlacement.h"

#include <QWidget>

#include <algorithm>

namespace zel::ui {

void AnchorLayout::add(QWidget* widget, debug_window::Rect designRect, unsigned anchors) {
  items_.push_back({widget, designRect, designRect, anchors});
  place(items_.back());
}

void AnchorLayout::fitWidth(QWidget* widget, int width) {
  const auto item = std::find_if(items_.begin(), items_.end(), [widget](const Item& i) { return i.widget == widget; });
  if (item == items_.end()) {
    return;
  }
  // Starting from layoutRect makes a new fit replace the earlier one.
  item->designRect = debug_window::widenedToFit(item->layoutRect, item->anchors, width);
  place(*item);
}

void AnchorLayout::apply(debug_window::Size client) {
  client_ = client;
  for (const Item& item : items_) {
    place(item);
  }
}

void AnchorLayout::place(const Item& item) const {
  const debug_window::Rect r = debug_window::anchoredRect(item.designRect, item.anchors, designClient_, client_);
  item.widget->setGeometry(r.left, r.top, r.width, r.height);
}

}  // namespace zel::ui

#include "AnchorLayout.h"

#include <QWidget>

#include <algorithm>

namespace zel::ui {
namespace {

// One axis: anchored at both ends the widget stretches, at the far end only it moves,
// otherwise it stays where the layout put it.
void placeAxis(int& start, int& length, int grown, bool nearAnchor, bool farAnchor) {
  if (nearAnchor && farAnchor) {
    length = std::max(0, length + grown);
  } else if (farAnchor) {
    start += grown;
  }
}

}  // namespace

void AnchorLayout::add(QWidget* widget, QRect designRect, unsigned anchors) {
  items_.push_back({widget, designRect, designRect, anchors});
  widget->setGeometry(placed(items_.back()));
}

void AnchorLayout::fitWidth(QWidget* widget, int width) {
  const auto item = std::find_if(items_.begin(), items_.end(), [widget](const Item& i) { return i.widget == widget; });
  if (item == items_.end()) {
    return;
  }
  QRect rect = item->layoutRect;
  rect.setWidth(std::max(rect.width(), width));
  if ((item->anchors & (kAnchorLeft | kAnchorRight)) == kAnchorRight) {
    rect.moveRight(item->layoutRect.right());
  }
  item->designRect = rect;
  widget->setGeometry(placed(*item));
}

void AnchorLayout::apply(QSize client) {
  client_ = client;
  for (const Item& item : items_) {
    item.widget->setGeometry(placed(item));
  }
}

QRect AnchorLayout::placed(const Item& item) const {
  int x = item.designRect.x();
  int y = item.designRect.y();
  int width = item.designRect.width();
  int height = item.designRect.height();
  placeAxis(x, width, client_.width() - designClient_.width(), item.anchors & kAnchorLeft, item.anchors & kAnchorRight);
  placeAxis(y, height, client_.height() - designClient_.height(), item.anchors & kAnchorTop,
            item.anchors & kAnchorBottom);
  return {x, y, width, height};
}

}  // namespace zel::ui

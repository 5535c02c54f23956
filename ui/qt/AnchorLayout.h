// Places child widgets the way the window's layout anchors them (AnchorPlacement.h), as the
// window is resized.
#pragma once

#include "DebugWindowLayout.h"

#include <vector>

class QWidget;

namespace zel::ui {

class AnchorLayout {
 public:
  explicit AnchorLayout(debug_window::Size designClient) : designClient_(designClient), client_(designClient) {}

  // designRect is the widget's place in a client area of the design size.
  void add(QWidget* widget, debug_window::Rect designRect, unsigned anchors);

  // Widens a widget to at least width, like an auto-sized label (debug_window::widenedToFit).
  void fitWidth(QWidget* widget, int width);

  // Moves every widget for a client area of this size.
  void apply(debug_window::Size client);

 private:
  struct Item {
    QWidget* widget;
    debug_window::Rect layoutRect;  // as drawn in the layout
    debug_window::Rect designRect;  // after fitting, still for the design client size
    unsigned anchors;
  };

  void place(const Item& item) const;

  debug_window::Size designClient_;
  debug_window::Size client_;
  std::vector<Item> items_;
};

}  // namespace zel::ui

// Places child widgets the way the window's layout anchors them: each widget keeps its
// distance to every anchored edge of the client area, so it moves or grows as the window
// is resized (a widget anchored left and right grows in width, one anchored only right moves).
#pragma once

#include <QRect>
#include <QSize>

#include <vector>

class QWidget;

namespace zel::ui {

enum Anchor : unsigned {
  kAnchorLeft = 1u << 0,
  kAnchorTop = 1u << 1,
  kAnchorRight = 1u << 2,
  kAnchorBottom = 1u << 3,
};

class AnchorLayout {
 public:
  explicit AnchorLayout(QSize designClient) : designClient_(designClient), client_(designClient) {}

  // designRect is the widget's place in a client area of the design size.
  void add(QWidget* widget, QRect designRect, unsigned anchors);

  // Widens a widget to at least width, like an auto-sized label, never below its layout
  // width: a widget anchored only on the right grows to the left, keeping its distance to
  // the right edge and to what lies left of its own right edge, any other to the right.
  void fitWidth(QWidget* widget, int width);

  // Moves every widget for a client area of this size.
  void apply(QSize client);

 private:
  struct Item {
    QWidget* widget;
    QRect layoutRect;  // as drawn in the layout
    QRect designRect;  // after fitting, still for the design client size
    unsigned anchors;
  };

  QRect placed(const Item& item) const;

  QSize designClient_;
  QSize client_;
  std::vector<Item> items_;
};

}  // namespace zel::ui

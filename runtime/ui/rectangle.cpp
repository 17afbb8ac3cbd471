/*
 * Draws a runtime Rectangle as a plain widget: a fill over the whole area, then a bevel-style
 * border of borderWidth pixels. The border's top and left strips take one colour and its bottom
 * and right strips another. Property changes reach the screen through applyToWidget, which only
 * schedules a repaint.
 */
#include "runtime/ui/rectangle.h"

#include <QPainter>
#include <QWidget>
#include <algorithm>

#include "runtime/ui/control_classes.h"

namespace rt {

namespace {

class RectangleWidget : public QWidget {
 public:
  explicit RectangleWidget(Rectangle* owner) : owner_(owner) { setFocusPolicy(Qt::NoFocus); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), QColorOf(owner_->fillColor));
    // A negative width is treated as zero, and zero draws no border at all.
    int b = std::max(0, owner_->borderWidth);
    if (b == 0) return;
    int w = width(), h = height();
    p.fillRect(0, 0, w, b, QColorOf(owner_->topLeftColor));
    p.fillRect(0, 0, b, h, QColorOf(owner_->topLeftColor));
    // The bottom and right strips are painted last, so they cover the corners they share with the
    // top and left strips. With a 100×40 widget and b = 2, the right strip covers x 98–99 and the
    // bottom strip covers y 38–39, so the top-right and bottom-left 2×2 corners take
    // bottomRightColor.
    p.fillRect(0, h - b, w, b, QColorOf(owner_->bottomRightColor));
    p.fillRect(w - b, 0, b, h, QColorOf(owner_->bottomRightColor));
  }

 private:
  Rectangle* owner_;
};

}  // namespace

Rectangle::Rectangle() { setWidget(new RectangleWidget(this)); }

void Rectangle::applyToWidget() {
  RectControl::applyToWidget();
  // Only schedules a repaint; paintEvent reads the colours and width straight from the owner.
  if (QWidget* w = widget()) w->update();
}

Class* Rectangle::Lookup() {
  static Class* c = BuildClass({
      .name = "Rectangle",
      .super = RectControl::Lookup(),
      .construct = ConstructNative<Rectangle>,
      .nativeSize = sizeof(Rectangle),
      .events = {{"MouseDown", "( X As Integer, Y As Integer ) As Boolean"},
                 {"MouseDrag", "( X As Integer, Y As Integer )"},
                 {"MouseUp", "( X As Integer, Y As Integer )"}},
      .properties = {FieldProperty<&Rectangle::fillColor, ApplyToWidget>("FillColor", "c"),
                     FieldProperty<&Rectangle::borderWidth, ApplyToWidget>("BorderWidth", "i4"),
                     FieldProperty<&Rectangle::topLeftColor, ApplyToWidget>("TopLeftColor", "c"),
                     FieldProperty<&Rectangle::bottomRightColor, ApplyToWidget>("BottomRightColor", "c")},
  });
  return c;
}

}  // namespace rt

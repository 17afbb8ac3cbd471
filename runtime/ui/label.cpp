/*
 * Draws a Label's text in a Qt widget and reports left-button presses on it as the label's
 * MouseDown event. The property setters write fields on the Label and then call applyToWidget.
 * That call refreshes the cursor and accessible name and schedules a repaint, and paintEvent then
 * reads the owner's fields afresh. Lookup registers the class, its events and its properties with
 * the runtime.
 */
#include "runtime/ui/label.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>
#include <QWidget>

#include "runtime/ui/control_classes.h"

namespace rt {

namespace {

class LabelWidget : public QWidget {
 public:
  explicit LabelWidget(Label* owner) : owner_(owner) { setFocusPolicy(Qt::NoFocus); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setFont(FontOf(owner_->style));
    p.setPen(QColorOf(owner_->style.color));
    // A textAlign of 1 centres and 2 aligns right; every other value, including negative or larger
    // ones, falls back to left.
    Qt::Alignment h = owner_->textAlign == 1   ? Qt::AlignHCenter
                      : owner_->textAlign == 2 ? Qt::AlignRight
                                               : Qt::AlignLeft;
    QString text = qtext(owner_->text);
    // With TextSingleLine, Qt treats line breaks as spaces, so a single-line label prints its
    // whole text on one line.
    if (!owner_->multiLine) {
      p.drawText(rect(), int(h | Qt::AlignTop | Qt::TextSingleLine), text);
      return;
    }
    // Break at blanks where it can, inside a long run without blanks where it must, so that a
    // Base64 text fills the label instead of running off its right edge.
    QTextLayout layout(text, p.font());
    QTextOption option(h);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 0;
    while (y < height()) {
      QTextLine line = layout.createLine();
      if (!line.isValid()) break;
      // Each line gets the full current width, so the wrapping follows the label as it is resized.
      line.setLineWidth(width());
      line.setPosition(QPointF(0, y));
      y += line.height();
    }
    layout.endLayout();
    layout.draw(&p, QPointF(0, 0));
  }
  void mousePressEvent(QMouseEvent* e) override {
    // Right and middle presses return here before any event is raised.
    if (e->button() != Qt::LeftButton) return;
    QPoint at = e->position().toPoint();
    FromQt(owner_, [&] { RaiseControlEvent(owner_, kLabelMouseDown, at.x(), at.y()); });
  }

 private:
  Label* owner_;
};

Label* label(Object* o) { return CheckedControl<Label>(o); }

}  // namespace

Label::Label() { setWidget(new LabelWidget(this)); }

void Label::applyToWidget() {
  RectControl::applyToWidget();
  if (QWidget* w = widget()) {
    // The cursor is chosen only when applyToWidget runs, so a handler added later shows the hand
    // cursor only after the next apply.
    bool link = handlers.count(kLabelMouseDown) > 0;
    w->setCursor(link ? Qt::PointingHandCursor : Qt::ArrowCursor);
    w->setAccessibleName(qtext(text));
    // Scheduling a repaint makes paintEvent pick up the new text, alignment and style.
    w->update();
  }
}

void LabelTextSet(Object* o, int32_t, const String& v) {
  label(o)->text = v;
  label(o)->applyToWidget();
}
String LabelTextGet(Object* o, int32_t) { return label(o)->text; }
void LabelTextSizeSet(Object* o, int32_t, float size) {
  label(o)->style.size = size;
  label(o)->applyToWidget();
}
void LabelTextUnitSet(Object* o, int32_t, uint8_t unit) { label(o)->style.unit = unit; }

// The function-local static builds the class on the first call only; every later call returns the
// same Class.
Class* Label::Lookup() {
  static Class* c = BuildClass({
      .name = "Label",
      .super = RectControl::Lookup(),
      .construct = ConstructNative<Label>,
      .nativeSize = sizeof(Label),
      .events = {{"MouseDrag", "( X As Integer, Y As Integer )"},
                 {"MouseDown", "( X As Integer, Y As Integer ) As Boolean"},
                 {"MouseUp", "( X As Integer, Y As Integer )"}},
      .properties = Joined({{"Text", "s", code(&LabelTextGet), code(&LabelTextSet)},
                            FieldProperty<&Label::textAlign, ApplyToWidget>("TextAlign", "i4"),
                            StyleProperty<Label, &TextStyle::color>("TextColor", "c"),
                            FieldProperty<&Label::multiLine, ApplyToWidget>("MultiLine", "b"),
                            FieldProperty<&Label::selectable, ApplyToWidget>("Selectable", "b"),
                            FieldProperty<&Label::transparent, ApplyToWidget>("Transparent", "b"),
                            FieldProperty<&Label::dataSource>("DataSource", "s"),
                            FieldProperty<&Label::dataField>("DataField", "s")},
                           TextStyleProperties<Label>(&LabelTextSizeSet, &LabelTextUnitSet)),
  });
  return c;
}

}  // namespace rt

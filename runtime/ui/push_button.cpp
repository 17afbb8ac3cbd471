/*
 * Backs a PushButton with a QPushButton. A click and the Push operation both raise the button's
 * Action event. applyToWidget copies the caption, font and default flag onto the widget, and
 * Lookup registers the class with the runtime.
 */
#include "runtime/ui/push_button.h"

#include <QPushButton>

#include "runtime/ui/control_classes.h"

namespace rt {

namespace {

class PushButtonWidget : public QPushButton {
 public:
  // The connection uses the widget as its context, so Qt drops it when the widget is destroyed.
  explicit PushButtonWidget(PushButton* owner) : owner_(owner) {
    connect(this, &QPushButton::clicked, this,
            [this] { FromQt(owner_, [&] { RaiseControlEvent(owner_, kPushButtonAction); }); });
  }

 private:
  PushButton* owner_;
};

PushButton* button(Object* o) { return CheckedControl<PushButton>(o); }

// Push raises Action directly, without going through the Qt widget, so no clicked signal and no
// press animation occur.
void slotPush(Object* self) { RaiseControlEvent(button(self), kPushButtonAction); }

}  // namespace

PushButton::PushButton() { setWidget(new PushButtonWidget(this)); }

void PushButton::applyToWidget() {
  RectControl::applyToWidget();
  // The static_cast relies on the constructor having installed a PushButtonWidget.
  if (auto* w = static_cast<QPushButton*>(widget())) {
    w->setText(qtext(caption));
    w->setFont(FontOf(style));
    w->setDefault(isDefault);
    // Turning autoDefault off keeps focus from making this button the default, so only the Default
    // property decides that.
    w->setAutoDefault(false);
  }
}

void PushButtonTextUnitSet(Object* o, int32_t, uint8_t unit) { button(o)->style.unit = unit; }
String PushButtonCaptionGet(Object* o, int32_t) { return button(o)->caption; }

Class* PushButton::Lookup() {
  // The class is built once, on the first call, and then reused.
  static Class* c = BuildClass({
      .name = "PushButton",
      .super = RectControl::Lookup(),
      .construct = ConstructNative<PushButton>,
      .nativeSize = sizeof(PushButton),
      .operations = {{"Push", code(&slotPush)}},
      .events = {{"Action", "( )"},
                 {"MouseDown", "( X As Integer, Y As Integer ) As Boolean"},
                 {"MouseUp", "( X As Integer, Y As Integer )"},
                 {"GotFocus", "( )"},
                 {"LostFocus", "( )"}},
      .properties = Joined(
          {{"Caption", "s", code(&FieldGetter<&PushButton::caption>),
            code(&FieldSetter<&PushButton::caption, ApplyToWidget>)},
           FieldProperty<&PushButton::isDefault, ApplyToWidget>("Default", "b"),
           FieldProperty<&PushButton::isCancel, ApplyToWidget>("Cancel", "b"),
           FieldProperty<&PushButton::buttonStyle, ApplyToWidget>("ButtonStyle", "i4<PushButton.ButtonFrameStyle>")},
          TextStyleProperties<PushButton>(&StyleSizeSetter<PushButton>, &PushButtonTextUnitSet)),
  });
  return c;
}

}  // namespace rt

/*
 * Links a runtime RadioButton to a QRadioButton subclass and keeps the button's value and the
 * widget's checked state in step in both directions. A user's click reaches value and the Action
 * event through the widget's toggled signal. A write from the program goes through
 * RadioButtonValueSet, which checks the widget with that handler muted, resyncs the sibling
 * buttons and raises Action itself. applyToWidget pushes caption, font and value onto the widget,
 * and Lookup builds the runtime class once with the binding-part interface attached.
 */
#include "runtime/ui/radio_button.h"

#include <QRadioButton>

#include "runtime/ui/control_classes.h"

namespace rt {

namespace {

class RadioButtonWidget : public QRadioButton {
 public:
  explicit RadioButtonWidget(RadioButton* owner) : owner_(owner) {
    connect(this, &QRadioButton::toggled, this, [this](bool on) {
      // While setFromCode runs, the program's own write is handled by RadioButtonValueSet, so the
      // handler does nothing here and Action is not raised twice.
      if (settingFromCode_) return;
      owner_->value = on;
      // A button that becomes selected reports its Action, however it became selected.
      if (on) FromQt(owner_, [&] { RaiseControlEvent(owner_, kRadioButtonAction); });
    });
  }
  // Checks or unchecks the widget without the toggled handler changing value or raising Action.
  void setFromCode(bool on) {
    settingFromCode_ = true;
    setChecked(on);
    settingFromCode_ = false;
  }
  // The buttons a selection turned off: their values follow.
  static void syncSiblings(QWidget* parent) {
    // Only direct children of the same parent are resynced, so buttons under another parent widget
    // are left alone.
    if (!parent) return;
    for (auto* w : parent->findChildren<RadioButtonWidget*>(Qt::FindDirectChildrenOnly))
      w->owner_->value = w->isChecked();
  }

 private:
  RadioButton* owner_;
  bool settingFromCode_ = false;
};

RadioButton* radio(Object* o) { return CheckedControl<RadioButton>(o); }

void slotCallAction(Object* self) { RaiseControlEvent(radio(self), kRadioButtonAction); }
void slotCreatePane(Object*) { RaiseUnsupported("Creating a native pane for a radio button"); }
Ref<Object> slotDependencyList(Object*) { return nullptr; }

}  // namespace

// The widget keeps a raw pointer back to this button for the handler and for syncSiblings.
RadioButton::RadioButton() { setWidget(new RadioButtonWidget(this)); }

void RadioButton::applyToWidget() {
  RectControl::applyToWidget();
  if (auto* w = static_cast<RadioButtonWidget*>(widget())) {
    w->setText(qtext(caption));
    w->setFont(FontOf(style));
    // The widget is touched only when it differs, so reapplying the design toggles nothing.
    if (w->isChecked() != value) w->setFromCode(value);
  }
}

void RadioButtonTextUnitSet(Object* o, int32_t, uint8_t unit) { radio(o)->style.unit = unit; }
// Action is raised only on a change from unselected to selected. Setting true on a button whose
// value is already true raises nothing, and neither does setting false.
void RadioButtonValueSet(Object* o, int32_t, bool v) {
  RadioButton* r = radio(o);
  bool becomesSelected = v && !r->value;
  r->value = v;
  if (auto* w = static_cast<RadioButtonWidget*>(r->widget())) {
    w->setFromCode(v);
    // After a programmatic check, the other buttons' values are reread from their widgets so that
    // each value matches what is shown.
    RadioButtonWidget::syncSiblings(w->parentWidget());
  }
  if (becomesSelected) RaiseControlEvent(r, kRadioButtonAction);
}
bool RadioButtonValueGet(Object* o, int32_t) { return radio(o)->value; }
String RadioButtonCaptionGet(Object* o, int32_t) { return radio(o)->caption; }

Ref<Object> RadioButtonGetBoundPart(Object* button, const String&) {
  // The result is discarded; the call is made only for what CheckedControl does with the object.
  radio(button);
  return nullptr;  // a radio button is bound to nothing
}

Class* BindingPartInterfaceLookup() {
  // Built on the first call only and shared afterwards; the interface class has a name and the
  // interface flag set, and nothing else.
  static Class* c = [] {
    Class* i = RuntimeNewClass(nullptr, 0, 0, 0, 0, 0, 0);
    i->name = String("bindingPartInterface");
    i->isInterface = true;
    return i;
  }();
  return c;
}

Class* RadioButton::Lookup() {
  static Class* c = [] {
    Class* cls = BuildClass({
        .name = "RadioButton",
        .super = RectControl::Lookup(),
        .construct = ConstructNative<RadioButton>,
        .nativeSize = sizeof(RadioButton),
        .operations = {{"Event_CreatePane", code(&slotCreatePane)},
                       {"getBoundPart", code(&RadioButtonGetBoundPart)},
                       {"_CallAction", code(&slotCallAction)}},
        .overrides = {{"__DependencyList", code(&slotDependencyList)}},
        .events = {{"Action", "( )"},
                   {"MouseDown", "( X As Integer, Y As Integer ) As Boolean"},
                   {"MouseUp", "( X As Integer, Y As Integer )"},
                   {"GotFocus", "( )"},
                   {"LostFocus", "( )"}},
        .properties = Joined({{"Caption", "s", code(&FieldGetter<&RadioButton::caption>),
                               code(&FieldSetter<&RadioButton::caption, ApplyToWidget>)},
                              {"Value", "b", code(&RadioButtonValueGet), code(&RadioButtonValueSet)}},
                             TextStyleProperties<RadioButton>(&StyleSizeSetter<RadioButton>, &RadioButtonTextUnitSet)),
    });
    // The interface's single method is served by the same function that is registered as the
    // getBoundPart operation.
    cls->interfaces.push_back({BindingPartInterfaceLookup(), {code(&RadioButtonGetBoundPart)}});
    return cls;
  }();
  return c;
}

}  // namespace rt

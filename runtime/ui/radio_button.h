// A radio button: one of a group in its window, of which at most one is selected. A button
// that becomes selected raises Action, whether the user or the program selected it.
#pragma once

#include "runtime/core/class.h"
#include "runtime/core/string.h"
#include "runtime/ui/control.h"
#include "runtime/ui/text_style.h"

namespace rt {

class RadioButton : public RectControl {
 public:
  static Class* Lookup();
  RadioButton();
  void applyToWidget() override;
  String caption;
  bool value = false;
  TextStyle style;
};

// The button's own event (after Control's and RectControl's).
inline constexpr size_t kRadioButtonAction = 15;

namespace RadioButtonSlots {
inline constexpr SlotId<void(Object*)> EventCreatePane{26};
inline constexpr SlotId<Ref<Object>(Object*, const String&)> GetBoundPart{27};
inline constexpr SlotId<void(Object*)> CallAction{28};
inline constexpr size_t kCount = 29;
}  // namespace RadioButtonSlots

// The interface through which a radio button hands out its bound part.
Class* BindingPartInterfaceLookup();
Ref<Object> RadioButtonGetBoundPart(Object* button, const String& name);

void RadioButtonTextUnitSet(Object* button, int32_t, uint8_t unit);
void RadioButtonValueSet(Object* button, int32_t, bool value);
bool RadioButtonValueGet(Object* button, int32_t);
String RadioButtonCaptionGet(Object* button, int32_t);

}  // namespace rt

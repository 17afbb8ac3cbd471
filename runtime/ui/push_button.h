// A push button: a caption that raises Action when pressed.
#pragma once

#include "runtime/core/class.h"
#include "runtime/core/string.h"
#include "runtime/ui/control.h"
#include "runtime/ui/text_style.h"

namespace rt {

class PushButton : public RectControl {
 public:
  static Class* Lookup();
  PushButton();
  void applyToWidget() override;
  String caption;
  bool isDefault = false, isCancel = false;
  int32_t buttonStyle = 0;
  TextStyle style;
};

// The button's own event (after Control's and RectControl's).
inline constexpr size_t kPushButtonAction = 15;

void PushButtonTextUnitSet(Object* button, int32_t, uint8_t unit);
String PushButtonCaptionGet(Object* button, int32_t);

}  // namespace rt

// The class of the four image-kind radio buttons: one control set, told apart by index.
#pragma once

#include "runtime/core/class.h"
#include "runtime/ui/controls.h"

struct Window1RadioButton1 {
  static rt::Class* ctbl;
  static void ctblinit();
  static rt::Class* Lookup();

  // Gives a new member its set index, then constructs it as a control.
  static void ConstructorIndexed(rt::Object* self, int32_t index);
  // Builds a complete member in the image of member 0 (PNG), in the window it belongs to.
  static void Constructor(rt::Object* self);

  static constexpr rt::SlotId<void(rt::Object*, int32_t)> kConstructorIndexed{rt::RadioButtonSlots::kCount};
};

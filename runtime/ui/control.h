// Controls: objects that live in a window under a name (and, for a control set, an index).
#pragma once

#include "runtime/core/class.h"
#include "runtime/core/object.h"
#include "runtime/core/string.h"

namespace rt {

class Window;

class Control : public Object {
 public:
  static Class* Lookup();
  ~Control() override;

  String name;
  int32_t index = -2147483648;  // no control set
  int32_t tabPanelIndex = 0;
  WeakRef window;

  // Called when a window takes the control in; a control with a widget parents it there.
  virtual void attachTo(Window* w);
};

inline constexpr int32_t kNoControlSet = -2147483648;

void ControlIndexSet(Object* control, int32_t, int32_t value);
int32_t ControlIndexGet(Object* control, int32_t);
Ref<Window> ControlWindowGet(Object* control, int32_t);

}  // namespace rt

#include "runtime/ui/control.h"

#include "runtime/core/builder.h"
#include "runtime/core/exceptions.h"
#include "runtime/ui/window.h"

namespace rt {

Control::~Control() = default;

void Control::attachTo(Window* w) { window = WeakRef(w); }

void ControlIndexSet(Object* o, int32_t, int32_t value) {
  if (!o) RaiseNilObjectException();
  static_cast<Control*>(o)->index = value;
}
int32_t ControlIndexGet(Object* o, int32_t) {
  if (!o) RaiseNilObjectException();
  return static_cast<Control*>(o)->index;
}
Ref<Window> ControlWindowGet(Object* o, int32_t) {
  if (!o) RaiseNilObjectException();
  auto w = static_cast<Control*>(o)->window.lock();
  return Ref<Window>::adopt(static_cast<Window*>(w.leak()));
}

namespace {
void slotClose(Object* self) {
  auto keep = Ref<Object>::retain(self);
  if (auto w = ControlWindowGet(self, 0)) CallVirtual(w.get(), WindowSlots::RemoveControl, self);
}
}  // namespace

Class* Control::Lookup() {
  static Class* c = BuildClass({
      .name = "Control",
      .super = ObjectClass(),
      .construct = ConstructNative<Control>,
      .nativeSize = sizeof(Control),
      .operations = {{"Close", code(&slotClose)}},
      .properties = {FieldProperty<&Control::name>("Name", "s"),
                     {"Index", "i4", code(&ControlIndexGet), code(&ControlIndexSet)},
                     FieldProperty<&Control::tabPanelIndex>("TabPanelIndex", "i4"),
                     {"Window", "o<Window>", code(&ControlWindowGet), nullptr}},
  });
  return c;
}

}  // namespace rt

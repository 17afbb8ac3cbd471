#include "runtime/core/exceptions.h"
#include "runtime/ui/control.h"
#include "window/window1.h"

using rt::Ref;
using rt::String;

void Window1::CreateControls(rt::Object* self) {
  auto keep = Ref<rt::Object>::retain(self);
  rt::CallVirtual(self, kCreateControls0);
}

void Window1::CreateControls0(rt::Object*) {}

namespace {
Ref<rt::Object> control(rt::Object* self, const char* key, rt::Class* cls) {
  auto keep = Ref<rt::Object>::retain(self);
  rt::RuntimeStackCheck();
  if (!self) rt::RaiseNilObjectException();
  Ref<rt::Object> found = rt::CallVirtual(self, rt::WindowSlots::ControlByName, String(key));
  return rt::CheckCast<rt::Object>(found.get(), cls);
}
}  // namespace

Ref<rt::Object> Window1::ImageWell1(rt::Object* self) { return control(self, "ImageWell1", rt::Control::Lookup()); }
Ref<rt::Object> Window1::Label1(rt::Object* self) { return control(self, "Label1", rt::Control::Lookup()); }
Ref<rt::Object> Window1::Label2(rt::Object* self) { return control(self, "Label2", rt::Control::Lookup()); }
Ref<rt::Object> Window1::PushButton1(rt::Object* self) { return control(self, "PushButton1", rt::Control::Lookup()); }
Ref<rt::Object> Window1::TextArea1(rt::Object* self) { return control(self, "TextArea1", rt::Control::Lookup()); }
Ref<rt::Object> Window1::Label3(rt::Object* self) { return control(self, "Label3", rt::Control::Lookup()); }
Ref<rt::Object> Window1::PushButton2(rt::Object* self) { return control(self, "PushButton2", rt::Control::Lookup()); }
Ref<rt::Object> Window1::PushButton3(rt::Object* self) { return control(self, "PushButton3", rt::Control::Lookup()); }
Ref<rt::Object> Window1::RadioButton1(rt::Object* self, int32_t index) {
  auto keep = Ref<rt::Object>::retain(self);
  if (!self) rt::RaiseNilObjectException();
  Ref<rt::Object> found = rt::CallVirtual(self, rt::WindowSlots::ControlByNameIndex, String("RadioButton1"), index);
  return rt::CheckCast<rt::Object>(found.get(), rt::Control::Lookup());
}
Ref<rt::Object> Window1::Label4(rt::Object* self) { return control(self, "Label4", rt::Control::Lookup()); }
Ref<rt::Object> Window1::Rectangle1(rt::Object* self) { return control(self, "Rectangle1", rt::Control::Lookup()); }
Ref<rt::Object> Window1::Label5(rt::Object* self) { return control(self, "Label5", rt::Control::Lookup()); }

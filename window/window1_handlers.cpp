#include "runtime/core/exceptions.h"
#include "runtime/ui/controls.h"
#include "window/radio_button1.h"
#include "window/window1.h"

using rt::Ref;
using rt::String;

void Window1::Event_Open(rt::Object* self) {
  auto keep = Ref<rt::Object>::retain(self);
  Ref<rt::RadioButton> png = rt::CallVirtual(self, kRadioButton1, 0);
  if (!png) rt::RaiseNilObjectException();
  rt::RadioButtonValueSet(png.get(), 0, true);
}

void Window1::RadioButton1_Action(rt::Object* self, rt::Object* button) {
  auto keep = Ref<rt::Object>::retain(self);
  auto member = rt::CheckCast<rt::RadioButton>(button, Window1RadioButton1::Lookup());
  if (!member) rt::RaiseNilObjectException();
  int32_t index = rt::ControlIndexGet(member.get(), 0);
  rt::StringData*& kind = kindofimage(self);
  if (index == 0) rt::RuntimeLockUnlockStrings(kind, String("png").get());
  if (index == 1) rt::RuntimeLockUnlockStrings(kind, String("jpg").get());
  if (index == 2) rt::RuntimeLockUnlockStrings(kind, String("gif").get());
  if (index == 3) rt::RuntimeLockUnlockStrings(kind, String("bmp").get());
}

bool Window1::Label2_MouseDown(rt::Object*, rt::Object*, int32_t, int32_t) { return false; }
bool Window1::Label3_MouseDown(rt::Object*, rt::Object*, int32_t, int32_t) { return false; }
bool Window1::Label4_MouseDown(rt::Object*, rt::Object*, int32_t, int32_t) { return false; }
void Window1::PushButton1_Action(rt::Object*, rt::Object*) {}
void Window1::PushButton2_Action(rt::Object*, rt::Object*) {}
void Window1::PushButton3_Action(rt::Object*, rt::Object*) {}

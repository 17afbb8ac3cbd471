/*
 * Creates the main window's fifteen controls from one table and gives the window its control
 * accessors. CreateControls forwards through the vtable to CreateControls0, which walks
 * controlTable in order. For each row it asks the window for a new control of the row's class,
 * runs the right constructor and adds the control under its name. It then finds the control again
 * by name to apply the row's setters and design record and, when the row has an event, a weak
 * delegate to the window's handler slot. The accessors at the end find a control by name and cast
 * it to its runtime class.
 */
#include <vector>

#include "runtime/core/delegate.h"
#include "runtime/core/exceptions.h"
#include "runtime/core/plugins.h"
#include "runtime/core/properties.h"
#include "runtime/ui/controls.h"
#include "shell/startup.h"
#include "window/design.h"
#include "window/logo2.h"
#include "window/radio_button1.h"
#include "window/window1.h"

using rt::Ref;
using rt::String;

// Calls through the vtable rather than directly, so whatever code sits in slot kCreateControls0
// for this window's class runs.
void Window1::CreateControls(rt::Object* self) {
  auto keep = Ref<rt::Object>::retain(self);
  rt::CallVirtual(self, kCreateControls0);
}

namespace {

// The values set on a control before its design record.
void setLogo(rt::Object* well) {
  // Passes the logo, or nil when it could not be loaded, to the image well's image setter through
  // the plugin entry table.
  Ref<rt::Object> picture = logo2();
  rt::CallPluginEntry<void(rt::Object*, int32_t, rt::Object*)>(plugin_entrypoints[kImageWellImageSetRow],
                                                                kPluginDeclarations[kImageWellImageSetRow], well, 0,
                                                                picture.get());
}
// Sets text size 10 with text unit 0; the single-call setters below only reset their control
// kind's text unit.
void labelSize10(rt::Object* c) {
  rt::LabelTextSizeSet(c, 0, 10.0f);
  rt::LabelTextUnitSet(c, 0, 0);
}
void labelSize12(rt::Object* c) {
  rt::LabelTextSizeSet(c, 0, 12.0f);
  rt::LabelTextUnitSet(c, 0, 0);
}
void labelUnit(rt::Object* c) { rt::LabelTextUnitSet(c, 0, 0); }
void buttonUnit(rt::Object* c) { rt::PushButtonTextUnitSet(c, 0, 0); }
void textAreaUnit(rt::Object* c) { rt::TextAreaTextUnitSet(c, 0, 0); }
void radioUnit(rt::Object* c) { rt::RadioButtonTextUnitSet(c, 0, 0); }

// An event a control reports to one of the window's handler methods.
struct Attachment {
  // The runtime event number; -1 in kNoEvent.
  int32_t event;
  // Stub passed to RuntimeAddEventHandler; CreateControls0 treats a nil stub as a row with no
  // event.
  rt::Code stub;
  rt::Code invoker;
  // Vtable slot of the window's handler, read from the window's class when the event is attached.
  size_t handlerSlot;
  // Delegate signature text, matching the handler's parameter list.
  const char* signature;
};

const rt::Code kActionStub = rt::code(&rt::AddHandlerStub15);
const rt::Code kMouseDownStub = rt::code(&rt::AddHandlerStub16);
const rt::Code kActionInvoker = rt::code(&rt::DelegateIMInvoke<void, rt::Object*>);
const rt::Code kMouseDownInvoker = rt::code(&rt::DelegateIMInvoke<bool, rt::Object*, int32_t, int32_t>);

const Attachment kNoEvent{-1, nullptr, nullptr, 0, nullptr};
Attachment mouseDown(size_t slot) {
  return {int32_t(rt::kLabelMouseDown), kMouseDownStub, kMouseDownInvoker, slot, "( Label, Int32, Int32 ) as Boolean"};
}
Attachment buttonAction(size_t slot) {
  return {int32_t(rt::kPushButtonAction), kActionStub, kActionInvoker, slot, "( PushButton )"};
}
// All four set members share one handler slot, RadioButton1_Action, which tells them apart by
// index.
Attachment radioAction() {
  return {int32_t(rt::kRadioButtonAction), kActionStub, kActionInvoker, Window1::kRadioButton1_Action.index,
          "( RadioButton )"};
}

// One control to create; rows of a control set share name and class and differ only in setIndex
// and record.
struct ControlRow {
  const char* name;
  int32_t setIndex;           // the member's index in its control set, or no set
  rt::Class* (*cls)();        // the class created
  // Set members are created with Window1RadioButton1's class but are cast to RadioButton when
  // found again.
  rt::Class* (*castTo)();     // the runtime class it is found as
  void (*setters)(rt::Object*);  // explicit setters, before the record; nil for none
  // Design record applied by SetProperties after the setters.
  const rt::String& (*record)();
  Attachment event;
};

constexpr int32_t kNoSet = rt::kNoControlSet;

// The fifteen controls in the order they are created.
const std::vector<ControlRow>& controlTable() {
  // Built once, on first call; the set members are created in index order 0, 3, 1, 2, each from
  // its own record, because row order is creation order.
  static const std::vector<ControlRow> rows = {
      {"ImageWell1", kNoSet, &rt::ImageWell::Lookup, &rt::ImageWell::Lookup, &setLogo, &design::ImageWell1Record, kNoEvent},
      {"Label1", kNoSet, &rt::Label::Lookup, &rt::Label::Lookup, &labelSize10, &design::Label1Record, kNoEvent},
      {"Label2", kNoSet, &rt::Label::Lookup, &rt::Label::Lookup, &labelSize10, &design::Label2Record,
       mouseDown(Window1::kLabel2_MouseDown.index)},
      {"PushButton1", kNoSet, &rt::PushButton::Lookup, &rt::PushButton::Lookup, &buttonUnit, &design::PushButton1Record,
       buttonAction(Window1::kPushButton1_Action.index)},
      {"TextArea1", kNoSet, &rt::TextArea::Lookup, &rt::TextArea::Lookup, &textAreaUnit, &design::TextArea1Record,
       kNoEvent},
      {"Label3", kNoSet, &rt::Label::Lookup, &rt::Label::Lookup, &labelSize10, &design::Label3Record,
       mouseDown(Window1::kLabel3_MouseDown.index)},
      {"PushButton2", kNoSet, &rt::PushButton::Lookup, &rt::PushButton::Lookup, &buttonUnit, &design::PushButton2Record,
       buttonAction(Window1::kPushButton2_Action.index)},
      {"PushButton3", kNoSet, &rt::PushButton::Lookup, &rt::PushButton::Lookup, &buttonUnit, &design::PushButton3Record,
       buttonAction(Window1::kPushButton3_Action.index)},
      {"RadioButton1", 0, &Window1RadioButton1::Lookup, &rt::RadioButton::Lookup, &radioUnit,
       &design::RadioButton1Record0, radioAction()},
      {"RadioButton1", 3, &Window1RadioButton1::Lookup, &rt::RadioButton::Lookup, &radioUnit,
       &design::RadioButton1Record3, radioAction()},
      {"RadioButton1", 1, &Window1RadioButton1::Lookup, &rt::RadioButton::Lookup, &radioUnit,
       &design::RadioButton1Record1, radioAction()},
      {"RadioButton1", 2, &Window1RadioButton1::Lookup, &rt::RadioButton::Lookup, &radioUnit,
       &design::RadioButton1Record2, radioAction()},
      {"Label4", kNoSet, &rt::Label::Lookup, &rt::Label::Lookup, &labelSize12, &design::Label4Record,
       mouseDown(Window1::kLabel4_MouseDown.index)},
      {"Rectangle1", kNoSet, &rt::Rectangle::Lookup, &rt::Rectangle::Lookup, nullptr, &design::Rectangle1Record,
       kNoEvent},
      {"Label5", kNoSet, &rt::Label::Lookup, &rt::Label::Lookup, &labelUnit, &design::Label5Record, kNoEvent},
  };
  return rows;
}

// The control, found again in the window by name (a set member by name and index) and cast
// to its runtime class.
Ref<rt::Object> findAgain(rt::Object* window, const ControlRow& row) {
  // Uses ControlByNameIndex for set members, because all four share the name RadioButton1.
  Ref<rt::Object> found =
      row.setIndex == kNoSet
          ? rt::CallVirtual(window, rt::WindowSlots::ControlByName, String(row.name))
          : rt::CallVirtual(window, rt::WindowSlots::ControlByNameIndex, String(row.name), row.setIndex);
  return rt::CheckCast<rt::Object>(found.get(), row.castTo());
}

}  // namespace

void Window1::CreateControls0(rt::Object* self) {
  auto keep = Ref<rt::Object>::retain(self);
  std::vector<Ref<rt::Object>> held;  // what the event attachments took, until the end
  for (const ControlRow& row : controlTable()) {
    rt::Class* cls = row.cls();
    {
      // The new control's reference lives only in this block; after that the control is reached
      // through the window by findAgain.
      Ref<rt::Object> control = rt::CallVirtual(self, rt::WindowSlots::New, static_cast<void*>(cls));
      // Plain controls run the RectControl constructor; set members run ConstructorIndexed, which
      // sets the index before constructing.
      if (row.setIndex == kNoSet) {
        rt::CallVirtual(control.get(), rt::RectControlSlots::Constructor);
      } else {
        rt::CallVirtual(control.get(), Window1RadioButton1::kConstructorIndexed, row.setIndex);
      }
      rt::CallVirtual(self, rt::WindowSlots::AddControl, String(row.name), control.get());
    }
    // Setters run before the design record, so the record's values win wherever both set the same
    // property.
    if (row.setters) row.setters(findAgain(self, row).get());
    rt::SetProperties(findAgain(self, row).get(), row.record());
    if (row.event.stub) {
      Ref<rt::Object> control = findAgain(self, row);
      // The handler code is read from self's class at the row's slot, so the delegate calls
      // whatever that slot holds for this window; the delegate holds self weakly.
      rt::Code handler = self->cls()->vtable[row.event.handlerSlot].code;
      auto delegate = rt::CreateDelegate(row.event.invoker, handler, self, String(row.event.signature), rt::kDelegateWeak);
      rt::RuntimeAddEventHandler(control.get(), row.event.event, row.event.stub, delegate.get());
      held.push_back(control);
      held.push_back(Ref<rt::Object>(delegate));
    }
  }
}

// ---- control accessors ----

namespace {
// Finds a control by name on the window and casts it to cls(); a nil window raises a nil-object
// exception before the lookup.
template <class T>
Ref<T> control(rt::Object* self, const char* key, rt::Class* (*cls)()) {
  auto keep = Ref<rt::Object>::retain(self);
  rt::RuntimeStackCheck();
  if (!self) rt::RaiseNilObjectException();
  Ref<rt::Object> found = rt::CallVirtual(self, rt::WindowSlots::ControlByName, String(key));
  return rt::CheckCast<T>(found.get(), cls());
}
}  // namespace

Ref<rt::ImageWell> Window1::ImageWell1(rt::Object* self) {
  return control<rt::ImageWell>(self, "ImageWell1", &rt::ImageWell::Lookup);
}
Ref<rt::Label> Window1::Label1(rt::Object* self) { return control<rt::Label>(self, "Label1", &rt::Label::Lookup); }
Ref<rt::Label> Window1::Label2(rt::Object* self) { return control<rt::Label>(self, "Label2", &rt::Label::Lookup); }
Ref<rt::PushButton> Window1::PushButton1(rt::Object* self) {
  return control<rt::PushButton>(self, "PushButton1", &rt::PushButton::Lookup);
}
Ref<rt::TextArea> Window1::TextArea1(rt::Object* self) {
  return control<rt::TextArea>(self, "TextArea1", &rt::TextArea::Lookup);
}
Ref<rt::Label> Window1::Label3(rt::Object* self) { return control<rt::Label>(self, "Label3", &rt::Label::Lookup); }
Ref<rt::PushButton> Window1::PushButton2(rt::Object* self) {
  return control<rt::PushButton>(self, "PushButton2", &rt::PushButton::Lookup);
}
Ref<rt::PushButton> Window1::PushButton3(rt::Object* self) {
  return control<rt::PushButton>(self, "PushButton3", &rt::PushButton::Lookup);
}
// Set members need the index as well as the name; e.g. index 2 finds the member created from
// RadioButton1Record2.
Ref<rt::RadioButton> Window1::RadioButton1(rt::Object* self, int32_t index) {
  auto keep = Ref<rt::Object>::retain(self);
  rt::RuntimeStackCheck();
  if (!self) rt::RaiseNilObjectException();
  Ref<rt::Object> found = rt::CallVirtual(self, rt::WindowSlots::ControlByNameIndex, String("RadioButton1"), index);
  return rt::CheckCast<rt::RadioButton>(found.get(), rt::RadioButton::Lookup());
}
Ref<rt::Label> Window1::Label4(rt::Object* self) { return control<rt::Label>(self, "Label4", &rt::Label::Lookup); }
Ref<rt::Rectangle> Window1::Rectangle1(rt::Object* self) {
  return control<rt::Rectangle>(self, "Rectangle1", &rt::Rectangle::Lookup);
}
Ref<rt::Label> Window1::Label5(rt::Object* self) { return control<rt::Label>(self, "Label5", &rt::Label::Lookup); }

/*
 * Builds the runtime class for the window's radio-button control set, a RadioButton subclass, and
 * supplies its two constructors. The class table is made on the first Lookup. It copies
 * RadioButton's vtable, points the constructor slot at Constructor and fills one extra slot with
 * ConstructorIndexed. Both constructors are then recorded as public introspectable members named
 * Constructor. The window's control creation calls ConstructorIndexed with a set index.
 * Constructor builds a standalone member, wires its Action event to the owning Window1 and adds
 * the member to that window.
 */
#include "window/radio_button1.h"

#include "runtime/core/delegate.h"
#include "runtime/core/exceptions.h"
#include "runtime/core/introspection.h"
#include "runtime/core/properties.h"
#include "window/design.h"
#include "window/window1.h"

using rt::Ref;
using rt::String;

rt::Class* Window1RadioButton1::ctbl = nullptr;

// Returns early once the table exists, so repeated calls build it only once; the new class has two
// more members than RadioButton.
void Window1RadioButton1::ctblinit() {
  rt::RuntimeStackCheck();
  if (ctbl) return;
  rt::Class* base = rt::RadioButton::Lookup();
  ctbl = rt::RuntimeNewClass(base, base->members.size() + 2, 1, base->events.size(), 0, base->properties.size(), 1);
  ctbl->name = String("Window1.RadioButton1");
  ctbl->instanceSize = base->instanceSize;

  // The extra slot is filled at kConstructorIndexed, which the header places at
  // RadioButtonSlots::kCount.
  ctbl->vtableLength = base->vtableLength + 1;
  ctbl->vtable = rt::RuntimeNewVtable(ctbl->vtableLength);
  for (size_t i = 0; i < base->vtableLength; ++i) ctbl->vtable[i] = base->vtable[i];
  ctbl->vtable[rt::RectControlSlots::Constructor.index].code = rt::code(&Window1RadioButton1::Constructor);
  ctbl->vtable[kConstructorIndexed.index] = {String("Constructor"), rt::code(&Window1RadioButton1::ConstructorIndexed)};

  struct Own {
    const char* signature;
    rt::Code code;
    rt::IntrospectionInvoker invoker;
  };
  const Own own[] = {
      {"%%i4", rt::code(&Window1RadioButton1::ConstructorIndexed), &rt::IntrospectionInvoke<void, int32_t>},
      {"%%", rt::code(&Window1RadioButton1::Constructor), &rt::IntrospectionInvoke<void>},
  };
  // Own members go after the inherited ones: own[0] is the indexed overload (its signature takes
  // an i4) and own[1] is the plain one.
  size_t first = base->members.size();
  for (size_t i = 0; i < 2; ++i) {
    rt::MemberRecord& m = ctbl->members[first + i];
    m.name = String("Constructor");
    m.flags = rt::kMemberPublic;
    m.signature = String(own[i].signature);
    m.code = own[i].code;
    m.invoker = own[i].invoker;
    rt::RuntimeAllocateAttributeTable(m, 1)[0] = {String("__Scope"), String("Public"), true};
  }
  ctbl->classAttributes[0] = {String("__Scope"), String("Private"), true};
  ctbl->interfaces[0] = {rt::BindingPartInterfaceLookup(), {rt::code(&rt::RadioButtonGetBoundPart)}};
}

rt::Class* Window1RadioButton1::Lookup() {
  if (!ctbl) ctblinit();
  return ctbl;
}

void Window1RadioButton1::ConstructorIndexed(rt::Object* self, int32_t index) {
  auto keep = Ref<rt::Object>::retain(self);
  rt::ControlIndexSet(self, 0, index);
  rt::RectControlConstructor(self);
}

void Window1RadioButton1::Constructor(rt::Object* self) {
  auto keep = Ref<rt::Object>::retain(self);
  // The text unit is set before the design record, so the record's values win wherever both set
  // the same property.
  rt::RadioButtonTextUnitSet(self, 0, 0);
  rt::SetProperties(self, design::RadioButton1Record0());

  if (!self) rt::RaiseNilObjectException();
  // The Action handler is read from the owner's own vtable slot, so the code bound there for that
  // window's class is what runs; the delegate holds the window weakly.
  Ref<rt::Window> window = rt::ControlWindowGet(self, 0);
  auto owner = rt::CheckCast<rt::Window>(window.get(), Window1::Lookup());
  if (!owner) rt::RaiseNilObjectException();
  auto handler = rt::CreateDelegate(rt::code(&rt::DelegateIMInvoke<void, rt::Object*>),
                                    owner->cls()->vtable[Window1::kRadioButton1_Action.index].code, owner.get(),
                                    String("( RadioButton )"), rt::kDelegateWeak);
  rt::RuntimeAddEventHandler(self, rt::kRadioButtonAction, rt::code(&rt::AddHandlerStub15), handler.get());
  // A member built this way gets index 0, the same index as the first member of the set.
  rt::ControlIndexSet(self, 0, 0);

  if (!self) rt::RaiseNilObjectException();
  {
    Ref<rt::Window> again = rt::ControlWindowGet(self, 0);
    if (!again) rt::RaiseNilObjectException();
    rt::CallVirtual(again.get(), rt::WindowSlots::AddControl, String("RadioButton1"), self);
  }
  // RectControlConstructor runs last in both constructors, after the index is set (and, here,
  // after the properties and the handler).
  rt::RectControlConstructor(self);
}

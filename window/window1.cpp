/*
 * Defines the runtime class of the main window, a Window subclass, and its menu-item accessors.
 * Lookup builds the class table once. It copies Window's vtable slots and puts the 35 own members
 * from kOwnMembers into the slots and member records after them. It points four window events at
 * Window1's methods and adds one String property, kindofimage, stored in a field placed after
 * Window's instance data. Instance returns the open window or constructs a new one, and Exit, set
 * as the class's exit hook, releases the kindofimage string. The menu accessors look up items by
 * name on the menu bar that Layout installs.
 */
#include "window/window1.h"

#include "runtime/core/exceptions.h"
#include "runtime/core/introspection.h"
#include "runtime/core/properties.h"
#include "runtime/ui/application.h"
#include "runtime/ui/control.h"
#include "shell/menu_bar1.h"
#include "window/design.h"

using rt::Ref;
using rt::String;

rt::Class* Window1::ctbl = nullptr;

namespace {

// One own member: its name, its introspection signature, the code placed in both its vtable slot
// and its member record, and the invoker that calls it with unpacked arguments.
struct OwnMember {
  const char* name;
  const char* signature;
  rt::Code code;
  rt::IntrospectionInvoker invoker;
};

using rt::code;
using rt::IntrospectionInvoke;
using ItemRef = Ref<rt::MenuItem>;

// The members Window1 adds to Window's, in slot order.
const OwnMember kOwnMembers[Window1::kOwnMemberCount] = {
    {"Layout", "%%", code(&Window1::Layout), &IntrospectionInvoke<void>},
    {"CreateControls", "%%", code(&Window1::CreateControls), &IntrospectionInvoke<void>},
    {"_CreateControls0", "%%", code(&Window1::CreateControls0), &IntrospectionInvoke<void>},
    {"ImageWell1", "%o<ImageWell>%", code(&Window1::ImageWell1), &IntrospectionInvoke<Ref<rt::ImageWell>>},
    {"Label1", "%o<Label>%", code(&Window1::Label1), &IntrospectionInvoke<Ref<rt::Label>>},
    {"Label2", "%o<Label>%", code(&Window1::Label2), &IntrospectionInvoke<Ref<rt::Label>>},
    {"PushButton1", "%o<PushButton>%", code(&Window1::PushButton1), &IntrospectionInvoke<Ref<rt::PushButton>>},
    {"TextArea1", "%o<TextArea>%", code(&Window1::TextArea1), &IntrospectionInvoke<Ref<rt::TextArea>>},
    {"Label3", "%o<Label>%", code(&Window1::Label3), &IntrospectionInvoke<Ref<rt::Label>>},
    {"PushButton2", "%o<PushButton>%", code(&Window1::PushButton2), &IntrospectionInvoke<Ref<rt::PushButton>>},
    {"PushButton3", "%o<PushButton>%", code(&Window1::PushButton3), &IntrospectionInvoke<Ref<rt::PushButton>>},
    {"RadioButton1", "%o<RadioButton>%i4", code(&Window1::RadioButton1), &IntrospectionInvoke<Ref<rt::RadioButton>, int32_t>},
    {"Label4", "%o<Label>%", code(&Window1::Label4), &IntrospectionInvoke<Ref<rt::Label>>},
    {"Rectangle1", "%o<Rectangle>%", code(&Window1::Rectangle1), &IntrospectionInvoke<Ref<rt::Rectangle>>},
    {"Label5", "%o<Label>%", code(&Window1::Label5), &IntrospectionInvoke<Ref<rt::Label>>},
    {"Label2_MouseDown", "%b%o<Label>i4i4", code(&Window1::Label2_MouseDown),
     &IntrospectionInvoke<bool, rt::Object*, int32_t, int32_t>},
    {"PushButton1_Action", "%%o<PushButton>", code(&Window1::PushButton1_Action), &IntrospectionInvoke<void, rt::Object*>},
    {"Label3_MouseDown", "%b%o<Label>i4i4", code(&Window1::Label3_MouseDown),
     &IntrospectionInvoke<bool, rt::Object*, int32_t, int32_t>},
    {"PushButton2_Action", "%%o<PushButton>", code(&Window1::PushButton2_Action), &IntrospectionInvoke<void, rt::Object*>},
    {"PushButton3_Action", "%%o<PushButton>", code(&Window1::PushButton3_Action), &IntrospectionInvoke<void, rt::Object*>},
    {"RadioButton1_Action", "%%o<RadioButton>", code(&Window1::RadioButton1_Action),
     &IntrospectionInvoke<void, rt::Object*>},
    {"Label4_MouseDown", "%b%o<Label>i4i4", code(&Window1::Label4_MouseDown),
     &IntrospectionInvoke<bool, rt::Object*, int32_t, int32_t>},
    {"EditMenu", "%o<MenuItem>%", code(&Window1::EditMenu), &IntrospectionInvoke<ItemRef>},
    {"EditSelectAll", "%o<MenuItem>%", code(&Window1::EditSelectAll), &IntrospectionInvoke<ItemRef>},
    {"UntitledMenu0", "%o<MenuItem>%", code(&Window1::UntitledMenu0), &IntrospectionInvoke<ItemRef>},
    {"EditClear", "%o<MenuItem>%", code(&Window1::EditClear), &IntrospectionInvoke<ItemRef>},
    {"EditPaste", "%o<MenuItem>%", code(&Window1::EditPaste), &IntrospectionInvoke<ItemRef>},
    {"EditCopy", "%o<MenuItem>%", code(&Window1::EditCopy), &IntrospectionInvoke<ItemRef>},
    {"EditCut", "%o<MenuItem>%", code(&Window1::EditCut), &IntrospectionInvoke<ItemRef>},
    {"UntitledMenu1", "%o<MenuItem>%", code(&Window1::UntitledMenu1), &IntrospectionInvoke<ItemRef>},
    {"EditUndo", "%o<MenuItem>%", code(&Window1::EditUndo), &IntrospectionInvoke<ItemRef>},
    {"FileMenu", "%o<MenuItem>%", code(&Window1::FileMenu), &IntrospectionInvoke<ItemRef>},
    {"FileQuit", "%o<QuitMenuItem>%", code(&Window1::FileQuit), &IntrospectionInvoke<ItemRef>},
    {"Event_Close", "%%", code(&Window1::Event_Close), &IntrospectionInvoke<void>},
    {"Event_Open", "%%", code(&Window1::Event_Open), &IntrospectionInvoke<void>},
};

// The attribute that marks a member, the kindofimage property and the class itself as public; a
// fresh value is built for each use.
rt::Attribute scopePublic() { return {String("__Scope"), String("Public"), true}; }

}  // namespace

// Rounds Window's instance size up to the alignment of a string pointer; e.g. a size of 52 with
// alignment 8 gives (52 + 7) / 8 * 8 = 56, so the field starts at byte 56.
size_t Window1::kindofimageField() {
  size_t base = rt::Window::Lookup()->instanceSize;
  return (base + alignof(rt::StringData*) - 1) / alignof(rt::StringData*) * alignof(rt::StringData*);
}

rt::StringData*& Window1::kindofimage(rt::Object* self) {
  return rt::FieldAt<rt::StringData*>(self, kindofimageField());
}

// Returns early once the table exists; the property count is Window's plus one, for kindofimage.
void Window1::ctblinit() {
  rt::RuntimeStackCheck();
  if (ctbl) return;
  rt::Class* base = rt::Window::Lookup();
  ctbl = rt::RuntimeNewClass(base, base->members.size() + kOwnMemberCount, 0, base->events.size(), 0,
                             base->properties.size() + 1, 1);
  ctbl->name = String("Window1.Window1");
  ctbl->isInterface = false;
  // The instance ends one pointer past the aligned field offset, e.g. 56 + 8 = 64 bytes.
  ctbl->instanceSize = kindofimageField() + sizeof(rt::StringData*);
  ctbl->exit = &Window1::Exit;

  // The vtable holds Window's kFirstOwnSlot slots followed by the 35 own ones, so the header's
  // slot constants index it directly.
  ctbl->vtableLength = kFirstOwnSlot + kOwnMemberCount;
  ctbl->vtable = rt::RuntimeNewVtable(ctbl->vtableLength);
  // Entry i of kOwnMembers goes to slot kFirstOwnSlot + i, so the table order must match the
  // header's slot constants.
  for (size_t i = 0; i < kOwnMemberCount; ++i) {
    ctbl->vtable[kFirstOwnSlot + i] = {String(kOwnMembers[i].name), kOwnMembers[i].code};
  }
  // Only the first kFirstOwnSlot base slots are copied; everything after them comes from
  // kOwnMembers.
  for (size_t i = 0; i < kFirstOwnSlot; ++i) ctbl->vtable[i] = base->vtable[i];

  size_t first = base->members.size();
  for (size_t i = 0; i < kOwnMemberCount; ++i) {
    const OwnMember& own = kOwnMembers[i];
    rt::MemberRecord& m = ctbl->members[first + i];
    m.code = own.code;
    m.name = String(own.name);
    m.signature = String(own.signature);
    m.invoker = own.invoker;
    m.flags = rt::kMemberPublic;
    // Only _CreateControls0 gets a second attribute, Hidden; it is matched by address against the
    // table entry at its slot offset, kCreateControls0.index - kFirstOwnSlot = 2.
    bool hidden = &own == &kOwnMembers[kCreateControls0.index - kFirstOwnSlot];
    rt::Attribute* attributes = rt::RuntimeAllocateAttributeTable(m, hidden ? 2 : 1);
    attributes[0] = scopePublic();
    if (hidden) attributes[1] = {String("Hidden"), String(), false};
  }

  // Layout and CreateControls run as window events; Close quits the application and Open selects
  // radio-button set member 0.
  ctbl->events[rt::kWindowLayout].handler = code(&Window1::Layout);
  ctbl->events[rt::kWindowCreateControls].handler = code(&Window1::CreateControls);
  ctbl->events[rt::kWindowClose].handler = code(&Window1::Event_Close);
  ctbl->events[rt::kWindowOpen].handler = code(&Window1::Event_Open);

  // kindofimage takes the last property record, the one added past Window's; it uses the field
  // offset computed above and the runtime's generic String accessors.
  rt::PropertyRecord& kind = ctbl->properties.back();
  kind.name = String("kindofimage");
  kind.type = String("s");
  kind.field = kindofimageField();
  kind.flags = rt::kPropertyPublic | rt::kPropertyWritable;
  rt::RuntimeAllocateAttributeTable(kind, 1)[0] = scopePublic();
  kind.getter = code(&rt::StringGet);
  kind.setter = code(&rt::StringSet);
  kind.introspectionGet = code(&rt::StringIntrospectionGetValue);
  kind.introspectionSet = code(&rt::StringIntrospectionSetValue);

  ctbl->classAttributes[0] = scopePublic();
}

rt::Class* Window1::Lookup() {
  if (!ctbl) ctblinit();
  return ctbl;
}

// The field is cleared before the string is released, so it never points at released data.
void Window1::Exit(rt::Object* self) { rt::RuntimeUnlockString(std::exchange(kindofimage(self), nullptr)); }

// An implicit window already registered under the class name is reused; otherwise a new instance
// is made and its constructor is run through the vtable, and the result is cast to Window1's
// class.
Ref<rt::Window> Window1::Instance() {
  rt::RuntimeStackCheck();
  Ref<rt::Window> local = rt::GetImplicitWindow(String("Window1.Window1"));
  if (!local) {
    auto created = rt::NewObject<rt::Window>(Lookup());
    rt::CallVirtual(created.get(), rt::WindowSlots::Constructor);
    local = created;
  }
  return rt::CheckCast<rt::Window>(local.get(), Lookup());
}

// Closing the main window quits the application with status 0.
void Window1::Event_Close(rt::Object* self) {
  auto keep = Ref<rt::Object>::retain(self);
  rt::RuntimeStackCheck();
  rt::Quit(0);
}

// ---- window design ----

void Window1::Layout(rt::Object* self) {
  // The shared menu bar goes on the window before the design record is applied; the menu accessors
  // below find their items through this bar.
  auto keep = Ref<rt::Object>::retain(self);
  {
    Ref<rt::MenuBar> bar = MenuBar1::Instance();
    rt::WindowMenuBarSet(self, 0, bar.get());
  }
  rt::SetProperties(self, design::WindowRecord());
}

// ---- menu-item accessors ----

namespace {
// Looks up an item by name on the window's menu bar and casts it to cls; a window with no menu bar
// raises a nil-object exception.
Ref<rt::MenuItem> menuItem(rt::Object* self, const char* key, rt::Class* cls) {
  auto keep = Ref<rt::Object>::retain(self);
  rt::RuntimeStackCheck();
  Ref<rt::MenuBar> bar = rt::WindowMenuBarGet(self, 0);
  if (!bar) rt::RaiseNilObjectException();
  Ref<rt::MenuItem> found = rt::CallVirtual(bar.get(), rt::MenuItemSlots::LookupByName, String(key));
  return rt::CheckCast<rt::MenuItem>(found.get(), cls);
}
}  // namespace

Ref<rt::MenuItem> Window1::EditMenu(rt::Object* self) { return menuItem(self, "EditMenu", rt::MenuItem::Lookup()); }
Ref<rt::MenuItem> Window1::EditSelectAll(rt::Object* self) {
  return menuItem(self, "EditSelectAll", rt::MenuItem::Lookup());
}
Ref<rt::MenuItem> Window1::UntitledMenu0(rt::Object* self) {
  return menuItem(self, "UntitledMenu0", rt::MenuItem::Lookup());
}
Ref<rt::MenuItem> Window1::EditClear(rt::Object* self) { return menuItem(self, "EditClear", rt::MenuItem::Lookup()); }
Ref<rt::MenuItem> Window1::EditPaste(rt::Object* self) { return menuItem(self, "EditPaste", rt::MenuItem::Lookup()); }
Ref<rt::MenuItem> Window1::EditCopy(rt::Object* self) { return menuItem(self, "EditCopy", rt::MenuItem::Lookup()); }
Ref<rt::MenuItem> Window1::EditCut(rt::Object* self) { return menuItem(self, "EditCut", rt::MenuItem::Lookup()); }
Ref<rt::MenuItem> Window1::UntitledMenu1(rt::Object* self) {
  return menuItem(self, "UntitledMenu1", rt::MenuItem::Lookup());
}
Ref<rt::MenuItem> Window1::EditUndo(rt::Object* self) { return menuItem(self, "EditUndo", rt::MenuItem::Lookup()); }
Ref<rt::MenuItem> Window1::FileMenu(rt::Object* self) { return menuItem(self, "FileMenu", rt::MenuItem::Lookup()); }
// FileQuit is cast to QuitMenuItem rather than MenuItem, matching its signature in kOwnMembers.
Ref<rt::MenuItem> Window1::FileQuit(rt::Object* self) { return menuItem(self, "FileQuit", rt::QuitMenuItem::Lookup()); }

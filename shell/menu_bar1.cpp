/*
 * Defines MenuBar1, a MenuBar subclass whose constructor builds the menu tree from constant row
 * tables. The constructor calls two new virtual slots in turn, and each slot builds one menu from
 * its table. A row is appended either to the bar itself or to a menu found on the bar by name, so
 * a menu's own row must come before its items. Instance keeps a single process-wide instance,
 * holding one reference that implicitInstanceExit releases.
 */
#include "shell/menu_bar1.h"

#include "runtime/core/introspection.h"

using rt::Ref;
using rt::String;

rt::Class* MenuBar1::ctbl = nullptr;
rt::MenuBar* MenuBar1::implicitInstance = nullptr;

namespace {

// One menu item to create: its class, its name, its text, an optional shortcut and the name of its
// parent menu.
struct ItemRow {
  rt::Class* (*cls)();
  const char* name;
  const char* text;
  const char* shortcut;  // nullptr: no KeyboardShortcut assignment at all (separators)
  const char* menu;      // nullptr: appended to the bar itself
};

// The menu tree, in the order it is built.
constexpr ItemRow kFileMenu[] = {
    {&rt::MenuItem::Lookup, "FileMenu", "&File", "", nullptr},
    {&rt::QuitMenuItem::Lookup, "FileQuit", "&Quit", "Cmd+Q", "FileMenu"},
};
// Separators have text "-" and no shortcut row; EditClear uses "" instead, so its KeyboardShortcut
// is still set, just to an empty string.
constexpr ItemRow kEditMenu[] = {
    {&rt::MenuItem::Lookup, "EditMenu", "&Edit", "", nullptr},
    {&rt::MenuItem::Lookup, "EditUndo", "&Undo", "Cmd+Z", "EditMenu"},
    {&rt::MenuItem::Lookup, "UntitledMenu1", "-", nullptr, "EditMenu"},
    {&rt::MenuItem::Lookup, "EditCut", "Cu&t", "Cmd+X", "EditMenu"},
    {&rt::MenuItem::Lookup, "EditCopy", "&Copy", "Cmd+C", "EditMenu"},
    {&rt::MenuItem::Lookup, "EditPaste", "&Paste", "Cmd+V", "EditMenu"},
    {&rt::MenuItem::Lookup, "EditClear", "&Delete", "", "EditMenu"},
    {&rt::MenuItem::Lookup, "UntitledMenu0", "-", nullptr, "EditMenu"},
    {&rt::MenuItem::Lookup, "EditSelectAll", "Select &All", "Cmd+A", "EditMenu"},
};

// N is deduced from the array, so each table can grow without a separate count.
template <size_t N>
void build(rt::Object* bar, const ItemRow (&rows)[N]) {
  Ref<rt::MenuItem> item;
  for (const ItemRow& row : rows) {
    // row.cls() gives the item's runtime class, so the Quit row yields a QuitMenuItem while the
    // rest are plain MenuItems.
    auto created = rt::NewObject<rt::MenuItem>(row.cls());
    rt::CallVirtual(created.get(), rt::MenuItemSlots::Constructor);
    item = created;  // the previous item lives on in the tree
    if (!item) rt::RaiseNilObjectException();
    rt::MenuItemNameSet(item.get(), 0, String(row.name));
    if (!item) rt::RaiseNilObjectException();
    rt::MenuItemAutoEnableSet(item.get(), 0, true);
    if (!item) rt::RaiseNilObjectException();
    rt::MenuItemTextSet(item.get(), 0, String(row.text));
    // A null shortcut skips the setter entirely, while an empty string still calls it.
    if (row.shortcut) {
      if (!item) rt::RaiseNilObjectException();
      rt::MenuItemKeyboardShortcutSet(item.get(), 0, String(row.shortcut));
    }
    // A top-level menu goes straight onto the bar.
    if (!row.menu) {
      rt::CallVirtual(bar, rt::MenuItemSlots::Append, static_cast<rt::Object*>(item.get()));
    } else {
      // The parent is looked up by name through the bar's Child slot; if no such menu was appended
      // earlier, the result is nil and a NilObjectException is raised.
      Ref<rt::MenuItem> menu = rt::CallVirtual(bar, rt::MenuItemSlots::Child, String(row.menu));
      if (!menu) rt::RaiseNilObjectException();
      rt::CallVirtual(menu.get(), rt::MenuItemSlots::Append, static_cast<rt::Object*>(item.get()));
    }
  }
}

}  // namespace

void MenuBar1::Untitled0(rt::Object* self) {
  // The extra reference keeps self alive for the whole build.
  auto keep = Ref<rt::Object>::retain(self);
  build(self, kFileMenu);
}

void MenuBar1::Untitled1(rt::Object* self) {
  auto keep = Ref<rt::Object>::retain(self);
  build(self, kEditMenu);
}

void MenuBar1::Constructor(rt::Object* self) {
  auto keep = Ref<rt::Object>::retain(self);
  // File is built before Edit, which sets their order on the bar.
  rt::CallVirtual(self, kUntitled0Slot);
  rt::CallVirtual(self, kUntitled1Slot);
}

void MenuBar1::ctblinit() {
  if (ctbl) return;
  rt::Class* base = rt::MenuBar::Lookup();
  // Room is made for three more member records: Untitled0, Untitled1 and Constructor.
  ctbl = rt::RuntimeNewClass(base, base->members.size() + 3, 0, base->events.size(), 0, base->properties.size(), 1);
  ctbl->name = String("MenuBar1.MenuBar1");
  ctbl->instanceSize = base->instanceSize;

  // The two new slots are MenuItemSlots::kCount and kCount + 1, so they land in the two added
  // entries only when MenuBar's vtable has exactly kCount entries.
  ctbl->vtableLength = base->vtableLength + 2;
  ctbl->vtable = rt::RuntimeNewVtable(ctbl->vtableLength);
  for (size_t i = 0; i < base->vtableLength; ++i) ctbl->vtable[i] = base->vtable[i];
  // Only the code is replaced, so the inherited entry keeps its name while dispatch reaches
  // MenuBar1::Constructor.
  ctbl->vtable[rt::MenuItemSlots::Constructor.index].code = rt::code(&MenuBar1::Constructor);
  ctbl->vtable[kUntitled0Slot.index] = {String("Untitled0"), rt::code(&MenuBar1::Untitled0)};
  ctbl->vtable[kUntitled1Slot.index] = {String("Untitled1"), rt::code(&MenuBar1::Untitled1)};

  struct Own {
    const char* name;
    void (*code)(rt::Object*);
  };
  const Own own[] = {{"Untitled0", &MenuBar1::Untitled0}, {"Untitled1", &MenuBar1::Untitled1},
                     {"Constructor", &MenuBar1::Constructor}};
  // The member records go after the base ones, in the order of the own array.
  size_t first = base->members.size();
  for (size_t i = 0; i < 3; ++i) {
    rt::MemberRecord& m = ctbl->members[first + i];
    m.name = String(own[i].name);
    m.flags = rt::kMemberPublic;
    m.signature = String("%%");
    m.code = rt::code(own[i].code);
    m.invoker = &rt::IntrospectionInvoke<void>;
    rt::RuntimeAllocateAttributeTable(m, 1)[0] = {String("__Scope"), String("Public"), true};
  }
  // Marks the class itself Public, matching each member's __Scope attribute.
  ctbl->classAttributes[0] = {String("__Scope"), String("Public"), true};
}

rt::Class* MenuBar1::Lookup() {
  if (!ctbl) ctblinit();
  return ctbl;
}

// The object is created with MenuBar1's class, so the Constructor slot dispatches to
// MenuBar1::Constructor and builds both menus. The global keeps the reference that is leaked from
// created, and each call returns a newly retained one.
Ref<rt::MenuBar> MenuBar1::Instance() {
  if (!implicitInstance) {
    auto created = rt::NewObject<rt::MenuBar>(Lookup());
    rt::CallVirtual(created.get(), rt::MenuItemSlots::Constructor);
    implicitInstance = created.leak();  // the global's one reference
  }
  return Ref<rt::MenuBar>::retain(implicitInstance);
}

// The global is cleared before the unlock, so a later Instance call would build a fresh bar
// instead of using a released one.
void MenuBar1::implicitInstanceExit() { rt::RuntimeUnlockObject(std::exchange(implicitInstance, nullptr)); }

// Menu items and menu bars. A menu bar is a menu item whose children are the menus; the
// window that shows a bar turns the tree into its Qt menu bar.
#pragma once

#include <vector>

#include "runtime/core/class.h"
#include "runtime/core/object.h"
#include "runtime/core/string.h"

namespace rt {

class MenuItem : public Object {
 public:
  static Class* Lookup();
  ~MenuItem() override;

  String name;
  String text;
  String keyboardShortcut;
  bool autoEnable = false;
  bool enabled = true;
  bool checked = false;
  int32_t index = -2147483648;
  Value tag;
  std::vector<Ref<MenuItem>> children;
  MenuItem* parent = nullptr;  // not owned: the parent owns its children

  bool isSeparator() const { return text == "-"; }

  // Where Qt shows the item, so that a change to an installed item shows at once in every
  // menu bar that holds it.
  struct Views;
  Views* views = nullptr;
};

class MenuBar : public MenuItem {
 public:
  static Class* Lookup();
};

class QuitMenuItem : public MenuItem {
 public:
  static Class* Lookup();
};

namespace MenuItemSlots {
inline constexpr SlotId<void(Object*)> Enable{0};
inline constexpr SlotId<void(Object*)> Close{1};
inline constexpr SlotId<Ref<MenuItem>(Object*, int32_t)> Item{2};
inline constexpr SlotId<int32_t(Object*)> Count{3};
inline constexpr SlotId<Ref<MenuItem>(Object*, const String&)> Child{4};
inline constexpr SlotId<void(Object*, Object*)> Append{5};
inline constexpr SlotId<void(Object*, int32_t, Object*)> Insert{6};
inline constexpr SlotId<void(Object*, int32_t)> RemoveAt{7};
inline constexpr SlotId<void(Object*, Object*)> RemoveItem{8};
inline constexpr SlotId<void(Object*, const String&)> RemoveNamed{9};
inline constexpr SlotId<Ref<MenuItem>(Object*, const String&)> LookupByName{10};
inline constexpr SlotId<Ref<MenuItem>(Object*, const String&, int32_t)> LookupByNameIndex{11};
inline constexpr SlotId<void(Object*)> MenuItemLegacy{12};
inline constexpr SlotId<void(Object*, const String&, const Value&)> ConstructorTextTag{13};
inline constexpr SlotId<Ref<MenuItem>(Object*)> PopUp{14};
inline constexpr SlotId<Ref<MenuItem>(Object*, int32_t, int32_t)> PopUpAt{15};
inline constexpr SlotId<void(Object*, const String&, Object*)> Swap{16};
inline constexpr SlotId<void(Object*)> DisableEntirely{17};
inline constexpr SlotId<void(Object*)> SelfEnable{18};
inline constexpr SlotId<void(Object*, const String&, const Value&)> MenuItemTextTag{19};
inline constexpr SlotId<void(Object*)> Constructor{20};
inline constexpr SlotId<Ref<MenuItem>(Object*)> Clone{21};
inline constexpr SlotId<void(Object*, Object*)> ConstructorCopy{22};
inline constexpr SlotId<Ref<Object>(Object*)> DependencyList{23};
inline constexpr SlotId<void(Object*, Object*)> InstallClone{24};
inline constexpr size_t kCount = 25;
}  // namespace MenuItemSlots

// Events of a menu item.
enum MenuItemEvent : size_t { kMenuItemAction = 0, kMenuItemEnableMenu = 1 };

// Property setters and getters (object, 0[, value]).
void MenuItemNameSet(Object* item, int32_t, const String& value);
void MenuItemTextSet(Object* item, int32_t, const String& value);
void MenuItemKeyboardShortcutSet(Object* item, int32_t, const String& value);
void MenuItemAutoEnableSet(Object* item, int32_t, bool value);
void MenuItemEnabledSet(Object* item, int32_t, bool value);
String MenuItemNameGet(Object* item, int32_t);
String MenuItemTextGet(Object* item, int32_t);
String MenuItemKeyboardShortcutGet(Object* item, int32_t);
bool MenuItemAutoEnableGet(Object* item, int32_t);
bool MenuItemEnabledGet(Object* item, int32_t);

// QuitMenuItem's built-in Action handler: asks the runtime to quit; the runtime's answer.
bool QuitMenuItemEventAction(Object* item);
bool QuitMenuAction();

}  // namespace rt

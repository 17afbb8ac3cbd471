#include "runtime/ui/menu.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QPointer>
#include <algorithm>

#include "runtime/core/builder.h"
#include "runtime/core/exceptions.h"
#include "runtime/ui/application.h"
#include "runtime/ui/control_classes.h"
#include "runtime/ui/edit_target.h"
#include "runtime/ui/lifecycle_internal.h"
#include "runtime/ui/menu_qt.h"
#include "runtime/ui/window.h"

namespace rt {

struct MenuItem::Views {
  // The item's own entry (an action, a separator or a menu's title) in each Qt menu or bar.
  std::vector<QPointer<QAction>> entries;
  // Each Qt menu or menu bar that lists the item's children, with what a choice there does.
  struct List {
    QPointer<QWidget> widget;
    MenuChoice choose;
  };
  std::vector<List> lists;
};

MenuItem::~MenuItem() {
  for (auto& child : children) child->parent = nullptr;
  delete views;
}

namespace {

// What Qt shows changes with the item: a property in place, a change of children by listing
// the menu again. Both are defined with the Qt side below.
void reshow(MenuItem* item);
void relist(MenuItem* parent);

MenuItem* item(Object* o) {
  if (!o) RaiseNilObjectException();
  return static_cast<MenuItem*>(o);
}

MenuItem* checkedItem(Object* o) {
  if (!RuntimeIsA(o, MenuItem::Lookup())) RaiseNilObjectException();
  return static_cast<MenuItem*>(o);
}

void detach(MenuItem* child) {
  if (MenuItem* p = child->parent) {
    auto& c = p->children;
    for (auto it = c.begin(); it != c.end(); ++it) {
      if (it->get() == child) {
        child->parent = nullptr;
        c.erase(it);  // may release the last reference to child
        relist(p);
        return;
      }
    }
  }
}

void slotEnable(Object* self) {
  item(self)->enabled = true;
  reshow(item(self));
}
void slotClose(Object* self) {
  Ref<Object> keep = Ref<Object>::retain(self);
  detach(item(self));
}
Ref<MenuItem> slotItem(Object* self, int32_t i) {
  auto& c = item(self)->children;
  if (i < 0 || size_t(i) >= c.size()) RaiseRuntimeException("Menu item index out of range.");
  return c[size_t(i)];
}
int32_t slotCount(Object* self) { return int32_t(item(self)->children.size()); }
Ref<MenuItem> slotChild(Object* self, const String& name) {
  for (auto& c : item(self)->children) {
    if (c->name == name) return c;
  }
  return nullptr;
}
void slotInsert(Object* self, int32_t at, Object* child) {
  MenuItem* parent = item(self);
  auto keep = Ref<MenuItem>::retain(checkedItem(child));
  detach(keep.get());
  size_t pos = at < 0 ? 0 : std::min(size_t(at), parent->children.size());
  keep->parent = parent;
  parent->children.insert(parent->children.begin() + long(pos), keep);
  relist(parent);
}
void slotAppend(Object* self, Object* child) { slotInsert(self, int32_t(item(self)->children.size()), child); }
void slotRemoveAt(Object* self, int32_t i) { detach(slotItem(self, i).get()); }
void slotRemoveItem(Object* self, Object* child) {
  if (checkedItem(child)->parent == item(self)) detach(static_cast<MenuItem*>(child));
}
void slotRemoveNamed(Object* self, const String& name) {
  if (auto c = slotChild(self, name)) detach(c.get());
}
Ref<MenuItem> findBelow(MenuItem* m, const String& name, const int32_t* index) {
  for (auto& c : m->children) {
    if (c->name == name && (!index || c->index == *index)) return c;
    if (auto found = findBelow(c.get(), name, index)) return found;
  }
  return nullptr;
}
Ref<MenuItem> slotLookup(Object* self, const String& name) { return findBelow(item(self), name, nullptr); }
Ref<MenuItem> slotLookupIndex(Object* self, const String& name, int32_t index) {
  return findBelow(item(self), name, &index);
}
void slotConstructor(Object* self) {
  MenuItem* m = item(self);
  m->enabled = true;
  m->autoEnable = true;
  reshow(m);
}
void slotConstructorTextTag(Object* self, const String& text, const Value& tag) {
  slotConstructor(self);
  item(self)->text = text;
  item(self)->tag = tag;
  reshow(item(self));
}
Ref<MenuItem> slotPopUpAt(Object* self, int32_t x, int32_t y) {
  if (!QApplication::instance()) RaiseUnsupported("A pop-up menu without a running application");
  QMenu menu;
  MenuItem* chosen = nullptr;
  FillQtMenu(&menu, item(self), [&](MenuItem* m) { chosen = m; });
  menu.exec(QPoint(x, y));
  return Ref<MenuItem>::retain(chosen);
}
Ref<MenuItem> slotPopUp(Object* self) {
  QPoint p = QCursor::pos();
  return slotPopUpAt(self, p.x(), p.y());
}
void slotSwap(Object* self, const String& name, Object* replacement) {
  MenuItem* parent = item(self);
  auto keep = Ref<MenuItem>::retain(checkedItem(replacement));
  auto named = [&] {
    return std::find_if(parent->children.begin(), parent->children.end(),
                        [&](const Ref<MenuItem>& c) { return c->name == name; });
  };
  if (named() == parent->children.end() || named()->get() == keep.get()) return;
  detach(keep.get());  // the replacement may come from this very menu
  auto it = named();
  if (it == parent->children.end()) return;
  (*it)->parent = nullptr;
  keep->parent = parent;
  *it = keep;
  relist(parent);
}
void setEnabledDeep(MenuItem* m, bool on) {
  m->enabled = on;
  reshow(m);
  for (auto& c : m->children) setEnabledDeep(c.get(), on);
}
void slotDisableEntirely(Object* self) { setEnabledDeep(item(self), false); }
void slotSelfEnable(Object* self) {
  MenuItem* m = item(self);
  if (m->autoEnable) m->enabled = true;
  reshow(m);
}
void copyInto(MenuItem* to, const MenuItem* from) {
  to->name = from->name;
  to->text = from->text;
  to->keyboardShortcut = from->keyboardShortcut;
  to->autoEnable = from->autoEnable;
  to->enabled = from->enabled;
  to->checked = from->checked;
  to->index = from->index;
  to->tag = from->tag;
  reshow(to);
  for (auto& c : from->children) {
    auto copy = NewObject<MenuItem>(c->cls());
    copyInto(copy.get(), c.get());
    slotAppend(to, copy.get());
  }
}
Ref<MenuItem> slotClone(Object* self) {
  auto copy = NewObject<MenuItem>(item(self)->cls());
  copyInto(copy.get(), item(self));
  return copy;
}
void slotConstructorCopy(Object* self, Object* from) { copyInto(item(self), checkedItem(from)); }
Ref<Object> slotDependencyList(Object*) { return nullptr; }
void slotInstallClone(Object* self, Object* from) {
  // A menu bar installs a copy of another bar's menus in place of its own.
  MenuItem* bar = item(self);
  while (!bar->children.empty()) detach(bar->children.back().get());
  copyInto(bar, checkedItem(from));
}
void slotInstallCloneItem(Object*, Object*) { RaiseUnsupported("Installing a clone into a menu item that is not a menu bar"); }

}  // namespace

void MenuItemNameSet(Object* o, int32_t, const String& v) {
  item(o)->name = v;
  reshow(item(o));
}
void MenuItemTextSet(Object* o, int32_t, const String& v) {
  item(o)->text = v;
  reshow(item(o));
}
void MenuItemKeyboardShortcutSet(Object* o, int32_t, const String& v) {
  item(o)->keyboardShortcut = v;
  reshow(item(o));
}
void MenuItemAutoEnableSet(Object* o, int32_t, bool v) {
  item(o)->autoEnable = v;
  reshow(item(o));
}
void MenuItemEnabledSet(Object* o, int32_t, bool v) {
  item(o)->enabled = v;
  reshow(item(o));
}
String MenuItemNameGet(Object* o, int32_t) { return item(o)->name; }
String MenuItemTextGet(Object* o, int32_t) { return item(o)->text; }
String MenuItemKeyboardShortcutGet(Object* o, int32_t) { return item(o)->keyboardShortcut; }
bool MenuItemAutoEnableGet(Object* o, int32_t) { return item(o)->autoEnable; }
bool MenuItemEnabledGet(Object* o, int32_t) { return item(o)->enabled; }

Class* MenuItem::Lookup() {
  static Class* c = BuildClass({
      .name = "MenuItem",
      .super = ObjectClass(),
      .construct = ConstructNative<MenuItem>,
      .nativeSize = sizeof(MenuItem),
      .operations = {{"Enable", code(&slotEnable)},
                {"Close", code(&slotClose)},
                {"Item", code(&slotItem)},
                {"Count", code(&slotCount)},
                {"Child", code(&slotChild)},
                {"Append", code(&slotAppend)},
                {"Insert", code(&slotInsert)},
                {"Remove", code(&slotRemoveAt)},
                {"Remove", code(&slotRemoveItem)},
                {"Remove", code(&slotRemoveNamed)},
                {"_Lookup", code(&slotLookup)},
                {"_Lookup", code(&slotLookupIndex)},
                {"MenuItem", code(&slotConstructor)},
                {"Constructor", code(&slotConstructorTextTag)},
                {"PopUp", code(&slotPopUp)},
                {"PopUp", code(&slotPopUpAt)},
                {"_Swap", code(&slotSwap)},
                {"_DisableEntirely", code(&slotDisableEntirely)},
                {"_SelfEnable", code(&slotSelfEnable)},
                {"MenuItem", code(&slotConstructorTextTag)},
                {"Constructor", code(&slotConstructor)},
                {"Clone", code(&slotClone)},
                {"Constructor", code(&slotConstructorCopy)},
                {"__DependencyList", code(&slotDependencyList)},
                {"_InstallClone", code(&slotInstallCloneItem)}},
      .events = {{"Action", "( ) as Boolean"}, {"EnableMenu", "( )"}},
      .properties = {{"Name", "s", code(&MenuItemNameGet), code(&MenuItemNameSet)},
                     {"Text", "s", code(&MenuItemTextGet), code(&MenuItemTextSet)},
                     {"KeyboardShortcut", "s", code(&MenuItemKeyboardShortcutGet), code(&MenuItemKeyboardShortcutSet)},
                     {"AutoEnable", "b", code(&MenuItemAutoEnableGet), code(&MenuItemAutoEnableSet)},
                     {"Enabled", "b", code(&MenuItemEnabledGet), code(&MenuItemEnabledSet)}},
  });
  return c;
}

Class* MenuBar::Lookup() {
  static Class* c = BuildClass({.name = "MenuBar",
                                .super = MenuItem::Lookup(),
                                .construct = ConstructNative<MenuBar>,
                                .nativeSize = sizeof(MenuBar),
                                .overrides = {{"__DependencyList", code(&slotDependencyList)},
                                              {"_InstallClone", code(&slotInstallClone)}}});
  return c;
}

bool QuitMenuAction() {
  // Quitting closes every open window first; a window that refuses its close stops the quit.
  for (Window* w : OpenWindows()) {
    auto keep = Ref<Window>::retain(w);
    if (!CallVirtual(w, WindowSlots::UnifiedClose, true)) return false;
  }
  Quit(0);
  return true;
}

bool QuitMenuItemEventAction(Object*) { return QuitMenuAction(); }

Class* QuitMenuItem::Lookup() {
  static Class* c = [] {
    Class* cls = BuildClass({.name = "QuitMenuItem",
                             .super = MenuItem::Lookup(),
                             .construct = ConstructNative<QuitMenuItem>,
                             .nativeSize = sizeof(QuitMenuItem)});
    cls->events[kMenuItemAction].handler = code(&QuitMenuItemEventAction);
    return cls;
  }();
  return c;
}

// ---- Qt ----

QKeySequence ShortcutFromText(const String& text) {
  if (text.empty()) return {};
  QString s = QString::fromUtf8(text.data(), qsizetype(text.size()));
  s.replace(QStringLiteral("Cmd+"), QStringLiteral("Ctrl+"), Qt::CaseInsensitive);
  s.replace(QStringLiteral("Option+"), QStringLiteral("Alt+"), Qt::CaseInsensitive);
  return QKeySequence(s);
}

namespace {

const char kShows[] = "rtShows";          // on a Qt menu or bar: the item whose children it lists
const char kRetired[] = "rtRetired";      // on an entry or menu that a newer one has replaced
const char kStaysMenu[] = "rtStaysMenu";  // a menu of a bar, or a pop-up: a menu whatever it holds
const char kWatched[] = "rtWatched";      // the menu's enabling follows its showing

quintptr keyOf(const MenuItem* item) { return reinterpret_cast<quintptr>(item); }
bool isRetired(const QObject* o) { return o->property(kRetired).toBool(); }

MenuItem::Views& viewsOf(MenuItem* item) {
  if (!item->views) item->views = new MenuItem::Views;
  return *item->views;
}

std::vector<QAction*> liveEntries(MenuItem* item) {
  std::vector<QAction*> out;
  if (!item->views) return out;
  std::erase_if(item->views->entries, [](const QPointer<QAction>& a) { return !a || isRetired(a); });
  for (auto& a : item->views->entries) out.push_back(a.data());
  return out;
}

std::vector<MenuItem::Views::List> liveLists(MenuItem* item) {
  if (!item->views) return {};
  std::erase_if(item->views->lists, [item](const MenuItem::Views::List& l) {
    return !l.widget || isRetired(l.widget) || l.widget->property(kShows).value<quintptr>() != keyOf(item);
  });
  return item->views->lists;  // a copy: listing again registers anew
}

// How an item looks inside a menu, and whether an entry still looks that way.
enum class Shape { Separator, Submenu, Action };
Shape shapeOf(const MenuItem* item) {
  if (item->isSeparator()) return Shape::Separator;
  return item->children.empty() ? Shape::Action : Shape::Submenu;
}
bool fits(QAction* entry, const MenuItem* item) {
  if (QMenu* menu = entry->menu()) return menu->property(kStaysMenu).toBool() || shapeOf(item) == Shape::Submenu;
  return entry->isSeparator() ? item->isSeparator() : shapeOf(item) == Shape::Action;
}

// Shows the item's properties on its entry: "&" marks the mnemonic, "Cmd+X" becomes Ctrl+X.
void show(QAction* entry, const MenuItem* item) {
  if (entry->isSeparator()) return;
  entry->setText(qtext(item->text));
  entry->setEnabled(item->enabled);
  if (QMenu* menu = entry->menu()) {
    menu->setObjectName(qtext(item->name));
    return;
  }
  entry->setObjectName(qtext(item->name));
  entry->setShortcut(ShortcutFromText(item->keyboardShortcut));
  entry->setProperty("rtEditJob", int(EditJobForItemName(item->name.view())));
  entry->setProperty("rtAutoEnable", item->autoEnable);
}

void retire(QAction* entry) {
  entry->setProperty(kRetired, true);
  if (QMenu* menu = entry->menu()) {
    menu->setProperty(kRetired, true);
    for (QAction* inner : menu->actions()) retire(inner);
  }
}

// Takes every entry out of a Qt menu or bar. They are deleted once Qt is back in its event
// loop, since one of them may be the entry whose choice led here.
void clearList(QWidget* list) {
  for (QAction* entry : list->actions()) {
    retire(entry);
    list->removeAction(entry);
    // Out of the widget tree at once, so that nothing finds them there any more.
    if (QMenu* menu = entry->menu(); menu && menu->parent() == list) {
      menu->setParent(nullptr);  // its title entry and its own entries go with it
      menu->deleteLater();
    } else if (entry->parent() == list) {
      entry->setParent(nullptr);
      entry->deleteLater();
    }
  }
}

void watchShowing(QMenu* menu) {
  if (menu->property(kWatched).toBool()) return;
  menu->setProperty(kWatched, true);
  QObject::connect(menu, &QMenu::aboutToShow, menu, [menu] { UpdateMenuEnabling(menu); });
  // Between showings every AutoEnable item stays enabled, so that its shortcut reaches the
  // runtime, which checks again whether the job applies before it does anything.
  QObject::connect(menu, &QMenu::aboutToHide, menu, [menu] {
    for (QAction* a : menu->actions()) {
      if (a->property("rtAutoEnable").toBool()) a->setEnabled(true);
    }
  });
}

// Lists the children of `parent` in a Qt menu or bar: "-" is a separator, an item with
// children a submenu; in a bar every child is a menu.
void listChildren(QWidget* list, MenuItem* parent, const MenuChoice& choose) {
  list->setProperty(kShows, QVariant::fromValue(keyOf(parent)));
  auto& lists = viewsOf(parent).lists;
  auto known = std::find_if(lists.begin(), lists.end(), [list](const auto& l) { return l.widget == list; });
  if (known == lists.end())
    lists.push_back({list, choose});
  else
    known->choose = choose;

  const bool bar = qobject_cast<QMenuBar*>(list) != nullptr;
  for (auto& child : parent->children) {
    QAction* entry = nullptr;
    if (bar || shapeOf(child.get()) == Shape::Submenu) {
      auto* menu = new QMenu(list);
      menu->setProperty(kStaysMenu, bar);
      watchShowing(menu);
      listChildren(menu, child.get(), choose);
      entry = menu->menuAction();
    } else if (child->isSeparator()) {
      entry = new QAction(list);
      entry->setSeparator(true);
    } else {
      entry = new QAction(list);
      MenuItem* raw = child.get();
      Ref<MenuItem> held = child;  // the action keeps its item alive
      QObject::connect(entry, &QAction::triggered, entry, [raw, held, choose] { choose(raw); });
    }
    list->addAction(entry);
    viewsOf(child.get()).entries.push_back(entry);
    show(entry, child.get());
  }
}

void reshow(MenuItem* item) {
  bool reshaped = false;
  for (QAction* entry : liveEntries(item)) {
    if (fits(entry, item))
      show(entry, item);
    else
      reshaped = true;
  }
  if (reshaped) relist(item->parent);
}

void relist(MenuItem* parent) {
  if (!parent || !parent->views) return;  // nothing shows it
  for (auto& l : liveLists(parent)) {
    // A submenu that lost its last child is no menu any more; it goes below, with its entry.
    bool staysMenu = qobject_cast<QMenuBar*>(l.widget) || l.widget->property(kStaysMenu).toBool();
    if (!staysMenu && shapeOf(parent) != Shape::Submenu) continue;
    clearList(l.widget);
    listChildren(l.widget, parent, l.choose);
  }
  // An item that became a submenu or stopped being one takes a new entry in its parent's menu.
  bool reshaped = false;
  for (QAction* entry : liveEntries(parent)) {
    if (!fits(entry, parent)) reshaped = true;
  }
  if (reshaped) relist(parent->parent);
}

}  // namespace

void FillQtMenu(QMenu* menu, MenuItem* item, const MenuChoice& choose) {
  menu->setProperty(kStaysMenu, true);
  watchShowing(menu);
  clearList(menu);
  listChildren(menu, item, choose);
}

void FillQtMenuBar(QMenuBar* bar, MenuItem* menuBar, const MenuChoice& choose) {
  clearList(bar);
  bar->setProperty(kShows, QVariant());
  if (menuBar) listChildren(bar, menuBar, choose);
}

void UpdateMenuEnabling(QMenu* menu) {
  QWidget* focus = QApplication::focusWidget();
  for (QAction* a : menu->actions()) {
    if (a->isSeparator() || a->menu() || !a->property("rtAutoEnable").toBool()) continue;
    auto job = EditJob(a->property("rtEditJob").toInt());
    if (job != EditJob::None) a->setEnabled(EditJobApplies(job, focus));
  }
}

}  // namespace rt

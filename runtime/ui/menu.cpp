#include "runtime/ui/menu.h"

#include <QApplication>
#include <QCursor>

#include "runtime/core/builder.h"
#include "runtime/core/exceptions.h"
#include "runtime/ui/application.h"
#include "runtime/ui/control_classes.h"
#include "runtime/ui/edit_target.h"
#include "runtime/ui/lifecycle_internal.h"
#include "runtime/ui/menu_qt.h"
#include "runtime/ui/window.h"

namespace rt {

MenuItem::~MenuItem() {
  for (auto& child : children) child->parent = nullptr;
}

namespace {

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
        return;
      }
    }
  }
}

void slotEnable(Object* self) { item(self)->enabled = true; }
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
}
void slotConstructorTextTag(Object* self, const String& text, const Value& tag) {
  slotConstructor(self);
  item(self)->text = text;
  item(self)->tag = tag;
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
  for (auto& c : parent->children) {
    if (c->name == name) {
      detach(keep.get());
      c->parent = nullptr;
      keep->parent = parent;
      c = keep;
      return;
    }
  }
}
void setEnabledDeep(MenuItem* m, bool on) {
  m->enabled = on;
  for (auto& c : m->children) setEnabledDeep(c.get(), on);
}
void slotDisableEntirely(Object* self) { setEnabledDeep(item(self), false); }
void slotSelfEnable(Object* self) {
  MenuItem* m = item(self);
  if (m->autoEnable) m->enabled = true;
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

void MenuItemNameSet(Object* o, int32_t, const String& v) { item(o)->name = v; }
void MenuItemTextSet(Object* o, int32_t, const String& v) { item(o)->text = v; }
void MenuItemKeyboardShortcutSet(Object* o, int32_t, const String& v) { item(o)->keyboardShortcut = v; }
void MenuItemAutoEnableSet(Object* o, int32_t, bool v) { item(o)->autoEnable = v; }
void MenuItemEnabledSet(Object* o, int32_t, bool v) { item(o)->enabled = v; }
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

void FillQtMenu(QMenu* menu, MenuItem* parent, const MenuChoice& choose) {
  for (auto& child : parent->children) {
    if (child->isSeparator()) {
      menu->addSeparator();
      continue;
    }
    if (!child->children.empty()) {
      QMenu* sub = menu->addMenu(qtext(child->text));
      sub->setObjectName(qtext(child->name));
      FillQtMenu(sub, child.get(), choose);
      continue;
    }
    QAction* action = menu->addAction(qtext(child->text));
    action->setObjectName(qtext(child->name));
    action->setShortcut(ShortcutFromText(child->keyboardShortcut));
    action->setEnabled(child->enabled);
    action->setProperty("rtEditJob", int(EditJobForItemName(child->name.view())));
    action->setProperty("rtAutoEnable", child->autoEnable);
    MenuItem* raw = child.get();
    Ref<MenuItem> held = child;  // the action keeps its item alive
    QObject::connect(action, &QAction::triggered, action, [raw, held, choose] { choose(raw); });
  }
  QObject::connect(menu, &QMenu::aboutToShow, menu, [menu] { UpdateMenuEnabling(menu); });
  // Between showings every AutoEnable item stays enabled, so that its shortcut reaches the
  // runtime, which checks again whether the job applies before it does anything.
  QObject::connect(menu, &QMenu::aboutToHide, menu, [menu] {
    for (QAction* a : menu->actions()) {
      if (a->property("rtAutoEnable").toBool()) a->setEnabled(true);
    }
  });
}

void FillQtMenuBar(QMenuBar* bar, MenuItem* menuBar, const MenuChoice& choose) {
  // clear() leaves the menus themselves alive, and with them the items their actions hold.
  for (QMenu* old : bar->findChildren<QMenu*>(Qt::FindDirectChildrenOnly)) old->deleteLater();
  bar->clear();
  for (auto& menu : menuBar->children) {
    QMenu* m = bar->addMenu(qtext(menu->text));
    m->setObjectName(qtext(menu->name));
    FillQtMenu(m, menu.get(), choose);
  }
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

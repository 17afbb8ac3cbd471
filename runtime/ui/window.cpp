/*
 * Joins a runtime Window to a QtWindow (a QMainWindow) and its central content widget, which holds
 * the controls. QtWindow's close, activation, move and resize events are forwarded inside
 * RuntimeDispatch to the window's virtual slots, and those slots raise the window's runtime
 * events. applyDesign copies the design fields onto the Qt widgets and runs after each property
 * set. A window's life follows a set order: the Constructor slot raises Layout and CreateControls,
 * then open shows the widget and raises Open. Closing goes through UnifiedClose to requestClose,
 * which asks CancelClose, raises Close and then marks the window closed.
 */
#include "runtime/ui/window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QLayout>
#include <QMainWindow>
#include <QMenuBar>
#include <QPointer>
#include <map>

#include "runtime/core/builder.h"
#include "runtime/core/exceptions.h"
#include "runtime/ui/application.h"
#include "runtime/ui/control.h"
#include "runtime/ui/control_classes.h"
#include "runtime/ui/dispatch.h"
#include "runtime/ui/edit_target.h"
#include "runtime/ui/lifecycle_internal.h"
#include "runtime/ui/menu.h"
#include "runtime/ui/menu_qt.h"
#include "runtime/ui/window_impl.h"

namespace rt {

namespace {

Window* win(Object* o) {
  // A null object raises; the cast does no type check.
  if (!o) RaiseNilObjectException();
  return static_cast<Window*>(o);
}

void raiseEvent(Window* w, size_t index) {
  // An event with no handler is skipped.
  if (Code h = RuntimeEventHandler(w, index)) as<void(Object*)>(h)(w);
}

}  // namespace

// ---- the Qt window ----

void QtWindow::closeEvent(QCloseEvent* e) {
  // A widget whose owner is gone, or already closed, closes at once without asking the program.
  if (!owner_ || owner_->isClosed()) {
    e->accept();
    return;
  }
  bool close = true;
  Window* w = owner_;
  RuntimeDispatch([&] {
    // The window is retained for the duration of the call, so a handler that drops the last other
    // reference cannot free it mid-call.
    auto keep = Ref<Window>::retain(w);
    close = CallVirtual(w, WindowSlots::UnifiedClose, false);
  });
  if (close) e->accept();
  else e->ignore();
}

void QtWindow::changeEvent(QEvent* e) {
  QMainWindow::changeEvent(e);
  // Only activation changes on an open window are forwarded.
  if (e->type() != QEvent::ActivationChange || !owner_ || !owner_->isOpen()) return;
  Window* w = owner_;
  bool active = isActiveWindow();
  RuntimeDispatch([&] {
    auto keep = Ref<Window>::retain(w);
    if (active) CallVirtual(w, WindowSlots::CallActivated);
    else CallVirtual(w, WindowSlots::CallDeactivated);
  });
}

void QtWindow::moveEvent(QMoveEvent* e) {
  QMainWindow::moveEvent(e);
  if (!owner_ || !owner_->isOpen()) return;
  Window* w = owner_;
  RuntimeDispatch([&] {
    auto keep = Ref<Window>::retain(w);
    CallVirtual(w, WindowSlots::CallMoved);
  });
}

void QtWindow::resizeEvent(QResizeEvent* e) {
  QMainWindow::resizeEvent(e);
  if (!owner_ || !owner_->isOpen()) return;
  Window* w = owner_;
  RuntimeDispatch([&] {
    auto keep = Ref<Window>::retain(w);
    CallVirtual(w, WindowSlots::CallResized);
  });
}

// Both accessors give null when there is no window, no impl or no widget.
QWidget* WindowContent(Window* w) { return w && w->impl() ? w->impl()->content : nullptr; }
QMainWindow* WindowWidget(Window* w) { return w && w->impl() ? w->impl()->widget.data() : nullptr; }

// ---- the runtime window ----

Window::Window() : impl_(new WindowImpl) {
  if (!QApplication::instance()) {
    // A constructor that raises does not run ~Window, so impl_ has to be freed here first.
    delete impl_;
    RaiseRuntimeException("A window needs the application to be initialised first.");
  }
  impl_->widget = new QtWindow(this);
  impl_->content = new QWidget;
  impl_->content->setObjectName(QStringLiteral("content"));
  // The content widget becomes the central widget, so the main window owns it.
  impl_->widget->setCentralWidget(impl_->content);
}

Window::~Window() {
  // Controls are released before the Qt widgets they may be attached to are torn down.
  controls.clear();
  if (QtWindow* widget = impl_->widget.data()) {
    widget->detach();
    // Never delete a widget from inside one of its own event handlers.
    if (DispatchDepth() > 0) widget->deleteLater();
    else delete widget;
  }
  delete impl_;
}

static void applyDesign(Object* o) {
  Window* w = win(o);
  QtWindow* widget = w->impl()->widget.data();
  if (!widget) return;
  widget->setWindowTitle(qtext(w->title));
  // Window flags are rebuilt from the design fields. The maximize button is added only to a
  // resizeable window.
  Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint;
  if (w->closeButton) flags |= Qt::WindowCloseButtonHint;
  if (w->minimizeButton) flags |= Qt::WindowMinimizeButtonHint;
  if (w->maximizeButton && w->resizeable) flags |= Qt::WindowMaximizeButtonHint;
  if (widget->windowFlags() != flags) {
    bool shown = widget->isVisible();
    // Setting window flags hides a visible window, so a window that was shown is shown again.
    widget->setWindowFlags(flags);
    if (shown) widget->show();
  }
  QWidget* content = w->impl()->content;
  if (w->resizeable) {
    content->setMinimumSize(w->minWidth, w->minHeight);
    content->setMaximumSize(w->maxWidth, w->maxHeight);
    content->resize(w->width, w->height);
    widget->layout()->setSizeConstraint(QLayout::SetDefaultConstraint);
  } else {
    // Fixed for the window manager too: the whole window takes its size from the content.
    content->setFixedSize(w->width, w->height);
    // With SetFixedSize, the main window's layout holds the whole window to the content's size.
    widget->layout()->setSizeConstraint(QLayout::SetFixedSize);
  }
  // The bar is shown only when MenuBarVisible is set and a MenuBar has been assigned.
  widget->menuBar()->setVisible(w->menuBarVisible && w->menuBar);
  // A window with placement 0 at (0, 0) is left where the window manager puts it.
  if (w->placement != 0 || w->left != 0 || w->top != 0) widget->move(w->left, w->top);
  QPalette palette = content->palette();
  if (w->hasBackColor) {
    palette.setColor(QPalette::Window, QColor(w->backColor.red, w->backColor.green, w->backColor.blue));
    content->setAutoFillBackground(true);
  } else {
    // Without a back colour, the content goes back to the application palette and stops filling
    // its background.
    palette = QApplication::palette(content);
    content->setAutoFillBackground(false);
  }
  content->setPalette(palette);
  // Visibility and full-screen state are synced only once the window is open; before that, open
  // does the showing.
  if (w->isOpen()) {
    if (w->visible && !widget->isVisible()) widget->show();
    if (!w->visible && widget->isVisible()) widget->hide();
    if (w->fullScreen != widget->isFullScreen()) w->fullScreen ? widget->showFullScreen() : widget->showNormal();
  }
}

void Window::open() {
  // The design is applied before opened_ is set, so applyDesign does not show the window; it is
  // shown here, and only then is Open raised.
  applyDesign(this);
  opened_ = true;
  QtWindow* widget = impl_->widget.data();
  if (visible && widget) {
    fullScreen ? widget->showFullScreen() : widget->show();
  }
  raiseEvent(this, kWindowOpen);
}

void Window::markClosed() {
  // Marking closed is done once; a later call does nothing.
  if (closed_) return;
  closed_ = true;
  DirtyWindowsSet(this, false);
  WindowSupportRemove(this);
}

bool Window::requestClose(bool appQuitting) {
  if (closed_) return true;
  if (Code cancel = RuntimeEventHandler(this, kWindowCancelClose)) {
    // A CancelClose handler that returns true keeps the window open and reports false.
    if (as<bool(Object*, bool)>(cancel)(this, appQuitting)) return false;
  }
  auto keep = Ref<Window>::retain(this);
  // The destructor marks the window closed even if the Close handler raises, and it runs after
  // Close, so isClosed is still false during that handler.
  struct MarkClosed {
    Window* w;
    ~MarkClosed() { w->markClosed(); }
  } mark{this};
  raiseEvent(this, kWindowClose);
  return true;
}

static void chooseMenuItem(Window* w, MenuItem* item) {
  // A menu choice is offered in turn to the item's Action handler, the window's HandleMenuCommand,
  // the application's HandleMenuCommand and finally an edit job named after the item. It is aimed
  // at the focused widget, and the first one that returns true stops the chain.
  RuntimeDispatch([&] {
    auto keepWindow = Ref<Window>::retain(w);
    auto keepItem = Ref<MenuItem>::retain(item);
    if (Code h = RuntimeEventHandler(item, kMenuItemAction)) {
      if (as<bool(Object*)>(h)(item)) return;
    }
    if (CallVirtual(w, WindowSlots::HandleMenuCommand, static_cast<Object*>(item))) return;
    if (auto app = RuntimeAppObject()) {
      if (CallVirtual(app.get(), ApplicationSlots::HandleMenuCommand, static_cast<Object*>(item))) return;
    }
    RunEditJob(EditJobForItemName(item->name.view()), QApplication::focusWidget());
  });
}

void WindowMenuBarSet(Object* o, int32_t, Object* menuBar) {
  Window* w = win(o);
  // A non-null value must be a MenuBar; null clears the bar.
  if (menuBar && !RuntimeIsA(menuBar, MenuBar::Lookup())) RaiseRuntimeException("Window.MenuBar needs a MenuBar.");
  w->menuBar = Ref<MenuBar>::retain(static_cast<MenuBar*>(menuBar));
  if (QtWindow* widget = w->impl()->widget.data()) {
    QMenuBar* bar = widget->menuBar();
    // The bar follows every later change to its items, also when another window shows it too.
    WeakRef weak(w);
    FillQtMenuBar(bar, w->menuBar.get(), [weak](MenuItem* item) {
      if (auto window = weak.lock()) chooseMenuItem(static_cast<Window*>(window.get()), item);
    });
    bar->setVisible(w->menuBarVisible && w->menuBar);
  }
}

Ref<MenuBar> WindowMenuBarGet(Object* o, int32_t) { return win(o)->menuBar; }
String WindowTitleGet(Object* o, int32_t) { return win(o)->title; }
int32_t WindowWidthGet(Object* o, int32_t) { return win(o)->width; }
int32_t WindowHeightGet(Object* o, int32_t) { return win(o)->height; }

// Setting ContentsChanged adds the window to, or removes it from, the dirty-window set.
static void markDirty(Object* o) { DirtyWindowsSet(win(o), win(o)->contentsChanged); }

// ---- slots ----

namespace {

QtWindow* widgetOf(Object* self) {
  // Raises when the Qt window has been deleted, so callers never use a null widget.
  QtWindow* w = win(self)->impl()->widget.data();
  if (!w) RaiseRuntimeException("The window has no Qt window any more.");
  return w;
}

void slotShow(Object* self) {
  Window* w = win(self);
  // visible is set before the open check, so it stays true even when the call raises.
  w->visible = true;
  if (!w->isOpen()) RaiseRuntimeException("The window is not open.");
  widgetOf(self)->show();
  widgetOf(self)->raise();
}
void slotShowWithin(Object*, Object*, int32_t) { RaiseUnsupported("Showing a window as a sheet of another window"); }
void slotShowModalWithin(Object*, Object*) { RaiseUnsupported("Showing a window as a modal sheet of another window"); }
void slotHide(Object* self) {
  win(self)->visible = false;
  widgetOf(self)->hide();
}
void slotClose(Object* self) {
  auto keep = Ref<Object>::retain(self);
  // The window is hidden only when UnifiedClose agrees to close; a cancelled close leaves it on
  // screen.
  if (CallVirtual(self, WindowSlots::UnifiedClose, false)) {
    if (QtWindow* w = win(self)->impl()->widget.data()) w->hide();
  }
}
void slotRefresh(Object* self, bool eraseBackground) {
  // repaint paints at once; update only schedules a paint.
  if (eraseBackground) widgetOf(self)->repaint();
  else widgetOf(self)->update();
}
void slotRefreshRect(Object* self, int32_t x, int32_t y, int32_t w, int32_t h, bool) {
  // The rectangle is in content coordinates; the final flag is ignored.
  if (QWidget* content = win(self)->impl()->content) content->update(x, y, w, h);
}
void slotShowModal(Object* self) {
  QtWindow* widget = widgetOf(self);
  widget->setWindowModality(Qt::ApplicationModal);
  slotShow(self);
  // A nested event loop blocks the caller until the window emits hidden, by a hide, a close or a
  // program call.
  QEventLoop loop;
  QObject::connect(widget, &QtWindow::hidden, &loop, &QEventLoop::quit);
  loop.exec();
  // The widget is fetched again because it may have been deleted while the loop ran.
  if (QtWindow* again = win(self)->impl()->widget.data()) again->setWindowModality(Qt::NonModal);
}
Ref<Object> slotNewDragItem(Object*, int32_t, int32_t, int32_t, int32_t) { RaiseUnsupported("Dragging from a window"); }
// Nothing raises DropObject, so no window takes drops: Qt keeps refusing them.
void slotAcceptTextDrop(Object*) { RaiseUnsupported("Accepting text drops"); }
void slotAcceptPictureDrop(Object*) { RaiseUnsupported("Accepting picture drops"); }
void slotAcceptFileDrop(Object*, const String&) { RaiseUnsupported("Accepting file drops"); }
void slotAcceptMacDataDrop(Object*, const String&) { RaiseUnsupported("Accepting Mac data drops"); }
void slotAcceptRawDataDrop(Object*, const String&) { RaiseUnsupported("Accepting raw data drops"); }
Ref<Object> slotControl(Object* self, int32_t i) {
  auto& c = win(self)->controls;
  // Indexes count controls in the order _AddControl added them, from 0.
  if (i < 0 || size_t(i) >= c.size()) RaiseRuntimeException("Control index out of range.");
  return c[size_t(i)].control;
}
void slotSetFocus(Object* self) {
  widgetOf(self)->activateWindow();
  widgetOf(self)->setFocus();
}
void slotDrawInto(Object*, Object*, int32_t, int32_t, bool) { RaiseUnsupported("Drawing a window into a Graphics"); }
void slotDrawBackground(Object*, Object*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {
  RaiseUnsupported("Drawing a window's background into a Graphics");
}
void slotUpdateNow(Object* self) { widgetOf(self)->repaint(); }
void slotAddControl(Object* self, const String& name, Object* control) {
  Window* w = win(self);
  if (!control) RaiseNilObjectException();
  // Any object is kept under the name, but only Control objects are given the name and attached to
  // the window.
  w->controls.push_back({name, Ref<Object>::retain(control)});
  if (RuntimeIsA(control, Control::Lookup())) {
    auto* c = static_cast<Control*>(control);
    c->name = name;
    c->attachTo(w);
  }
}
void slotAddMenuHandler(Object* self, const String& name, void* handler) {
  // A second handler registered under the same name replaces the first.
  win(self)->impl()->menuHandlers[name.str()] = reinterpret_cast<Code>(handler);
}
void slotConstructor(Object* self);
void slotWindowLegacy(Object* self) { slotConstructor(self); }
// winId gives the native window handle and creates the native window if it does not exist yet.
void* slotOperatorConvert(Object* self) { return reinterpret_cast<void*>(widgetOf(self)->winId()); }
Ref<Object> slotNew(Object* self, void* classTable) {
  auto cls = static_cast<Class*>(classTable);
  if (!cls) RaiseNilObjectException();
  // adopt takes over the new object's first reference. Controls are given only a weak reference
  // back to the window that made them.
  auto o = Ref<Object>::adopt(RuntimeNewObject(cls));
  if (RuntimeIsA(o.get(), Control::Lookup())) static_cast<Control*>(o.get())->window = WeakRef(win(self));
  return o;
}
void slotMove(Object* self, int32_t left, int32_t top, int32_t width, int32_t height) {
  Window* w = win(self);
  w->left = left;
  w->top = top;
  w->width = width;
  w->height = height;
  // Setting placement to 1 makes applyDesign move the window even to (0, 0): _Move(0, 0, 300, 200)
  // moves it to the corner and sizes it to 300×200.
  w->placement = 1;
  applyDesign(w);
}
void slotMaximize(Object* self) { widgetOf(self)->showMaximized(); }
void slotMinimize(Object* self) { widgetOf(self)->showMinimized(); }
void slotRestore(Object* self) { widgetOf(self)->showNormal(); }
void slotUpdate(Object* self) { widgetOf(self)->update(); }
void slotCallMoved(Object* self) { raiseEvent(win(self), kWindowMoved); }
void slotEnableMenuItems(Object* self, Object*) {
  if (Code h = RuntimeEventHandler(self, kWindowEnableMenuItems)) as<void(Object*)>(h)(self);
}
void slotCallActivated(Object* self) { raiseEvent(win(self), kWindowActivate); }
void slotCallDeactivated(Object* self) { raiseEvent(win(self), kWindowDeactivate); }
bool slotHandleMenuCommand(Object* self, Object* item) {
  if (!item) return false;
  auto& handlers = win(self)->impl()->menuHandlers;
  // The handler is looked up by the menu item's name; a missing or null handler reports the
  // command as unhandled.
  auto it = handlers.find(static_cast<MenuItem*>(item)->name.str());
  if (it == handlers.end() || !it->second) return false;
  return as<bool(Object*)>(it->second)(self);
}
bool slotUnifiedClose(Object* self, bool appQuitting) { return win(self)->requestClose(appQuitting); }
bool slotCallMouseDown(Object* self, int32_t x, int32_t y) {
  if (Code h = RuntimeEventHandler(self, kWindowMouseDown)) return as<bool(Object*, int32_t, int32_t)>(h)(self, x, y);
  return false;
}
void slotCallResized(Object* self) { raiseEvent(win(self), kWindowResized); }
void slotCallResizing(Object* self) { raiseEvent(win(self), kWindowResizing); }
void slotRemoveControl(Object* self, Object* control) {
  auto& c = win(self)->controls;
  // Only the first matching entry is removed; an unknown control is ignored.
  for (auto it = c.begin(); it != c.end(); ++it) {
    if (it->control.get() == control) {
      c.erase(it);
      return;
    }
  }
}
void slotMouseEnter(Object* self) { raiseEvent(win(self), kWindowMouseEnter); }
void slotMouseExit(Object* self) { raiseEvent(win(self), kWindowMouseExit); }
void slotMouseMove(Object* self, int32_t x, int32_t y) {
  if (Code h = RuntimeEventHandler(self, kWindowMouseMove)) as<void(Object*, int32_t, int32_t)>(h)(self, x, y);
}
void slotPaint(Object*, Object*) { RaiseUnsupported("Painting a window through a Graphics"); }
bool slotMouseWheel(Object* self, int32_t x, int32_t y, int32_t dx, int32_t dy) {
  if (Code h = RuntimeEventHandler(self, kWindowMouseWheel)) {
    return as<bool(Object*, int32_t, int32_t, int32_t, int32_t)>(h)(self, x, y, dx, dy);
  }
  return false;
}
bool slotKeyDown(Object* self, const String& key) {
  if (Code h = RuntimeEventHandler(self, kWindowKeyDown)) return as<bool(Object*, const String&)>(h)(self, key);
  return false;
}
Ref<Object> slotDependencyList(Object*) { return nullptr; }
void slotConstructor(Object* self) {
  // The runtime's construction of a window: the runtime holds it from here on; it is laid
  // out, its controls are made, and it opens.
  RuntimeStackCheck();
  Window* w = win(self);
  auto keep = Ref<Window>::retain(w);
  // The order matters: the window is registered, Layout and CreateControls run, then open shows it
  // and raises Open.
  ImplicitWindowAdd(w);
  WindowSupportAdd(w);
  raiseEvent(w, kWindowLayout);
  raiseEvent(w, kWindowCreateControls);
  w->open();
  // Changes made while the window was being built do not count as unsaved changes.
  w->contentsChanged = false;
  DirtyWindowsSet(w, false);
}
Ref<Object> slotTrueWindow(Object* self) { return Ref<Object>::retain(win(self)); }
void slotFocusNext(Object* self) {
  // Focus moves only when the focused widget is inside this window.
  if (QWidget* f = QApplication::focusWidget(); f && f->window() == widgetOf(self)) f->nextInFocusChain()->setFocus(Qt::TabFocusReason);
}
void slotFocusPrevious(Object* self) {
  if (QWidget* f = QApplication::focusWidget(); f && f->window() == widgetOf(self)) f->previousInFocusChain()->setFocus(Qt::BacktabFocusReason);
}
Ref<Object> slotControlByName(Object* self, const String& name) {
  for (auto& c : win(self)->controls) {
    // The first control added under the name wins.
    if (c.name == name) return c.control;
  }
  return nullptr;
}
Ref<Object> slotControlByNameIndex(Object* self, const String& name, int32_t index) {
  for (auto& c : win(self)->controls) {
    // Only Control objects are matched, by both name and index.
    if (c.name == name && RuntimeIsA(c.control.get(), Control::Lookup()) &&
        static_cast<Control*>(c.control.get())->index == index) {
      return c.control;
    }
  }
  return nullptr;
}

}  // namespace

Class* Window::Lookup() {
  // Built once. Each design property is registered with applyDesign, so setting any of them
  // reapplies the whole design; ContentsChanged is registered with markDirty instead.
  static Class* c = BuildClass({
      .name = "Window",
      .super = ObjectClass(),
      .construct = ConstructNative<Window>,
      .nativeSize = sizeof(Window),
      .operations = {{"Show", code(&slotShow)},
                {"ShowWithin", code(&slotShowWithin)},
                {"ShowModalWithin", code(&slotShowModalWithin)},
                {"Hide", code(&slotHide)},
                {"Close", code(&slotClose)},
                {"Refresh", code(&slotRefresh)},
                {"RefreshRect", code(&slotRefreshRect)},
                {"ShowModal", code(&slotShowModal)},
                {"NewDragItem", code(&slotNewDragItem)},
                {"AcceptTextDrop", code(&slotAcceptTextDrop)},
                {"AcceptPictureDrop", code(&slotAcceptPictureDrop)},
                {"AcceptFileDrop", code(&slotAcceptFileDrop)},
                {"AcceptMacDataDrop", code(&slotAcceptMacDataDrop)},
                {"AcceptRawDataDrop", code(&slotAcceptRawDataDrop)},
                {"Control", code(&slotControl)},
                {"SetFocus", code(&slotSetFocus)},
                {"DrawInto", code(&slotDrawInto)},
                {"_DrawBackground", code(&slotDrawBackground)},
                {"UpdateNow", code(&slotUpdateNow)},
                {"_AddControl", code(&slotAddControl)},
                {"_AddMenuHandler", code(&slotAddMenuHandler)},
                {"Window", code(&slotWindowLegacy)},
                {"Operator_Convert", code(&slotOperatorConvert)},
                {"__New", code(&slotNew)},
                {"_Move", code(&slotMove)},
                {"Maximize", code(&slotMaximize)},
                {"Minimize", code(&slotMinimize)},
                {"Restore", code(&slotRestore)},
                {"_Update", code(&slotUpdate)},
                {"_CallMoved", code(&slotCallMoved)},
                {"_EnableMenuItems", code(&slotEnableMenuItems)},
                {"_CallActivated", code(&slotCallActivated)},
                {"_CallDeactivated", code(&slotCallDeactivated)},
                {"_HandleMenuCommand", code(&slotHandleMenuCommand)},
                {"_UnifiedClose", code(&slotUnifiedClose)},
                {"_CallMouseDown", code(&slotCallMouseDown)},
                {"_CallResized", code(&slotCallResized)},
                {"_CallResizing", code(&slotCallResizing)},
                {"_RemoveControl", code(&slotRemoveControl)},
                {"_MouseEnter", code(&slotMouseEnter)},
                {"_MouseExit", code(&slotMouseExit)},
                {"_MouseMove", code(&slotMouseMove)},
                {"_Paint", code(&slotPaint)},
                {"_MouseWheel", code(&slotMouseWheel)},
                {"_KeyDown", code(&slotKeyDown)},
                {"__DependencyList", code(&slotDependencyList)},
                {"Constructor", code(&slotConstructor)},
                {"TrueWindow", code(&slotTrueWindow)},
                {"FocusNext", code(&slotFocusNext)},
                {"FocusPrevious", code(&slotFocusPrevious)},
                {"_ControlByName", code(&slotControlByName)},
                {"_ControlByNameIndex", code(&slotControlByNameIndex)}},
      .events = {{"Layout", "( )"},
                 {"CreateControls", "( )"},
                 {"Activate", "( )"},
                 {"Deactivate", "( )"},
                 {"Open", "( )"},
                 {"Close", "( )"},
                 {"CancelClose", "( appQuitting As Boolean ) As Boolean"},
                 {"Moved", "( )"},
                 {"Resized", "( )"},
                 {"Resizing", "( )"},
                 {"Paint", "( g As Graphics )"},
                 {"MouseDown", "( X As Integer, Y As Integer ) As Boolean"},
                 {"MouseUp", "( X As Integer, Y As Integer )"},
                 {"MouseDrag", "( X As Integer, Y As Integer )"},
                 {"MouseMove", "( X As Integer, Y As Integer )"},
                 {"MouseEnter", "( )"},
                 {"MouseExit", "( )"},
                 {"MouseWheel", "( X As Integer, Y As Integer, deltaX As Integer, deltaY As Integer ) As Boolean"},
                 {"KeyDown", "( Key As String ) As Boolean"},
                 {"KeyUp", "( Key As String )"},
                 {"EnableMenuItems", "( )"},
                 {"Maximize", "( )"},
                 {"Minimize", "( )"},
                 {"Restore", "( )"},
                 {"DropObject", "( obj As DragItem, action As Integer )"}},
      .properties = {FieldProperty<&Window::placement, applyDesign>("Placement", "i4"),
                     FieldProperty<&Window::left, applyDesign>("Left", "i4"),
                     FieldProperty<&Window::top, applyDesign>("Top", "i4"),
                     FieldProperty<&Window::width, applyDesign>("Width", "i4"),
                     FieldProperty<&Window::height, applyDesign>("Height", "i4"),
                     FieldProperty<&Window::minWidth, applyDesign>("MinWidth", "i4"),
                     FieldProperty<&Window::minHeight, applyDesign>("MinHeight", "i4"),
                     FieldProperty<&Window::maxWidth, applyDesign>("MaxWidth", "i4"),
                     FieldProperty<&Window::maxHeight, applyDesign>("MaxHeight", "i4"),
                     FieldProperty<&Window::frame, applyDesign>("Frame", "i4"),
                     FieldProperty<&Window::composite, applyDesign>("Composite", "b"),
                     FieldProperty<&Window::hasBackColor, applyDesign>("HasBackColor", "b"),
                     FieldProperty<&Window::backColor, applyDesign>("BackColor", "c"),
                     FieldProperty<&Window::title, applyDesign>("Title", "s"),
                     FieldProperty<&Window::visible, applyDesign>("Visible", "b"),
                     FieldProperty<&Window::fullScreen, applyDesign>("FullScreen", "b"),
                     FieldProperty<&Window::menuBarVisible, applyDesign>("MenuBarVisible", "b"),
                     FieldProperty<&Window::closeButton, applyDesign>("CloseButton", "b"),
                     FieldProperty<&Window::resizeable, applyDesign>("Resizeable", "b"),
                     FieldProperty<&Window::liveResize, applyDesign>("LiveResize", "b"),
                     FieldProperty<&Window::maximizeButton, applyDesign>("MaximizeButton", "b"),
                     FieldProperty<&Window::minimizeButton, applyDesign>("MinimizeButton", "b"),
                     FieldProperty<&Window::macProcId, applyDesign>("MacProcId", "i4"),
                     FieldProperty<&Window::contentsChanged, markDirty>("ContentsChanged", "b"),
                     {"MenuBar", "o<MenuBar>", code(&WindowMenuBarGet), code(&WindowMenuBarSet)}},
  });
  return c;
}

}  // namespace rt

/*
 * Implements the runtime classes Control and RectControl: their class tables, the copying of a
 * RectControl's fields onto its Qt widget, and the routing of control events to handlers. A
 * RectControl holds its widget through a QPointer, so when Qt deletes the widget along with its
 * window, the control sees null rather than a dangling pointer. Property setters store a field and
 * then call applyToWidget. attachTo parents the widget into the window's content, applies the
 * fields and rebuilds the window's tab chain. An event goes first to the stub that
 * RuntimeAddEventHandler stored for that control, and otherwise to the class's handler from
 * RuntimeEventHandler.
 */
#include "runtime/ui/control.h"

#include <QPointer>
#include <QWidget>
#include <algorithm>

#include "runtime/core/builder.h"
#include "runtime/core/exceptions.h"
#include "runtime/ui/control_classes.h"
#include "runtime/ui/dispatch.h"
#include "runtime/ui/window.h"
#include "runtime/ui/window_impl.h"

namespace rt {

// Keeps Qt out of the header. A QPointer turns null on its own when the widget is destroyed
// elsewhere, which is how widget() comes to return null.
struct RectControl::Impl {
  QPointer<QWidget> widget;
};

Control::~Control() = default;

// The window is held weakly, so a control does not keep its window alive; ControlWindowGet turns
// the reference back into a strong one, or null.
void Control::attachTo(Window* w) { window = WeakRef(w); }

RectControl::RectControl() : impl_(new Impl) {}

RectControl::~RectControl() {
  // Never delete a widget from inside one of its own event handlers.
  if (QWidget* w = impl_->widget.data()) {
    // DispatchDepth above zero means a runtime event is being dispatched, so the widget may be on
    // the call stack; deleteLater hands the deletion to Qt's event loop. A widget that Qt has
    // already deleted leaves the pointer null, and nothing is deleted.
    if (DispatchDepth() > 0) w->deleteLater();
    else delete w;
  }
  // Impl is freed only after the widget step above, because that step reads the pointer from it.
  delete impl_;
}

QWidget* RectControl::widget() const { return impl_->widget.data(); }

// Subclass constructors pass in a newly created widget with no parent. It is hidden at once so
// that it cannot show up as a top-level window; applyToWidget shows it only after attachTo has
// given it a parent.
void RectControl::setWidget(QWidget* w) {
  impl_->widget = w;
  w->hide();
}

// Controls that are not RectControls, and those whose widget is gone, are skipped. A widget that
// takes focus at all gets StrongFocus when TabStop is set and ClickFocus otherwise. Widgets with
// NoFocus keep that policy and never join the tab chain.
void UpdateTabOrder(Window* w) {
  std::vector<RectControl*> order;
  for (auto& entry : w->controls) {
    if (!RuntimeIsA(entry.control.get(), RectControl::Lookup())) continue;
    auto* c = static_cast<RectControl*>(entry.control.get());
    if (!c->widget()) continue;
    if (c->widget()->focusPolicy() != Qt::NoFocus) c->widget()->setFocusPolicy(c->tabStop ? Qt::StrongFocus : Qt::ClickFocus);
    if (c->tabStop && c->widget()->focusPolicy() != Qt::NoFocus) order.push_back(c);
  }
  // stable_sort keeps the window's control order among equal TabIndex values. For example, A=2,
  // B=0, C=0 in that order sorts to B, C, A.
  std::stable_sort(order.begin(), order.end(), [](RectControl* a, RectControl* b) { return a->tabIndex < b->tabIndex; });
  // Links each neighbouring pair. For B, C, A this calls setTabOrder(B,C) and then
  // setTabOrder(C,A); with zero or one widget there is no call.
  for (size_t i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1]->widget(), order[i]->widget());
}

// Property-callback form. The cast is unchecked, so this is only for objects already known to be
// RectControls; the virtual call reaches a subclass's override.
void ApplyToWidget(Object* o) { static_cast<RectControl*>(o)->applyToWidget(); }

void RectControl::attachTo(Window* w) {
  Control::attachTo(w);
  // The widget is parented before the apply step, because applyToWidget keeps an unparented widget
  // hidden. If there is no content widget, the widget stays unparented and hidden.
  if (QWidget* content = WindowContent(w); content && widget()) widget()->setParent(content);
  applyToWidget();
  // Runs last, since it reads the focus policies that the widget now has.
  UpdateTabOrder(w);
}

void RectControl::applyToWidget() {
  QWidget* w = widget();
  // With no widget, either never set or already deleted by Qt, this does nothing. Subclass
  // overrides call this first and then push their own state.
  if (!w) return;
  w->setGeometry(left, top, width, height);
  w->setEnabled(enabled);
  w->setToolTip(QString::fromUtf8(helpTag.data(), qsizetype(helpTag.size())));
  // The widget shows only when Visible is set and it has a parent, so a control not yet attached
  // stays hidden whatever Visible holds.
  w->setVisible(visible && w->parentWidget());
  // Any non-empty InitialParent raises the widget above its siblings, and it does so again on
  // every apply.
  if (initialParent.size() && w->parentWidget()) w->raise();  // drawn above the control it sits in
}

// A nil object raises NilObjectException before the cast. The header's kNoControlSet marks a
// control that is outside any control set.
void ControlIndexSet(Object* o, int32_t, int32_t value) {
  if (!o) RaiseNilObjectException();
  static_cast<Control*>(o)->index = value;
}
int32_t ControlIndexGet(Object* o, int32_t) {
  if (!o) RaiseNilObjectException();
  return static_cast<Control*>(o)->index;
}
Ref<Window> ControlWindowGet(Object* o, int32_t) {
  if (!o) RaiseNilObjectException();
  // If the window is gone, lock yields null and the returned Ref is empty.
  auto w = static_cast<Control*>(o)->window.lock();
  // The reference that lock took is handed on through leak and adopt, not retained a second time.
  return Ref<Window>::adopt(static_cast<Window*>(w.leak()));
}

// Enabled has its own setter so that the change reaches the widget straight away.
void RectControlEnabledSet(Object* o, int32_t, bool value) {
  if (!o) RaiseNilObjectException();
  auto* c = static_cast<RectControl*>(o);
  c->enabled = value;
  c->applyToWidget();
}
bool RectControlEnabledGet(Object* o, int32_t) {
  if (!o) RaiseNilObjectException();
  return static_cast<RectControl*>(o)->enabled;
}

void RectControlConstructor(Object* o) {
  // RuntimeIsA rejects both nil and non-RectControl objects. The "RectControl" operation also
  // reaches this constructor.
  if (!RuntimeIsA(o, RectControl::Lookup())) RaiseNilObjectException();
  auto* c = static_cast<RectControl*>(o);
  c->constructed = true;
  c->applyToWidget();
}

void RuntimeAddEventHandler(Object* control, int32_t eventIndex, Code stub, Object* delegate) {
  if (!RuntimeIsA(control, Control::Lookup())) RaiseNilObjectException();
  if (!RuntimeIsA(delegate, Delegate::Lookup())) RaiseNilObjectException();
  // The index is checked against the class's events table. A negative or too-large index raises an
  // exception that names the class.
  if (eventIndex < 0 || size_t(eventIndex) >= control->cls()->events.size()) {
    RaiseRuntimeException(String("A ") + control->cls()->name + String(" has no event of that index."));
  }
  auto* c = static_cast<Control*>(control);
  // A second attach to the same event replaces the earlier stub and delegate. The delegate is
  // retained, so the runtime keeps it alive for as long as the handler is stored.
  c->handlers[size_t(eventIndex)] = {stub, Ref<Delegate>::retain(static_cast<Delegate*>(delegate))};
  // Reapplies the widget state, because some of it depends on which handlers are attached; for
  // example, Label's cursor checks for a MouseDown handler.
  if (auto* rect = dynamic_cast<RectControl*>(c)) rect->applyToWidget();
}

// Finds the delegate behind a stub. A missing entry, or an entry without a delegate, is treated as
// nil.
static Delegate* attached(Object* control, size_t index) {
  if (!RuntimeIsA(control, Control::Lookup())) RaiseNilObjectException();
  auto& h = static_cast<Control*>(control)->handlers;
  auto it = h.find(index);
  if (it == h.end() || !it->second.delegate) RaiseNilObjectException();
  return it->second.delegate.get();
}

// Stub for index 15, the first event after Control's 2 and RectControl's 13 (0 to 14).
// PushButton's Action is at that index, and the stub calls the delegate's invoker with the
// delegate and the control.
void AddHandlerStub15(Object* control) {
  Delegate* d = attached(control, 15);
  as<void(Delegate*, Object*)>(d->invoker)(d, control);
}

// Stub for index 16, the second class-specific event (PushButton's MouseDown); it passes X and Y
// and returns the invoker's Boolean.
bool AddHandlerStub16(Object* control, int32_t x, int32_t y) {
  Delegate* d = attached(control, 16);
  return as<bool(Delegate*, Object*, int32_t, int32_t)>(d->invoker)(d, control, x, y);
}

bool RaiseControlEvent(Control* c, size_t index) {
  // Retains the control for the whole call, because a handler may close it and drop the last other
  // reference.
  auto keep = Ref<Control>::retain(c);
  // A handler entry whose stub is null counts as absent, so dispatch falls through to the class
  // handler.
  if (auto it = c->handlers.find(index); it != c->handlers.end() && it->second.stub) {
    as<void(Object*)>(it->second.stub)(c);
    return true;
  }
  if (Code h = RuntimeEventHandler(c, index)) {
    as<void(Object*)>(h)(c);
    return true;
  }
  return false;
}

bool RaiseControlEvent(Control* c, size_t index, int32_t x, int32_t y) {
  auto keep = Ref<Control>::retain(c);
  if (auto it = c->handlers.find(index); it != c->handlers.end() && it->second.stub) {
    // The handler's Boolean is returned as it is, so false means either that no handler ran or
    // that the handler answered false.
    return as<bool(Object*, int32_t, int32_t)>(it->second.stub)(c, x, y);
  }
  if (Code h = RuntimeEventHandler(c, index)) return as<bool(Object*, int32_t, int32_t)>(h)(c, x, y);
  return false;
}

// ---- slots ----

namespace {
void slotClose(Object* self) {
  // Retains self because RemoveControl may release the window's reference to it. A control without
  // a window does nothing.
  auto keep = Ref<Object>::retain(self);
  if (auto w = ControlWindowGet(self, 0)) CallVirtual(w.get(), WindowSlots::RemoveControl, self);
}
void slotSetWindow(Object* self, Object* window) {
  if (!self) RaiseNilObjectException();
  // Only sets the weak reference; unlike attachTo, it neither parents the widget nor rebuilds the
  // tab order.
  static_cast<Control*>(self)->window = WeakRef(window);
}
void slotCallOpenEvent(Object* self) { RaiseControlEvent(static_cast<Control*>(self), kControlOpen); }

// Checks only for nil, not for the class.
RectControl* rect(Object* o) {
  if (!o) RaiseNilObjectException();
  return static_cast<RectControl*>(o);
}
QWidget* widgetOf(Object* o) {
  QWidget* w = rect(o)->widget();
  // Raised once Qt has deleted the widget, for example together with its window.
  if (!w) RaiseRuntimeException("The control has no widget any more.");
  return w;
}
void slotDrawInto(Object*, Object*, int32_t, int32_t) { RaiseUnsupported("Drawing a control into a Graphics"); }
// Refresh paints at once with repaint, whereas RefreshRect and the Invalidate forms only schedule
// a paint through update.
void slotRefresh(Object* self) { widgetOf(self)->repaint(); }
void slotRefreshRect(Object* self, int32_t x, int32_t y, int32_t w, int32_t h) { widgetOf(self)->update(x, y, w, h); }
void slotSetFocus(Object* self) { widgetOf(self)->setFocus(Qt::OtherFocusReason); }
// Nothing raises DropObject, so no control takes drops: Qt keeps refusing them.
void slotAcceptTextDrop(Object*) { RaiseUnsupported("Accepting text drops"); }
void slotAcceptPictureDrop(Object*) { RaiseUnsupported("Accepting picture drops"); }
void slotAcceptFileDrop(Object*, const String&) { RaiseUnsupported("Accepting file drops"); }
void slotAcceptMacDataDrop(Object*, const String&) { RaiseUnsupported("Accepting Mac data drops"); }
void slotAcceptRawDataDrop(Object*, const String&) { RaiseUnsupported("Accepting raw data drops"); }
Ref<Object> slotNewDragItem(Object*, int32_t, int32_t, int32_t, int32_t) { RaiseUnsupported("Dragging from a control"); }
void slotAddMenuHandler(Object*, const String&, void*) { RaiseUnsupported("Menu handlers on a control"); }
// All four fields are written before a single apply, so the widget moves and resizes in one
// setGeometry.
void slotMove(Object* self, int32_t l, int32_t t, int32_t w, int32_t h) {
  RectControl* c = rect(self);
  c->left = l;
  c->top = t;
  c->width = w;
  c->height = h;
  c->applyToWidget();
}
void slotMouseEnter(Object* self) { RaiseControlEvent(rect(self), kRectMouseEnter); }
void slotMouseExit(Object* self) { RaiseControlEvent(rect(self), kRectMouseExit); }
void slotMouseMove(Object* self, int32_t x, int32_t y) { RaiseControlEvent(rect(self), kRectMouseMove, x, y); }
// Raises an event whose handler takes the arguments given after the control and answers a
// Boolean: the handler attached to the control, or else its class's; false when there is none.
template <class... A>
bool raiseAnswered(Control* c, size_t index, A... args) {
  auto keep = Ref<Control>::retain(c);
  auto it = c->handlers.find(index);
  // The stub attached to the control wins; otherwise the class's handler is used.
  Code h = it != c->handlers.end() && it->second.stub ? it->second.stub : RuntimeEventHandler(c, index);
  return h && as<bool(Object*, A...)>(h)(c, args...);
}
bool slotMouseWheel(Object* self, int32_t x, int32_t y, int32_t dx, int32_t dy) {
  return raiseAnswered(rect(self), kRectMouseWheel, x, y, dx, dy);
}
void slotInvalidate(Object* self, bool) { widgetOf(self)->update(); }
void slotInvalidateRect(Object* self, int32_t x, int32_t y, int32_t w, int32_t h, bool) {
  widgetOf(self)->update(x, y, w, h);
}
bool slotKeyDown(Object* self, const String& key) {
  // The explicit template argument passes the key by reference, as the handler's signature takes
  // it; deduction alone would make it a String by value.
  return raiseAnswered<const String&>(rect(self), kRectKeyDown, key);
}
Ref<Object> slotDependencyList(Object*) { return nullptr; }
void slotRectControlLegacy(Object* self) { RectControlConstructor(self); }
// Widens the Ref<Window> to a Ref<Object>; it is empty when the window is gone.
Ref<Object> slotTrueWindow(Object* self) { return Ref<Object>(ControlWindowGet(self, 0)); }

// Property-change callback for the fields that applyToWidget reads.
void applyRect(Object* o) { rect(o)->applyToWidget(); }
void tabOrderChanged(Object* o) {
  // The tab order is rebuilt only while the control belongs to a live window.
  if (auto w = ControlWindowGet(o, 0)) UpdateTabOrder(w.get());
}

}  // namespace

// Built once, on the first call. The operations follow ControlSlots' numbering 0 to 2, and the
// events are kControlOpen and kControlClose.
Class* Control::Lookup() {
  static Class* c = BuildClass({
      .name = "Control",
      .super = ObjectClass(),
      .construct = ConstructNative<Control>,
      .nativeSize = sizeof(Control),
      .operations = {{"Close", code(&slotClose)},
                     {"_SetWindow", code(&slotSetWindow)},
                     {"_CallOpenEvent", code(&slotCallOpenEvent)}},
      .events = {{"Open", "( )"}, {"Close", "( )"}},
      .properties = {FieldProperty<&Control::name>("Name", "s"),
                     {"Index", "i4", code(&ControlIndexGet), code(&ControlIndexSet)},
                     FieldProperty<&Control::tabPanelIndex>("TabPanelIndex", "i4"),
                     {"Window", "o<Window>", code(&ControlWindowGet), nullptr}},
  });
  return c;
}

// The operations continue RectControlSlots from 3 (DrawInto) through 25 (TrueWindow). The second
// "Invalidate", with a rectangle, takes slot 21. The 13 events fill indices 2 to 14 of
// ControlEvent. The Lock fields and AutoDeactivate are only stored, while the other fields reapply
// the widget or rebuild the tab order when set.
Class* RectControl::Lookup() {
  static Class* c = BuildClass({
      .name = "RectControl",
      .super = Control::Lookup(),
      .construct = ConstructNative<RectControl>,
      .nativeSize = sizeof(RectControl),
      .operations = {{"DrawInto", code(&slotDrawInto)},
                     {"Refresh", code(&slotRefresh)},
                     {"RefreshRect", code(&slotRefreshRect)},
                     {"SetFocus", code(&slotSetFocus)},
                     {"AcceptTextDrop", code(&slotAcceptTextDrop)},
                     {"AcceptPictureDrop", code(&slotAcceptPictureDrop)},
                     {"AcceptFileDrop", code(&slotAcceptFileDrop)},
                     {"AcceptMacDataDrop", code(&slotAcceptMacDataDrop)},
                     {"AcceptRawDataDrop", code(&slotAcceptRawDataDrop)},
                     {"NewDragItem", code(&slotNewDragItem)},
                     {"_AddMenuHandler", code(&slotAddMenuHandler)},
                     {"Constructor", code(&RectControlConstructor)},
                     {"_Move", code(&slotMove)},
                     {"_MouseEnter", code(&slotMouseEnter)},
                     {"_MouseExit", code(&slotMouseExit)},
                     {"_MouseMove", code(&slotMouseMove)},
                     {"_MouseWheel", code(&slotMouseWheel)},
                     {"Invalidate", code(&slotInvalidate)},
                     {"Invalidate", code(&slotInvalidateRect)},
                     {"_KeyDown", code(&slotKeyDown)},
                     {"__DependencyList", code(&slotDependencyList)},
                     {"RectControl", code(&slotRectControlLegacy)},
                     {"TrueWindow", code(&slotTrueWindow)}},
      .events = {{"MouseEnter", "( )"},
                 {"MouseExit", "( )"},
                 {"MouseMove", "( X As Integer, Y As Integer )"},
                 {"MouseWheel", "( X As Integer, Y As Integer, deltaX As Integer, deltaY As Integer ) As Boolean"},
                 {"KeyDown", "( Key As String ) As Boolean"},
                 {"KeyUp", "( Key As String )"},
                 {"DragEnter", "( obj As DragItem, action As Integer ) As Boolean"},
                 {"DragExit", "( obj As DragItem, action As Integer )"},
                 {"DragOver", "( X As Integer, Y As Integer, obj As DragItem, action As Integer ) As Boolean"},
                 {"DropObject", "( obj As DragItem, action As Integer )"},
                 {"ConstructContextualMenu", "( base As MenuItem, x As Integer, y As Integer ) As Boolean"},
                 {"ContextualMenuAction", "( hitItem As MenuItem ) As Boolean"},
                 {"EnableMenuItems", "( )"}},
      .properties = {FieldProperty<&RectControl::left, applyRect>("Left", "i4"),
                     FieldProperty<&RectControl::top, applyRect>("Top", "i4"),
                     FieldProperty<&RectControl::width, applyRect>("Width", "i4"),
                     FieldProperty<&RectControl::height, applyRect>("Height", "i4"),
                     FieldProperty<&RectControl::lockLeft>("LockLeft", "b"),
                     FieldProperty<&RectControl::lockTop>("LockTop", "b"),
                     FieldProperty<&RectControl::lockRight>("LockRight", "b"),
                     FieldProperty<&RectControl::lockBottom>("LockBottom", "b"),
                     FieldProperty<&RectControl::tabIndex, tabOrderChanged>("TabIndex", "i4"),
                     FieldProperty<&RectControl::tabStop, tabOrderChanged>("TabStop", "b"),
                     FieldProperty<&RectControl::initialParent, applyRect>("InitialParent", "s"),
                     FieldProperty<&RectControl::visible, applyRect>("Visible", "b"),
                     FieldProperty<&RectControl::helpTag, applyRect>("HelpTag", "s"),
                     FieldProperty<&RectControl::autoDeactivate>("AutoDeactivate", "b"),
                     {"Enabled", "b", code(&RectControlEnabledGet), code(&RectControlEnabledSet)}},
  });
  return c;
}

}  // namespace rt

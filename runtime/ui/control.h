// Controls: objects that live in a window under a name (and, for a control set, an index).
// A RectControl has a rectangle in its window and a Qt widget placed there.
#pragma once

#include <map>

#include "runtime/core/class.h"
#include "runtime/core/delegate.h"
#include "runtime/core/object.h"
#include "runtime/core/string.h"
#include "runtime/core/value.h"

class QWidget;

namespace rt {

class Window;

inline constexpr int32_t kNoControlSet = -2147483648;

class Control : public Object {
 public:
  static Class* Lookup();
  ~Control() override;

  String name;
  int32_t index = kNoControlSet;
  int32_t tabPanelIndex = 0;
  WeakRef window;

  // Per-instance event handlers: the dispatch stub and the delegate attached to an event.
  struct Handler {
    Code stub = nullptr;
    Ref<Delegate> delegate;
  };
  std::map<size_t, Handler> handlers;

  // Called when a window takes the control in.
  virtual void attachTo(Window* w);
};

class RectControl : public Control {
 public:
  static Class* Lookup();
  RectControl();
  ~RectControl() override;

  int32_t left = 0, top = 0, width = 0, height = 0;
  bool lockLeft = false, lockTop = false, lockRight = false, lockBottom = false;
  int32_t tabIndex = 0;
  bool tabStop = true;
  String initialParent;
  bool visible = true;
  String helpTag;
  bool autoDeactivate = true;
  bool enabled = true;
  bool constructed = false;

  // The control's widget; nil once Qt has deleted it with its window.
  QWidget* widget() const;
  void attachTo(Window* w) override;
  // Brings the widget in line with the fields.
  virtual void applyToWidget();

 protected:
  void setWidget(QWidget* w);

 private:
  struct Impl;
  Impl* impl_;
};

namespace ControlSlots {
inline constexpr SlotId<void(Object*)> Close{0};
inline constexpr SlotId<void(Object*, Object*)> SetWindow{1};
inline constexpr SlotId<void(Object*)> CallOpenEvent{2};
inline constexpr size_t kCount = 3;
}  // namespace ControlSlots

namespace RectControlSlots {
inline constexpr SlotId<void(Object*, Object*, int32_t, int32_t)> DrawInto{3};
inline constexpr SlotId<void(Object*)> Refresh{4};
inline constexpr SlotId<void(Object*, int32_t, int32_t, int32_t, int32_t)> RefreshRect{5};
inline constexpr SlotId<void(Object*)> SetFocus{6};
inline constexpr SlotId<void(Object*)> Constructor{14};
inline constexpr SlotId<void(Object*, bool)> Invalidate{20};
inline constexpr SlotId<Ref<Object>(Object*)> DependencyList{23};
inline constexpr SlotId<Ref<Object>(Object*)> TrueWindow{25};
inline constexpr size_t kCount = 26;
}  // namespace RectControlSlots

// Events of every control: Control's, then RectControl's; a control class's own follow.
enum ControlEvent : size_t {
  kControlOpen = 0,
  kControlClose = 1,
  kRectMouseEnter = 2,
  kRectMouseExit = 3,
  kRectMouseMove = 4,
  kRectMouseWheel = 5,
  kRectKeyDown = 6,
  kRectKeyUp = 7,
  kRectDragEnter = 8,
  kRectDragExit = 9,
  kRectDragOver = 10,
  kRectDropObject = 11,
  kRectConstructContextualMenu = 12,
  kRectContextualMenuAction = 13,
  kRectEnableMenuItems = 14,
  kRectControlEventCount = 15
};

void ControlIndexSet(Object* control, int32_t, int32_t value);
int32_t ControlIndexGet(Object* control, int32_t);
Ref<Window> ControlWindowGet(Object* control, int32_t);
void RectControlEnabledSet(Object* control, int32_t, bool value);
bool RectControlEnabledGet(Object* control, int32_t);
// The runtime's construction of a control with a rectangle.
void RectControlConstructor(Object* control);

// Attaches a delegate to an event of one control; the runtime keeps its own reference to the
// delegate and calls the stub whenever the event fires.
void RuntimeAddEventHandler(Object* control, int32_t eventIndex, Code stub, Object* delegate);
// Dispatch stubs: Action (15), no result; MouseDown-style (16), with X and Y, a Boolean.
void AddHandlerStub15(Object* control);
bool AddHandlerStub16(Object* control, int32_t x, int32_t y);

// Raises an event of a control: the handler attached to that control, or else the one its
// class sets. An event with no handler gives false.
bool RaiseControlEvent(Control* control, size_t index);
bool RaiseControlEvent(Control* control, size_t index, int32_t x, int32_t y);

}  // namespace rt

// Windows. A window is a top-level Qt window of its design size; its controls are child
// widgets placed at their design coordinates, and its menu bar is built from a MenuItem tree.
#pragma once

#include <vector>

#include "runtime/core/class.h"
#include "runtime/core/object.h"
#include "runtime/core/string.h"
#include "runtime/core/value.h"

namespace rt {

// Declared here only so that Window can hold a Ref<MenuBar> and a WindowImpl pointer without
// including their headers.
class MenuBar;
class MenuItem;
struct WindowImpl;

// A runtime object for one window: public fields with its design values and controls, plus the
// open and closed state the runtime tracks.
class Window : public Object {
 public:
  static Class* Lookup();
  Window();
  ~Window() override;

  // Design values.
  int32_t placement = 0, left = 0, top = 0, width = 300, height = 300;
  // The limits keep these defaults, 64 to 32000 on each axis, unless the design changes them.
  int32_t minWidth = 64, minHeight = 64, maxWidth = 32000, maxHeight = 32000;
  int32_t frame = 0, macProcId = 0;
  bool composite = false, hasBackColor = false, visible = true, fullScreen = false, menuBarVisible = true;
  bool closeButton = true, resizeable = true, liveResize = true, maximizeButton = true, minimizeButton = true;
  // Starts false; nothing in this header sets it.
  bool contentsChanged = false;
  Color backColor{255, 255, 255};
  String title;
  Ref<MenuBar> menuBar;

  // A control paired with the name it was added under; controls keeps them in insertion order.
  struct NamedControl {
    String name;
    Ref<Object> control;
  };
  std::vector<NamedControl> controls;

  // True only between open() and the point closed_ is set, so it is false both before the window
  // is first opened and after it closes.
  bool isOpen() const { return opened_ && !closed_; }
  bool isClosed() const { return closed_; }
  // The Qt side of the window, declared in window_impl.h.
  WindowImpl* impl() const { return impl_; }

  // Runtime side of the window's life.
  void open();              // shows the window and raises Open
  // appQuitting tells the CancelClose handler whether the whole application is quitting rather
  // than this window alone.
  bool requestClose(bool appQuitting);  // CancelClose, then Close; false when refused
  void markClosed();

 private:
  // Set from the constructor's initializer, as it has no default member initializer.
  WindowImpl* impl_;
  bool opened_ = false;
  bool closed_ = false;
};

namespace WindowSlots {
// Each SlotId is an index into the window class's vtable, and its template argument is the
// function type stored there; the first Object* argument is always the receiving window.
inline constexpr SlotId<void(Object*)> Show{0};
inline constexpr SlotId<void(Object*, Object*, int32_t)> ShowWithin{1};
inline constexpr SlotId<void(Object*, Object*)> ShowModalWithin{2};
inline constexpr SlotId<void(Object*)> Hide{3};
inline constexpr SlotId<void(Object*)> Close{4};
inline constexpr SlotId<void(Object*, bool)> Refresh{5};
inline constexpr SlotId<void(Object*, int32_t, int32_t, int32_t, int32_t, bool)> RefreshRect{6};
inline constexpr SlotId<void(Object*)> ShowModal{7};
// Returns a new object, so the caller gets a reference.
inline constexpr SlotId<Ref<Object>(Object*, int32_t, int32_t, int32_t, int32_t)> NewDragItem{8};
inline constexpr SlotId<void(Object*)> AcceptTextDrop{9};
inline constexpr SlotId<void(Object*)> AcceptPictureDrop{10};
inline constexpr SlotId<void(Object*, const String&)> AcceptFileDrop{11};
inline constexpr SlotId<void(Object*, const String&)> AcceptMacDataDrop{12};
inline constexpr SlotId<void(Object*, const String&)> AcceptRawDataDrop{13};
inline constexpr SlotId<Ref<Object>(Object*, int32_t)> Control{14};
inline constexpr SlotId<void(Object*)> SetFocus{15};
inline constexpr SlotId<void(Object*, Object*, int32_t, int32_t, bool)> DrawInto{16};
inline constexpr SlotId<void(Object*, Object*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t)> DrawBackground{17};
inline constexpr SlotId<void(Object*)> UpdateNow{18};
inline constexpr SlotId<void(Object*, const String&, Object*)> AddControl{19};
inline constexpr SlotId<void(Object*, const String&, void*)> AddMenuHandler{20};
inline constexpr SlotId<void(Object*)> WindowLegacy{21};
// Takes and returns raw pointers; no ownership is implied by the signature.
inline constexpr SlotId<void*(Object*)> OperatorConvert{22};
inline constexpr SlotId<Ref<Object>(Object*, void*)> New{23};
inline constexpr SlotId<void(Object*, int32_t, int32_t, int32_t, int32_t)> Move{24};
inline constexpr SlotId<void(Object*)> Maximize{25};
inline constexpr SlotId<void(Object*)> Minimize{26};
inline constexpr SlotId<void(Object*)> Restore{27};
inline constexpr SlotId<void(Object*)> Update{28};
inline constexpr SlotId<void(Object*)> CallMoved{29};
inline constexpr SlotId<void(Object*, Object*)> EnableMenuItems{30};
inline constexpr SlotId<void(Object*)> CallActivated{31};
inline constexpr SlotId<void(Object*)> CallDeactivated{32};
inline constexpr SlotId<bool(Object*, Object*)> HandleMenuCommand{33};
// Its bool argument matches requestClose's appQuitting, and a false result means the close was
// refused.
inline constexpr SlotId<bool(Object*, bool)> UnifiedClose{34};
inline constexpr SlotId<bool(Object*, int32_t, int32_t)> CallMouseDown{35};
inline constexpr SlotId<void(Object*)> CallResized{36};
inline constexpr SlotId<void(Object*)> CallResizing{37};
inline constexpr SlotId<void(Object*, Object*)> RemoveControl{38};
inline constexpr SlotId<void(Object*)> MouseEnter{39};
inline constexpr SlotId<void(Object*)> MouseExit{40};
inline constexpr SlotId<void(Object*, int32_t, int32_t)> MouseMove{41};
inline constexpr SlotId<void(Object*, Object*)> Paint{42};
inline constexpr SlotId<bool(Object*, int32_t, int32_t, int32_t, int32_t)> MouseWheel{43};
inline constexpr SlotId<bool(Object*, const String&)> KeyDown{44};
inline constexpr SlotId<Ref<Object>(Object*)> DependencyList{45};
inline constexpr SlotId<void(Object*)> Constructor{46};
inline constexpr SlotId<Ref<Object>(Object*)> TrueWindow{47};
inline constexpr SlotId<void(Object*)> FocusNext{48};
inline constexpr SlotId<void(Object*)> FocusPrevious{49};
inline constexpr SlotId<Ref<Object>(Object*, const String&)> ControlByName{50};
inline constexpr SlotId<Ref<Object>(Object*, const String&, int32_t)> ControlByNameIndex{51};
// One past the last index, 51; a subclass appends its own slots starting here, in the same way
// MenuBar1 numbers its slots from MenuItemSlots::kCount.
inline constexpr size_t kCount = 52;
}  // namespace WindowSlots

// Events of a window, by their index in Window's event table.
enum WindowEvent : size_t {
  // Values are positions in the event table and must stay dense from zero, because
  // kWindowEventCount is used as the table's size.
  kWindowLayout = 0,
  kWindowCreateControls = 1,
  kWindowActivate = 2,
  kWindowDeactivate = 3,
  kWindowOpen = 4,
  kWindowClose = 5,
  kWindowCancelClose = 6,
  kWindowMoved = 7,
  kWindowResized = 8,
  kWindowResizing = 9,
  kWindowPaint = 10,
  kWindowMouseDown = 11,
  kWindowMouseUp = 12,
  kWindowMouseDrag = 13,
  kWindowMouseMove = 14,
  kWindowMouseEnter = 15,
  kWindowMouseExit = 16,
  kWindowMouseWheel = 17,
  kWindowKeyDown = 18,
  kWindowKeyUp = 19,
  kWindowEnableMenuItems = 20,
  kWindowMaximize = 21,
  kWindowMinimize = 22,
  kWindowRestore = 23,
  kWindowDropObject = 24,
  // The number of events, 25, not an event itself.
  kWindowEventCount = 25
};

// Property accessors take the object and then an unnamed int32_t; the similar setters called in
// this program receive 0 there.
void WindowMenuBarSet(Object* window, int32_t, Object* menuBar);
Ref<MenuBar> WindowMenuBarGet(Object* window, int32_t);
String WindowTitleGet(Object* window, int32_t);
int32_t WindowWidthGet(Object* window, int32_t);
int32_t WindowHeightGet(Object* window, int32_t);

}  // namespace rt

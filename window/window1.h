// The main window class.
#pragma once

#include "runtime/core/class.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/menu.h"
#include "runtime/ui/window.h"

// Holds only static functions and the class-table pointer; instances are runtime objects, and each
// method that takes self receives the window.
struct Window1 {
  // Built lazily by ctblinit and nil until the first Lookup.
  static rt::Class* ctbl;
  static void ctblinit();
  static rt::Class* Lookup();
  // Exit hook of the class, called with the instance; it releases the kindofimage string.
  static void Exit(rt::Object* self);

  // The open main window, or a new one, as a new reference.
  static rt::Ref<rt::Window> Instance();

  // The image kind, a String stored in the instance after Window's fields.
  static size_t kindofimageField();
  // Returns a reference into the instance's storage, so a plain assignment through it swaps the
  // raw pointer with no retain or release; the code that stores or frees the string locks and
  // unlocks it explicitly.
  static rt::StringData*& kindofimage(rt::Object* self);

  // Own members, in slot order.
  static void Layout(rt::Object* self);
  // Event handler that forwards to CreateControls0 through the vtable.
  static void CreateControls(rt::Object* self);
  // Creates all fifteen controls; its member record carries the Hidden attribute.
  static void CreateControls0(rt::Object* self);
  static rt::Ref<rt::ImageWell> ImageWell1(rt::Object* self);
  static rt::Ref<rt::Label> Label1(rt::Object* self);
  static rt::Ref<rt::Label> Label2(rt::Object* self);
  static rt::Ref<rt::PushButton> PushButton1(rt::Object* self);
  static rt::Ref<rt::TextArea> TextArea1(rt::Object* self);
  static rt::Ref<rt::Label> Label3(rt::Object* self);
  static rt::Ref<rt::PushButton> PushButton2(rt::Object* self);
  static rt::Ref<rt::PushButton> PushButton3(rt::Object* self);
  // Takes the member's index in the RadioButton1 set, 0 to 3.
  static rt::Ref<rt::RadioButton> RadioButton1(rt::Object* self, int32_t index);
  static rt::Ref<rt::Label> Label4(rt::Object* self);
  static rt::Ref<rt::Rectangle> Rectangle1(rt::Object* self);
  static rt::Ref<rt::Label> Label5(rt::Object* self);
  // The MouseDown handlers open a link and return false; x and y are ignored.
  static bool Label2_MouseDown(rt::Object* self, rt::Object* label, int32_t x, int32_t y);
  static void PushButton1_Action(rt::Object* self, rt::Object* button);
  static bool Label3_MouseDown(rt::Object* self, rt::Object* label, int32_t x, int32_t y);
  static void PushButton2_Action(rt::Object* self, rt::Object* button);
  static void PushButton3_Action(rt::Object* self, rt::Object* button);
  // Maps the clicked member's index to the kindofimage string.
  static void RadioButton1_Action(rt::Object* self, rt::Object* button);
  static bool Label4_MouseDown(rt::Object* self, rt::Object* label, int32_t x, int32_t y);
  static rt::Ref<rt::MenuItem> EditMenu(rt::Object* self);
  static rt::Ref<rt::MenuItem> EditSelectAll(rt::Object* self);
  static rt::Ref<rt::MenuItem> UntitledMenu0(rt::Object* self);
  static rt::Ref<rt::MenuItem> EditClear(rt::Object* self);
  static rt::Ref<rt::MenuItem> EditPaste(rt::Object* self);
  static rt::Ref<rt::MenuItem> EditCopy(rt::Object* self);
  static rt::Ref<rt::MenuItem> EditCut(rt::Object* self);
  static rt::Ref<rt::MenuItem> UntitledMenu1(rt::Object* self);
  static rt::Ref<rt::MenuItem> EditUndo(rt::Object* self);
  static rt::Ref<rt::MenuItem> FileMenu(rt::Object* self);
  static rt::Ref<rt::MenuItem> FileQuit(rt::Object* self);
  static void Event_Close(rt::Object* self);
  static void Event_Open(rt::Object* self);

  // Slots of the own members, after Window's.
  static constexpr size_t kFirstOwnSlot = rt::WindowSlots::kCount;
  // kOwnMembers is sized by this count, and the slot constants below use offsets 0 through 34.
  static constexpr size_t kOwnMemberCount = 35;
  using Plain = void(rt::Object*);
  using ItemGetter = rt::Ref<rt::MenuItem>(rt::Object*);
  using MouseDown = bool(rt::Object*, rt::Object*, int32_t, int32_t);
  using Action = void(rt::Object*, rt::Object*);
  // Each constant must sit at the same offset as its entry in kOwnMembers, because ctblinit fills
  // slot kFirstOwnSlot + i from entry i.
  static constexpr rt::SlotId<Plain> kLayout{kFirstOwnSlot + 0};
  static constexpr rt::SlotId<Plain> kCreateControls{kFirstOwnSlot + 1};
  static constexpr rt::SlotId<Plain> kCreateControls0{kFirstOwnSlot + 2};
  static constexpr rt::SlotId<rt::Ref<rt::ImageWell>(rt::Object*)> kImageWell1{kFirstOwnSlot + 3};
  static constexpr rt::SlotId<rt::Ref<rt::Label>(rt::Object*)> kLabel1{kFirstOwnSlot + 4};
  static constexpr rt::SlotId<rt::Ref<rt::Label>(rt::Object*)> kLabel2{kFirstOwnSlot + 5};
  static constexpr rt::SlotId<rt::Ref<rt::PushButton>(rt::Object*)> kPushButton1{kFirstOwnSlot + 6};
  static constexpr rt::SlotId<rt::Ref<rt::TextArea>(rt::Object*)> kTextArea1{kFirstOwnSlot + 7};
  static constexpr rt::SlotId<rt::Ref<rt::Label>(rt::Object*)> kLabel3{kFirstOwnSlot + 8};
  static constexpr rt::SlotId<rt::Ref<rt::PushButton>(rt::Object*)> kPushButton2{kFirstOwnSlot + 9};
  static constexpr rt::SlotId<rt::Ref<rt::PushButton>(rt::Object*)> kPushButton3{kFirstOwnSlot + 10};
  // The only own slot that takes an argument besides self: the set index.
  static constexpr rt::SlotId<rt::Ref<rt::RadioButton>(rt::Object*, int32_t)> kRadioButton1{kFirstOwnSlot + 11};
  static constexpr rt::SlotId<rt::Ref<rt::Label>(rt::Object*)> kLabel4{kFirstOwnSlot + 12};
  static constexpr rt::SlotId<rt::Ref<rt::Rectangle>(rt::Object*)> kRectangle1{kFirstOwnSlot + 13};
  static constexpr rt::SlotId<rt::Ref<rt::Label>(rt::Object*)> kLabel5{kFirstOwnSlot + 14};
  // Handler slots are read from the window's vtable when controls attach their events, so a change
  // here must be mirrored in kOwnMembers.
  static constexpr rt::SlotId<MouseDown> kLabel2_MouseDown{kFirstOwnSlot + 15};
  static constexpr rt::SlotId<Action> kPushButton1_Action{kFirstOwnSlot + 16};
  static constexpr rt::SlotId<MouseDown> kLabel3_MouseDown{kFirstOwnSlot + 17};
  static constexpr rt::SlotId<Action> kPushButton2_Action{kFirstOwnSlot + 18};
  static constexpr rt::SlotId<Action> kPushButton3_Action{kFirstOwnSlot + 19};
  static constexpr rt::SlotId<Action> kRadioButton1_Action{kFirstOwnSlot + 20};
  static constexpr rt::SlotId<MouseDown> kLabel4_MouseDown{kFirstOwnSlot + 21};
  static constexpr rt::SlotId<ItemGetter> kEditMenu{kFirstOwnSlot + 22};
  static constexpr rt::SlotId<ItemGetter> kEditSelectAll{kFirstOwnSlot + 23};
  static constexpr rt::SlotId<ItemGetter> kUntitledMenu0{kFirstOwnSlot + 24};
  static constexpr rt::SlotId<ItemGetter> kEditClear{kFirstOwnSlot + 25};
  static constexpr rt::SlotId<ItemGetter> kEditPaste{kFirstOwnSlot + 26};
  static constexpr rt::SlotId<ItemGetter> kEditCopy{kFirstOwnSlot + 27};
  static constexpr rt::SlotId<ItemGetter> kEditCut{kFirstOwnSlot + 28};
  static constexpr rt::SlotId<ItemGetter> kUntitledMenu1{kFirstOwnSlot + 29};
  static constexpr rt::SlotId<ItemGetter> kEditUndo{kFirstOwnSlot + 30};
  static constexpr rt::SlotId<ItemGetter> kFileMenu{kFirstOwnSlot + 31};
  static constexpr rt::SlotId<ItemGetter> kFileQuit{kFirstOwnSlot + 32};
  // The two window events come last, at offsets 33 and 34.
  static constexpr rt::SlotId<Plain> kEvent_Close{kFirstOwnSlot + 33};
  static constexpr rt::SlotId<Plain> kEvent_Open{kFirstOwnSlot + 34};
};

// The program's menu bar: File (Quit) and Edit (Undo, Cut, Copy, Paste, Delete, Select All).
// One instance per process, built on first use.
#pragma once

#include "runtime/core/class.h"
#include "runtime/ui/menu.h"

struct MenuBar1 {
  static rt::Class* ctbl;
  static void ctblinit();
  static rt::Class* Lookup();

  // The single instance, as a new reference; the first call builds it.
  static rt::Ref<rt::MenuBar> Instance();
  static rt::MenuBar* implicitInstance;
  static void implicitInstanceExit();

  static void Constructor(rt::Object* self);
  static void Untitled0(rt::Object* self);
  static void Untitled1(rt::Object* self);

  static constexpr rt::SlotId<void(rt::Object*)> kUntitled0Slot{rt::MenuItemSlots::kCount};
  static constexpr rt::SlotId<void(rt::Object*)> kUntitled1Slot{rt::MenuItemSlots::kCount + 1};
};

// The application class: an Application with an empty constructor of its own.
#pragma once

#include "runtime/core/class.h"

struct App {
  static rt::Class* ctbl;
  static void ctblinit();
  static rt::Class* Lookup();
  static void Constructor(rt::Object* self);

  // The slot App adds after Application's.
  static constexpr rt::SlotId<void(rt::Object*)> kConstructorSlot{17};
};

// What a piece of code raised, for tests that check failures.
#pragma once

#include <functional>
#include <string>

#include "runtime/core/class.h"
#include "runtime/core/exceptions.h"

namespace testing_support {

// Runs fn; the object it raised, or nil when it raised nothing.
inline rt::Ref<rt::Object> raisedBy(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const rt::Raised& r) {
    return r.object();
  }
  return nullptr;
}

// The message of a raised RuntimeException; empty for anything else.
inline std::string messageOf(const rt::Ref<rt::Object>& e) {
  if (!rt::RuntimeIsA(e.get(), rt::RuntimeException::Lookup())) return "";
  return static_cast<rt::RuntimeException*>(e.get())->message.str();
}

}  // namespace testing_support

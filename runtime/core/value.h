// A generic value: what introspection passes in and out of a member when it calls the
// member from a list of arguments instead of from compiled code.
#pragma once

#include <cstdint>
#include <variant>

#include "runtime/core/object.h"
#include "runtime/core/string.h"

namespace rt {

struct Color {
  uint8_t red = 0, green = 0, blue = 0;
  friend bool operator==(const Color&, const Color&) = default;
};

using Value = std::variant<std::monostate, bool, int32_t, double, String, Color, Ref<Object>>;

}  // namespace rt

// How a control that shows text draws it: font, size, unit, emphasis and colour.
#pragma once

#include <cstdint>

#include "runtime/core/string.h"
#include "runtime/core/value.h"

namespace rt {

// "System" is the desktop's default font; a size of 0 is the default size; unit 0 means points.
struct TextStyle {
  String font = String("System");
  float size = 0;
  uint8_t unit = 0;
  bool bold = false, italic = false, underline = false;
  Color color{0, 0, 0};
};

}  // namespace rt

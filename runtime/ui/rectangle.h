// A rectangle: a filled box with a border, its top and left edges in one colour and its
// bottom and right edges in another.
#pragma once

#include "runtime/core/class.h"
#include "runtime/core/value.h"
#include "runtime/ui/control.h"

namespace rt {

class Rectangle : public RectControl {
 public:
  static Class* Lookup();
  Rectangle();
  void applyToWidget() override;
  Color fillColor{255, 255, 255};
  int32_t borderWidth = 1;
  Color topLeftColor{0, 0, 0}, bottomRightColor{0, 0, 0};
};

}  // namespace rt

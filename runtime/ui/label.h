// A label: a line or block of text, drawn in its own style; a link label when a MouseDown
// handler is attached.
#pragma once

#include "runtime/core/class.h"
#include "runtime/core/string.h"
#include "runtime/ui/control.h"
#include "runtime/ui/text_style.h"

namespace rt {

class Label : public RectControl {
 public:
  static Class* Lookup();
  Label();
  void applyToWidget() override;
  String text;
  int32_t textAlign = 0;  // 0 left, 1 centre, 2 right
  bool multiLine = false, selectable = false, transparent = false;
  String dataSource, dataField;
  TextStyle style;
};

// The label's own event (after Control's and RectControl's).
inline constexpr size_t kLabelMouseDown = 16;

// Property accessors the program calls directly (object, 0[, value]).
void LabelTextSet(Object* label, int32_t, const String& value);
String LabelTextGet(Object* label, int32_t);
void LabelTextSizeSet(Object* label, int32_t, float size);
void LabelTextUnitSet(Object* label, int32_t, uint8_t unit);

}  // namespace rt

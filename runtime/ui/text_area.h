// Text controls: TextEdit and its multi-line form TextArea. The text is kept as the runtime's
// shared string, so that a text of many megabytes is set, read, selected and copied without
// being copied, and only what fits in the control is ever laid out.
#pragma once

#include <cstddef>

#include "runtime/core/class.h"
#include "runtime/core/string.h"
#include "runtime/core/value.h"
#include "runtime/ui/control.h"
#include "runtime/ui/text_style.h"

namespace rt {

class TextEdit : public RectControl {
 public:
  static Class* Lookup();
  TextEdit();
  void applyToWidget() override;
  // The text, kept as the runtime's shared string: setting and reading it copies nothing.
  String text() const;
  void setText(const String& text);
  bool border = true, useFocusRing = true, hideSelection = true, readOnly = false, acceptTabs = false;
  bool automaticallyCheckSpelling = false;
  String format, mask, dataSource, dataField;
  int32_t limitText = 0, alignment = 0;
  Color backColor{255, 255, 255};
  TextStyle style;

  // The selection, as byte offsets into the text (start <= end), and one step of undo.
  size_t selectionStart = 0, selectionEnd = 0;
  String undoText;
  bool canUndo = false;
  String selectedText() const;
  void selectAll();
  // Replaces the selection by `with` as a user's edit (undoable, refused when read-only).
  void replaceSelection(const String& with);

 private:
  String text_;
};

class TextArea : public TextEdit {
 public:
  static Class* Lookup();
  bool multiLine = true, scrollBarHorizontal = false, scrollBarVertical = true, styled = false;
};

void TextAreaTextUnitSet(Object* area, int32_t, uint8_t unit);
void TextAreaTextSet(Object* area, int32_t, const String& value);
String TextAreaTextGet(Object* area, int32_t);
void TextAreaSelectAll(Object* area);
// The selection, as plain text, on the system clipboard.
void TextAreaCopy(Object* area);

}  // namespace rt

// The runtime's control classes: Label, PushButton, TextEdit/TextArea, RadioButton,
// Rectangle and ImageWell.
#pragma once

#include "runtime/core/class.h"
#include "runtime/core/string.h"
#include "runtime/core/value.h"
#include "runtime/ui/control.h"

namespace rt {

// Font and colour of a control that shows text. "System" is the desktop's default font; a
// size of 0 is the default size; unit 0 means points.
struct TextStyle {
  String font = String("System");
  float size = 0;
  uint8_t unit = 0;
  bool bold = false, italic = false, underline = false;
  Color color{0, 0, 0};
};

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

class PushButton : public RectControl {
 public:
  static Class* Lookup();
  PushButton();
  void applyToWidget() override;
  String caption;
  bool isDefault = false, isCancel = false;
  int32_t buttonStyle = 0;
  TextStyle style;
};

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

class RadioButton : public RectControl {
 public:
  static Class* Lookup();
  RadioButton();
  void applyToWidget() override;
  String caption;
  bool value = false;
  TextStyle style;
};

class Rectangle : public RectControl {
 public:
  static Class* Lookup();
  Rectangle();
  void applyToWidget() override;
  Color fillColor{255, 255, 255};
  int32_t borderWidth = 1;
  Color topLeftColor{0, 0, 0}, bottomRightColor{0, 0, 0};
};

class Picture;

class ImageWell : public RectControl {
 public:
  static Class* Lookup();
  ImageWell();
  void applyToWidget() override;
  Ref<Object> image;  // a Picture, or nil
};

// Event indexes of the control classes' own events (after Control's and RectControl's).
enum : size_t {
  kPushButtonAction = 15,
  kRadioButtonAction = 15,
  kLabelMouseDown = 16,
};

namespace RadioButtonSlots {
inline constexpr SlotId<void(Object*)> EventCreatePane{26};
inline constexpr SlotId<Ref<Object>(Object*, const String&)> GetBoundPart{27};
inline constexpr SlotId<void(Object*)> CallAction{28};
inline constexpr size_t kCount = 29;
}  // namespace RadioButtonSlots

// The interface through which a radio button hands out its bound part.
Class* BindingPartInterfaceLookup();
Ref<Object> RadioButtonGetBoundPart(Object* button, const String& name);

// Property accessors the program calls directly (object, 0[, value]).
void LabelTextSet(Object* label, int32_t, const String& value);
String LabelTextGet(Object* label, int32_t);
void LabelTextSizeSet(Object* label, int32_t, float size);
void LabelTextUnitSet(Object* label, int32_t, uint8_t unit);
void PushButtonTextUnitSet(Object* button, int32_t, uint8_t unit);
void TextAreaTextUnitSet(Object* area, int32_t, uint8_t unit);
void RadioButtonTextUnitSet(Object* button, int32_t, uint8_t unit);
void TextAreaTextSet(Object* area, int32_t, const String& value);
String TextAreaTextGet(Object* area, int32_t);
void TextAreaSelectAll(Object* area);
// The selection, as plain text, on the system clipboard.
void TextAreaCopy(Object* area);
void RadioButtonValueSet(Object* button, int32_t, bool value);
bool RadioButtonValueGet(Object* button, int32_t);
String PushButtonCaptionGet(Object* button, int32_t);
String RadioButtonCaptionGet(Object* button, int32_t);

// The image well's picture, served as plug-in entry points.
Ref<Object> ImageWellImageGet(Object* well, int32_t);
void ImageWellImageSet(Object* well, int32_t, Object* picture);

}  // namespace rt

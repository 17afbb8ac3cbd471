/*
 * Builds the byte records that describe the main window and each of its controls, using Blob. The
 * helpers, one per control kind, take a name, a place and a few varying values. Each puts the
 * shared COMMON entries first and fills the rest with fixed defaults, so the helper alone fixes a
 * record's entry order. Each public accessor builds its record once, on first call, into a
 * function-local static and returns a reference to that object afterwards. The four RadioButton1
 * records share one name and differ only by Index and place, while every other control gets
 * kNoSet.
 */
#include "window/design.h"

#include <string>

#include "window/blob.h"

namespace design {

namespace {

// This is the lowest int32 value, and Blob writes it as the bytes 80 00 00 00.
constexpr int32_t kNoSet = -2147483648;  // Index of a control outside any control set

// The fields follow the order COMMON writes them: left, top, width, height.
struct Place {
  int32_t left, top, width, height;
};

struct Rgb {
  uint8_t r, g, b;
};

// Every control record begins with these ten entries.
#define COMMON(name, index, p)                                                                     \
  S("Name", name), I("Index", index), I("Left", p.left), I("Top", p.top), I("Width", p.width),    \
      I("Height", p.height), B("LockLeft", true), B("LockTop", true), B("LockRight", false),      \
      B("LockBottom", false)

// Besides the name and place, the tab index is the only value that varies, and the control is
// never part of a set.
rt::String imageWell(const char* name, Place p, int32_t tabIndex) {
  return Blob({COMMON(name, kNoSet, p), I("TabPanelIndex", 0), I("TabIndex", tabIndex), B("TabStop", true),
               S("InitialParent", ""), B("Visible", true), S("HelpTag", ""), B("AutoDeactivate", true),
               B("Enabled", true)});
}

// The fields follow the order their entries take in a label record. An empty initialParent gives
// an empty InitialParent string, the same value the other helpers always write.
struct LabelValues {
  int32_t tabIndex;
  std::string_view text;
  int32_t textAlign;
  Rgb textColor;
  bool multiline, bold, underline;
  std::string_view initialParent;
};

rt::String label(const char* name, Place p, LabelValues v) {
  return Blob({COMMON(name, kNoSet, p), I("TabPanelIndex", 0), I("TabIndex", v.tabIndex), S("Text", v.text),
               I("TextAlign", v.textAlign), C("TextColor", v.textColor.r, v.textColor.g, v.textColor.b),
               B("Multiline", v.multiline), B("Enabled", true), B("Visible", true), B("Selectable", false),
               B("Transparent", false), S("HelpTag", ""), B("AutoDeactivate", true), S("TextFont", "System"),
               B("Bold", v.bold), B("Italic", false), B("Underline", v.underline), S("DataSource", ""),
               S("DataField", ""), S("InitialParent", v.initialParent)});
}

// Only the caption and the enabled flag vary; Default and Cancel are always false.
rt::String pushButton(const char* name, Place p, int32_t tabIndex, std::string_view caption, bool enabled) {
  return Blob({COMMON(name, kNoSet, p), I("TabPanelIndex", 0), I("TabIndex", tabIndex), B("TabStop", true),
               S("Caption", caption), B("Default", false), B("Cancel", false), B("Enabled", enabled),
               B("Visible", true), S("HelpTag", ""), B("AutoDeactivate", true), I("ButtonStyle", 0),
               S("TextFont", "System"), B("Bold", false), B("Italic", false), B("Underline", false),
               S("InitialParent", "")});
}

// Every value but the name, place and tab index is fixed, so the record always has ReadOnly set,
// an empty Text and no scrollbars.
rt::String textArea(const char* name, Place p, int32_t tabIndex) {
  return Blob({COMMON(name, kNoSet, p),
               I("TabPanelIndex", 0),
               I("TabIndex", tabIndex),
               B("TabStop", true),
               B("Border", true),
               B("Multiline", true),
               B("ScrollbarHorizontal", false),
               B("ScrollbarVertical", false),
               B("Styled", true),
               B("UseFocusRing", true),
               C("TextColor", 0, 0, 0),
               C("BackColor", 255, 255, 255),
               B("Enabled", true),
               S("Format", ""),
               B("Visible", true),
               S("HelpTag", ""),
               B("AutoDeactivate", true),
               B("HideSelection", true),
               S("TextFont", "System"),
               B("Bold", false),
               B("Italic", false),
               B("Underline", false),
               S("Text", ""),
               S("Mask", ""),
               B("ReadOnly", true),
               I("LimitText", 0),
               B("AcceptTabs", false),
               I("Alignment", 0),
               B("AutomaticallyCheckSpelling", false),
               S("DataSource", ""),
               S("DataField", "")});
}

// This is the only helper that takes the set index, which COMMON writes as Index instead of
// kNoSet.
rt::String radioButton(const char* name, int32_t index, Place p, int32_t tabIndex, std::string_view caption) {
  return Blob({COMMON(name, index, p), I("TabPanelIndex", 0), I("TabIndex", tabIndex), B("TabStop", true),
               S("Caption", caption), B("Enabled", true), B("Visible", true), S("HelpTag", ""),
               B("AutoDeactivate", true), S("TextFont", "System"), B("Bold", false), B("Italic", false),
               B("Underline", false), B("Value", false), S("InitialParent", "")});
}

// Here TabIndex comes before TabPanelIndex, the reverse of the other helpers, so the record's
// bytes differ in that order too.
rt::String rectangle(const char* name, Place p, int32_t tabIndex) {
  return Blob({COMMON(name, kNoSet, p), I("TabIndex", tabIndex), I("TabPanelIndex", 0), B("Visible", true),
               S("HelpTag", ""), B("AutoDeactivate", true), B("Enabled", true), C("FillColor", 255, 255, 255),
               I("BorderWidth", 1), C("TopLeftColor", 0, 0, 0), C("BottomRightColor", 0, 0, 0),
               S("InitialParent", "")});
}

#undef COMMON

// This joins the fixed prefix with kSupportAddress from design.h and becomes the text of Label2.
const std::string kSupportText = std::string("Support:   ") + kSupportAddress;

}  // namespace

// Built once on first call; each later call returns the same object.
const rt::String& WindowRecord() {
  static const rt::String record = Blob({
      I("Placement", 0),
      I("Width", 371),
      I("Height", 493),
      I("MinWidth", 64),
      I("MinHeight", 64),
      I("MaxWidth", 32000),
      I("MaxHeight", 32000),
      I("Frame", 0),
      B("Composite", false),
      B("HasBackColor", false),
      C("BackColor", 0xFF, 0xFF, 0xFF),
      S("Title", "Pictomere"),
      B("Visible", true),
      B("FullScreen", false),
      B("MenuBarVisible", true),
      B("CloseButton", true),
      B("Resizeable", false),
      B("LiveResize", false),
      B("MaximizeButton", false),
      B("MinimizeButton", true),
      I("MacProcID", 0),
  });
  return record;
}

// Control records: place (left, top, width, height), tab index, then the control's own values.
const rt::String& ImageWell1Record() {
  // The 350 by 150 size equals the picture that tools/make_logo draws.
  static const rt::String r = imageWell("ImageWell1", {12, 14, 350, 150}, 0);
  return r;
}
const rt::String& Label1Record() {
  // Label values: tab index 1, the text, TextAlign 2, black, single line, bold, not underlined, no
  // parent.
  static const rt::String r = label("Label1", {12, 168, 350, 12},
                                    {1, "V1.0.2 (c) 2026 The Pictomere Project", 2, {0, 0, 0}, false, true, false, ""});
  return r;
}
const rt::String& Label2Record() {
  // Blue, bold and underlined, like Label3 and Label4, unlike the black Label1.
  static const rt::String r = label("Label2", {9, 451, 354, 15}, {2, kSupportText, 1, {0, 0, 255}, false, true, true, ""});
  return r;
}
const rt::String& PushButton1Record() {
  static const rt::String r =
      pushButton("PushButton1", {7, 184, 355, 20}, 3, "Open Image File For HTML Embedding...", true);
  return r;
}
const rt::String& TextArea1Record() {
  // Left 1000 lies beyond the window Width of 371, so this place is outside the window's area.
  static const rt::String r = textArea("TextArea1", {1000, 243, 350, 142}, 4);
  return r;
}
const rt::String& Label3Record() {
  // The text is kWebSiteHost from design.h.
  static const rt::String r = label("Label3", {9, 470, 354, 15}, {5, kWebSiteHost, 1, {0, 0, 255}, false, true, true, ""});
  return r;
}
const rt::String& PushButton2Record() {
  // Created disabled, as PushButton3 is, while PushButton1 starts enabled.
  static const rt::String r = pushButton("PushButton2", {153, 397, 209, 20}, 6, "Save Stand-Alone HTML File...", false);
  return r;
}
const rt::String& PushButton3Record() {
  static const rt::String r = pushButton("PushButton3", {12, 397, 135, 20}, 7, "Copy To Clipboard", false);
  return r;
}
const rt::String& RadioButton1Record0() {
  // By left edge the options run 31, 115, 208, 293 for indexes 0, 1, 2, 3, but they are declared
  // 0, 3, 1, 2, taking tab indexes 8 to 11 in that order.
  static const rt::String r = radioButton("RadioButton1", 0, {31, 213, 54, 20}, 8, "PNG");
  return r;
}
const rt::String& RadioButton1Record3() {
  static const rt::String r = radioButton("RadioButton1", 3, {293, 213, 69, 20}, 9, "BMP");
  return r;
}
const rt::String& RadioButton1Record1() {
  static const rt::String r = radioButton("RadioButton1", 1, {115, 213, 54, 20}, 10, "JPG");
  return r;
}
const rt::String& RadioButton1Record2() {
  static const rt::String r = radioButton("RadioButton1", 2, {208, 213, 57, 20}, 11, "GIF");
  return r;
}
const rt::String& Label4Record() {
  static const rt::String r =
      label("Label4", {7, 423, 354, 21}, {12, "View Simple Tutorial Online", 1, {0, 0, 255}, false, true, true, ""});
  return r;
}
const rt::String& Rectangle1Record() {
  // Label5 names this as its InitialParent and lies inside it: 22 to 351 across and 247 to 372
  // down, within 14 to 357 and 241 to 381.
  static const rt::String r = rectangle("Rectangle1", {14, 241, 343, 140}, 13);
  return r;
}
const rt::String& Label5Record() {
  // This is the only multiline label and the only one with a parent; its text starts empty.
  static const rt::String r =
      label("Label5", {22, 247, 329, 125}, {0, "", 0, {0, 0, 0}, true, false, false, "Rectangle1"});
  return r;
}

}  // namespace design

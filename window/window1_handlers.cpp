/*
 * Handles the main window's events: choosing an image kind, opening an image file and turning it
 * into an HTML img tag with a base64 data URL, saving that tag as an HTML page, copying it, and
 * opening links from three labels. kindofimage, set by RadioButton1_Action, supplies the image
 * subtype that PushButton1_Action puts in the tag. PushButton1_Action fills TextArea1, which the
 * save and copy buttons then read, and it enables those two buttons. Event_Open selects set member
 * 0.
 */
#include <cerrno>
#include <cstdint>

#include "runtime/core/exceptions.h"
#include "runtime/core/plugins.h"
#include "runtime/io/streams.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/dialogs.h"
#include "shell/startup.h"
#include "window/design.h"
#include "window/radio_button1.h"
#include "window/window1.h"

using rt::Ref;
using rt::String;

namespace {

// How many characters of the element the preview shows.
constexpr int32_t kPreviewLength = 500;

constexpr const char* kPageHead = "<html><head><title>My Image</title></head><body>";
constexpr const char* kPageFoot = "</body></html>";
constexpr const char* kDefaultPageName = "imagehtmlfile.html";

// Each URL is a function-local static, built on first use and reused after that.
const String& supportUrl() {
  static const String url = String("mailto:") + String(design::kSupportAddress);
  return url;
}
const String& webSiteUrl() {
  static const String url = String("https://") + String(design::kWebSiteHost);
  return url;
}
const String& tutorialUrl() {
  static const String url("https://tutorials.pictomere-learning.example/embedding-images/");
  return url;
}

// Unwraps a reference and raises a nil-object exception for nil, so the chained control lookups
// below never pass nil on.
template <class T>
T* present(const Ref<T>& r) {
  if (!r) rt::RaiseNilObjectException();
  return r.get();
}

// Calls the Base64 encoder through the plugin entry table row kEncodeBase64Row.
String encodeBase64(String data, int32_t lineWrap) {
  return rt::CallPluginEntry<String(String, int32_t)>(plugin_entrypoints[kEncodeBase64Row],
                                                             kPluginDeclarations[kEncodeBase64Row], std::move(data), lineWrap);
}

}  // namespace

void Window1::Event_Open(rt::Object* self) {
  auto keep = Ref<rt::Object>::retain(self);
  rt::RadioButtonValueSet(present(rt::CallVirtual(self, kRadioButton1, 0)), 0, true);
}

void Window1::RadioButton1_Action(rt::Object* self, rt::Object* button) {
  auto keep = Ref<rt::Object>::retain(self);
  auto keepButton = Ref<rt::Object>::retain(button);
  auto member = rt::CheckCast<rt::RadioButton>(button, Window1RadioButton1::Lookup());
  // Only indexes 0 to 3 change kindofimage; any other index leaves it as it was. E.g. index 3
  // gives bmp.
  int32_t index = rt::ControlIndexGet(present(member), 0);
  rt::StringData*& kind = kindofimage(self);
  if (index == 0) rt::RuntimeLockUnlockStrings(kind, String("png").get());
  if (index == 1) rt::RuntimeLockUnlockStrings(kind, String("jpg").get());
  if (index == 2) rt::RuntimeLockUnlockStrings(kind, String("gif").get());
  if (index == 3) rt::RuntimeLockUnlockStrings(kind, String("bmp").get());
}

void Window1::PushButton1_Action(rt::Object* self, rt::Object* button) {
  auto keep = Ref<rt::Object>::retain(self);
  auto keepButton = Ref<rt::Object>::retain(button);
  // Shows a wait message first; if the open dialog is cancelled, the message stays and nothing
  // else changes.
  rt::LabelTextSet(present(rt::CallVirtual(self, kLabel5)), 0, String("Please Wait..."));

  Ref<rt::FolderItem> file = rt::GetOpenFolderItem(String());
  if (!file) return;

  Ref<rt::BinaryStream> stream = rt::BinaryStreamOpen(file.get(), false);
  rt::BinaryStreamLittleEndianSet(present(stream), 0, false);
  uint64_t length = rt::BinaryStreamLengthGet(stream.get(), 0);
  // The one read takes a signed 32-bit count: a larger file would come out wrong, so it is
  // refused before anything is read and the window keeps what it had.
  if (length > uint64_t(INT32_MAX)) rt::RaiseIOException(EFBIG, file->path);
  // The read refuses a file that changed since its length was taken, so the element is never
  // a cut or a mix that looks whole; a file that holds less than its reported size but did
  // not change gives the element of what it holds.
  String content = rt::BinaryStreamRead(stream.get(), int32_t(uint32_t(length)), nullptr);

  // E.g. with kind png the tag is <img src="data:image/png;base64,..."> where Chr(34) supplies the
  // double quotes.
  String base64 = encodeBase64(std::move(content), 0);
  String tag = String("<img src=") + rt::Chr(34) + String("data:image/") + String::retain(kindofimage(self)) +
               String(";base64,") + std::move(base64) + rt::Chr(34) + String(">");
  rt::TextAreaTextSet(present(rt::CallVirtual(self, kTextArea1)), 0, tag);

  // The preview is read back from the text area and cut to its first 500 characters.
  String preview = rt::Left(rt::TextAreaTextGet(present(rt::CallVirtual(self, kTextArea1)), 0), kPreviewLength);
  rt::LabelTextSet(present(rt::CallVirtual(self, kLabel5)), 0, preview);

  // Save and copy are enabled only once a tag has been made.
  rt::RectControlEnabledSet(present(rt::CallVirtual(self, kPushButton2)), 0, true);
  rt::RectControlEnabledSet(present(rt::CallVirtual(self, kPushButton3)), 0, true);
}

void Window1::PushButton3_Action(rt::Object* self, rt::Object* button) {
  auto keep = Ref<rt::Object>::retain(self);
  auto keepButton = Ref<rt::Object>::retain(button);
  // Selects all of the text before copying, so the copy takes the whole tag.
  rt::TextAreaSelectAll(present(rt::CallVirtual(self, kTextArea1)));
  rt::TextAreaCopy(present(rt::CallVirtual(self, kTextArea1)));
}

void Window1::PushButton2_Action(rt::Object* self, rt::Object* button) {
  auto keep = Ref<rt::Object>::retain(self);
  auto keepButton = Ref<rt::Object>::retain(button);
  // The page is the fixed head, the text area's tag and the fixed foot, in that order.
  String page = String(kPageHead) + rt::TextAreaTextGet(present(rt::CallVirtual(self, kTextArea1)), 0);
  page = std::move(page) + String(kPageFoot);

  // A cancelled save dialog writes nothing.
  Ref<rt::FolderItem> file = rt::GetSaveFolderItem(String(), String(kDefaultPageName));
  if (!file) return;

  Ref<rt::TextOutputStream> out = rt::TextOutputStreamCreate(file.get());
  // The whole page is written as one line, then the stream is closed.
  rt::TextOutputStreamWriteLine(present(out), page);
  rt::TextOutputStreamClose(present(out));
}

namespace {
// Opens the URL and returns false for every label.
bool openLink(rt::Object* self, rt::Object* label, const String& url) {
  auto keep = Ref<rt::Object>::retain(self);
  auto keepLabel = Ref<rt::Object>::retain(label);
  rt::ShowURL(url);
  return false;
}
}  // namespace

bool Window1::Label2_MouseDown(rt::Object* self, rt::Object* label, int32_t, int32_t) {
  return openLink(self, label, supportUrl());
}
bool Window1::Label3_MouseDown(rt::Object* self, rt::Object* label, int32_t, int32_t) {
  return openLink(self, label, webSiteUrl());
}
bool Window1::Label4_MouseDown(rt::Object* self, rt::Object* label, int32_t, int32_t) {
  return openLink(self, label, tutorialUrl());
}

// The main window as the user first sees it and as callers reach it: its frame, the fifteen
// controls in their places, the image-kind set, the keyboard order, the design records, the
// logo, and the events the controls report to the window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QImage>
#include <QMainWindow>
#include <QPainter>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/delegate.h"
#include "runtime/io/folder_item.h"
#include "window/design.h"
#include "window/radio_button1.h"
#include "window_harness.h"

using namespace harness;

namespace {

rt::RectControl* rectOf(const rt::Ref<rt::Object>& o) { return static_cast<rt::RectControl*>(o.get()); }

// Every control the window is designed with: how callers find it, where it sits, what it says.
struct Designed {
  const char* name;
  int32_t setIndex;  // index in its control set; kNoControlSet outside one
  int32_t left, top, width, height;
  const char* text;  // caption or label text; nil where the control shows none
  bool enabled;
};

constexpr int32_t kNoSet = rt::kNoControlSet;

// In the order the window creates them.
const std::vector<Designed> kDesign = {
    {"ImageWell1", kNoSet, 12, 14, 350, 150, nullptr, true},
    {"Label1", kNoSet, 12, 168, 350, 12, "V1.0.2 (c) 2026 The Pictomere Project", true},
    {"Label2", kNoSet, 9, 451, 354, 15, "Support:   support@pictomere.example", true},
    {"PushButton1", kNoSet, 7, 184, 355, 20, "Open Image File For HTML Embedding...", true},
    {"TextArea1", kNoSet, 1000, 243, 350, 142, nullptr, true},
    {"Label3", kNoSet, 9, 470, 354, 15, "www.pictomere.example", true},
    {"PushButton2", kNoSet, 153, 397, 209, 20, "Save Stand-Alone HTML File...", false},
    {"PushButton3", kNoSet, 12, 397, 135, 20, "Copy To Clipboard", false},
    {"RadioButton1", 0, 31, 213, 54, 20, "PNG", true},
    {"RadioButton1", 3, 293, 213, 69, 20, "BMP", true},
    {"RadioButton1", 1, 115, 213, 54, 20, "JPG", true},
    {"RadioButton1", 2, 208, 213, 57, 20, "GIF", true},
    {"Label4", kNoSet, 7, 423, 354, 21, "View Simple Tutorial Online", true},
    {"Rectangle1", kNoSet, 14, 241, 343, 140, nullptr, true},
    {"Label5", kNoSet, 22, 247, 329, 125, "", true},
};

rt::Ref<rt::Object> byName(const Designed& d) {
  return d.setIndex == kNoSet
             ? rt::CallVirtual(Win(), rt::WindowSlots::ControlByName, rt::String(d.name))
             : rt::CallVirtual(Win(), rt::WindowSlots::ControlByNameIndex, rt::String(d.name), d.setIndex);
}

std::string shownText(rt::Object* control) {
  if (rt::RuntimeIsA(control, rt::Label::Lookup())) return rt::LabelTextGet(control, 0).str();
  if (rt::RuntimeIsA(control, rt::PushButton::Lookup())) return rt::PushButtonCaptionGet(control, 0).str();
  if (rt::RuntimeIsA(control, rt::RadioButton::Lookup())) return rt::RadioButtonCaptionGet(control, 0).str();
  return "(shows no text)";
}

}  // namespace

// ---- the frame ----

TEST(WindowFrame, IsTheFixedPictomereWindowWithoutMaximize) {
  QMainWindow* main = MainQtWindow();
  ASSERT_NE(main, nullptr) << "no window titled Pictomere";
  EXPECT_TRUE(main->isVisible());
  EXPECT_EQ(rt::WindowTitleGet(Win(), 0).str(), "Pictomere");

  QWidget* content = main->findChild<QWidget*>(QStringLiteral("content"));
  ASSERT_NE(content, nullptr);
  EXPECT_EQ(content->size(), QSize(371, 493));
  // The window manager may not resize it: the smallest and largest size are the same.
  EXPECT_EQ(main->minimumSize(), main->maximumSize());
  EXPECT_GE(main->minimumHeight(), 493);

  Qt::WindowFlags flags = main->windowFlags();
  EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
  EXPECT_TRUE(flags.testFlag(Qt::WindowMinimizeButtonHint));
  EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
}

// ---- the controls ----

TEST(WindowControls, FifteenInTheirPlacesShowingTheirTexts) {
  for (int32_t i = 0; i < int32_t(kDesign.size()); ++i) {
    const Designed& d = kDesign[size_t(i)];
    SCOPED_TRACE(std::string(d.name) + " " + std::to_string(d.setIndex));
    rt::Ref<rt::Object> control = byName(d);
    ASSERT_TRUE(control) << "the window has no such control";
    // Window.Control(i) lists them in the order the window made them.
    EXPECT_EQ(rt::CallVirtual(Win(), rt::WindowSlots::Control, i).get(), control.get());
    EXPECT_EQ(rt::ControlIndexGet(control.get(), 0), d.setIndex);

    rt::RectControl* rc = rectOf(control);
    EXPECT_EQ((std::vector<int32_t>{rc->left, rc->top, rc->width, rc->height}),
              (std::vector<int32_t>{d.left, d.top, d.width, d.height}));
    QWidget* widget = rc->widget();
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->geometry(), QRect(d.left, d.top, d.width, d.height));
    EXPECT_EQ(widget->parentWidget(), MainQtWindow()->findChild<QWidget*>(QStringLiteral("content")));
    EXPECT_TRUE(widget->isVisibleTo(MainQtWindow()));

    EXPECT_EQ(rt::RectControlEnabledGet(control.get(), 0), d.enabled);
    EXPECT_EQ(widget->isEnabled(), d.enabled);
    if (d.text) {
      EXPECT_EQ(shownText(control.get()), d.text);
    }
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
      EXPECT_EQ(button->text().toStdString(), d.text);
    }
  }
  EXPECT_EQ(rt::CallVirtual(Win(), rt::WindowSlots::Control, 14).get(), byName(kDesign.back()).get());
  rt::Ref<rt::Object> sixteenth = RaisedBy([] { rt::CallVirtual(Win(), rt::WindowSlots::Control, 15); });
  EXPECT_EQ(ClassName(sixteenth), "RuntimeException") << "the window has more than fifteen controls";
}

TEST(WindowControls, AccessorsHandOutTheSameControlEveryCall) {
  struct Row {
    const char* name;
    std::function<rt::Ref<rt::Object>()> get;
  };
  const std::vector<Row> rows = {
      {"ImageWell1", [] { return rt::Ref<rt::Object>(Get(Window1::kImageWell1)); }},
      {"Label1", [] { return rt::Ref<rt::Object>(Get(Window1::kLabel1)); }},
      {"Label2", [] { return rt::Ref<rt::Object>(Get(Window1::kLabel2)); }},
      {"PushButton1", [] { return rt::Ref<rt::Object>(Get(Window1::kPushButton1)); }},
      {"TextArea1", [] { return rt::Ref<rt::Object>(Get(Window1::kTextArea1)); }},
      {"Label3", [] { return rt::Ref<rt::Object>(Get(Window1::kLabel3)); }},
      {"PushButton2", [] { return rt::Ref<rt::Object>(Get(Window1::kPushButton2)); }},
      {"PushButton3", [] { return rt::Ref<rt::Object>(Get(Window1::kPushButton3)); }},
      {"Label4", [] { return rt::Ref<rt::Object>(Get(Window1::kLabel4)); }},
      {"Rectangle1", [] { return rt::Ref<rt::Object>(Get(Window1::kRectangle1)); }},
      {"Label5", [] { return rt::Ref<rt::Object>(Get(Window1::kLabel5)); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    rt::Ref<rt::Object> first = row.get();
    ASSERT_TRUE(first);
    EXPECT_EQ(row.get().get(), first.get());
    EXPECT_EQ(rt::CallVirtual(Win(), rt::WindowSlots::ControlByName, rt::String(row.name)).get(), first.get());
    EXPECT_EQ(static_cast<rt::Control*>(first.get())->name.str(), row.name);
  }
}

// A control accessor called on no window raises NilObjectException and hands nothing out.
TEST(WindowAccessors, ControlAccessorsOnNoWindowRaiseNilObjectException) {
  const std::pair<const char*, std::function<void()>> rows[] = {
      {"ImageWell1", [] { Window1::ImageWell1(nullptr); }},
      {"Label1", [] { Window1::Label1(nullptr); }},
      {"Label2", [] { Window1::Label2(nullptr); }},
      {"PushButton1", [] { Window1::PushButton1(nullptr); }},
      {"TextArea1", [] { Window1::TextArea1(nullptr); }},
      {"Label3", [] { Window1::Label3(nullptr); }},
      {"PushButton2", [] { Window1::PushButton2(nullptr); }},
      {"PushButton3", [] { Window1::PushButton3(nullptr); }},
      {"RadioButton1(0)", [] { Window1::RadioButton1(nullptr, 0); }},
      {"Label4", [] { Window1::Label4(nullptr); }},
      {"Rectangle1", [] { Window1::Rectangle1(nullptr); }},
      {"Label5", [] { Window1::Label5(nullptr); }},
  };
  const int64_t objects = rt::RuntimeLiveObjectCount();
  for (const auto& [name, call] : rows) {
    EXPECT_EQ(ClassName(RaisedBy(call)), "NilObjectException") << name;
  }
  EXPECT_EQ(rt::RuntimeLiveObjectCount(), objects);
}

namespace {

struct MenuAccessorRow {
  Accessor<rt::MenuItem> accessor;
  const char* name;
  const char* menu;  // the menu it lies in; nil for a menu of the bar
  const char* text;
  bool quits;  // a QuitMenuItem
};

// The eleven menu-item accessors, in the window's order.
const MenuAccessorRow kMenuAccessors[] = {
    {Window1::kEditMenu, "EditMenu", nullptr, "&Edit", false},
    {Window1::kEditSelectAll, "EditSelectAll", "EditMenu", "Select &All", false},
    {Window1::kUntitledMenu0, "UntitledMenu0", "EditMenu", "-", false},
    {Window1::kEditClear, "EditClear", "EditMenu", "&Delete", false},
    {Window1::kEditPaste, "EditPaste", "EditMenu", "&Paste", false},
    {Window1::kEditCopy, "EditCopy", "EditMenu", "&Copy", false},
    {Window1::kEditCut, "EditCut", "EditMenu", "Cu&t", false},
    {Window1::kUntitledMenu1, "UntitledMenu1", "EditMenu", "-", false},
    {Window1::kEditUndo, "EditUndo", "EditMenu", "&Undo", false},
    {Window1::kFileMenu, "FileMenu", nullptr, "&File", false},
    {Window1::kFileQuit, "FileQuit", "FileMenu", "&Quit", true},
};

}  // namespace

// Each menu-item accessor finds its item through the window's menu bar, a menu of the bar
// as well as an item one level down, as the class it is made of.
TEST(WindowAccessors, MenuItemAccessorsFindMenusAndTheirItems) {
  rt::Ref<rt::MenuBar> bar = rt::WindowMenuBarGet(Win(), 0);
  ASSERT_TRUE(bar);
  for (const MenuAccessorRow& row : kMenuAccessors) {
    SCOPED_TRACE(row.name);
    rt::Ref<rt::MenuItem> item = Get(row.accessor);
    ASSERT_TRUE(item);
    EXPECT_EQ(Get(row.accessor).get(), item.get()) << "a second call found another object";
    EXPECT_EQ(rt::MenuItemNameGet(item.get(), 0).str(), row.name);
    EXPECT_EQ(rt::MenuItemTextGet(item.get(), 0).str(), row.text);
    EXPECT_EQ(item->cls()->name.str(), row.quits ? "QuitMenuItem" : "MenuItem");
    rt::Ref<rt::MenuItem> parent = row.menu ? rt::CallVirtual(bar.get(), rt::MenuItemSlots::Child, rt::String(row.menu))
                                            : rt::Ref<rt::MenuItem>(bar);
    ASSERT_TRUE(parent);
    EXPECT_EQ(item->parent, parent.get()) << "found at another place in the tree";
  }
}

// The accessors ask the window for its menu bar each time: a window without one raises.
TEST(WindowAccessors, MenuItemAccessorsOnAWindowWithoutMenuBarRaiseNilObjectException) {
  const int64_t objects = rt::RuntimeLiveObjectCount();
  {
    // Made but not laid out: it has no menu bar.
    auto window = rt::NewObject<rt::Window>(Window1::Lookup());
    ASSERT_FALSE(rt::WindowMenuBarGet(window.get(), 0));
    for (const MenuAccessorRow& row : kMenuAccessors) {
      rt::Ref<rt::Object> raised = RaisedBy([&] { rt::CallVirtual(window.get(), row.accessor); });
      EXPECT_EQ(ClassName(raised), "NilObjectException") << row.name;
    }
  }
  EXPECT_EQ(rt::RuntimeLiveObjectCount(), objects);
}

// An accessor hands its item out only as the class it declares: a "FileQuit" that is no
// QuitMenuItem comes back as nil, while an item of a subclass passes where a MenuItem is asked.
TEST(WindowAccessors, MenuItemAccessorsHandOutOnlyTheirDeclaredClass) {
  const int64_t objects = rt::RuntimeLiveObjectCount();
  {
    auto window = rt::NewObject<rt::Window>(Window1::Lookup());
    auto bar = rt::NewObject<rt::MenuBar>(rt::MenuBar::Lookup());
    auto item = [](rt::Class* cls, const char* name, rt::Object* parent) {
      auto made = rt::NewObject<rt::MenuItem>(cls);
      rt::CallVirtual(made.get(), rt::MenuItemSlots::Constructor);
      rt::MenuItemNameSet(made.get(), 0, rt::String(name));
      rt::MenuItemTextSet(made.get(), 0, rt::String(name));
      rt::CallVirtual(parent, rt::MenuItemSlots::Append, static_cast<rt::Object*>(made.get()));
      return made;
    };
    auto menu = item(rt::MenuItem::Lookup(), "FileMenu", bar.get());
    auto plainQuit = item(rt::MenuItem::Lookup(), "FileQuit", menu.get());
    auto quitAsUndo = item(rt::QuitMenuItem::Lookup(), "EditUndo", menu.get());
    rt::WindowMenuBarSet(window.get(), 0, bar.get());

    EXPECT_FALSE(rt::CallVirtual(window.get(), Window1::kFileQuit)) << "a plain item came back as the quit item";
    EXPECT_EQ(rt::CallVirtual(window.get(), Window1::kEditUndo).get(), quitAsUndo.get());
    EXPECT_EQ(rt::CallVirtual(window.get(), Window1::kFileMenu).get(), menu.get());
    EXPECT_FALSE(rt::CallVirtual(window.get(), Window1::kEditMenu)) << "found an item the bar does not hold";
  }
  EXPECT_EQ(rt::RuntimeLiveObjectCount(), objects);
}

// ---- the image-kind set ----

TEST(ImageKindSet, MembersByIndexArePngJpgGifBmpWithPngChosenAtOpening) {
  const char* captions[] = {"PNG", "JPG", "GIF", "BMP"};
  for (int32_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(captions[i]);
    rt::Ref<rt::RadioButton> member = Radio(i);
    ASSERT_TRUE(member);
    EXPECT_EQ(Radio(i).get(), member.get()) << "a second call found another object";
    EXPECT_EQ(rt::ControlIndexGet(member.get(), 0), i);
    EXPECT_EQ(rt::RadioButtonCaptionGet(member.get(), 0).str(), captions[i]);
    EXPECT_TRUE(rt::RuntimeIsA(member.get(), Window1RadioButton1::Lookup()));
    EXPECT_EQ(rt::RadioButtonValueGet(member.get(), 0), i == 0);
    EXPECT_EQ(ButtonWidget(member.get())->isChecked(), i == 0);
  }
  EXPECT_FALSE(Radio(4)) << "the set has a fifth member";
  EXPECT_EQ(KindOfImage(), "png");
  // A caller that reads the kind through the class's property table finds the same.
  const rt::PropertyRecord* kind = rt::RuntimeFindProperty(Win()->cls(), "KindOfImage");
  ASSERT_NE(kind, nullptr);
  auto get = rt::as<rt::StringData*(rt::Object*, int32_t)>(kind->getter);
  EXPECT_EQ(rt::String::adopt(get(Win(), int32_t(kind->field))).str(), "png");
}

// A member made without an index by the runtime, in a main window, is made in the image of
// the PNG member: its design values, index 0, registered under the set's name, and its
// Action reaching the kind handler of the window it was made in.
TEST(ImageKindSet, AMemberMadeWithoutIndexTakesThePngMembersPlaceInItsWindow) {
  const std::string mainKind = KindOfImage();
  const int64_t objects = rt::RuntimeLiveObjectCount();
  {
    // Another main window, made but not opened, so that the open one keeps its fifteen.
    auto window = rt::NewObject<rt::Window>(Window1::Lookup());
    rt::RuntimeLockUnlockStrings(Window1::kindofimage(window.get()), rt::String("gif").get());
    rt::Ref<rt::Object> made =
        rt::CallVirtual(window.get(), rt::WindowSlots::New, static_cast<void*>(Window1RadioButton1::Lookup()));
    auto* button = static_cast<rt::RadioButton*>(made.get());
    // Values the constructor is to replace.
    rt::RadioButtonTextUnitSet(button, 0, 3);
    rt::RadioButtonValueSet(button, 0, true);
    rt::ControlIndexSet(button, 0, 7);

    rt::CallVirtual(button, rt::RectControlSlots::Constructor);

    EXPECT_TRUE(button->constructed);
    EXPECT_EQ(rt::RadioButtonCaptionGet(button, 0).str(), "PNG");
    EXPECT_FALSE(rt::RadioButtonValueGet(button, 0));
    EXPECT_EQ(button->style.unit, 0);
    EXPECT_EQ(rt::ControlIndexGet(button, 0), 0);
    EXPECT_EQ((std::vector<int32_t>{button->left, button->top, button->width, button->height}),
              (std::vector<int32_t>{31, 213, 54, 20}));
    EXPECT_EQ(button->name.str(), "RadioButton1");
    EXPECT_EQ(rt::CallVirtual(window.get(), rt::WindowSlots::ControlByNameIndex, rt::String("RadioButton1"), 0).get(),
              button);
    EXPECT_EQ(rt::ControlWindowGet(button, 0).get(), window.get());

    ASSERT_EQ(button->handlers.count(rt::kRadioButtonAction), 1u);
    const rt::Ref<rt::Delegate>& delegate = button->handlers[rt::kRadioButtonAction].delegate;
    EXPECT_TRUE(delegate->weak) << "the button keeps its window alive";
    EXPECT_TRUE(rt::RaiseControlEvent(button, rt::kRadioButtonAction));
    EXPECT_EQ(rt::String::retain(Window1::kindofimage(window.get())).str(), "png");
    EXPECT_EQ(KindOfImage(), mainKind) << "the Action reached another window";
  }
  EXPECT_EQ(rt::RuntimeLiveObjectCount(), objects);
}

// Made without an index outside a main window, the member is refused with NilObjectException
// once its design values are in place: no handler, no window's control, not constructed.
TEST(ImageKindSet, AMemberMadeWithoutIndexOutsideAMainWindowIsRefused) {
  struct Row {
    const char* what;
    bool inPlainWindow;  // else in no window at all
  };
  const Row rows[] = {{"in no window", false}, {"in a window that is not the main window", true}};
  const int64_t objects = rt::RuntimeLiveObjectCount();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    rt::Ref<rt::Window> window;
    rt::Ref<rt::Object> made;
    if (row.inPlainWindow) {
      window = rt::NewObject<rt::Window>(rt::Window::Lookup());
      made = rt::CallVirtual(window.get(), rt::WindowSlots::New, static_cast<void*>(Window1RadioButton1::Lookup()));
    } else {
      made = rt::NewObject<rt::Object>(Window1RadioButton1::Lookup());
    }
    auto* button = static_cast<rt::RadioButton*>(made.get());
    rt::RadioButtonTextUnitSet(button, 0, 3);

    rt::Ref<rt::Object> raised = RaisedBy([&] { rt::CallVirtual(button, rt::RectControlSlots::Constructor); });

    EXPECT_EQ(ClassName(raised), "NilObjectException");
    EXPECT_EQ(button->style.unit, 0) << "the text unit was not set first";
    EXPECT_EQ(rt::RadioButtonCaptionGet(button, 0).str(), "PNG") << "the design record was not applied first";
    EXPECT_TRUE(button->handlers.empty()) << "a handler was attached";
    EXPECT_FALSE(button->constructed);
    if (window) {
      EXPECT_FALSE(rt::CallVirtual(window.get(), rt::WindowSlots::ControlByName, rt::String("RadioButton1")));
    }
  }
  EXPECT_EQ(rt::RuntimeLiveObjectCount(), objects);
}

// ---- the keyboard ----

// Tab moves through the controls by their tab index, whatever order they were made in:
// Open, the text area, Save, Copy, then PNG, BMP, JPG, GIF as they were laid out.
TEST(KeyboardOrder, FocusChainFollowsTheTabIndexes) {
  std::vector<QWidget*> expected = {
      ButtonWidget(Get(Window1::kPushButton1).get()),
      WidgetOf(Get(Window1::kTextArea1).get()),
      ButtonWidget(Get(Window1::kPushButton2).get()),
      ButtonWidget(Get(Window1::kPushButton3).get()),
      ButtonWidget(Radio(0).get()),
      ButtonWidget(Radio(3).get()),
      ButtonWidget(Radio(1).get()),
      ButtonWidget(Radio(2).get()),
  };
  std::vector<QWidget*> chain;
  QWidget* w = expected.front();
  do {
    if (w->focusPolicy() & Qt::TabFocus) chain.push_back(w);
    w = w->nextInFocusChain();
  } while (w != expected.front() && chain.size() < 20);
  EXPECT_EQ(chain, expected);
  // Labels, the image well and the rectangle never take the focus.
  for (auto slot : {Window1::kLabel1, Window1::kLabel2, Window1::kLabel3, Window1::kLabel4, Window1::kLabel5}) {
    EXPECT_EQ(WidgetOf(Get(slot).get())->focusPolicy(), Qt::NoFocus);
  }
  EXPECT_EQ(WidgetOf(Get(Window1::kImageWell1).get())->focusPolicy(), Qt::NoFocus);
  EXPECT_EQ(WidgetOf(Get(Window1::kRectangle1).get())->focusPolicy(), Qt::NoFocus);
}

TEST(KeyboardOrder, TabKeyGoesFromOpenToTheTextAreaAndPassesDisabledButtons) {
  QMainWindow* main = MainQtWindow();
  ASSERT_NE(main, nullptr);
  main->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(main));
  QWidget* open = ButtonWidget(Get(Window1::kPushButton1).get());
  open->setFocus(Qt::TabFocusReason);
  ASSERT_EQ(QApplication::focusWidget(), open);

  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), WidgetOf(Get(Window1::kTextArea1).get()));
  // Save and Copy are disabled until there is an element: the next stop is the PNG button.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), ButtonWidget(Radio(0).get()));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
  EXPECT_EQ(QApplication::focusWidget(), WidgetOf(Get(Window1::kTextArea1).get()));
  EXPECT_EQ(KindOfImage(), "png") << "moving the focus changed the image kind";
}

// ---- the design records ----

TEST(DesignRecords, HaveTheirLengths) {
  EXPECT_EQ(design::ImageWell1Record().size(), 213u);
  EXPECT_EQ(design::TextArea1Record().size(), 496u);
  const std::pair<const char*, const rt::String*> longer[] = {
      {"Window", &design::WindowRecord()},
      {"Label1", &design::Label1Record()},
      {"Label2", &design::Label2Record()},
      {"PushButton1", &design::PushButton1Record()},
      {"Label3", &design::Label3Record()},
      {"PushButton2", &design::PushButton2Record()},
      {"PushButton3", &design::PushButton3Record()},
      {"RadioButton1 0", &design::RadioButton1Record0()},
      {"RadioButton1 3", &design::RadioButton1Record3()},
      {"RadioButton1 1", &design::RadioButton1Record1()},
      {"RadioButton1 2", &design::RadioButton1Record2()},
      {"Label4", &design::Label4Record()},
      {"Rectangle1", &design::Rectangle1Record()},
      {"Label5", &design::Label5Record()},
  };
  for (const auto& [name, record] : longer) EXPECT_GT(record->size(), 255u) << name;
}

// A record names a property as its designer spelt it; the runtime finds it regardless of
// letter case: "Multiline" sets a label's MultiLine, and only the preview wraps its lines.
TEST(DesignRecords, PropertyNamesMatchWithoutRegardToCase) {
  EXPECT_TRUE(static_cast<rt::Label*>(Get(Window1::kLabel5).get())->multiLine);
  for (auto slot : {Window1::kLabel1, Window1::kLabel2, Window1::kLabel3, Window1::kLabel4}) {
    EXPECT_FALSE(static_cast<rt::Label*>(Get(slot).get())->multiLine);
  }
  auto* area = static_cast<rt::TextArea*>(Get(Window1::kTextArea1).get());
  EXPECT_TRUE(area->multiLine);
  EXPECT_TRUE(area->readOnly);
  EXPECT_FALSE(area->scrollBarVertical) << "\"ScrollbarVertical\" did not reach ScrollBarVertical";
}

// The preview sits inside the white rectangle and is drawn above it.
TEST(DesignRecords, PreviewIsDrawnAboveTheRectangle) {
  QWidget* preview = WidgetOf(Get(Window1::kLabel5).get());
  QWidget* frame = WidgetOf(Get(Window1::kRectangle1).get());
  EXPECT_TRUE(frame->geometry().contains(preview->geometry()));
  EXPECT_EQ(preview->parentWidget()->childAt(preview->geometry().center()), preview);
}

// ---- the design records, entry by entry ----

namespace {

// A record read as its format says, without the runtime's reader: each entry is the name up
// to a blank, then the value, whose width follows from its type alone (a String 4 bytes of
// big-endian length and the bytes, an Int32 4 bytes big-endian, a Boolean 1, a Color 3).
struct ReadEntry {
  std::string name, value;
};

using Sequence = std::vector<std::pair<std::string, std::string>>;  // name and type, in record order

// The value as the tables below write it.
std::string txt(std::string_view t) { return "\"" + std::string(t) + "\""; }
std::string num(int32_t v) { return std::to_string(v); }
std::string rgb(int r, int g, int b) {
  return "(" + std::to_string(r) + ", " + std::to_string(g) + ", " + std::to_string(b) + ")";
}
const std::string yes = "True", no = "False";

// Reads the record taking each entry's type from `types`, in order. Stops at the first entry
// it cannot read, and says why in `problem`.
std::vector<ReadEntry> readRecord(const rt::String& record, const Sequence& types, std::string* problem) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(record.data());
  const size_t size = record.size();
  size_t at = 0;
  auto u32 = [&](size_t p) {
    return uint32_t(bytes[p]) << 24 | uint32_t(bytes[p + 1]) << 16 | uint32_t(bytes[p + 2]) << 8 |
           uint32_t(bytes[p + 3]);
  };
  std::vector<ReadEntry> entries;
  while (at < size) {
    if (entries.size() == types.size()) {
      *problem = std::to_string(size - at) + " bytes follow the last entry";
      break;
    }
    const std::string& type = types[entries.size()].second;
    size_t blank = at;
    while (blank < size && bytes[blank] != ' ') ++blank;
    if (blank == size) {
      *problem = "no blank ends the name of entry " + std::to_string(entries.size() + 1);
      break;
    }
    ReadEntry e{std::string(record.data() + at, blank - at), ""};
    at = blank + 1;
    size_t width = type == "s" ? 4 : type == "i4" ? 4 : type == "b" ? 1 : 3;
    if (size - at < width) {
      *problem = e.name + "'s value runs past the record's end";
      break;
    }
    if (type == "s") {
      uint32_t n = u32(at);
      at += 4;
      if (size - at < n) {
        *problem = e.name + "'s text runs past the record's end";
        break;
      }
      e.value = txt(std::string_view(record.data() + at, n));
      at += n;
    } else if (type == "i4") {
      e.value = num(int32_t(u32(at)));
      at += 4;
    } else if (type == "b") {
      e.value = bytes[at] == 1 ? yes : bytes[at] == 0 ? no : "the byte " + std::to_string(bytes[at]);
      at += 1;
    } else {
      e.value = rgb(bytes[at], bytes[at + 1], bytes[at + 2]);
      at += 3;
    }
    entries.push_back(std::move(e));
  }
  return entries;
}

Sequence operator+(Sequence a, const Sequence& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The entries every control record begins with, and what follows them for each class.
const Sequence kControlHead = {{"Name", "s"},      {"Index", "i4"},    {"Left", "i4"},    {"Top", "i4"},
                               {"Width", "i4"},    {"Height", "i4"},   {"LockLeft", "b"}, {"LockTop", "b"},
                               {"LockRight", "b"}, {"LockBottom", "b"}};
const Sequence kImageWellEntries =
    kControlHead + Sequence{{"TabPanelIndex", "i4"}, {"TabIndex", "i4"}, {"TabStop", "b"},
                            {"InitialParent", "s"},  {"Visible", "b"},   {"HelpTag", "s"},
                            {"AutoDeactivate", "b"}, {"Enabled", "b"}};
const Sequence kLabelEntries =
    kControlHead +
    Sequence{{"TabPanelIndex", "i4"}, {"TabIndex", "i4"},   {"Text", "s"},         {"TextAlign", "i4"},
             {"TextColor", "c"},      {"Multiline", "b"},   {"Enabled", "b"},      {"Visible", "b"},
             {"Selectable", "b"},     {"Transparent", "b"}, {"HelpTag", "s"},      {"AutoDeactivate", "b"},
             {"TextFont", "s"},       {"Bold", "b"},        {"Italic", "b"},       {"Underline", "b"},
             {"DataSource", "s"},     {"DataField", "s"},   {"InitialParent", "s"}};
const Sequence kPushButtonEntries =
    kControlHead +
    Sequence{{"TabPanelIndex", "i4"}, {"TabIndex", "i4"},      {"TabStop", "b"},      {"Caption", "s"},
             {"Default", "b"},        {"Cancel", "b"},         {"Enabled", "b"},      {"Visible", "b"},
             {"HelpTag", "s"},        {"AutoDeactivate", "b"}, {"ButtonStyle", "i4"}, {"TextFont", "s"},
             {"Bold", "b"},           {"Italic", "b"},         {"Underline", "b"},    {"InitialParent", "s"}};
const Sequence kTextAreaEntries = kControlHead + Sequence{{"TabPanelIndex", "i4"},
                                                          {"TabIndex", "i4"},
                                                          {"TabStop", "b"},
                                                          {"Border", "b"},
                                                          {"Multiline", "b"},
                                                          {"ScrollbarHorizontal", "b"},
                                                          {"ScrollbarVertical", "b"},
                                                          {"Styled", "b"},
                                                          {"UseFocusRing", "b"},
                                                          {"TextColor", "c"},
                                                          {"BackColor", "c"},
                                                          {"Enabled", "b"},
                                                          {"Format", "s"},
                                                          {"Visible", "b"},
                                                          {"HelpTag", "s"},
                                                          {"AutoDeactivate", "b"},
                                                          {"HideSelection", "b"},
                                                          {"TextFont", "s"},
                                                          {"Bold", "b"},
                                                          {"Italic", "b"},
                                                          {"Underline", "b"},
                                                          {"Text", "s"},
                                                          {"Mask", "s"},
                                                          {"ReadOnly", "b"},
                                                          {"LimitText", "i4"},
                                                          {"AcceptTabs", "b"},
                                                          {"Alignment", "i4"},
                                                          {"AutomaticallyCheckSpelling", "b"},
                                                          {"DataSource", "s"},
                                                          {"DataField", "s"}};
const Sequence kRadioButtonEntries =
    kControlHead + Sequence{{"TabPanelIndex", "i4"}, {"TabIndex", "i4"},    {"TabStop", "b"}, {"Caption", "s"},
                            {"Enabled", "b"},        {"Visible", "b"},      {"HelpTag", "s"}, {"AutoDeactivate", "b"},
                            {"TextFont", "s"},       {"Bold", "b"},         {"Italic", "b"},  {"Underline", "b"},
                            {"Value", "b"},          {"InitialParent", "s"}};
// The rectangle's record gives TabIndex before TabPanelIndex, the reverse of the others.
const Sequence kRectangleEntries =
    kControlHead + Sequence{{"TabIndex", "i4"},        {"TabPanelIndex", "i4"}, {"Visible", "b"},
                            {"HelpTag", "s"},          {"AutoDeactivate", "b"}, {"Enabled", "b"},
                            {"FillColor", "c"},        {"BorderWidth", "i4"},   {"TopLeftColor", "c"},
                            {"BottomRightColor", "c"}, {"InitialParent", "s"}};
const Sequence kWindowEntries = {
    {"Placement", "i4"},  {"Width", "i4"},     {"Height", "i4"},    {"MinWidth", "i4"},      {"MinHeight", "i4"},
    {"MaxWidth", "i4"},   {"MaxHeight", "i4"}, {"Frame", "i4"},     {"Composite", "b"},      {"HasBackColor", "b"},
    {"BackColor", "c"},   {"Title", "s"},      {"Visible", "b"},    {"FullScreen", "b"},     {"MenuBarVisible", "b"},
    {"CloseButton", "b"}, {"Resizeable", "b"}, {"LiveResize", "b"}, {"MaximizeButton", "b"}, {"MinimizeButton", "b"},
    {"MacProcID", "i4"}};

using Values = std::map<std::string, std::string>;

// What every control record holds wherever its class has the entry; a control's own values
// take precedence.
const Values kCommonValues = {{"Index", num(rt::kNoControlSet)},
                              {"LockLeft", yes},
                              {"LockTop", yes},
                              {"LockRight", no},
                              {"LockBottom", no},
                              {"TabPanelIndex", num(0)},
                              {"Visible", yes},
                              {"HelpTag", txt("")},
                              {"AutoDeactivate", yes},
                              {"Enabled", yes},
                              {"InitialParent", txt("")},
                              {"TabStop", yes},
                              {"TextFont", txt("System")},
                              {"Italic", no}};
const Values kLabelValues = {{"Selectable", no}, {"Transparent", no}, {"DataSource", txt("")}, {"DataField", txt("")}};

Values place(int32_t left, int32_t top, int32_t width, int32_t height) {
  return {{"Left", num(left)}, {"Top", num(top)}, {"Width", num(width)}, {"Height", num(height)}};
}
Values operator+(Values a, const Values& b) {
  for (const auto& [name, value] : b) a[name] = value;
  return a;
}
Values linkLabel(std::string_view text, int32_t tabIndex) {
  return kLabelValues +
         Values{{"TabIndex", num(tabIndex)}, {"Text", txt(text)}, {"TextAlign", num(1)}, {"TextColor", rgb(0, 0, 255)},
                {"Multiline", no},           {"Bold", yes},       {"Underline", yes}};
}
Values pushButton(std::string_view caption, int32_t tabIndex, bool enabled) {
  return {{"TabIndex", num(tabIndex)},
          {"Caption", txt(caption)},
          {"Default", no},
          {"Cancel", no},
          {"ButtonStyle", num(0)},
          {"Bold", no},
          {"Underline", no},
          {"Enabled", enabled ? yes : no}};
}
Values radioButton(int32_t index, std::string_view caption, int32_t tabIndex) {
  return {{"Index", num(index)}, {"TabIndex", num(tabIndex)}, {"Caption", txt(caption)}, {"Value", no}, {"Bold", no},
          {"Underline", no}};
}

struct DesignedRecord {
  const char* what;
  const rt::String& (*record)();
  rt::Class* (*cls)();
  const Sequence* entries;
  Values values;
};

// The version line is "V1.0.2", a blank and the maker's notice, whose words are the maker's.
constexpr std::string_view kVersionLine = "V1.0.2 ";

}  // namespace

// Each of the sixteen records holds exactly its class's entries, in order, each with its
// type and its designed value, and nothing after the last. The record is read here by its
// format alone, so a value of the wrong width, a swapped pair or one wrong byte shows.
TEST(DesignRecords, HoldEveryEntryWithItsDesignedValue) {
  const std::string supportText = std::string("Support:   ") + design::kSupportAddress;
  const std::vector<DesignedRecord> records = {
      {"Window",
       &design::WindowRecord,
       &Window1::Lookup,
       &kWindowEntries,
       {{"Placement", num(0)},
        {"Width", num(371)},
        {"Height", num(493)},
        {"MinWidth", num(64)},
        {"MinHeight", num(64)},
        {"MaxWidth", num(32000)},
        {"MaxHeight", num(32000)},
        {"Frame", num(0)},
        {"Composite", no},
        {"HasBackColor", no},
        {"BackColor", rgb(255, 255, 255)},
        {"Title", txt("Pictomere")},
        {"Visible", yes},
        {"FullScreen", no},
        {"MenuBarVisible", yes},
        {"CloseButton", yes},
        {"Resizeable", no},
        {"LiveResize", no},
        {"MaximizeButton", no},
        {"MinimizeButton", yes},
        {"MacProcID", num(0)}}},
      {"ImageWell1", &design::ImageWell1Record, &rt::ImageWell::Lookup, &kImageWellEntries,
       place(12, 14, 350, 150) + Values{{"TabIndex", num(0)}}},
      {"Label1", &design::Label1Record, &rt::Label::Lookup, &kLabelEntries,
       place(12, 168, 350, 12) + kLabelValues +
           Values{{"TabIndex", num(1)},
                  {"TextAlign", num(2)},
                  {"TextColor", rgb(0, 0, 0)},
                  {"Multiline", no},
                  {"Bold", yes},
                  {"Underline", no}}},
      {"Label2", &design::Label2Record, &rt::Label::Lookup, &kLabelEntries,
       place(9, 451, 354, 15) + linkLabel(supportText, 2)},
      {"PushButton1", &design::PushButton1Record, &rt::PushButton::Lookup, &kPushButtonEntries,
       place(7, 184, 355, 20) + pushButton("Open Image File For HTML Embedding...", 3, true)},
      {"TextArea1", &design::TextArea1Record, &rt::TextArea::Lookup, &kTextAreaEntries,
       place(1000, 243, 350, 142) + Values{{"TabIndex", num(4)},
                                           {"Border", yes},
                                           {"Multiline", yes},
                                           {"ScrollbarHorizontal", no},
                                           {"ScrollbarVertical", no},
                                           {"Styled", yes},
                                           {"UseFocusRing", yes},
                                           {"TextColor", rgb(0, 0, 0)},
                                           {"BackColor", rgb(255, 255, 255)},
                                           {"Format", txt("")},
                                           {"HideSelection", yes},
                                           {"Bold", no},
                                           {"Underline", no},
                                           {"Text", txt("")},
                                           {"Mask", txt("")},
                                           {"ReadOnly", yes},
                                           {"LimitText", num(0)},
                                           {"AcceptTabs", no},
                                           {"Alignment", num(0)},
                                           {"AutomaticallyCheckSpelling", no},
                                           {"DataSource", txt("")},
                                           {"DataField", txt("")}}},
      {"Label3", &design::Label3Record, &rt::Label::Lookup, &kLabelEntries,
       place(9, 470, 354, 15) + linkLabel(design::kWebSiteHost, 5)},
      {"PushButton2", &design::PushButton2Record, &rt::PushButton::Lookup, &kPushButtonEntries,
       place(153, 397, 209, 20) + pushButton("Save Stand-Alone HTML File...", 6, false)},
      {"PushButton3", &design::PushButton3Record, &rt::PushButton::Lookup, &kPushButtonEntries,
       place(12, 397, 135, 20) + pushButton("Copy To Clipboard", 7, false)},
      {"RadioButton1 0", &design::RadioButton1Record0, &Window1RadioButton1::Lookup, &kRadioButtonEntries,
       place(31, 213, 54, 20) + radioButton(0, "PNG", 8)},
      {"RadioButton1 3", &design::RadioButton1Record3, &Window1RadioButton1::Lookup, &kRadioButtonEntries,
       place(293, 213, 69, 20) + radioButton(3, "BMP", 9)},
      {"RadioButton1 1", &design::RadioButton1Record1, &Window1RadioButton1::Lookup, &kRadioButtonEntries,
       place(115, 213, 54, 20) + radioButton(1, "JPG", 10)},
      {"RadioButton1 2", &design::RadioButton1Record2, &Window1RadioButton1::Lookup, &kRadioButtonEntries,
       place(208, 213, 57, 20) + radioButton(2, "GIF", 11)},
      {"Label4", &design::Label4Record, &rt::Label::Lookup, &kLabelEntries,
       place(7, 423, 354, 21) + linkLabel("View Simple Tutorial Online", 12)},
      {"Rectangle1", &design::Rectangle1Record, &rt::Rectangle::Lookup, &kRectangleEntries,
       place(14, 241, 343, 140) + Values{{"TabIndex", num(13)},
                                         {"FillColor", rgb(255, 255, 255)},
                                         {"BorderWidth", num(1)},
                                         {"TopLeftColor", rgb(0, 0, 0)},
                                         {"BottomRightColor", rgb(0, 0, 0)}}},
      {"Label5", &design::Label5Record, &rt::Label::Lookup, &kLabelEntries,
       place(22, 247, 329, 125) + kLabelValues +
           Values{{"TabIndex", num(0)},
                  {"Text", txt("")},
                  {"TextAlign", num(0)},
                  {"TextColor", rgb(0, 0, 0)},
                  {"Multiline", yes},
                  {"Bold", no},
                  {"Underline", no},
                  {"InitialParent", txt("Rectangle1")}}},
  };

  for (const DesignedRecord& r : records) {
    SCOPED_TRACE(r.what);
    const bool isControl = r.entries != &kWindowEntries;
    std::string name = r.what;
    name = name.substr(0, name.find(' '));
    Values values = (isControl ? kCommonValues + Values{{"Name", txt(name)}} : Values{}) + r.values;

    std::string problem;
    std::vector<ReadEntry> read = readRecord(r.record(), *r.entries, &problem);
    EXPECT_EQ(problem, "");
    EXPECT_EQ(read.size(), r.entries->size()) << "entries read";
    for (size_t i = 0; i < std::min(read.size(), r.entries->size()); ++i) {
      const auto& [expectedName, type] = (*r.entries)[i];
      const ReadEntry& e = read[i];
      SCOPED_TRACE("entry " + std::to_string(i + 1) + ", " + expectedName);
      if (e.name != expectedName) {
        ADD_FAILURE() << "found " << e.name << ": the entries are out of order or a value before has the wrong width";
        break;
      }

      // The class declares the property under this name, regardless of letter case, with this
      // type: the runtime reads the value with the width this test reads it with.
      const rt::PropertyRecord* declared = rt::RuntimeFindProperty(r.cls(), e.name);
      if (!declared) {
        ADD_FAILURE() << r.cls()->name.str() << " declares no such property";
      } else {
        std::string declaredType = declared->type.str();
        EXPECT_EQ(declaredType.substr(0, declaredType.find('<')), type);
      }

      if (r.record == &design::Label1Record && e.name == "Text") {
        const std::string opening = "\"" + std::string(kVersionLine);
        EXPECT_EQ(e.value.substr(0, opening.size()), opening);
        EXPECT_GT(e.value.size(), opening.size() + 1) << "no notice follows the version";
        continue;
      }
      auto value = values.find(e.name);
      if (value == values.end()) {
        ADD_FAILURE() << "this test gives no value for the entry";
        continue;
      }
      EXPECT_EQ(e.value, value->second);
    }
    // Every value the control's row gives names an entry of its record.
    for (const auto& [entryName, value] : r.values) {
      bool named = false;
      for (const auto& entry : *r.entries) named = named || entry.first == entryName;
      EXPECT_TRUE(named) << "the table gives " << entryName << " a value, but the record has no such entry";
    }
  }
}

// ---- the design as the user sees it ----

namespace {

// What the window shows where the widget sits, with whatever lies under and above it.
QImage shownAt(QWidget* widget) {
  return widget->parentWidget()->grab(widget->geometry()).toImage().convertToFormat(QImage::Format_RGB32);
}

int distance(QRgb a, QRgb b) {
  return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

std::string colour(QRgb c) { return rgb(qRed(c), qGreen(c), qBlue(c)); }

// The text in a picture: every pixel that differs from the background, the picture's most
// frequent colour.
struct Ink {
  QRgb background = 0;
  QRect box;           // around every pixel of ink
  int pixels = 0;      // how many pixels of ink
  QRgb strongest = 0;  // the pixel farthest from the background: the text's own colour
  int widestRun = 0;   // the longest unbroken run of ink along a row; an underline runs the whole text
};

Ink inkOf(const QImage& image) {
  Ink ink;
  std::map<QRgb, int> counts;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) ++counts[image.pixel(x, y)];
  }
  ink.background =
      std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
  for (int y = 0; y < image.height(); ++y) {
    int run = 0;
    for (int x = 0; x < image.width(); ++x) {
      QRgb p = image.pixel(x, y);
      if (p == ink.background) {
        run = 0;
        continue;
      }
      ink.box |= QRect(x, y, 1, 1);
      ink.widestRun = std::max(ink.widestRun, ++run);
      if (ink.pixels++ == 0 || distance(p, ink.background) > distance(ink.strongest, ink.background)) ink.strongest = p;
    }
  }
  return ink;
}

// The text as Qt draws it in `font` and `color` on `background`, from the left of a picture
// of `size`: the ink a label with these values must show, wherever its alignment puts it.
Ink inkOfText(const QString& text, const QFont& font, QRgb color, QRgb background, QSize size) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(background);
  {
    QPainter p(&image);
    p.setFont(font);
    p.setPen(QColor(color));
    p.drawText(QRect(QPoint(0, 0), size), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
  }
  return inkOf(image);
}

}  // namespace

// Each label shows its text in its designed colour, weight, underline and size, where its
// alignment puts it. Sizes are in the window's own units, which are the screen's pixels; the
// font is the desktop's ("System"). The preview shows a short beginning of an element for the
// while, then what it showed before.
TEST(DesignShown, LabelsShowTheirColourWeightUnderlineSizeAndAlignment) {
  enum Align { kLeft, kCentre, kRight };
  struct Shown {
    const char* name;
    Accessor<rt::Label> accessor;
    QRgb color;
    bool bold, underline;
    int pixelSize;  // 0: the desktop's own size
    Align align;
  };
  const Shown labels[] = {
      {"Label1", Window1::kLabel1, qRgb(0, 0, 0), true, false, 10, kRight},
      {"Label2", Window1::kLabel2, qRgb(0, 0, 255), true, true, 10, kCentre},
      {"Label3", Window1::kLabel3, qRgb(0, 0, 255), true, true, 10, kCentre},
      {"Label4", Window1::kLabel4, qRgb(0, 0, 255), true, true, 12, kCentre},
      {"Label5", Window1::kLabel5, qRgb(0, 0, 0), false, false, 0, kLeft},
  };
  struct PreviewFor {
    rt::Ref<rt::Label> preview = Get(Window1::kLabel5);
    rt::String was = rt::LabelTextGet(preview.get(), 0);
    explicit PreviewFor(const char* text) { rt::LabelTextSet(preview.get(), 0, rt::String(text)); }
    ~PreviewFor() { rt::LabelTextSet(preview.get(), 0, was); }
  } preview("<img src=\"data:image/png;base64,iVBORw0KGgo");

  for (const Shown& s : labels) {
    SCOPED_TRACE(s.name);
    rt::Ref<rt::Label> label = Get(s.accessor);
    QWidget* widget = WidgetOf(label.get());
    const QString text = QString::fromStdString(rt::LabelTextGet(label.get(), 0).str());
    Ink ink = inkOf(shownAt(widget));
    ASSERT_GT(ink.pixels, 0) << "the label shows nothing";

    EXPECT_EQ(colour(ink.strongest), colour(s.color)) << "the text is not in its colour";

    QFont font = QApplication::font();
    if (s.pixelSize) font.setPixelSize(s.pixelSize);
    font.setBold(s.bold);
    font.setUnderline(s.underline);
    Ink expected = inkOfText(text, font, s.color, ink.background, widget->size());
    // Centred text may start between two pixels: its ink may be one pixel wider.
    EXPECT_NEAR(ink.box.width(), expected.box.width(), 1) << "the text is not of its designed size or weight";
    EXPECT_EQ(ink.box.height(), expected.box.height()) << "the text is not of its designed size or underline";
    EXPECT_NEAR(ink.pixels, expected.pixels, expected.pixels / 20) << "the strokes are not of the designed weight";
    EXPECT_EQ(ink.widestRun >= ink.box.width() - 1, s.underline)
        << "the widest run of ink is " << ink.widestRun << " pixels of " << ink.box.width();

    const int leftMargin = ink.box.left(), rightMargin = widget->width() - 1 - ink.box.right();
    switch (s.align) {
      case kLeft:
        EXPECT_LE(leftMargin, 1) << "not at the left";
        break;
      case kRight:
        EXPECT_LE(rightMargin, 1) << "not at the right";
        break;
      case kCentre:
        EXPECT_LE(std::abs(leftMargin - rightMargin), 1) << leftMargin << " left, " << rightMargin << " right";
        break;
    }
  }
}

// The frame around the preview: white inside, a black line of one pixel all around.
TEST(DesignShown, RectangleIsWhiteWithABlackBorderOfOnePixel) {
  QWidget* frame = WidgetOf(Get(Window1::kRectangle1).get());
  QImage image = shownAt(frame);
  const int w = image.width(), h = image.height();
  ASSERT_EQ(QSize(w, h), QSize(343, 140));
  const QRgb black = qRgb(0, 0, 0), white = qRgb(255, 255, 255);
  struct Pixel {
    const char* where;
    int x, y;
    QRgb color;
  };
  const Pixel pixels[] = {
      {"top edge", w / 2, 0, black},
      {"left edge", 0, h / 2, black},
      {"bottom edge", w / 2, h - 1, black},
      {"right edge", w - 1, h / 2, black},
      {"top left corner", 0, 0, black},
      {"bottom right corner", w - 1, h - 1, black},
      {"inside the top edge", w / 2, 1, white},
      {"inside the left edge", 1, h / 2, white},
      {"inside the bottom edge", w / 2, h - 2, white},
      {"inside the right edge", w - 2, h / 2, white},
      {"inside, top left", 2, 2, white},
      {"inside, bottom right", w - 3, h - 3, white},
  };
  for (const Pixel& p : pixels) {
    EXPECT_EQ(colour(image.pixel(p.x, p.y)), colour(p.color)) << p.where << " (" << p.x << ", " << p.y << ")";
  }
}

// ---- the controls' events ----

// Every control with an event reports it to the window's handler for it, through a delegate
// that holds the window weakly: the controls do not keep their window alive.
TEST(ControlEvents, EachIsWiredToItsHandlerOnTheWindow) {
  struct Wire {
    const char* name;
    int32_t setIndex;
    size_t event;
    size_t handlerSlot;
  };
  const Wire wires[] = {
      {"Label2", kNoSet, rt::kLabelMouseDown, Window1::kLabel2_MouseDown.index},
      {"Label3", kNoSet, rt::kLabelMouseDown, Window1::kLabel3_MouseDown.index},
      {"Label4", kNoSet, rt::kLabelMouseDown, Window1::kLabel4_MouseDown.index},
      {"PushButton1", kNoSet, rt::kPushButtonAction, Window1::kPushButton1_Action.index},
      {"PushButton2", kNoSet, rt::kPushButtonAction, Window1::kPushButton2_Action.index},
      {"PushButton3", kNoSet, rt::kPushButtonAction, Window1::kPushButton3_Action.index},
      {"RadioButton1", 0, rt::kRadioButtonAction, Window1::kRadioButton1_Action.index},
      {"RadioButton1", 1, rt::kRadioButtonAction, Window1::kRadioButton1_Action.index},
      {"RadioButton1", 2, rt::kRadioButtonAction, Window1::kRadioButton1_Action.index},
      {"RadioButton1", 3, rt::kRadioButtonAction, Window1::kRadioButton1_Action.index},
  };
  int wired = 0;
  for (const Designed& d : kDesign) {
    SCOPED_TRACE(std::string(d.name) + " " + std::to_string(d.setIndex));
    auto* control = static_cast<rt::Control*>(byName(d).get());
    const Wire* wire = nullptr;
    for (const Wire& w : wires) {
      if (std::string(w.name) == d.name && w.setIndex == d.setIndex) wire = &w;
    }
    if (!wire) {
      EXPECT_TRUE(control->handlers.empty()) << "a control without an event has a handler";
      continue;
    }
    ASSERT_EQ(control->handlers.size(), 1u);
    auto it = control->handlers.find(wire->event);
    ASSERT_NE(it, control->handlers.end()) << "the handler sits on another event";
    const rt::Ref<rt::Delegate>& delegate = it->second.delegate;
    ASSERT_TRUE(delegate);
    EXPECT_TRUE(delegate->weak);
    EXPECT_EQ(delegate->target().get(), Win());
    EXPECT_EQ(delegate->code, Win()->cls()->vtable[wire->handlerSlot].code);
    ++wired;
  }
  EXPECT_EQ(wired, 10);
}

namespace {

// A stand-in for a window's handler: records what the event brought.
struct Seen {
  int calls = 0;
  rt::Object* target = nullptr;
  rt::Object* control = nullptr;
  int32_t x = -1, y = -1;
};
Seen gSeen;

void recordAction(rt::Object* target, rt::Object* control) {
  ++gSeen.calls;
  gSeen.target = target;
  gSeen.control = control;
}
bool recordMouseDown(rt::Object* target, rt::Object* control, int32_t x, int32_t y) {
  recordAction(target, control);
  gSeen.x = x;
  gSeen.y = y;
  return true;
}

}  // namespace

// A control whose handler's target has gone: the event raises NilObjectException instead of
// calling a method on an object that no longer exists.
TEST(ControlEvents, EventAfterTheTargetHasGoneRaisesNilObjectException) {
  struct Kind {
    const char* what;
    rt::Class* (*cls)();
    size_t event;
    rt::Code stub, invoker, handler;
    const char* signature;
    bool withPlace;
  };
  const Kind kinds[] = {
      {"push button Action", &rt::PushButton::Lookup, rt::kPushButtonAction, rt::code(&rt::AddHandlerStub15),
       rt::code(&rt::DelegateIMInvoke<void, rt::Object*>), rt::code(&recordAction), "( PushButton )", false},
      {"label MouseDown", &rt::Label::Lookup, rt::kLabelMouseDown, rt::code(&rt::AddHandlerStub16),
       rt::code(&rt::DelegateIMInvoke<bool, rt::Object*, int32_t, int32_t>), rt::code(&recordMouseDown),
       "( Label, Int32, Int32 ) as Boolean", true},
  };
  int64_t before = rt::RuntimeLiveObjectCount();
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.what);
    auto control = rt::NewObject<rt::Control>(k.cls());
    {
      rt::Ref<rt::Object> target = rt::NewFolderItem(rt::String("/throwaway"));
      auto delegate =
          rt::CreateDelegate(k.invoker, k.handler, target.get(), rt::String(k.signature), rt::kDelegateWeak);
      rt::RuntimeAddEventHandler(control.get(), int32_t(k.event), k.stub, delegate.get());

      gSeen = {};
      bool handled = k.withPlace ? rt::RaiseControlEvent(control.get(), k.event, 5, 7)
                                 : rt::RaiseControlEvent(control.get(), k.event);
      EXPECT_TRUE(handled);
      EXPECT_EQ(gSeen.calls, 1);
      EXPECT_EQ(gSeen.target, target.get());
      EXPECT_EQ(gSeen.control, control.get());
      if (k.withPlace) {
        EXPECT_EQ((std::pair{gSeen.x, gSeen.y}), (std::pair{5, 7}));
      }
    }  // the target goes; the delegate, held by the control, stays

    gSeen = {};
    rt::Ref<rt::Object> raised = RaisedBy([&] {
      if (k.withPlace)
        rt::RaiseControlEvent(control.get(), k.event, 5, 7);
      else
        rt::RaiseControlEvent(control.get(), k.event);
    });
    EXPECT_EQ(ClassName(raised), "NilObjectException");
    EXPECT_EQ(gSeen.calls, 0) << "the handler ran without its target";
  }
  EXPECT_EQ(rt::RuntimeLiveObjectCount(), before) << "the controls, delegates or exceptions were not released";
}

// The same, reached by the user: a click on a button whose handler's target has gone is
// reported as a NilObjectException and the program goes on.
TEST(ControlEvents, ClickAfterTheTargetHasGoneIsReported) {
  int64_t before = rt::RuntimeLiveObjectCount();
  {
    auto button = rt::NewObject<rt::PushButton>(rt::PushButton::Lookup());
    {
      rt::Ref<rt::Object> target = rt::NewFolderItem(rt::String("/throwaway"));
      auto delegate = rt::CreateDelegate(rt::code(&rt::DelegateIMInvoke<void, rt::Object*>), rt::code(&recordAction),
                                         target.get(), rt::String("( PushButton )"), rt::kDelegateWeak);
      rt::RuntimeAddEventHandler(button.get(), int32_t(rt::kPushButtonAction), rt::code(&rt::AddHandlerStub15),
                                 delegate.get());
    }
    gSeen = {};
    QString report;
    Dialogs dialogs;
    dialogs.then(ErrorReport(&report));
    ButtonWidget(button.get())->click();
    EXPECT_DIALOGS_DONE(dialogs);
    EXPECT_TRUE(report.contains(QStringLiteral("NilObjectException"))) << report.toStdString();
    EXPECT_EQ(gSeen.calls, 0);
  }
  EXPECT_EQ(rt::RuntimeLiveObjectCount(), before);
}

// ---- the logo ----

// The image well shows logo2.bmp from the bundle's Resources folder. Without a readable logo
// (no Resources folder, or a file that is not a picture) the well stays empty and the
// window is otherwise whole. Each bundle layout runs this executable once; the layout says
// what to expect.
TEST(Logo, ImageWellShowsTheBundleLogoOrStaysEmpty) {
  const char* expect = std::getenv("PICTOMERE_EXPECT_LOGO");
  rt::Ref<rt::Object> image = rt::ImageWellImageGet(Get(Window1::kImageWell1).get(), 0);
  if (expect && std::string(expect) == "1") {
    rt::Ref<rt::FolderItem> resources = rt::GetApplicationBundleResources();
    ASSERT_TRUE(resources) << "this run was meant to start from a bundle";
    QImage logo(QString::fromStdString(resources->path.str() + "/logo2.bmp"));
    ASSERT_FALSE(logo.isNull());
    ASSERT_TRUE(rt::RuntimeIsA(image.get(), rt::Picture::Lookup())) << "the well shows no picture";
    auto* picture = static_cast<rt::Picture*>(image.get());
    EXPECT_EQ(QSize(picture->width(), picture->height()), logo.size());
  } else {
    EXPECT_FALSE(image) << "the well shows a picture that is not there";
  }
  // With or without the logo, the window made all fifteen controls.
  for (const Designed& d : kDesign) EXPECT_TRUE(byName(d)) << d.name;
}

int main(int argc, char** argv) { return harness::RunTests(argc, argv); }

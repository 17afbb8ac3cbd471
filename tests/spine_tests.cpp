// The program's spine, in one process with a real QApplication: the menu bar and its Qt
// form, the registrations of the application and main-window classes, the plug-in
// entry-point table and the exception routine the runtime calls its handlers through.
//
// Class tables and MenuBar1's instance are per-process globals. The environment below does
// what start-up does before the first window (registration, the plug-in table, the exception
// routine) once; every test that needs the main window asks Window1::Instance() for it, which
// gives the open one or opens it, so that the tests do not depend on their order.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QThread>
#include <cerrno>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "runtime/core/builder.h"
#include "runtime/core/class.h"
#include "runtime/core/exceptions.h"
#include "runtime/core/plugins.h"
#include "runtime/core/properties.h"
#include "runtime/io/folder_item.h"
#include "runtime/io/streams.h"
#include "runtime/ui/application.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/menu.h"
#include "runtime/ui/window.h"
#include "runtime/ui/window_impl.h"
#include "shell/app.h"
#include "shell/menu_bar1.h"
#include "shell/startup.h"
#include "window/window1.h"
#include "raised.h"

using rt::Ref;
using rt::String;

namespace {

// An entry of our own under one of the program's declarations that the runtime does not
// serve, registered before the table is filled.
constexpr const char* kOwnEntryDeclaration = "Placard.Value.Get";
// Returns 17 whatever it is given. The plug-in test can then tell, by the answer alone, that its
// row calls this routine and not one the runtime serves under the same declaration.
int32_t ownPlacardValue(rt::Object*, int32_t) { return 17; }

// Does start-up's steps once for the whole process. Google Test runs SetUp before the first test
// and TearDown after the last. Every test therefore shares one set of class tables, one filled
// plug-in table and one main window, whichever of them runs first.
class StartUp : public ::testing::Environment {
 public:
  // The order matters. The runtime is initialized before anything registers with it. The own entry
  // is registered before InitPluginEntrypoints fills the rows. The exception helper is set before
  // anything that could raise through it.
  void SetUp() override {
    rt::RuntimeInit();
    rt::RuntimeRegisterPluginEntrypoint(kOwnEntryDeclaration, rt::code(&ownPlacardValue));
    initialize();
    // This is the same routine the ExceptionRoutine tests call directly, so the runtime's handlers
    // and those tests go through one path.
    rt::RuntimeSetExceptionHelper(rt::code(&CallFunctionWithExceptionHandling));
    InitPluginEntrypoints();
  }
  // Runs once after every test. The main window that Window1::Instance opened stays open until
  // then.
  void TearDown() override { finalize(); }
};

using testing_support::messageOf;
using testing_support::raisedBy;

// Lets Qt deliver what it has queued until `done` holds; false if it never does.
bool processEventsUntil(const std::function<bool()>& done) {
  // Gives up after at most 500 rounds. Each round waits up to 10 ms for events and then sleeps 2
  // ms, so a condition that never holds costs about six seconds, not a hang.
  for (int i = 0; i < 500 && !done(); ++i) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // The sleep is skipped once the condition holds, so the loop ends without the extra 2 ms.
    if (!done()) QThread::msleep(2);
  }
  // Asks once more, so a condition met during the last round still counts as met.
  return done();
}

// ==== MenuBar1 ====

TEST(MenuBar1Instance, IsBuiltOnceAndSharedByEveryCaller) {
  Ref<rt::MenuBar> first = MenuBar1::Instance();
  // Counted after the first call, so whatever the first call built is left out. Only what the
  // second call might build shows up in the comparison below.
  const int64_t objects = rt::RuntimeLiveObjectCount();
  Ref<rt::MenuBar> second = MenuBar1::Instance();
  ASSERT_TRUE(first);
  EXPECT_EQ(first.get(), second.get());
  EXPECT_EQ(MenuBar1::implicitInstance, first.get());
  EXPECT_EQ(rt::RuntimeLiveObjectCount(), objects) << "the second call built something";
  // The bar holds File and Edit, so 2. A second call that appended its menus again would give 4.
  EXPECT_EQ(rt::CallVirtual(first.get(), rt::MenuItemSlots::Count), 2) << "the menus were appended twice";
  EXPECT_EQ(first->cls(), MenuBar1::Lookup());
  EXPECT_TRUE(rt::RuntimeIsA(first.get(), rt::MenuBar::Lookup()));
}

// One expected entry of the menu tree. The rows are read in the order in which the bar is walked
// below: each menu, then its items.
struct ItemRow {
  const char* menu;  // nullptr: a menu of the bar itself
  const char* name;
  const char* text;
  const char* shortcut;
  bool quits;  // a QuitMenuItem
};

// The menu bar as the user sees it, in order.
const ItemRow kMenuTree[] = {
    {nullptr, "FileMenu", "&File", "", false},
    {"FileMenu", "FileQuit", "&Quit", "Cmd+Q", true},
    {nullptr, "EditMenu", "&Edit", "", false},
    {"EditMenu", "EditUndo", "&Undo", "Cmd+Z", false},
    {"EditMenu", "UntitledMenu1", "-", "", false},
    {"EditMenu", "EditCut", "Cu&t", "Cmd+X", false},
    {"EditMenu", "EditCopy", "&Copy", "Cmd+C", false},
    {"EditMenu", "EditPaste", "&Paste", "Cmd+V", false},
    {"EditMenu", "EditClear", "&Delete", "", false},
    {"EditMenu", "UntitledMenu0", "-", "", false},
    {"EditMenu", "EditSelectAll", "Select &All", "Cmd+A", false},
};

// Reaches the child through the runtime's Item slot by index, the way the program dispatches, not
// through a C++ member.
Ref<rt::MenuItem> itemAt(rt::Object* parent, int32_t i) { return rt::CallVirtual(parent, rt::MenuItemSlots::Item, i); }

// Flattens the bar into the same order as kMenuTree and compares the two row by row.
TEST(MenuBar1Tree, HoldsFileAndEditWithTheirItemsInOrder) {
  Ref<rt::MenuBar> bar = MenuBar1::Instance();
  // The tree read back in order, with each item's parent.
  std::vector<std::pair<std::string, Ref<rt::MenuItem>>> found;
  // The count is asked again on each round, through the same slot the program uses.
  for (int32_t m = 0; m < rt::CallVirtual(bar.get(), rt::MenuItemSlots::Count); ++m) {
    Ref<rt::MenuItem> menu = itemAt(bar.get(), m);
    // A menu of the bar gets an empty parent name, matching the nullptr rows of kMenuTree.
    found.emplace_back("", menu);
    for (int32_t i = 0; i < rt::CallVirtual(menu.get(), rt::MenuItemSlots::Count); ++i) {
      Ref<rt::MenuItem> item = itemAt(menu.get(), i);
      // Every item under a menu has no children, so the tree is two levels deep.
      EXPECT_EQ(rt::CallVirtual(item.get(), rt::MenuItemSlots::Count), 0) << "no submenus";
      found.emplace_back(rt::MenuItemNameGet(menu.get(), 0).str(), item);
    }
  }
  // Eleven rows are expected: 2 menus and 9 items, counting both separators, which are plain items
  // whose text is "-".
  ASSERT_EQ(found.size(), std::size(kMenuTree));
  for (size_t i = 0; i < found.size(); ++i) {
    const ItemRow& want = kMenuTree[i];
    rt::MenuItem* item = found[i].second.get();
    SCOPED_TRACE(want.name);
    // A nullptr parent in the table stands for the bar itself, so it is compared as "".
    EXPECT_EQ(found[i].first, want.menu ? want.menu : "");
    EXPECT_EQ(rt::MenuItemNameGet(item, 0), want.name);
    EXPECT_EQ(rt::MenuItemTextGet(item, 0), want.text);
    EXPECT_EQ(rt::MenuItemKeyboardShortcutGet(item, 0), want.shortcut);
    EXPECT_TRUE(rt::MenuItemAutoEnableGet(item, 0));
    EXPECT_TRUE(rt::MenuItemEnabledGet(item, 0));
    // Only FileQuit has quits set. Any other item of class QuitMenuItem, or a FileQuit of another
    // class, fails here. The class name goes into the message.
    EXPECT_EQ(item->cls() == rt::QuitMenuItem::Lookup(), want.quits) << item->cls()->name.str();
    EXPECT_TRUE(rt::RuntimeIsA(item, rt::MenuItem::Lookup()));
  }
  // Found by name anywhere below the bar, as the window's accessors find them.
  Ref<rt::MenuItem> quit = rt::CallVirtual(bar.get(), rt::MenuItemSlots::LookupByName, String("FileQuit"));
  // Found even though FileQuit sits under FileMenu, not on the bar itself, so LookupByName
  // searches below the bar's direct children.
  ASSERT_TRUE(quit);
  EXPECT_EQ(quit->cls(), rt::QuitMenuItem::Lookup());
}

// ==== the application class ====

TEST(AppClass, LookupGivesOneTableAndRegisteringAgainChangesNothing) {
  // Lookup is called twice to show that it hands out one table and does not build a new one each
  // time.
  rt::Class* table = App::Lookup();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(App::Lookup(), table);
  const size_t vtableLength = table->vtableLength;
  const rt::Slot* vtable = table->vtable;
  const size_t members = table->members.size();
  // Registering twice more must change neither the table pointer nor its vtable, lengths or member
  // records. The failure road relies on this when it registers Window1 before start-up does.
  App::ctblinit();
  App::ctblinit();
  EXPECT_EQ(App::Lookup(), table);
  EXPECT_EQ(App::ctbl, table);
  EXPECT_EQ(table->vtableLength, vtableLength);
  EXPECT_EQ(table->vtable, vtable);
  EXPECT_EQ(table->members.size(), members);
  EXPECT_EQ(table->name, "App");
  EXPECT_EQ(table->super, rt::Application::Lookup());
}

TEST(AppClass, AddsItsConstructorInSlot17AfterApplicationsOperations) {
  rt::Class* app = App::Lookup();
  rt::Class* base = rt::Application::Lookup();
  // Application has slots 0 to 16, so App's one new operation takes index 17 and the table grows
  // to 18.
  ASSERT_EQ(base->vtableLength, 17u);
  ASSERT_EQ(app->vtableLength, 18u);
  // App overrides nothing: every inherited slot keeps Application's name and routine.
  for (size_t i = 0; i < base->vtableLength; ++i) {
    EXPECT_EQ(app->vtable[i].name, base->vtable[i].name) << i;
    EXPECT_EQ(app->vtable[i].code, base->vtable[i].code) << i;
  }
  EXPECT_EQ(App::kConstructorSlot.index, 17u);
  EXPECT_EQ(app->vtable[17].name, "Constructor");
  EXPECT_EQ(app->vtable[17].code, rt::code(&App::Constructor));

  ASSERT_EQ(app->members.size(), base->members.size() + 1);
  const rt::MemberRecord& ctor = app->members.back();
  EXPECT_EQ(ctor.name, "Constructor");
  EXPECT_EQ(ctor.signature, "%%");
  // Only the public bit is checked, so other flags may be set as well.
  EXPECT_EQ(ctor.flags & rt::kMemberPublic, uint32_t(rt::kMemberPublic));
  EXPECT_EQ(ctor.code, rt::code(&App::Constructor));
  ASSERT_EQ(ctor.attributes.size(), 1u);
  EXPECT_EQ(ctor.attributes[0].name, "__Scope");
  EXPECT_EQ(ctor.attributes[0].value, "Public");
  EXPECT_TRUE(ctor.attributes[0].hasValue);

  // An App is an Application: it takes a menu bar, and its constructor runs through slot 17.
  Ref<rt::MenuBar> bar = MenuBar1::Instance();
  // Counted after the shared menu bar exists. The comparison after the block then covers only the
  // instance made inside it and whatever that instance made.
  const int64_t objects = rt::RuntimeLiveObjectCount();
  {
    // The block scope releases the instance at its closing brace. Setting the bar on it must leave
    // nothing alive once it goes; the bar itself stays held by `bar` and by MenuBar1's global.
    auto instance = rt::NewObject<rt::Application>(app);
    rt::CallVirtual(instance.get(), App::kConstructorSlot);
    EXPECT_TRUE(rt::RuntimeIsA(instance.get(), rt::Application::Lookup()));
    rt::ApplicationMenuBarSet(instance.get(), 0, bar.get());
    EXPECT_EQ(rt::ApplicationMenuBarGet(instance.get(), 0).get(), bar.get());
  }
  EXPECT_EQ(rt::RuntimeLiveObjectCount(), objects);
}

// ==== the main-window class ====

struct OwnSlot {
  // The slot number through which the rest of the program calls the operation.
  size_t index;
  const char* name;
  // The routine the slot must call.
  rt::Code code;
};

// Window1's own operations as the rest of the program reaches them: by slot.
const std::vector<OwnSlot>& ownSlots() {
  using W = Window1;
  // Built once. Its order is the expected slot order, so the test below can check that the slots
  // follow one another.
  static const std::vector<OwnSlot> table = {
      {W::kLayout.index, "Layout", rt::code(&W::Layout)},
      {W::kCreateControls.index, "CreateControls", rt::code(&W::CreateControls)},
      {W::kCreateControls0.index, "_CreateControls0", rt::code(&W::CreateControls0)},
      {W::kImageWell1.index, "ImageWell1", rt::code(&W::ImageWell1)},
      {W::kLabel1.index, "Label1", rt::code(&W::Label1)},
      {W::kLabel2.index, "Label2", rt::code(&W::Label2)},
      {W::kPushButton1.index, "PushButton1", rt::code(&W::PushButton1)},
      {W::kTextArea1.index, "TextArea1", rt::code(&W::TextArea1)},
      {W::kLabel3.index, "Label3", rt::code(&W::Label3)},
      {W::kPushButton2.index, "PushButton2", rt::code(&W::PushButton2)},
      {W::kPushButton3.index, "PushButton3", rt::code(&W::PushButton3)},
      {W::kRadioButton1.index, "RadioButton1", rt::code(&W::RadioButton1)},
      {W::kLabel4.index, "Label4", rt::code(&W::Label4)},
      {W::kRectangle1.index, "Rectangle1", rt::code(&W::Rectangle1)},
      {W::kLabel5.index, "Label5", rt::code(&W::Label5)},
      {W::kLabel2_MouseDown.index, "Label2_MouseDown", rt::code(&W::Label2_MouseDown)},
      {W::kPushButton1_Action.index, "PushButton1_Action", rt::code(&W::PushButton1_Action)},
      {W::kLabel3_MouseDown.index, "Label3_MouseDown", rt::code(&W::Label3_MouseDown)},
      {W::kPushButton2_Action.index, "PushButton2_Action", rt::code(&W::PushButton2_Action)},
      {W::kPushButton3_Action.index, "PushButton3_Action", rt::code(&W::PushButton3_Action)},
      {W::kRadioButton1_Action.index, "RadioButton1_Action", rt::code(&W::RadioButton1_Action)},
      {W::kLabel4_MouseDown.index, "Label4_MouseDown", rt::code(&W::Label4_MouseDown)},
      {W::kEditMenu.index, "EditMenu", rt::code(&W::EditMenu)},
      {W::kEditSelectAll.index, "EditSelectAll", rt::code(&W::EditSelectAll)},
      {W::kUntitledMenu0.index, "UntitledMenu0", rt::code(&W::UntitledMenu0)},
      {W::kEditClear.index, "EditClear", rt::code(&W::EditClear)},
      {W::kEditPaste.index, "EditPaste", rt::code(&W::EditPaste)},
      {W::kEditCopy.index, "EditCopy", rt::code(&W::EditCopy)},
      {W::kEditCut.index, "EditCut", rt::code(&W::EditCut)},
      {W::kUntitledMenu1.index, "UntitledMenu1", rt::code(&W::UntitledMenu1)},
      {W::kEditUndo.index, "EditUndo", rt::code(&W::EditUndo)},
      {W::kFileMenu.index, "FileMenu", rt::code(&W::FileMenu)},
      {W::kFileQuit.index, "FileQuit", rt::code(&W::FileQuit)},
      {W::kEvent_Close.index, "Event_Close", rt::code(&W::Event_Close)},
      {W::kEvent_Open.index, "Event_Open", rt::code(&W::Event_Open)},
  };
  return table;
}

// Window has 52 slots and Window1 adds 35 of its own, which gives 87. The member records grow by
// the same 35.
TEST(Window1Class, AddsItsOwnOperationsInSlotOrderAfterWindows) {
  rt::Class* cls = Window1::Lookup();
  rt::Class* window = rt::Window::Lookup();
  ASSERT_EQ(window->vtableLength, 52u);
  ASSERT_EQ(cls->vtableLength, 52u + 35u);
  ASSERT_EQ(ownSlots().size(), 35u);
  ASSERT_EQ(cls->members.size(), window->members.size() + 35);
  for (size_t i = 0; i < ownSlots().size(); ++i) {
    const OwnSlot& own = ownSlots()[i];
    SCOPED_TRACE(own.name);
    // The index must equal 52 plus the position in the table. With 35 rows this proves the own
    // slots are contiguous and in the table's order.
    EXPECT_EQ(own.index, 52 + i) << "slots follow one another in this order";
    EXPECT_EQ(cls->vtable[own.index].name, own.name);
    EXPECT_EQ(cls->vtable[own.index].code, own.code) << "the slot calls another routine";
    // Window1's member records follow Window's in the same order as the slots, so record i of the
    // own part belongs to slot 52 + i.
    const rt::MemberRecord& m = cls->members[window->members.size() + i];
    EXPECT_EQ(m.name, own.name);
    EXPECT_EQ(m.code, own.code);
    // Each own record has an invoker and a signature, not just a name.
    EXPECT_NE(m.invoker, nullptr);
    EXPECT_FALSE(m.signature.empty());
  }
  EXPECT_EQ(cls->vtable[52].name, "Layout");
  EXPECT_EQ(cls->vtable[cls->vtableLength - 1].name, "Event_Open");
}

// Window1 overrides none of Window's operations. It copies Window's events by name and adds
// exactly one property after Window's.
TEST(Window1Class, KeepsWindowsOperationsAndRecordsInFront) {
  rt::Class* cls = Window1::Lookup();
  rt::Class* window = rt::Window::Lookup();
  EXPECT_EQ(cls->super, window);
  for (size_t i = 0; i < window->vtableLength; ++i) {
    EXPECT_EQ(cls->vtable[i].name, window->vtable[i].name) << i;
    EXPECT_EQ(cls->vtable[i].code, window->vtable[i].code) << i;
  }
  // Window's member records keep their order at the front of Window1's.
  for (size_t i = 0; i < window->members.size(); ++i) EXPECT_EQ(cls->members[i].name, window->members[i].name) << i;
  ASSERT_EQ(cls->events.size(), window->events.size());
  for (size_t i = 0; i < window->events.size(); ++i) EXPECT_EQ(cls->events[i].name, window->events[i].name) << i;
  ASSERT_EQ(cls->properties.size(), window->properties.size() + 1);
  for (size_t i = 0; i < window->properties.size(); ++i) {
    EXPECT_EQ(cls->properties[i].name, window->properties[i].name) << i;
  }
  // A Window1 finds Window's properties through its own table.
  for (const char* name : {"Width", "title", "MENUBAR"}) {
    // The names are given in mixed case. The lookup still finds them, as it also finds KindOfImage
    // under its lowercase stored name.
    const rt::PropertyRecord* p = rt::RuntimeFindProperty(cls, name);
    ASSERT_NE(p, nullptr) << name;
    // The pointer offset into Window1's own property array must lie inside Window's prefix. The
    // hit is therefore the inherited copy, not a property Window1 added under the same name.
    EXPECT_LT(size_t(p - cls->properties.data()), window->properties.size()) << name;
    EXPECT_EQ(p->name, rt::RuntimeFindProperty(window, name)->name) << name;
  }
}

TEST(Window1Class, OnlyCreateControls0IsHidden) {
  rt::Class* cls = Window1::Lookup();
  std::vector<std::string> hidden;
  // Starts past Window's records, so only Window1's own 35 are checked.
  for (size_t i = rt::Window::Lookup()->members.size(); i < cls->members.size(); ++i) {
    const rt::MemberRecord& m = cls->members[i];
    // Asserted first, so that reading the first attribute below never indexes an empty list.
    ASSERT_FALSE(m.attributes.empty()) << m.name.str();
    EXPECT_EQ(m.attributes[0].name, "__Scope") << m.name.str();
    EXPECT_EQ(m.attributes[0].value, "Public") << m.name.str();
    for (const rt::Attribute& a : m.attributes) {
      // Collects every member with a Hidden attribute, wherever that attribute sits in the list.
      if (a.name == "Hidden") hidden.push_back(m.name.str());
    }
  }
  EXPECT_EQ(hidden, std::vector<std::string>{"_CreateControls0"});
}

TEST(Window1Class, HandlesLayoutCreateControlsOpenAndCloseButNotCancelClose) {
  rt::Class* cls = Window1::Lookup();
  // Keyed by event index. Any index not in the map, CancelClose among them, must have a nil
  // handler.
  const std::map<size_t, rt::Code> handled = {
      {rt::kWindowLayout, rt::code(&Window1::Layout)},
      {rt::kWindowCreateControls, rt::code(&Window1::CreateControls)},
      {rt::kWindowOpen, rt::code(&Window1::Event_Open)},
      {rt::kWindowClose, rt::code(&Window1::Event_Close)},
  };
  // Window1 has exactly as many event entries as the runtime defines for windows.
  ASSERT_EQ(cls->events.size(), size_t(rt::kWindowEventCount));
  EXPECT_EQ(cls->events[rt::kWindowCancelClose].name, "CancelClose");
  for (size_t i = 0; i < cls->events.size(); ++i) {
    auto it = handled.find(i);
    EXPECT_EQ(cls->events[i].handler, it == handled.end() ? nullptr : it->second) << cls->events[i].name.str();
  }
  // Window1's events are a copy. Writing Window1's handlers must leave Window's Open entry nil.
  EXPECT_EQ(rt::Window::Lookup()->events[rt::kWindowOpen].handler, nullptr) << "Window's own table was changed";
}

TEST(Window1Class, DeclaresKindOfImageAsAWritableString) {
  rt::Class* cls = Window1::Lookup();
  const rt::PropertyRecord* kind = rt::RuntimeFindProperty(cls, "KindOfImage");
  ASSERT_NE(kind, nullptr);
  // KindOfImage is the one property Window1 adds, so it is the last record.
  EXPECT_EQ(kind, &cls->properties.back());
  // Stored in lowercase although it is looked up as "KindOfImage".
  EXPECT_EQ(kind->name, "kindofimage");
  EXPECT_EQ(kind->type, "s");
  EXPECT_EQ(kind->flags, 5u);
  // Window itself has no such property, so the lookup on Window1 cannot have found it through the
  // parent.
  EXPECT_EQ(rt::RuntimeFindProperty(rt::Window::Lookup(), "kindofimage"), nullptr);
}

TEST(Window1Class, ANewWindowHasNoImageKindAndReleasesTheOneItIsGiven) {
  // Both counts are taken before the block, so the window, the strings it read and its image kind
  // must all be gone when the block closes.
  const int64_t objects = rt::RuntimeLiveObjectCount();
  const int64_t strings = rt::RuntimeLiveStringCount();
  {
    // Made but not constructed: no window opens, only the instance and its Qt widget exist.
    auto window = rt::NewObject<rt::Window>(Window1::Lookup());
    const rt::PropertyRecord* kind = rt::RuntimeFindProperty(window->cls(), "kindofimage");
    ASSERT_NE(kind, nullptr);
    // The property's getter is called directly, with the record's field as the second argument, as
    // the runtime would call it.
    auto get = rt::as<rt::StringData*(rt::Object*, int32_t)>(kind->getter);
    // The returned string data is adopted, so it is released with the temporary. The string count
    // at the end then balances only if the window itself let go of its kind.
    EXPECT_TRUE(String::adopt(get(window.get(), int32_t(kind->field))).empty());

    // A design record entry: the name, one blank, a four-byte length with the most significant
    // byte first, then the bytes. Here the length is 0,0,0,3, followed by "png". The explicit
    // length 7 is needed because the leading zero bytes would otherwise end the literal.
    const std::string record = std::string("kindofimage ") + std::string("\0\0\0\x03png", 7);
    // Encoding::None keeps the record's bytes as they are, including the zero bytes of the length.
    rt::SetProperties(window.get(), String::fromBytes(record.data(), record.size(), rt::Encoding::None));
    EXPECT_EQ(String::adopt(get(window.get(), int32_t(kind->field))), "png");
  }
  EXPECT_EQ(rt::RuntimeLiveObjectCount(), objects);
  EXPECT_EQ(rt::RuntimeLiveStringCount(), strings) << "the window's exit routine did not release its image kind";
}

TEST(Window1Instance, OpensTheMainWindowOnceAndGivesItAgain) {
  Ref<rt::Window> first = Window1::Instance();
  // The second call must hand back the open window and not open another.
  Ref<rt::Window> second = Window1::Instance();
  ASSERT_TRUE(first);
  EXPECT_EQ(first.get(), second.get());
  EXPECT_EQ(first->cls(), Window1::Lookup());
  EXPECT_TRUE(first->isOpen());
  // Start-up's implicit window is registered under "Window1.Window1". The roads look the main
  // window up by the same key.
  EXPECT_EQ(rt::GetImplicitWindow(String("Window1.Window1")).get(), first.get());
  EXPECT_EQ(rt::WindowTitleGet(first.get(), 0), "Pictomere");
  // The window shows the one bar that MenuBar1::Instance keeps in its global.
  EXPECT_EQ(rt::WindowMenuBarGet(first.get(), 0).get(), MenuBar1::implicitInstance);
  // The menu-item accessors find the bar's items, each as its class.
  Ref<rt::MenuItem> quit = rt::CallVirtual(first.get(), Window1::kFileQuit);
  ASSERT_TRUE(quit);
  EXPECT_EQ(rt::MenuItemNameGet(quit.get(), 0), "FileQuit");
  Ref<rt::MenuItem> clear = rt::CallVirtual(first.get(), Window1::kEditClear);
  ASSERT_TRUE(clear);
  EXPECT_EQ(rt::MenuItemTextGet(clear.get(), 0), "&Delete");
}

// ==== plug-in entry points ====

int rowOf(std::string_view declaration) {
  // A linear scan of the declaration table. It gives -1 when no row holds the declaration.
  for (int row = 0; row < kPluginEntrypointCount; ++row) {
    if (kPluginDeclarations[row] == declaration) return row;
  }
  return -1;
}

TEST(PluginEntrypoints, TheTableHoldsSeventyOneDistinctDeclarations) {
  std::set<std::string> distinct;
  // Every row must hold a non-empty, non-null declaration.
  for (const char* d : kPluginDeclarations) {
    ASSERT_NE(d, nullptr);
    EXPECT_NE(std::string(d), "") << "an empty declaration";
    distinct.insert(d);
  }
  EXPECT_EQ(kPluginEntrypointCount, 71);
  // 71 rows and 71 distinct strings together mean no declaration appears twice.
  EXPECT_EQ(distinct.size(), 71u);
  // The rows the program calls by number hold the declarations it means.
  EXPECT_EQ(std::string(kPluginDeclarations[kImageWellImageSetRow]), "ImageWell.Image.Set");
  // rfind from position 0 returns 0 only on a prefix match. The row must therefore hold a
  // declaration starting with "EncodeBase64(", whatever its parameters.
  EXPECT_EQ(std::string(kPluginDeclarations[kEncodeBase64Row]).rfind("EncodeBase64(", 0), 0u);
}

TEST(PluginEntrypoints, StartUpFillsEachRowFromItsDeclarationAndLeavesTheRestNil) {
  // The table itself exists only after InitPluginEntrypoints has run in the environment.
  ASSERT_NE(plugin_entrypoints, nullptr);
  const int own = rowOf(kOwnEntryDeclaration);
  // Asserted first, so the row lookups below never index with -1.
  ASSERT_GE(own, 0);
  // The filling kept the routine registered beforehand, exactly, and did not replace it.
  EXPECT_EQ(plugin_entrypoints[own], rt::code(&ownPlacardValue));
  EXPECT_EQ(
      rt::CallPluginEntry<int32_t(rt::Object*, int32_t)>(plugin_entrypoints[own], kOwnEntryDeclaration, nullptr, 0),
      17);

  // The runtime serves the image well's picture; the program sets the logo through it.
  EXPECT_NE(plugin_entrypoints[kImageWellImageSetRow], nullptr);
  EXPECT_NE(plugin_entrypoints[rowOf("ImageWell.Image.Get")], nullptr);

  int nil = 0;
  // Walks every row once. It checks that the BevelButton rows are nil and counts how many rows are
  // nil in all.
  for (int row = 0; row < kPluginEntrypointCount; ++row) {
    if (std::string_view(kPluginDeclarations[row]).starts_with("BevelButton.")) {
      EXPECT_EQ(plugin_entrypoints[row], nullptr) << kPluginDeclarations[row];
    }
    if (!plugin_entrypoints[row]) ++nil;
  }
  EXPECT_GT(nil, 50) << "rows nobody serves stay nil";

  // A nil row raises an exception that names it instead of jumping to address zero.
  const int row = rowOf("BevelButton.Caption.Get");
  // raisedBy catches rt::Raised and gives nil if the call returned, so a nil row that returned
  // quietly would fail the assertion that follows.
  Ref<rt::Object> e = raisedBy([&] { rt::CallPluginEntry<void()>(plugin_entrypoints[row], kPluginDeclarations[row]); });
  ASSERT_TRUE(e);
  EXPECT_EQ(e->cls(), rt::RuntimeException::Lookup());
  EXPECT_NE(messageOf(e).find("BevelButton.Caption.Get"), std::string::npos) << messageOf(e);

  // Start-up goes on past the nil rows: the main window opens.
  EXPECT_TRUE(Window1::Instance()->isOpen());
}

TEST(PluginEntrypoints, TheBase64EncoderRowCallsTheRuntimesEncoder) {
  // Called the way the program calls it: through its row, by its declaration.
  rt::Code row = plugin_entrypoints[kEncodeBase64Row];
  ASSERT_NE(row, nullptr) << "start-up left the encoder's row nil";
  String encoded =
      rt::CallPluginEntry<String(String, int32_t)>(row, kPluginDeclarations[kEncodeBase64Row], String("Man"), 0);
  // The three bytes M, a, n are 0x4D, 0x61, 0x6E. As 24 bits they split into the six-bit groups
  // 19, 22, 5 and 46, which Base64 writes as T, W, F, u. Three bytes need no padding.
  EXPECT_EQ(encoded, "TWFu");
}

// ==== the exception routine ====

void returnsNormally(void* arg) { ++*static_cast<int*>(arg); }
// Raises an IOException with ENOENT for a path, so the test can check both the class and the error
// number.
void raisesIOException(void*) { rt::RaiseIOException(ENOENT, String("/tmp/missing.png")); }
// Raises an object that is not a RuntimeException. The routine must not catch such an object.
void raisesAPlainObject(void*) { rt::RuntimeRaiseException(rt::NewObject<rt::Object>(rt::ObjectClass())); }

// Compares the live-object count before and after each test, so an escaped exception whose
// reference is lost or doubled shows up as a count that does not balance.
class ExceptionRoutine : public ::testing::Test {
 protected:
  void SetUp() override { objects_ = rt::RuntimeLiveObjectCount(); }
  void TearDown() override { EXPECT_EQ(rt::RuntimeLiveObjectCount(), objects_) << "the call left objects alive"; }

 private:
  int64_t objects_ = 0;
};

TEST_F(ExceptionRoutine, GivesNilForARoutineThatReturns) {
  int calls = 0;
  // The routine is given the counter through its void* argument. Nil means nothing escaped, and
  // the count of 1 shows the routine ran once with that argument.
  rt::Object* escaped = CallFunctionWithExceptionHandling(reinterpret_cast<void*>(&returnsNormally), &calls);
  EXPECT_EQ(escaped, nullptr);
  EXPECT_EQ(calls, 1) << "the routine ran with its argument";
}

TEST_F(ExceptionRoutine, GivesBackTheRuntimeExceptionThatEscaped) {
  // The escaped exception is adopted, so the Ref takes over the reference the routine handed back.
  // A reference count of 1 shows there was exactly one, and the fixture's count shows that
  // releasing it frees the object.
  auto escaped =
      Ref<rt::Object>::adopt(CallFunctionWithExceptionHandling(reinterpret_cast<void*>(&raisesIOException), nullptr));
  ASSERT_TRUE(escaped);
  EXPECT_EQ(escaped->cls(), rt::IOException::Lookup());
  EXPECT_EQ(static_cast<rt::IOException*>(escaped.get())->errorNumber, ENOENT);
  EXPECT_EQ(escaped->refCount(), 1u) << "the caller owns the one reference";
}

TEST_F(ExceptionRoutine, PassesOnARaisedObjectThatIsNoRuntimeException) {
  try {
    // The expected path is that rt::Raised passes out of the routine to the catch below. If the
    // routine returns instead, the object it gave is unlocked first, so the fixture's count still
    // balances and only the FAIL reports the problem.
    rt::Object* escaped = CallFunctionWithExceptionHandling(reinterpret_cast<void*>(&raisesAPlainObject), nullptr);
    rt::RuntimeUnlockObject(escaped);
    FAIL() << "the object was swallowed";
  } catch (const rt::Raised& r) {
    ASSERT_TRUE(r.object());
    EXPECT_EQ(r.object()->cls(), rt::ObjectClass());
  }
}

// ==== operations the runtime cannot carry out here ====

// The vtable slot of that name on a class, for operations the tests reach by name.
template <class Fn>
rt::SlotId<Fn> slotNamed(rt::Class* cls, const char* name) {
  // Searches the whole vtable, inherited slots included, by slot name, and returns the first
  // match.
  for (size_t i = 0; i < cls->vtableLength; ++i) {
    if (cls->vtable[i].name == name) return {i};
  }
  ADD_FAILURE() << cls->name.str() << " has no operation " << name;
  // On a miss it records a failure and returns the table's length, an index past the last slot.
  return {cls->vtableLength};
}

// Were any of these to return as if done, its caller would wait for polls or drops that never
// come, or take bytes for text in an encoding. Each says instead that it is not available, and
// Qt is left refusing drops.
TEST(UnavailableOperations, RaiseARuntimeExceptionThatNamesThem) {
  // None of these objects is constructed or opened. Each is made only so that its class's slot can
  // be called.
  auto app = rt::NewObject<rt::Application>(rt::Application::Lookup());
  auto window = rt::NewObject<rt::Window>(rt::Window::Lookup());
  auto label = rt::NewObject<rt::Label>(rt::Label::Lookup());
  auto pollable = rt::NewObject<rt::Object>(rt::ObjectClass());
  // The Label's table serves for the control rows, so its slots are looked up by name on it.
  rt::Class* control = rt::Label::Lookup();
  using Accept = void(rt::Object*);
  using AcceptNamed = void(rt::Object*, const String&);
  // The app's own folder item, opened as a binary stream so the encoded read has real bytes to
  // refuse.
  Ref<rt::FolderItem> self = rt::AppFolderItemGetter(0);
  ASSERT_TRUE(self);
  Ref<rt::BinaryStream> stream = rt::BinaryStreamOpen(self.get(), false);

  // Pairs each call with the exact message its exception must carry; `what` names the row in a
  // failure.
  struct Row {
    const char* what;
    std::function<void()> call;
    const char* message;
  } const rows[] = {
      {"Application._AddPollableObject",
       [&] { rt::CallVirtual(app.get(), rt::ApplicationSlots::AddPollableObject, pollable.get()); },
       "Polling objects from the event loop is not available on this platform."},
      {"Application._RemovePollableObject",
       [&] { rt::CallVirtual(app.get(), rt::ApplicationSlots::RemovePollableObject, pollable.get()); },
       "Polling objects from the event loop is not available on this platform."},
      {"Window.AcceptTextDrop", [&] { rt::CallVirtual(window.get(), rt::WindowSlots::AcceptTextDrop); },
       "Accepting text drops is not available on this platform."},
      {"Window.AcceptPictureDrop", [&] { rt::CallVirtual(window.get(), rt::WindowSlots::AcceptPictureDrop); },
       "Accepting picture drops is not available on this platform."},
      {"Window.AcceptFileDrop",
       [&] { rt::CallVirtual(window.get(), rt::WindowSlots::AcceptFileDrop, String("image/png")); },
       "Accepting file drops is not available on this platform."},
      {"Window.AcceptRawDataDrop",
       [&] { rt::CallVirtual(window.get(), rt::WindowSlots::AcceptRawDataDrop, String("PNGf")); },
       "Accepting raw data drops is not available on this platform."},
      {"Label.AcceptTextDrop", [&] { rt::CallVirtual(label.get(), slotNamed<Accept>(control, "AcceptTextDrop")); },
       "Accepting text drops is not available on this platform."},
      {"Label.AcceptPictureDrop",
       [&] { rt::CallVirtual(label.get(), slotNamed<Accept>(control, "AcceptPictureDrop")); },
       "Accepting picture drops is not available on this platform."},
      {"Label.AcceptFileDrop",
       [&] { rt::CallVirtual(label.get(), slotNamed<AcceptNamed>(control, "AcceptFileDrop"), String("image/png")); },
       "Accepting file drops is not available on this platform."},
      {"Label.AcceptRawDataDrop",
       [&] { rt::CallVirtual(label.get(), slotNamed<AcceptNamed>(control, "AcceptRawDataDrop"), String("PNGf")); },
       "Accepting raw data drops is not available on this platform."},
      {"BinaryStream.Read in an encoding", [&] { rt::BinaryStreamRead(stream.get(), 4, pollable.get()); },
       "Reading bytes in a text encoding is not available on this platform."},
  };
  // Each row is run through raisedBy. It must raise exactly a RuntimeException, not a subclass,
  // with the message word for word.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Ref<rt::Object> e = raisedBy(row.call);
    ASSERT_TRUE(e) << "it returned as if it had been done";
    EXPECT_EQ(e->cls(), rt::RuntimeException::Lookup());
    EXPECT_EQ(messageOf(e), row.message);
  }
  // A count of 1 means only `pollable` holds the object. Neither the add nor the remove kept a
  // reference.
  EXPECT_EQ(pollable->refCount(), 1u) << "something kept the object it was refused";
  // The refused drop calls leave both the window's widget and its content refusing drops.
  EXPECT_FALSE(rt::WindowWidget(window.get())->acceptDrops());
  EXPECT_FALSE(rt::WindowContent(window.get())->acceptDrops());
  // Asserted first, so that the label's drop flag is never read through a nil widget.
  ASSERT_NE(label->widget(), nullptr);
  EXPECT_FALSE(label->widget()->acceptDrops());
  // Without an encoding the same stream reads its bytes as before.
  EXPECT_EQ(rt::BinaryStreamRead(stream.get(), 4, nullptr).str(), "\177ELF");
}

// ==== control events whose handlers take arguments ====

int32_t gWheel[4];
// The handlers store their last arguments in these globals, so the test can check what reached
// them.
String gKey;
bool wheelHandler(rt::Object*, int32_t x, int32_t y, int32_t dx, int32_t dy) {
  gWheel[0] = x;
  gWheel[1] = y;
  gWheel[2] = dx;
  gWheel[3] = dy;
  return true;
}
bool keyHandler(rt::Object*, const String& key) {
  gKey = key;
  // Answers true only for "q", so the runtime's answer shows whether the handler's own return
  // value was passed through.
  return key == "q";
}

TEST(ControlEvents, KeyDownAndMouseWheelReachTheirHandlerWithTheirArgumentsAndAnswer) {
  // Built once, so that repeated runs of this test reuse the one KeyedLabel class and do not build
  // it again.
  static rt::Class* cls = [] {
    rt::Class* c = rt::BuildClass({.name = "KeyedLabel", .super = rt::Label::Lookup()});
    // Only KeyedLabel's copy of the event table is changed; Label's own entries stay nil.
    c->events[rt::kRectKeyDown].handler = rt::code(&keyHandler);
    c->events[rt::kRectMouseWheel].handler = rt::code(&wheelHandler);
    return c;
  }();
  auto label = rt::NewObject<rt::Label>(cls);
  using KeyDown = bool(rt::Object*, const String&);
  using MouseWheel = bool(rt::Object*, int32_t, int32_t, int32_t, int32_t);
  // Each call gives back the handler's answer: true for "q" and false for "x". The global shows
  // that the key itself came through.
  EXPECT_TRUE(rt::CallVirtual(label.get(), slotNamed<KeyDown>(cls, "_KeyDown"), String("q")));
  EXPECT_EQ(gKey, "q");
  EXPECT_FALSE(rt::CallVirtual(label.get(), slotNamed<KeyDown>(cls, "_KeyDown"), String("x")));
  EXPECT_EQ(gKey, "x");
  // The four numbers arrive in order as x, y, dx and dy, the negative dx included.
  EXPECT_TRUE(rt::CallVirtual(label.get(), slotNamed<MouseWheel>(cls, "_MouseWheel"), 3, 4, -1, 120));
  EXPECT_EQ(std::vector<int32_t>(gWheel, gWheel + 4), (std::vector<int32_t>{3, 4, -1, 120}));
  // A control whose class handles neither answers no.
  auto plain = rt::NewObject<rt::Label>(rt::Label::Lookup());
  // The slot is found on KeyedLabel and used on a plain Label. This relies on KeyedLabel adding no
  // slots ahead of it. With no handler in Label's table, the answer is false.
  EXPECT_FALSE(rt::CallVirtual(plain.get(), slotNamed<KeyDown>(cls, "_KeyDown"), String("q")));
}

// ==== installed menu bars follow their items ====

// A design record entry: name, one blank, the value.
std::string textEntry(const std::string& name, const std::string& text) {
  // The length is written as four bytes, most significant first. "Cmd+R" has length 5 and gives
  // 0,0,0,5, then the five characters. An empty text gives four zero bytes and nothing after them.
  const auto n = uint32_t(text.size());
  const char length[] = {char(n >> 24), char(n >> 16), char(n >> 8), char(n)};
  return name + ' ' + std::string(length, 4) + text;
}
// A flag entry has no length field: the name, a blank, then a single byte, 1 for on and 0 for off.
std::string flagEntry(const std::string& name, bool on) { return name + ' ' + char(on ? 1 : 0); }
// Encoding::None keeps the entry bytes as they are, zero bytes included, for SetProperties to
// parse.
String record(const std::string& bytes) { return String::fromBytes(bytes.data(), bytes.size(), rt::Encoding::None); }

Ref<rt::MenuItem> newItem(const char* name, const char* text, const char* shortcut = "") {
  auto item = rt::NewObject<rt::MenuItem>(rt::MenuItem::Lookup());
  // Each item is constructed through its Constructor slot before its properties are set, as the
  // program makes its own items.
  rt::CallVirtual(item.get(), rt::MenuItemSlots::Constructor);
  rt::SetProperties(
      item.get(), record(textEntry("Name", name) + textEntry("Text", text) + textEntry("KeyboardShortcut", shortcut)));
  return item;
}

// What a Qt menu bar or menu shows, entry by entry: the name, the text with its "&", the
// shortcut, "off" when disabled, and a submenu's entries in brackets.
std::string shown(QWidget* list) {
  // Joins the entries with ", ". A separator shows as "-" with no name, so ToolsLine, whose text
  // is "-", appears only as "-".
  std::string out;
  for (QAction* a : list->actions()) {
    if (!out.empty()) out += ", ";
    if (a->isSeparator()) {
      out += "-";
      continue;
    }
    QMenu* menu = a->menu();
    // A submenu's entry is named by its QMenu's object name, not its action's, because that is
    // where the menu's name is found.
    out += (menu ? menu->objectName() : a->objectName()).toStdString() + " " + a->text().toStdString();
    // PortableText writes the control modifier as "Ctrl". That is why items given "Cmd+R" show
    // "Ctrl+R".
    if (!a->shortcut().isEmpty()) out += " " + a->shortcut().toString(QKeySequence::PortableText).toStdString();
    if (!a->isEnabled()) out += " off";
    // Recurses into the submenu, so "[]" marks a menu with no entries.
    if (menu) out += " [" + shown(menu) + "]";
  }
  return out;
}

// The bar SetUp builds. The item with text "-" shows as a separator, and "Cmd+R" is shown as
// "Ctrl+R".
constexpr const char* kToolsAsBuilt = "ToolsMenu &Tools [ToolsRun &Run Ctrl+R, -, ToolsStop S&top]";

// A bar of our own, installed as the program installs its bar: on the application object
// and on windows, here two of them.
class LiveMenuBar : public ::testing::Test {
 protected:
  void SetUp() override {
    // Counted before anything is made, so TearDown can demand that the bar, the items, the
    // application and both windows are all gone.
    objects_ = rt::RuntimeLiveObjectCount();
    bar_ = rt::NewObject<rt::MenuBar>(rt::MenuBar::Lookup());
    rt::CallVirtual(bar_.get(), rt::MenuItemSlots::Constructor);
    tools_ = newItem("ToolsMenu", "&Tools");
    rt::CallVirtual(bar_.get(), rt::MenuItemSlots::Append, tools_.get());
    run_ = newItem("ToolsRun", "&Run", "Cmd+R");
    rt::CallVirtual(tools_.get(), rt::MenuItemSlots::Append, run_.get());
    // These two items are held by `tools_` alone once the temporary Ref goes, so releasing the
    // menu must free them as well.
    rt::CallVirtual(tools_.get(), rt::MenuItemSlots::Append, newItem("ToolsLine", "-").get());
    rt::CallVirtual(tools_.get(), rt::MenuItemSlots::Append, newItem("ToolsStop", "S&top").get());

    app_ = rt::NewObject<rt::Application>(rt::Application::Lookup());
    rt::ApplicationMenuBarSet(app_.get(), 0, bar_.get());
    // Two windows get the same bar, never opened. Each change must then reach both of their Qt
    // bars.
    for (auto& w : windows_) {
      w = rt::NewObject<rt::Window>(rt::Window::Lookup());
      rt::WindowMenuBarSet(w.get(), 0, bar_.get());
    }
    // Checks only the first window. The parameterized tests compare both windows after their
    // change.
    ASSERT_EQ(shown(qtBar(0)), kToolsAsBuilt);
  }

  void TearDown() override {
    // Holders are dropped windows first, then the application, then the bar and the items, so that
    // the bar outlives everything it is installed on.
    windows_[0] = windows_[1] = nullptr;
    app_ = nullptr;
    bar_ = nullptr;
    tools_ = run_ = nullptr;
    // Makes Qt carry out the deletions it has queued with deleteLater now, before the live count
    // is compared.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(rt::RuntimeLiveObjectCount(), objects_) << "the bar, its items or a window outlived its holders";
  }

  // The Qt menu bar on window i's widget, the one the user would see.
  QMenuBar* qtBar(int i) const { return rt::WindowWidget(windows_[i].get())->menuBar(); }
  // Both windows show `want`.
  void expectShown(const std::string& want) const {
    EXPECT_EQ(shown(qtBar(0)), want) << "the first window";
    EXPECT_EQ(shown(qtBar(1)), want) << "the second window";
  }
  // Searches the whole bar by name, so it finds items inside the menus as well as the menus
  // themselves.
  Ref<rt::MenuItem> tool(const char* name) const {
    return rt::CallVirtual(bar_.get(), rt::MenuItemSlots::LookupByName, String(name));
  }

  Ref<rt::MenuBar> bar_;
  Ref<rt::MenuItem> tools_, run_;
  Ref<rt::Application> app_;
  Ref<rt::Window> windows_[2];

 private:
  int64_t objects_ = 0;
};

// One change to one item, named by `what`, with the text both windows must show after it.
struct ItemChange {
  const char* what;
  const char* item;
  std::function<void(rt::MenuItem*)> change;
  const char* shown;
};

// Google Test prints a parameter through PrintTo, so a failure names the case instead of dumping
// the struct's bytes.
void PrintTo(const ItemChange& c, std::ostream* os) { *os << c.what; }

class MenuItemChanges : public LiveMenuBar, public ::testing::WithParamInterface<ItemChange> {};

// The change is made and both windows are compared at once, with no event processing in between.
// The Qt bars must therefore follow within the call itself.
TEST_P(MenuItemChanges, ShowAtOnceOnEveryWindowThatShowsTheBar) {
  const ItemChange& c = GetParam();
  Ref<rt::MenuItem> item = tool(c.item);
  ASSERT_TRUE(item);
  c.change(item.get());
  expectShown(c.shown);
}

void setText(rt::MenuItem* item, const char* text) { rt::MenuItemTextSet(item, 0, String(text)); }
// Sets properties through a design record, as the program's mass setter does, rather than one
// setter at a time.
void applyRecord(rt::MenuItem* item, const std::string& entries) { rt::SetProperties(item, record(entries)); }

// The generator names each case after `what`, so each case shows up in a run as
// LiveMenuBar/MenuItemChanges.ShowAtOnceOnEveryWindowThatShowsTheBar/ followed by that word.
INSTANTIATE_TEST_SUITE_P(
    LiveMenuBar, MenuItemChanges,
    ::testing::Values(
        ItemChange{"Text", "ToolsRun", [](rt::MenuItem* i) { setText(i, "Run &Again"); },
                   "ToolsMenu &Tools [ToolsRun Run &Again Ctrl+R, -, ToolsStop S&top]"},
        ItemChange{"TextOfAMenu", "ToolsMenu", [](rt::MenuItem* i) { setText(i, "E&xtras"); },
                   "ToolsMenu E&xtras [ToolsRun &Run Ctrl+R, -, ToolsStop S&top]"},
        ItemChange{"ShortcutGiven", "ToolsStop",
                   [](rt::MenuItem* i) { rt::MenuItemKeyboardShortcutSet(i, 0, String("Cmd+Shift+T")); },
                   "ToolsMenu &Tools [ToolsRun &Run Ctrl+R, -, ToolsStop S&top Ctrl+Shift+T]"},
        ItemChange{"ShortcutTakenAway", "ToolsRun",
                   [](rt::MenuItem* i) { applyRecord(i, textEntry("KeyboardShortcut", "")); },
                   "ToolsMenu &Tools [ToolsRun &Run, -, ToolsStop S&top]"},
        ItemChange{"Disabled", "ToolsStop", [](rt::MenuItem* i) { applyRecord(i, flagEntry("Enabled", false)); },
                   "ToolsMenu &Tools [ToolsRun &Run Ctrl+R, -, ToolsStop S&top off]"},
        ItemChange{"MenuDisabled", "ToolsMenu", [](rt::MenuItem* i) { rt::MenuItemEnabledSet(i, 0, false); },
                   "ToolsMenu &Tools off [ToolsRun &Run Ctrl+R, -, ToolsStop S&top]"},
        ItemChange{"DisabledEntirely", "ToolsMenu",
                   [](rt::MenuItem* i) { rt::CallVirtual(i, rt::MenuItemSlots::DisableEntirely); },
                   "ToolsMenu &Tools off [ToolsRun &Run Ctrl+R off, -, ToolsStop S&top off]"},
        ItemChange{"EnabledAgain", "ToolsStop",
                   [](rt::MenuItem* i) {
                     rt::MenuItemEnabledSet(i, 0, false);
                     // Enable must undo the disabling just made, so the bar shows exactly as
                     // built.
                     rt::CallVirtual(i, rt::MenuItemSlots::Enable);
                   },
                   kToolsAsBuilt},
        ItemChange{"Renamed", "ToolsStop", [](rt::MenuItem* i) { applyRecord(i, textEntry("Name", "ToolsHalt")); },
                   "ToolsMenu &Tools [ToolsRun &Run Ctrl+R, -, ToolsHalt S&top]"},
        ItemChange{"SeveralAtOnce", "ToolsRun",
                   [](rt::MenuItem* i) {
                     // One record with three entries changes the text, the shortcut and the
                     // enabling in a single call. All three must show.
                     applyRecord(i, textEntry("Text", "&Go") + textEntry("KeyboardShortcut", "Cmd+G") +
                                        flagEntry("Enabled", false));
                   },
                   "ToolsMenu &Tools [ToolsRun &Go Ctrl+G off, -, ToolsStop S&top]"},
        ItemChange{"BecomesASeparator", "ToolsStop", [](rt::MenuItem* i) { setText(i, "-"); },
                   "ToolsMenu &Tools [ToolsRun &Run Ctrl+R, -, -]"},
        ItemChange{"SeparatorBecomesAnItem", "ToolsLine", [](rt::MenuItem* i) { setText(i, "&Pause"); },
                   "ToolsMenu &Tools [ToolsRun &Run Ctrl+R, ToolsLine &Pause, ToolsStop S&top]"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(LiveMenuBar, ItemsAddedAndRemovedShowAtOnce) {
  // The new item is appended after ToolsStop and must appear at the end of the Tools menu on both
  // windows.
  Ref<rt::MenuItem> clear = newItem("ToolsClear", "&Clear", "Cmd+K");
  rt::CallVirtual(tools_.get(), rt::MenuItemSlots::Append, clear.get());
  expectShown("ToolsMenu &Tools [ToolsRun &Run Ctrl+R, -, ToolsStop S&top, ToolsClear &Clear Ctrl+K]");

  // Index 0 puts ToolsFirst ahead of ToolsRun.
  rt::CallVirtual(tools_.get(), rt::MenuItemSlots::Insert, 0, newItem("ToolsFirst", "&First").get());
  expectShown(
      "ToolsMenu &Tools [ToolsFirst &First, ToolsRun &Run Ctrl+R, -, ToolsStop S&top, "
      "ToolsClear &Clear Ctrl+K]");

  // Removing ToolsStop by name, then index 0, which is now ToolsFirst, then closing ToolsClear
  // from the item itself, leaves Run and the separator.
  rt::CallVirtual(tools_.get(), rt::MenuItemSlots::RemoveNamed, String("ToolsStop"));
  rt::CallVirtual(tools_.get(), rt::MenuItemSlots::RemoveAt, 0);
  rt::CallVirtual(clear.get(), rt::MenuItemSlots::Close);
  expectShown("ToolsMenu &Tools [ToolsRun &Run Ctrl+R, -]");
  // The removed entry must be gone from the Qt object tree, not merely hidden.
  EXPECT_EQ(qtBar(0)->findChild<QAction*>("ToolsStop"), nullptr) << "a removed entry is still in the bar's tree";

  // An item that is given a child becomes a submenu, and a plain item again without it.
  Ref<rt::MenuItem> recent = newItem("ToolsRecentOne", "One");
  // Given a child, ToolsRun is shown as a submenu and without its shortcut. Once the child is
  // removed, the plain item returns with Ctrl+R.
  rt::CallVirtual(run_.get(), rt::MenuItemSlots::Append, recent.get());
  expectShown("ToolsMenu &Tools [ToolsRun &Run [ToolsRecentOne One], -]");
  rt::CallVirtual(run_.get(), rt::MenuItemSlots::RemoveItem, recent.get());
  expectShown("ToolsMenu &Tools [ToolsRun &Run Ctrl+R, -]");

  // A menu of the bar is a menu even while it is empty.
  rt::CallVirtual(bar_.get(), rt::MenuItemSlots::Append, newItem("HelpMenu", "&Help").get());
  expectShown("ToolsMenu &Tools [ToolsRun &Run Ctrl+R, -], HelpMenu &Help []");
  // Swap puts ViewMenu where ToolsMenu was, so the new menu keeps the old one's place ahead of
  // HelpMenu.
  rt::CallVirtual(bar_.get(), rt::MenuItemSlots::Swap, String("ToolsMenu"), newItem("ViewMenu", "&View").get());
  expectShown("ViewMenu &View [], HelpMenu &Help []");
}

TEST_F(LiveMenuBar, ABarInstalledFromAnotherShowsItsMenus) {
  Ref<rt::MenuBar> other = rt::NewObject<rt::MenuBar>(rt::MenuBar::Lookup());
  Ref<rt::MenuItem> file = newItem("FileMenu", "&File");
  rt::CallVirtual(other.get(), rt::MenuItemSlots::Append, file.get());
  rt::CallVirtual(file.get(), rt::MenuItemSlots::Append, newItem("FileQuit", "&Quit", "Cmd+Q").get());
  // Installs copies of the other bar's menus in place of the bar's own, on every window that shows
  // the bar.
  rt::CallVirtual(bar_.get(), rt::MenuItemSlots::InstallClone, other.get());
  expectShown("FileMenu &File [FileQuit &Quit Ctrl+Q]");
  // The copies are what the windows show now, and what they follow.
  setText(tool("FileQuit").get(), "&Exit");
  expectShown("FileMenu &File [FileQuit &Exit Ctrl+Q]");
}

TEST_F(LiveMenuBar, AnItemAddedLaterIsChosenLikeTheOthers) {
  // Static because the handler below is a lambda without captures, turned into a plain function
  // pointer. It is reset for each run.
  static int chosen = 0;
  chosen = 0;
  bool (*handler)(rt::Object*) = [](rt::Object*) {
    ++chosen;
    return true;
  };
  // The handler is registered on the second window by item name, before any item of that name
  // exists.
  rt::CallVirtual(windows_[1].get(), rt::WindowSlots::AddMenuHandler, String("ToolsAgain"),
                  reinterpret_cast<void*>(handler));
  rt::CallVirtual(tools_.get(), rt::MenuItemSlots::Append, newItem("ToolsAgain", "&Again").get());
  // The first entry of the second window's bar is the Tools menu, and the appended item is its
  // last action.
  QAction* again = qtBar(1)->actions().at(0)->menu()->actions().last();
  ASSERT_EQ(again->objectName(), "ToolsAgain");
  again->trigger();
  EXPECT_EQ(chosen, 1) << "the window's menu handler was not reached";
}

TEST_F(LiveMenuBar, AWindowGivenAnotherBarOrNoneNoLongerFollowsTheFirst) {
  Ref<rt::MenuBar> other = rt::NewObject<rt::MenuBar>(rt::MenuBar::Lookup());
  rt::CallVirtual(other.get(), rt::MenuItemSlots::Append, newItem("HelpMenu", "&Help").get());
  // The second window switches to another bar, while the application and the first window are
  // given none.
  rt::WindowMenuBarSet(windows_[1].get(), 0, other.get());
  rt::ApplicationMenuBarSet(app_.get(), 0, nullptr);
  rt::WindowMenuBarSet(windows_[0].get(), 0, nullptr);
  EXPECT_EQ(shown(qtBar(0)), "");
  setText(run_.get(), "&Go");
  rt::CallVirtual(tools_.get(), rt::MenuItemSlots::Append, newItem("ToolsMore", "&More").get());
  rt::CallVirtual(bar_.get(), rt::MenuItemSlots::Append, newItem("EditMenu", "&Edit").get());
  // With no bar, the first window shows nothing even after the old bar's items and menus change.
  // The second window shows only its new bar's Help menu.
  EXPECT_EQ(shown(qtBar(0)), "");
  EXPECT_EQ(shown(qtBar(1)), "HelpMenu &Help []");
  // Given the first bar again, a window shows it as it is now.
  rt::WindowMenuBarSet(windows_[0].get(), 0, bar_.get());
  EXPECT_EQ(shown(qtBar(0)),
            "ToolsMenu &Tools [ToolsRun &Go Ctrl+R, -, ToolsStop S&top, ToolsMore &More], "
            "EditMenu &Edit []");
}

// The program's own bar, installed on the main window by its Layout, follows a change made
// through the window's menu-item accessor and the mass setter.
TEST(ProgramMenuBar, FollowsAChangeMadeThroughTheWindowsItemAccessor) {
  // Uses the shared main window, so whatever this test changes, the later tests see.
  Ref<rt::Window> window = Window1::Instance();
  QMenuBar* bar = rt::WindowWidget(window.get())->menuBar();
  Ref<rt::MenuItem> clear = rt::CallVirtual(window.get(), Window1::kEditClear);
  ASSERT_TRUE(clear);
  // Restores the item's text and shortcut in a destructor. Even an early return from a failed
  // ASSERT leaves "&Delete" for the Qt menu-bar test that expects it.
  struct Restore {
    rt::MenuItem* item;
    ~Restore() { rt::SetProperties(item, record(textEntry("Text", "&Delete") + textEntry("KeyboardShortcut", ""))); }
  } restore{clear.get()};

  // "Cmd+E" given through the record is shown by Qt as Ctrl+E.
  rt::SetProperties(clear.get(), record(textEntry("Text", "&Erase") + textEntry("KeyboardShortcut", "Cmd+E")));
  QAction* shownClear = bar->findChild<QAction*>("EditClear");
  ASSERT_NE(shownClear, nullptr);
  EXPECT_EQ(shownClear->text(), "&Erase");
  EXPECT_EQ(shownClear->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_E));
}

// ==== the Qt menu bar of the main window ====

class QtMenuBar : public ::testing::Test {
 protected:
  void SetUp() override {
    // Opens the main window if no earlier test has, so the Qt window below is on screen whatever
    // the order of the tests.
    window_ = Window1::Instance();
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* main = qobject_cast<QMainWindow*>(w);
      // Matches a visible QMainWindow by the main window's title. Should several match, the last
      // one found wins.
      if (main && main->isVisible() && main->windowTitle() == "Pictomere") qtWindow_ = main;
    }
    ASSERT_NE(qtWindow_, nullptr) << "the main window is not on screen";
    bar_ = qtWindow_->findChild<QMenuBar*>();
    ASSERT_NE(bar_, nullptr);
  }

  // findChild searches the bar's whole object tree by object name, so items inside menus are found
  // as well.
  QMenu* menu(const char* name) const { return bar_->findChild<QMenu*>(name); }
  QAction* action(const char* name) const { return bar_->findChild<QAction*>(name); }

  Ref<rt::Window> window_;
  QMainWindow* qtWindow_ = nullptr;
  QMenuBar* bar_ = nullptr;
};

TEST_F(QtMenuBar, ShowsFileAndEditWithTheirItemsAndShortcuts) {
  QList<QAction*> menus = bar_->actions();
  // Exactly two entries on the bar, each of which must carry a menu.
  ASSERT_EQ(menus.size(), 2);
  EXPECT_EQ(menus[0]->text(), "&File");
  EXPECT_EQ(menus[1]->text(), "&Edit");
  ASSERT_NE(menus[0]->menu(), nullptr);
  EXPECT_EQ(menus[0]->menu()->objectName(), "FileMenu");
  EXPECT_EQ(menus[1]->menu()->objectName(), "EditMenu");

  QList<QAction*> file = menus[0]->menu()->actions();
  ASSERT_EQ(file.size(), 1);
  EXPECT_EQ(file[0]->objectName(), "FileQuit");
  EXPECT_EQ(file[0]->text(), "&Quit");
  EXPECT_EQ(file[0]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));

  struct Row {
    const char* name;  // "" for a separator
    QKeySequence shortcut;
  } const rows[] = {
      {"EditUndo", QKeySequence(Qt::CTRL | Qt::Key_Z)},
      {"", {}},
      {"EditCut", QKeySequence(Qt::CTRL | Qt::Key_X)},
      {"EditCopy", QKeySequence(Qt::CTRL | Qt::Key_C)},
      {"EditPaste", QKeySequence(Qt::CTRL | Qt::Key_V)},
      {"EditClear", {}},
      {"", {}},
      {"EditSelectAll", QKeySequence(Qt::CTRL | Qt::Key_A)},
  };
  QList<QAction*> edit = menus[1]->menu()->actions();
  ASSERT_EQ(edit.size(), qsizetype(std::size(rows)));
  int separators = 0;
  for (qsizetype i = 0; i < edit.size(); ++i) {
    SCOPED_TRACE(i);
    const Row& want = rows[i];
    // An empty name marks a separator row; its shortcut is not checked.
    bool separator = *want.name == '\0';
    EXPECT_EQ(edit[i]->isSeparator(), separator);
    separators += edit[i]->isSeparator();
    if (separator) continue;
    EXPECT_EQ(edit[i]->objectName(), want.name);
    // The shortcut is printed on failure, since a QKeySequence alone prints poorly.
    EXPECT_EQ(edit[i]->shortcut(), want.shortcut) << edit[i]->shortcut().toString().toStdString();
  }
  // Counts separators independently of the row table, so a row table and menu that both lost a
  // separator still fail.
  EXPECT_EQ(separators, 2);
  // The item's text keeps its "&", exactly as the program gave it.
  EXPECT_EQ(action("EditClear")->text(), "&Delete");
}

// A text field of its own window with the keyboard focus, the target of the Edit jobs.
class EditJobs : public QtMenuBar {
 protected:
  void SetUp() override {
    QtMenuBar::SetUp();
    // Stops if the base SetUp failed, so a missing main window does not go on to a focus wait.
    if (HasFatalFailure()) return;
    // A separate top-level widget. The Edit jobs act on whatever has the focus, not on the main
    // window.
    field_ = new QLineEdit;
    field_->setObjectName("testField");
    field_->show();
    field_->activateWindow();
    field_->setFocus();
    // Activation and focus arrive through events. The assertion waits for them, so a job is never
    // triggered while the focus is elsewhere.
    ASSERT_TRUE(processEventsUntil([&] { return QApplication::focusWidget() == field_; }))
        << "the text field never got the focus";
  }
  void TearDown() override { delete field_; }

  // The Edit menu's enabling as the user would see it when opening the menu.
  std::map<std::string, bool> enablingOnOpen() {
    QMenu* edit = menu("EditMenu");
    // Popping the menu up lets it set its items' enabling as it would for the user. The states are
    // read while it is shown.
    edit->popup(qtWindow_->mapToGlobal(QPoint(0, 0)));
    std::map<std::string, bool> enabled;
    for (QAction* a : edit->actions()) {
      if (!a->isSeparator()) enabled[a->objectName().toStdString()] = a->isEnabled();
    }
    // Hidden again. The parameterized test then checks that every item is enabled once the menu is
    // closed.
    edit->hide();
    return enabled;
  }

  QLineEdit* field_ = nullptr;
};

TEST_F(EditJobs, SelectAllThenCopyPutsTheFieldsTextOnTheClipboard) {
  const QString text = QStringLiteral("<img src=\"data:image/png;base64,iVBORw0KGgo=\">");
  field_->setText(text);
  // Deselected and the clipboard preset to other text, so that a Select All or a Copy that did
  // nothing fails.
  field_->deselect();
  QApplication::clipboard()->setText(QStringLiteral("something else"));
  action("EditSelectAll")->trigger();
  EXPECT_EQ(field_->selectedText(), text);
  action("EditCopy")->trigger();
  EXPECT_EQ(QApplication::clipboard()->text(), text);
  EXPECT_EQ(field_->text(), text) << "copying changed the field";
}

TEST_F(EditJobs, CutDeletePasteAndUndoChangeTheFocusedField) {
  field_->setText(QStringLiteral("alpha beta"));
  // Characters 0 to 5 are "alpha ". Cutting them leaves "beta" and puts "alpha " on the clipboard.
  field_->setSelection(0, 6);  // "alpha "
  action("EditCut")->trigger();
  EXPECT_EQ(field_->text(), "beta");
  EXPECT_EQ(QApplication::clipboard()->text(), "alpha ");

  // Selects all of "beta". Delete removes it without touching the clipboard.
  field_->setSelection(0, 4);
  action("EditClear")->trigger();
  EXPECT_EQ(field_->text(), "");
  EXPECT_EQ(QApplication::clipboard()->text(), "alpha ") << "Delete must not touch the clipboard";

  action("EditPaste")->trigger();
  EXPECT_EQ(field_->text(), "alpha ");

  // Undo takes back only the paste, so the field is empty again, not "beta".
  action("EditUndo")->trigger();
  EXPECT_EQ(field_->text(), "");
}

TEST_F(EditJobs, AJobThatDoesNotApplyDoesNothing) {
  field_->setText(QStringLiteral("read only"));
  field_->setReadOnly(true);
  field_->selectAll();
  QApplication::clipboard()->setText(QStringLiteral("clipboard"));
  // The field is read-only and fully selected. Cut, Paste and Delete must leave the text alone,
  // and Cut must not copy either, which the unchanged clipboard shows.
  action("EditCut")->trigger();
  action("EditPaste")->trigger();
  action("EditClear")->trigger();
  EXPECT_EQ(field_->text(), "read only");
  EXPECT_EQ(QApplication::clipboard()->text(), "clipboard");

  field_->setReadOnly(false);
  field_->deselect();
  // With nothing selected, Copy must leave the clipboard as it was.
  action("EditCopy")->trigger();  // nothing selected
  EXPECT_EQ(QApplication::clipboard()->text(), "clipboard");
}

// One field state and clipboard state, with the Edit items' expected enabling when the menu opens.
struct EnablingCase {
  const char* what;
  const char* text;
  bool readOnly;
  bool selectAll;
  bool typed;             // the text was typed, so that there is something to undo
  const char* clipboard;  // nullptr: an empty clipboard
  std::map<std::string, bool> expected;
};

class MenuEnabling : public EditJobs, public ::testing::WithParamInterface<EnablingCase> {};

TEST_P(MenuEnabling, ShowsWhichJobsApplyWhenTheMenuOpens) {
  const EnablingCase& c = GetParam();
  // Setting the text clears the line edit's undo history. A typed case therefore starts empty and
  // inserts the text, which leaves something to undo.
  field_->setText(c.typed ? "" : c.text);
  if (c.typed) field_->insert(c.text);
  field_->setReadOnly(c.readOnly);
  if (c.selectAll)
    field_->selectAll();
  else
    field_->deselect();
  if (c.clipboard)
    QApplication::clipboard()->setText(c.clipboard);
  else
    QApplication::clipboard()->clear();

  // Every one of the six items must match, since the maps are compared as wholes.
  EXPECT_EQ(enablingOnOpen(), c.expected);
  // Between showings every item is enabled again, so that its shortcut reaches the runtime.
  for (const char* name : {"EditUndo", "EditCut", "EditCopy", "EditPaste", "EditClear", "EditSelectAll"}) {
    EXPECT_TRUE(action(name)->isEnabled()) << name;
  }
}

// The arguments follow the menu's order, so each case below reads as Undo, Cut, Copy, Paste,
// Delete, Select All.
std::map<std::string, bool> enabling(bool undo, bool cut, bool copy, bool paste, bool clear, bool selectAll) {
  return {{"EditUndo", undo},   {"EditCut", cut},     {"EditCopy", copy},
          {"EditPaste", paste}, {"EditClear", clear}, {"EditSelectAll", selectAll}};
}

// In ReadOnlySelected, for example, only Copy and Select All apply: the selection can be copied
// but not cut or deleted, and the clipboard's "x" cannot be pasted into a read-only field.
INSTANTIATE_TEST_SUITE_P(QtMenuBar, MenuEnabling,
                         ::testing::Values(EnablingCase{"EmptyField", "", false, false, false, nullptr,
                                                        enabling(false, false, false, false, false, false)},
                                           EnablingCase{"TextNoSelection", "abc", false, false, false, nullptr,
                                                        enabling(false, false, false, false, false, true)},
                                           EnablingCase{"TextSelected", "abc", false, true, false, nullptr,
                                                        enabling(false, true, true, false, true, true)},
                                           EnablingCase{"ClipboardHasText", "abc", false, false, false, "x",
                                                        enabling(false, false, false, true, false, true)},
                                           EnablingCase{"Typed", "abc", false, false, true, nullptr,
                                                        enabling(true, false, false, false, false, true)},
                                           EnablingCase{"ReadOnlySelected", "abc", true, true, false, "x",
                                                        enabling(false, false, true, false, false, true)}),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace

int main(int argc, char** argv) {
  // Made before Google Test reads the arguments, so Qt takes out its own options first. Every test
  // and the start-up environment then run inside this one application.
  QApplication qt(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new StartUp);
  // Google Test owns the environment registered above and runs its SetUp before the first test.
  return RUN_ALL_TESTS();
}

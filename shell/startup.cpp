/*
 * Runs the process from start to end. The runtime is initialized, the runtime's and the program's
 * class records are registered, Main runs, and global tables are torn down in finalize. Main
 * installs an exception helper, hands Startup to the framework and runs the runtime loop,
 * reporting any exception that escapes as unhandled. Startup resolves plugin entry points, creates
 * the App object with MenuBar1's instance as its menu bar, and makes the default window.
 */
#include "shell/startup.h"

#include "runtime/core/delegate.h"
#include "runtime/core/exceptions.h"
#include "runtime/core/plugins.h"
#include "runtime/ui/application.h"
#include "runtime/ui/control.h"
#include "runtime/ui/menu.h"
#include "runtime/ui/window.h"
#include "shell/app.h"
#include "shell/menu_bar1.h"
#include "window/radio_button1.h"
#include "window/window1.h"

using rt::Ref;
using rt::String;

// Parallel to kPluginDeclarations: entry i holds whatever the runtime finds for declaration i, so
// the two must stay in the same order.
rt::Code* plugin_entrypoints = nullptr;

// Each string is looked up by the runtime as given, and its position is the entry point's index.
const char* const kPluginDeclarations[kPluginEntrypointCount] = {
    "_",
    "BevelButton.DeleteAllRows",
    "BevelButton.AddRow(text As String)",
    "BevelButton.AddSeparator",
    "BevelButton.RemoveRow(row As Integer)",
    "BevelButton.InsertRow(row As Integer, text As String)",
    "BevelButton.List(row As Integer) As String",
    "BevelButton.addActionNotificationReceiver(receiver As actionNotificationReceiver)",
    "BevelButton.removeActionNotificationReceiver(receiver As actionNotificationReceiver)",
    "BevelButton.List(row As Integer) As String.Set",
    "BevelButton.Caption.Get",
    "BevelButton.Caption.Set",
    "BevelButton.CaptionAlign.Get",
    "BevelButton.CaptionAlign.Set",
    "BevelButton.CaptionPlacement.Get",
    "BevelButton.CaptionPlacement.Set",
    "BevelButton.CaptionDelta.Get",
    "BevelButton.CaptionDelta.Set",
    "BevelButton.Icon.Get",
    "BevelButton.Icon.Set",
    "BevelButton.IconAlign.Get",
    "BevelButton.IconAlign.Set",
    "BevelButton.IconDX.Get",
    "BevelButton.IconDX.Set",
    "BevelButton.IconDY.Get",
    "BevelButton.IconDY.Set",
    "BevelButton.Bevel.Get",
    "BevelButton.Bevel.Set",
    "BevelButton.HasMenu.Get",
    "BevelButton.HasMenu.Set",
    "BevelButton.HasBackColor.Get",
    "BevelButton.HasBackColor.Set",
    "BevelButton.BackColor.Get",
    "BevelButton.BackColor.Set",
    "BevelButton.TextColor.Get",
    "BevelButton.TextColor.Set",
    "BevelButton.Value.Get",
    "BevelButton.Value.Set",
    "BevelButton.MenuValue.Get",
    "BevelButton.MenuValue.Set",
    "BevelButton.ButtonType.Get",
    "BevelButton.ButtonType.Set",
    "BevelButton.AcceptFocus.Get",
    "BevelButton.AcceptFocus.Set",
    "BevelButton.TextFont.Get",
    "BevelButton.TextFont.Set",
    "BevelButton.TextSize.Get",
    "BevelButton.TextSize.Set",
    "BevelButton.TextUnit.Get",
    "BevelButton.TextUnit.Set",
    "BevelButton.Bold.Get",
    "BevelButton.Bold.Set",
    "BevelButton.Italic.Get",
    "BevelButton.Italic.Set",
    "BevelButton.Underline.Get",
    "BevelButton.Underline.Set",
    "UpDownArrows.AcceptFocus.Get",
    "UpDownArrows.AcceptFocus.Set",
    "Placard.Value.Get",
    "Placard.Value.Set",
    "PopupArrow.Facing.Get",
    "PopupArrow.Facing.Set",
    "DisclosureTriangle.Value.Get",
    "DisclosureTriangle.Value.Set",
    "DisclosureTriangle.Facing.Get",
    "DisclosureTriangle.Facing.Set",
    "DisclosureTriangle.AcceptFocus.Get",
    "DisclosureTriangle.AcceptFocus.Set",
    "ImageWell.Image.Get",
    "ImageWell.Image.Set",
    "EncodeBase64(data As String, lineWrap As Integer = 76) As String",
};

// RuntimeInit must come first and finalize must come before RuntimeExit, whose result becomes the
// process's return value.
int RunProcess() {
  rt::RuntimeInit();
  initialize();
  Main();
  finalize();
  return rt::RuntimeExit();
}

void initialize() {
  // The runtime's classes first (their order carries no meaning; the window-support list is
  // set up third), then the program's own.
  rt::Application::Lookup();
  rt::Window::Lookup();
  rt::WindowSupportWindowsInit();
  rt::MenuItem::Lookup();
  rt::MenuBar::Lookup();
  rt::QuitMenuItem::Lookup();
  rt::Control::Lookup();
  rt::RectControl::Lookup();
  rt::Delegate::Lookup();
  rt::RuntimeException::Lookup();
  rt::NilObjectException::Lookup();
  rt::IOException::Lookup();
  // Each ctblinit returns at once if its class is already built, so a repeated call does nothing.
  App::ctblinit();
  Window1::ctblinit();
  Window1RadioButton1::ctblinit();
  MenuBar1::ctblinit();
}

// Wraps func in a strong delegate and calls it with arg. A RuntimeException raised inside is
// returned as a reference the caller now owns, any other Raised object is rethrown, and nullptr
// means the call returned normally.
rt::Object* CallFunctionWithExceptionHandling(void* func, void* arg) {
  auto routine = rt::CreateDelegate(rt::code(&rt::DelegateInvoke<void, void*>), reinterpret_cast<rt::Code>(func), nullptr,
                                    String("( Ptr )"), rt::kDelegateStrong);
  try {
    if (!routine) rt::RaiseNilObjectException();
    rt::DelegateInvoke<void, void*>(routine.get(), arg);
  } catch (const rt::Raised& raised) {
    if (!rt::RuntimeIsA(raised.object().get(), rt::RuntimeException::Lookup())) throw;
    return Ref<rt::Object>(raised.object()).leak();
  }
  return nullptr;
}

// The runtime's result is discarded.
void UnhandledException(rt::Object* exception) { (void)rt::RuntimeUnhandledException(exception); }

void StartFramework() {
  {
    // Only the code pointer is handed on; the delegate's Ref is released at the end of the block.
    auto helper = rt::CreateDelegate(rt::code(&rt::DelegateInvoke<rt::Object*, void*, void*>),
                                     rt::code(&CallFunctionWithExceptionHandling), nullptr,
                                     String("( Ptr, Ptr ) as Object"), rt::kDelegateStrong);
    rt::RuntimeSetExceptionHelper(helper->code);
  }
  {
    auto startup = rt::CreateDelegate(rt::code(&rt::DelegateInvoke<void>), rt::code(&Startup), nullptr, String("(  )"),
                                      rt::kDelegateStrong);
    rt::RunFrameworkInitialization(startup->code);
  }
}

// std::bad_alloc must be caught before std::exception, which it derives from, or its memory
// message would never be used.
void Main() {
  try {
    StartFramework();
    rt::RuntimeRun();
  } catch (const rt::Raised& raised) {
    UnhandledException(raised.object().get());
  } catch (const std::bad_alloc&) {
    UnhandledException(rt::NewException(rt::RuntimeException::Lookup(), String("There is not enough memory.")).get());
  } catch (const std::exception& e) {
    UnhandledException(rt::NewException(rt::RuntimeException::Lookup(), String(e.what())).get());
  }
}

// Plugin entry points are resolved before the app exists, and the app and its menu bar are set up
// before the default window is made.
void Startup() {
  rt::RuntimeInitExternalClasses();
  InitPluginEntrypoints();
  InitFileTypes();
  NewAppInstance();
  ApplicationAddMenuHandlers();
  MakeDefaultView();
}

void InitPluginEntrypoints() {
  // The table has kPluginEntrypointCount rows, one lookup per declaration, including row 0.
  plugin_entrypoints = rt::RuntimeAllocatePluginEntrypointsTable(kPluginEntrypointCount);
  for (int row = 0; row < kPluginEntrypointCount; ++row) {
    plugin_entrypoints[row] = rt::RuntimeLookupPluginEntrypoint(String(kPluginDeclarations[row]));
  }
}

void InitFileTypes() {}

// Creating the app through App's class and calling kConstructorSlot runs App::Constructor. The
// inner block releases this function's menu bar reference right after it is handed to the app.
void NewAppInstance() {
  auto app = rt::NewObject<rt::Application>(App::Lookup());
  rt::CallVirtual(app.get(), App::kConstructorSlot);
  {
    Ref<rt::MenuBar> bar = MenuBar1::Instance();
    rt::ApplicationMenuBarSet(app.get(), 0, bar.get());
  }
  rt::RuntimeRegisterAppObject(app.get());
}

void ApplicationAddMenuHandlers() {}

// The returned reference is discarded at once.
void MakeDefaultView() { (void)Window1::Instance(); }

void finalize() {
  rt::WindowSupportDirtyWindowsExit();
  rt::WindowSupportWindowsExit();
  rt::IntrospectionArrayInfoMapExit();
  rt::IntrospectionClassInfoFQNToRefMapExit();
  rt::IntrospectionClassInfoRefMapExit();
  rt::ImplicitWindowListExit();
  // The menu bar's global reference is released last, after the window and introspection tables.
  MenuBar1::implicitInstanceExit();
}

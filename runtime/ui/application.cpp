/*
 * Holds the application object's class, its built-in operations and the runtime's life cycle, with
 * all process state kept in one Runtime record reached through rt(). RuntimeInit sets signal
 * handling and registers the plug-ins once, and RunFrameworkInitialization makes a Qt application
 * when none exists and then calls the startup routine. RuntimeRegisterAppObject stores the
 * Application, and RuntimeRun raises its Open, runs the event loop unless Quit came first, then
 * raises Close. RuntimeExit turns the quit code and any unhandled exception into the exit status
 * and destroys the Qt application only if this code made it. The window lists and introspection
 * maps live in the same record, and the shutdown empties them through the Exit functions.
 */
#include "runtime/ui/application.h"

#include <QApplication>
#include <QThread>
#include <algorithm>
#include <csignal>
#include <map>
#include <memory>

#include "runtime/core/builder.h"
#include "runtime/core/delegate.h"
#include "runtime/core/exceptions.h"
#include "runtime/ui/dispatch.h"
#include "runtime/ui/lifecycle_internal.h"
#include "runtime/ui/menu.h"
#include "runtime/ui/window.h"

namespace rt {

// Registers the runtime's plug-in code; defined with the plug-ins.
void RegisterBuiltInPlugins();

namespace {

// ownApplication is set only when RunFrameworkInitialization created the QApplication, so
// RuntimeExit never deletes one that something else made. unhandled, once set, makes a zero exit
// status nonzero.
struct Runtime {
  bool initialised = false;
  Code exceptionHelper = nullptr;
  QApplication* ownApplication = nullptr;
  Ref<Application> app;
  bool quitRequested = false;
  int32_t quitCode = 0;
  bool unhandled = false;
  // Module globals.
  std::unique_ptr<std::vector<Ref<Window>>> windows;  // WindowSupport.Windows: open windows
  std::vector<Ref<Window>> dirtyWindows;              // WindowSupport.mDirtyWindows
  std::vector<Ref<Window>> implicitWindows;           // _mImplicitWindowList
  std::map<std::string, Ref<Object>> arrayInfo;       // Introspection.ArrayInfo.mArrayMap
  std::map<std::string, Ref<Object>> classByName;     // Introspection.ClassInfo.sClassFQNToRefMap
  std::map<Class*, Ref<Object>> classByRef;           // Introspection.ClassInfo.sClassRefMap
};

// Made on first call, so every caller gets the same record whenever it first asks.
Runtime& rt() {
  static Runtime* r = new Runtime;  // lives until the process ends; its contents are released by the shutdown
  return *r;
}

// Only nil is checked; there is no type check, so callers must already know the object is an
// Application.
Application* application(Object* o) {
  if (!o) RaiseNilObjectException();
  return static_cast<Application*>(o);
}

// A missing handler makes the event a no-op rather than an error.
void raiseAppEvent(Object* app, size_t index) {
  if (Code h = RuntimeEventHandler(app, index)) as<void(Object*)>(h)(app);
}

void slotNewDocument(Object* self) { raiseAppEvent(self, kAppNewDocument); }
void slotOpenDocument(Object* self, Object* item) {
  if (Code h = RuntimeEventHandler(self, kAppOpenDocument)) as<void(Object*, Object*)>(h)(self, item);
}
// A negative wait becomes 0, so processEvents handles what is pending without waiting.
void slotDoEvents(Object*, int32_t milliseconds) {
  QCoreApplication::processEvents(QEventLoop::AllEvents, milliseconds < 0 ? 0 : milliseconds);
}
void slotAddMenuHandler(Object*, const String&, void*) {
  RaiseUnsupported("Application menu handlers outside a window's menu bar");
}
// Nothing here can be polled: an object handed over would wait forever for a poll.
void slotAddPollable(Object*, Object*) { RaiseUnsupported("Polling objects from the event loop"); }
void slotRemovePollable(Object*, Object*) { RaiseUnsupported("Polling objects from the event loop"); }
void slotAddTrayItem(Object*, Object*) { RaiseUnsupported("Tray items"); }
void slotRemoveTrayItem(Object*, Object*) { RaiseUnsupported("Tray items"); }
void slotYield(Object*) { QThread::yieldCurrentThread(); }
// Negative times are clamped before the unsigned conversion: -1 would otherwise become 4294967295
// ms, about 49 days of sleep.
void slotSleep(Object*, int32_t ms) { QThread::msleep(ms < 0 ? 0 : unsigned(ms)); }
void slotDoSingleEvent(Object*) { QCoreApplication::processEvents(QEventLoop::AllEvents); }
void slotEnableMenuItems(Object* self) { raiseAppEvent(self, kAppEnableMenuItems); }
void slotCallOpen(Object* self) { raiseAppEvent(self, kAppOpen); }
// Reports every command as not handled here.
bool slotHandleMenuCommand(Object*, Object*) { return false; }
Ref<Object> slotLoadPictureFromBundle(Object*, const String&) {
  RaiseUnsupported("Loading a picture from the bundle by name");
}
Ref<Object> slotLoadBundleSound(Object*, const String&) { RaiseUnsupported("Sounds"); }
// Nil: no dependencies are listed.
Ref<Object> slotDependencyList(Object*) { return nullptr; }

// The introspection object GetTypeInfo hands out, with one string property FullName read straight
// from the field. Its class is built once, on first lookup.
class TypeInfo : public Object {
 public:
  static Class* Lookup() {
    static Class* c = BuildClass({.name = "Introspection.TypeInfo",
                                  .super = ObjectClass(),
                                  .construct = ConstructNative<TypeInfo>,
                                  .nativeSize = sizeof(TypeInfo),
                                  .properties = {FieldProperty<&TypeInfo::fullName>("FullName", "s")}});
    return c;
  }
  String fullName;
};

}  // namespace

// Operations are listed in the order of the ApplicationSlots numbers (NewDocument 0 to
// DependencyList 16), and events in the order of ApplicationEvent (Open 0 to CancelClose 9); keep
// each list in step with its numbering when changing it.
Class* Application::Lookup() {
  static Class* c = BuildClass({
      .name = "Application",
      .super = ObjectClass(),
      .construct = ConstructNative<Application>,
      .nativeSize = sizeof(Application),
      .operations = {{"NewDocument", code(&slotNewDocument)},
                {"OpenDocument", code(&slotOpenDocument)},
                {"DoEvents", code(&slotDoEvents)},
                {"_AddMenuHandler", code(&slotAddMenuHandler)},
                {"_AddPollableObject", code(&slotAddPollable)},
                {"_RemovePollableObject", code(&slotRemovePollable)},
                {"AddTrayItem", code(&slotAddTrayItem)},
                {"RemoveTrayItem", code(&slotRemoveTrayItem)},
                {"YieldToNextThread", code(&slotYield)},
                {"SleepCurrentThread", code(&slotSleep)},
                {"_DoSingleEvent", code(&slotDoSingleEvent)},
                {"_EnableMenuItems", code(&slotEnableMenuItems)},
                {"_CallOpen", code(&slotCallOpen)},
                {"_HandleMenuCommand", code(&slotHandleMenuCommand)},
                {"_LoadPictureFromBundle", code(&slotLoadPictureFromBundle)},
                {"_LoadBundleSound", code(&slotLoadBundleSound)},
                {"__DependencyList", code(&slotDependencyList)}},
      .events = {{"Open", "( )"},
                 {"Close", "( )"},
                 {"EnableMenuItems", "( )"},
                 {"NewDocument", "( )"},
                 {"OpenDocument", "( item As FolderItem )"},
                 {"HandleAppleEvent", "( theEvent As AppleEvent, eventClass As String, eventID As String ) As Boolean"},
                 {"Activate", "( )"},
                 {"Deactivate", "( )"},
                 {"UnhandledException", "( error As RuntimeException ) As Boolean"},
                 {"CancelClose", "( ) As Boolean"}},
      .properties = {{"MenuBar", "o<MenuBar>", code(&ApplicationMenuBarGet), code(&ApplicationMenuBarSet)}},
  });
  return c;
}

// Nil clears the menu bar. Any other object that is not a MenuBar raises before the application
// itself is checked for nil.
void ApplicationMenuBarSet(Object* app, int32_t, Object* menuBar) {
  if (menuBar && !RuntimeIsA(menuBar, MenuBar::Lookup())) RaiseRuntimeException("Application.MenuBar needs a MenuBar.");
  application(app)->menuBar = Ref<MenuBar>::retain(static_cast<MenuBar*>(menuBar));
}

Ref<MenuBar> ApplicationMenuBarGet(Object* app, int32_t) { return application(app)->menuBar; }

// ---- life cycle ----

void RuntimeInit() {
  Runtime& r = rt();
  // Later calls return at once, so signals and plug-ins are set up only once.
  if (r.initialised) return;
  r.initialised = true;
  RuntimeStackCheck();  // records where the stack begins
  // A pipe whose reader has gone, or a file past the size limit, must fail the write that
  // meets it (EPIPE, EFBIG) and be reported, not end the program.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  RegisterBuiltInPlugins();
}

void RuntimeSetExceptionHelper(Code helper) { rt().exceptionHelper = helper; }
Code ExceptionHelper() { return rt().exceptionHelper; }

void RunFrameworkInitialization(Code startup) {
  Runtime& r = rt();
  // argc and argv are static because QApplication keeps referring to them for as long as it lives.
  if (!QApplication::instance()) {
    static int argc = 1;
    static char name[] = "pictomere";
    static char* argv[] = {name, nullptr};
    r.ownApplication = new QApplication(argc, argv);
  }
  QApplication::setQuitOnLastWindowClosed(false);  // closing a window quits only if the program says so
  // A nil startup raises only after the Qt application has been made.
  if (!startup) RaiseNilObjectException();
  as<void()>(startup)();
}

void RuntimeInitExternalClasses() {
  // The runtime's plug-in classes register on first lookup; their entry points are ready.
  RegisterBuiltInPlugins();
}

void RuntimeRegisterAppObject(Object* app) {
  // Replaces any earlier application object; the new one is retained.
  if (!RuntimeIsA(app, Application::Lookup())) RaiseRuntimeException("The application object must be an Application.");
  rt().app = Ref<Application>::retain(static_cast<Application*>(app));
}

Ref<Application> RuntimeAppObject() { return rt().app; }

void RuntimeRun() {
  Runtime& r = rt();
  if (!QApplication::instance()) RaiseRuntimeException("The event loop needs the application to be initialised.");
  // Open goes through the CallOpen slot, so an override of _CallOpen runs. The local copy keeps
  // the application alive even if the handler clears or replaces the registered one.
  if (r.app) {
    auto app = r.app;
    RuntimeDispatch([&] { CallVirtual(app.get(), ApplicationSlots::CallOpen); });
  }
  // The loop is skipped when Quit was called during Open: QCoreApplication::exit has no effect on
  // a loop that starts later, so exec would otherwise run on.
  if (!r.quitRequested) QApplication::exec();
  // Close is raised after the loop ends, and only if an application object is still registered.
  if (r.app) {
    auto app = r.app;
    RuntimeDispatch([&] { raiseAppEvent(app.get(), kAppClose); });
  }
}

bool RuntimeAppHandlesException(Object* exception) {
  Ref<Application> app = rt().app;
  if (!app) return false;
  Code h = RuntimeEventHandler(app.get(), kAppUnhandledException);
  // True only when a handler exists and it returns true; with no application object or no handler
  // the exception counts as not handled.
  return h && as<bool(Object*, Object*)>(h)(app.get(), exception);
}

bool RuntimeUnhandledException(Object* exception) {
  Runtime& r = rt();
  if (RuntimeAppHandlesException(exception)) return true;
  // Recorded so that RuntimeExit can turn a zero status into 1.
  r.unhandled = true;
  ReportException(exception);
  return false;
}

// The code is kept for RuntimeExit, and quitRequested also stops RuntimeRun from entering a loop
// that has not started yet.
void Quit(int32_t code) {
  Runtime& r = rt();
  r.quitRequested = true;
  r.quitCode = code;
  QCoreApplication::exit(code);
}

bool RuntimeQuitRequested() { return rt().quitRequested; }

int32_t RuntimeExit() {
  Runtime& r = rt();
  int32_t status = r.quitCode;
  // For example, Quit(0) after an unhandled exception gives 1, while Quit(3) stays 3.
  if (r.unhandled && status == 0) status = 1;
  // The application object is released while the Qt application still exists.
  r.app = nullptr;
  if (r.ownApplication) {
    // Objects queued for deferred deletion are deleted now, while the QApplication they may rely
    // on is still alive.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete r.ownApplication;
    r.ownApplication = nullptr;
  }
  return status;
}

// Searches in insertion order and returns the first open window whose class name matches. Closed
// windows stay in the list and are skipped.
Ref<Window> GetImplicitWindow(const String& className) {
  for (auto& w : rt().implicitWindows) {
    if (w->isOpen() && w->cls()->name == className) return w;
  }
  return nullptr;
}

// ---- module globals ----

void WindowSupportWindowsInit() { rt().windows = std::make_unique<std::vector<Ref<Window>>>(); }
bool WindowSupportInitialized() { return rt().windows != nullptr; }

// Makes the list on first use. Adding a window already there does nothing, so each window is
// retained once.
void WindowSupportAdd(Window* w) {
  Runtime& r = rt();
  if (!r.windows) WindowSupportWindowsInit();
  for (auto& x : *r.windows) {
    if (x.get() == w) return;
  }
  r.windows->push_back(Ref<Window>::retain(w));
}

// Does nothing before the list exists; otherwise every entry for the window is removed and
// released.
void WindowSupportRemove(Window* w) {
  Runtime& r = rt();
  if (!r.windows) return;
  auto& v = *r.windows;
  v.erase(std::remove_if(v.begin(), v.end(), [w](const Ref<Window>& x) { return x.get() == w; }), v.end());
}

// The pointers are not retained: each stays valid only while the list still holds its window.
std::vector<Window*> OpenWindows() {
  std::vector<Window*> out;
  if (rt().windows) {
    for (auto& w : *rt().windows) out.push_back(w.get());
  }
  return out;
}

void ImplicitWindowAdd(Window* w) {
  for (auto& x : rt().implicitWindows) {
    if (x.get() == w) return;
  }
  rt().implicitWindows.push_back(Ref<Window>::retain(w));
}

// Removing first and then re-adding means marking a window dirty twice keeps one entry, moved to
// the end.
void DirtyWindowsSet(Window* w, bool dirty) {
  auto& v = rt().dirtyWindows;
  v.erase(std::remove_if(v.begin(), v.end(), [w](const Ref<Window>& x) { return x.get() == w; }), v.end());
  if (dirty) v.push_back(Ref<Window>::retain(w));
}

size_t WindowSupportWindowCount() { return rt().windows ? rt().windows->size() : 0; }
size_t ImplicitWindowCount() { return rt().implicitWindows.size(); }

// Each exit takes the global's contents out first, so that what a released object does on
// its way out finds the global already empty.
void WindowSupportDirtyWindowsExit() { auto gone = std::move(rt().dirtyWindows); }
// Moving the pointer out leaves null behind, so WindowSupportInitialized reports false afterwards.
void WindowSupportWindowsExit() { auto gone = std::move(rt().windows); }
void IntrospectionArrayInfoMapExit() { auto gone = std::move(rt().arrayInfo); }
void IntrospectionClassInfoFQNToRefMapExit() { auto gone = std::move(rt().classByName); }
void IntrospectionClassInfoRefMapExit() { auto gone = std::move(rt().classByRef); }
void ImplicitWindowListExit() { auto gone = std::move(rt().implicitWindows); }

// operator[] inserts an empty slot for a class not seen before, and the new TypeInfo fills it. The
// same object is also stored under the class name, so any number of objects of one class share one
// TypeInfo.
Ref<Object> GetTypeInfo(Object* o) {
  if (!o) RaiseNilObjectException();
  Runtime& r = rt();
  auto& slot = r.classByRef[o->cls()];
  if (!slot) {
    auto info = NewObject<TypeInfo>(TypeInfo::Lookup());
    info->fullName = o->cls()->name;
    slot = info;
    r.classByName[o->cls()->name.str()] = info;
  }
  return slot;
}

}  // namespace rt

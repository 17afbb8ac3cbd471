// The application object and the runtime's life cycle.
#pragma once

#include "runtime/core/class.h"
#include "runtime/core/object.h"
#include "runtime/core/string.h"

namespace rt {

class MenuBar;
class Window;

class Application : public Object {
 public:
  static Class* Lookup();
  Ref<MenuBar> menuBar;
};

namespace ApplicationSlots {
inline constexpr SlotId<void(Object*)> NewDocument{0};
inline constexpr SlotId<void(Object*, Object*)> OpenDocument{1};
inline constexpr SlotId<void(Object*, int32_t)> DoEvents{2};
inline constexpr SlotId<void(Object*, const String&, void*)> AddMenuHandler{3};
inline constexpr SlotId<void(Object*, Object*)> AddPollableObject{4};
inline constexpr SlotId<void(Object*, Object*)> RemovePollableObject{5};
inline constexpr SlotId<void(Object*, Object*)> AddTrayItem{6};
inline constexpr SlotId<void(Object*, Object*)> RemoveTrayItem{7};
inline constexpr SlotId<void(Object*)> YieldToNextThread{8};
inline constexpr SlotId<void(Object*, int32_t)> SleepCurrentThread{9};
inline constexpr SlotId<void(Object*)> DoSingleEvent{10};
inline constexpr SlotId<void(Object*)> EnableMenuItems{11};
inline constexpr SlotId<void(Object*)> CallOpen{12};
inline constexpr SlotId<bool(Object*, Object*)> HandleMenuCommand{13};
inline constexpr SlotId<Ref<Object>(Object*, const String&)> LoadPictureFromBundle{14};
inline constexpr SlotId<Ref<Object>(Object*, const String&)> LoadBundleSound{15};
inline constexpr SlotId<Ref<Object>(Object*)> DependencyList{16};
inline constexpr size_t kCount = 17;
}  // namespace ApplicationSlots

enum ApplicationEvent : size_t {
  kAppOpen = 0,
  kAppClose,
  kAppEnableMenuItems,
  kAppNewDocument,
  kAppOpenDocument,
  kAppHandleAppleEvent,
  kAppActivate,
  kAppDeactivate,
  kAppUnhandledException,
  kAppCancelClose,
  kAppEventCount
};

void ApplicationMenuBarSet(Object* app, int32_t, Object* menuBar);
Ref<MenuBar> ApplicationMenuBarGet(Object* app, int32_t);

// ---- life cycle ----
void RuntimeInit();
// The routine the runtime calls its event handlers through: (routine, argument) -> the
// RuntimeException that escaped it, or nil.
void RuntimeSetExceptionHelper(Code helper);
// Creates the Qt application (unless one exists) and calls `startup`.
void RunFrameworkInitialization(Code startup);
void RuntimeInitExternalClasses();
void RuntimeRegisterAppObject(Object* app);
Ref<Application> RuntimeAppObject();
// The event loop; returns once Quit has been asked for.
void RuntimeRun();
// The default handling of an exception nothing caught: a message box that says what it was.
// It returns; the process then ends with a nonzero status.
bool RuntimeUnhandledException(Object* exception);
// Offers an exception that escaped a handler to the application object's UnhandledException
// event; true when a handler there took care of it.
bool RuntimeAppHandlesException(Object* exception);
// The process exit status: the Quit code, or 1 when an exception went unhandled.
int32_t RuntimeExit();
void Quit(int32_t code = 0);
bool RuntimeQuitRequested();
// The open window created under that class name, or nil.
Ref<Window> GetImplicitWindow(const String& className);

// ---- the runtime's module globals, released by the program's shutdown in its order ----
void WindowSupportWindowsInit();
void WindowSupportDirtyWindowsExit();
void WindowSupportWindowsExit();
void IntrospectionArrayInfoMapExit();
void IntrospectionClassInfoFQNToRefMapExit();
void IntrospectionClassInfoRefMapExit();
void ImplicitWindowListExit();

// What the shutdown has yet to release (tests read these).
size_t WindowSupportWindowCount();
size_t ImplicitWindowCount();
bool WindowSupportInitialized();

// Introspection: a type-information object for the object's class, cached per class.
Ref<Object> GetTypeInfo(Object* o);

}  // namespace rt

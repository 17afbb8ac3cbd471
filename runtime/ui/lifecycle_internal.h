// Runtime state shared by the life cycle, the windows and the dispatch.
#pragma once

#include "runtime/core/class.h"

namespace rt {

class Window;

Code ExceptionHelper();
// The open-window list: the runtime's hold on every window between its opening and its close.
void WindowSupportAdd(Window* w);
void WindowSupportRemove(Window* w);
void ImplicitWindowAdd(Window* w);
void DirtyWindowsSet(Window* w, bool dirty);
// Every open window, for the quit road.
std::vector<Window*> OpenWindows();

}  // namespace rt

// Where Qt calls into the runtime. Whatever a handler raises there is reported to the user
// and goes no further: no C++ exception crosses Qt's event loop.
#pragma once

#include <functional>
#include <string>

#include "runtime/core/object.h"

namespace rt {

void RuntimeDispatch(const std::function<void()>& fn);
// The report of an exception that escaped a handler: a message box that says what it was.
void ReportException(Object* exception);
void ReportText(const std::string& text);
// How many dispatches are under way: a window is not deleted inside its own handler.
int DispatchDepth();

}  // namespace rt

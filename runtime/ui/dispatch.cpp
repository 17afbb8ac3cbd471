/*
 * Wraps every call from Qt into runtime code so that nothing thrown there reaches Qt's event loop.
 * RuntimeDispatch counts nesting in a file-wide depth and runs the handler, either through the
 * program's exception helper or directly. Whatever escapes is offered to the application first and
 * otherwise reported. Reporting always writes to stderr and adds a message box once a QApplication
 * exists.
 */
#include "runtime/ui/dispatch.h"

#include <QApplication>
#include <QMessageBox>
#include <cstdio>
#include <new>

#include "runtime/core/exceptions.h"
#include "runtime/ui/application.h"
#include "runtime/ui/lifecycle_internal.h"

namespace rt {

namespace {
int gDepth = 0;

// Trampoline for the helper's plain function-pointer call: turns the untyped argument back into
// the std::function it was given and runs it.
void callThrough(void* arg) { (*static_cast<const std::function<void()>*>(arg))(); }
}  // namespace

int DispatchDepth() { return gDepth; }

void ReportText(const std::string& text) {
  std::fprintf(stderr, "pictomere: %s\n", text.c_str());
  // Without an application object no box can be shown, so early or late errors end up on stderr
  // only.
  if (!QApplication::instance()) return;
  QMessageBox box(QMessageBox::Critical, QStringLiteral("Pictomere"), QString::fromStdString(text), QMessageBox::Ok,
                  QApplication::activeWindow());
  box.setObjectName(QStringLiteral("runtimeErrorReport"));
  box.exec();
}

void ReportException(Object* exception) { ReportText(DescribeException(exception)); }

namespace {
// Offers what escaped to the application, then reports it; nothing may escape from here.
void reportEscaped(Object* exception) noexcept {
  try {
    // A false result from the application's handler means it did not deal with the exception, so
    // the runtime shows it.
    if (!RuntimeAppHandlesException(exception)) ReportException(exception);
  } catch (...) {
    std::fputs("pictomere: an error occurred while reporting an error\n", stderr);
  }
}

void reportText(const char* text) noexcept {
  try {
    ReportText(text);
  } catch (...) {
    std::fputs("pictomere: an error occurred while reporting an error\n", stderr);
  }
}

struct DepthGuard {
  DepthGuard() { ++gDepth; }
  // Running in the destructor means the count drops even when the handler throws.
  ~DepthGuard() { --gDepth; }
};
}  // namespace

void RuntimeDispatch(const std::function<void()>& fn) {
  DepthGuard depth;
  try {
    if (Code helper = ExceptionHelper()) {
      // The program's own exception routine runs the handler and hands back what escaped it.
      auto escaped = Ref<Object>::adopt(as<Object*(void*, void*)>(helper)(reinterpret_cast<void*>(&callThrough),
                                                                          const_cast<std::function<void()>*>(&fn)));
      // The helper returns an owned reference, hence adopt; nil means nothing escaped.
      if (escaped) reportEscaped(escaped.get());
    } else {
      fn();
    }
  } catch (const Raised& r) {
    reportEscaped(r.object().get());
  } catch (const std::bad_alloc&) {
    // bad_alloc must be caught before std::exception, which it derives from, or it would get the
    // library's own message.
    reportText("There is not enough memory to complete that operation.");
  } catch (const std::exception& e) {
    reportText(e.what());
  } catch (...) {
    reportText("An unknown error occurred.");
  }
}

}  // namespace rt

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

void callThrough(void* arg) { (*static_cast<const std::function<void()>*>(arg))(); }
}  // namespace

int DispatchDepth() { return gDepth; }

void ReportText(const std::string& text) {
  std::fprintf(stderr, "pictomere: %s\n", text.c_str());
  if (!QApplication::instance()) return;
  QMessageBox box(QMessageBox::Critical, QStringLiteral("Pictomere"), QString::fromStdString(text), QMessageBox::Ok,
                  QApplication::activeWindow());
  box.setObjectName(QStringLiteral("runtimeErrorReport"));
  box.exec();
}

void ReportException(Object* exception) { ReportText(DescribeException(exception)); }

void RuntimeDispatch(const std::function<void()>& fn) {
  ++gDepth;
  try {
    if (Code helper = ExceptionHelper()) {
      // The program's own exception routine runs the handler and hands back what escaped it.
      auto escaped = Ref<Object>::adopt(as<Object*(void*, void*)>(helper)(reinterpret_cast<void*>(&callThrough),
                                                                          const_cast<std::function<void()>*>(&fn)));
      if (escaped && !RuntimeAppHandlesException(escaped.get())) ReportException(escaped.get());
    } else {
      fn();
    }
  } catch (const Raised& r) {
    if (!RuntimeAppHandlesException(r.object().get())) ReportException(r.object().get());
  } catch (const std::bad_alloc&) {
    ReportText("There is not enough memory to complete that operation.");
  } catch (const std::exception& e) {
    ReportText(e.what());
  } catch (...) {
    ReportText("An unknown error occurred.");
  }
  --gDepth;
}

}  // namespace rt

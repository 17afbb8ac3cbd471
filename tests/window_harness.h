// What the window and job tests share: the program started once in the test process as its
// start-up starts it, its main window and controls reached through the window's own
// accessors, and a script that answers the modal dialogs a handler opens (the real,
// non-native file dialogs, the dialog's question before it replaces a file, the runtime's
// error report), one answer per dialog, in order.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include "some_bytes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <cstdio>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "runtime/core/class.h"
#include "runtime/core/exceptions.h"
#include "runtime/ui/application.h"
#include "runtime/ui/control.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/window.h"
#include "shell/startup.h"
#include "window/window1.h"

namespace harness {

// ---- the program ----

// The program as its start-up leaves it: classes registered, the application object made,
// the program's exception routine handed to the runtime, the main window open. The event loop
// is not entered; the tests drive the program from here, and what a handler raises takes the
// same way to the user as in the program.
inline void StartProgram() {
  rt::RuntimeInit();
  initialize();
  StartFramework();
}

// The program's shutdown, in its own order, so that the window goes before Qt does.
inline void StopProgram() {
  finalize();
  rt::RuntimeExit();
}

// The main window. The runtime holds it while it is open, so a borrowed pointer stays good.
inline rt::Object* Win() { return Window1::Instance().get(); }

// The Qt window the runtime shows for the main window.
inline QMainWindow* MainQtWindow() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    auto* main = qobject_cast<QMainWindow*>(w);
    if (main && main->windowTitle() == QStringLiteral("Pictomere")) return main;
  }
  return nullptr;
}

template <class T>
using Accessor = rt::SlotId<rt::Ref<T>(rt::Object*)>;

// A control through the window's accessor (a new reference).
template <class T>
rt::Ref<T> Get(Accessor<T> accessor) {
  return rt::CallVirtual(Win(), accessor);
}
inline rt::Ref<rt::RadioButton> Radio(int32_t index) { return rt::CallVirtual(Win(), Window1::kRadioButton1, index); }

inline std::string TextAreaText() { return rt::TextAreaTextGet(Get(Window1::kTextArea1).get(), 0).str(); }
inline std::string PreviewText() { return rt::LabelTextGet(Get(Window1::kLabel5).get(), 0).str(); }
inline std::string KindOfImage() { return rt::String::retain(Window1::kindofimage(Win())).str(); }
inline bool Enabled(Accessor<rt::PushButton> button) { return rt::RectControlEnabledGet(Get(button).get(), 0); }

inline QWidget* WidgetOf(rt::Object* control) { return static_cast<rt::RectControl*>(control)->widget(); }
inline QAbstractButton* ButtonWidget(rt::Object* control) {
  return qobject_cast<QAbstractButton*>(static_cast<rt::RectControl*>(control)->widget());
}

// Runs a button's handler as the window's method, through its table of operations, with the
// button as its argument. What the handler raises reaches the caller.
inline void Press(rt::SlotId<Window1::Action> handler, Accessor<rt::PushButton> button) {
  rt::Ref<rt::PushButton> b = Get(button);
  rt::CallVirtual(Win(), handler, static_cast<rt::Object*>(b.get()));
}

// Clicks the button's widget as the user does. What the handler raises goes to the runtime's
// error report, never to the caller. A disabled button does nothing.
inline void Click(Accessor<rt::PushButton> button) { ButtonWidget(Get(button).get())->click(); }

// What a call raised, or nil when it returned.
inline rt::Ref<rt::Object> RaisedBy(const std::function<void()>& call) {
  try {
    call();
  } catch (const rt::Raised& raised) {
    return raised.object();
  }
  return nullptr;
}

inline std::string ClassName(const rt::Ref<rt::Object>& o) { return o ? o->cls()->name.str() : "nothing"; }
inline int32_t ErrorNumber(const rt::Ref<rt::Object>& o) {
  return rt::RuntimeIsA(o.get(), rt::RuntimeException::Lookup())
             ? static_cast<rt::RuntimeException*>(o.get())->errorNumber
             : -1;
}

// ---- files ----

inline QByteArray ReadAll(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

inline bool WriteAll(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// The element the program makes of a file's bytes for an image kind.
inline std::string Element(const QByteArray& bytes, const std::string& kind) {
  return "<img src=\"data:image/" + kind + ";base64," + bytes.toBase64().toStdString() + "\">";
}

// ---- the error stream ----

// Takes what the process writes to stderr while it lives into a file of its own; text()
// puts stderr back, passes the text on to it, so that it still shows in the test's output,
// and returns it.
class StderrCapture {
 public:
  StderrCapture() : file_(std::tmpfile()) {
    std::fflush(stderr);
    saved_ = ::dup(STDERR_FILENO);
    if (file_ && saved_ >= 0) ::dup2(::fileno(file_), STDERR_FILENO);
  }
  ~StderrCapture() {
    restore();
    if (file_) std::fclose(file_);
  }
  StderrCapture(const StderrCapture&) = delete;
  StderrCapture& operator=(const StderrCapture&) = delete;

  std::string text() {
    restore();
    std::string written;
    if (!file_) return written;
    std::rewind(file_);
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file_)) > 0;) written.append(buffer, n);
    std::fputs(written.c_str(), stderr);
    return written;
  }

 private:
  void restore() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
    saved_ = -1;
  }

  std::FILE* file_;
  int saved_ = -1;
};

// How many times `part` stands in `text`.
inline size_t Occurrences(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
  return count;
}

// ---- modal dialogs ----

// Answers the modal dialogs that open while it lives, one step per dialog, in the order
// given. A step looks at the dialog and answers it, or returns false when it is not the
// dialog it expected; a dialog no step expected is recorded and dismissed, so a test never
// waits on a dialog nobody answers.
class Dialogs {
 public:
  using Step = std::function<bool(QWidget* modal)>;

  Dialogs() {
    QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
    timer_.start(5);
  }
  Dialogs& then(Step step) {
    steps_.push_back(std::move(step));
    return *this;
  }
  bool allAnswered() const { return steps_.empty(); }
  const std::vector<std::string>& unexpected() const { return unexpected_; }

 private:
  void poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal->property("pictomereTestAnswered").toBool()) return;
    modal->setProperty("pictomereTestAnswered", true);
    if (!steps_.empty() && steps_.front()(modal)) {
      steps_.pop_front();
      return;
    }
    std::string what = modal->metaObject()->className();
    if (auto* box = qobject_cast<QMessageBox*>(modal)) what += ": " + box->text().toStdString();
    unexpected_.push_back(what);
    QPointer<QWidget> later(modal);
    QTimer::singleShot(0, [later] {
      if (auto* dialog = qobject_cast<QDialog*>(later.data())) dialog->reject();
    });
  }

  QTimer timer_;
  std::deque<Step> steps_;
  std::vector<std::string> unexpected_;
};

namespace detail {
inline QFileDialog* fileDialog(QWidget* modal, QFileDialog::AcceptMode mode) {
  auto* d = qobject_cast<QFileDialog*>(modal);
  return d && d->acceptMode() == mode ? d : nullptr;
}
inline QLineEdit* nameEdit(QFileDialog* d) { return d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")); }
// Goes to the file's folder, when there is one, and types the path into the name field. Typed
// without the field having the focus (the test's dialog is never the active window), a path
// into another folder than the one shown is rewritten to the bare name, which the dialog then
// also finds in the folder shown: two files would be chosen at once.
inline void typePath(QFileDialog* d, const QString& path) {
  QFileInfo file(path);
  if (file.dir().exists()) d->setDirectory(file.absolutePath());
  nameEdit(d)->setText(path);
}
// Answers after the step returns: accepting may open a question of its own, which the next
// step answers. A dialog still open after its answer refused it (a file dialog given a name
// it cannot accept): it is dismissed, so that the test fails instead of waiting.
inline void later(QDialog* d, std::function<void(QDialog*)> what) {
  QPointer<QDialog> p(d);
  QTimer::singleShot(0, [p, what] {
    if (!p) return;
    what(p.data());
    if (p && p->isVisible()) {
      ADD_FAILURE() << "the " << p->metaObject()->className() << " \"" << p->windowTitle().toStdString()
                    << "\" did not take its answer";
      p->reject();
    }
  });
}
}  // namespace detail

// The open dialog: types the path and presses Open. `chosen` runs as the dialog closes, after
// the user has chosen and before the program reads the file.
inline Dialogs::Step OpenFile(const QString& path, std::function<void()> chosen = {}) {
  return [path, chosen](QWidget* modal) {
    QFileDialog* d = detail::fileDialog(modal, QFileDialog::AcceptOpen);
    if (!d) return false;
    detail::typePath(d, path);
    if (chosen) QObject::connect(d, &QDialog::accepted, chosen);
    detail::later(d, [](QDialog* x) { x->accept(); });
    return true;
  };
}

// The save dialog: records the name it offers, types the path and presses Save.
inline Dialogs::Step SaveAs(const QString& path, QString* offered = nullptr) {
  return [path, offered](QWidget* modal) {
    QFileDialog* d = detail::fileDialog(modal, QFileDialog::AcceptSave);
    if (!d) return false;
    if (offered) *offered = detail::nameEdit(d)->text();
    detail::typePath(d, path);
    detail::later(d, [](QDialog* x) { x->accept(); });
    return true;
  };
}

// The save dialog: records the name it offers and presses Save without changing anything.
inline Dialogs::Step SaveOffered(QString* offered) {
  return [offered](QWidget* modal) {
    QFileDialog* d = detail::fileDialog(modal, QFileDialog::AcceptSave);
    if (!d) return false;
    *offered = detail::nameEdit(d)->text();
    detail::later(d, [](QDialog* x) { x->accept(); });
    return true;
  };
}

// Either file dialog: presses Cancel.
inline Dialogs::Step CancelFileDialog() {
  return [](QWidget* modal) {
    auto* d = qobject_cast<QFileDialog*>(modal);
    if (!d) return false;
    detail::later(d, [](QDialog* x) { x->reject(); });
    return true;
  };
}

// The save dialog's question before it replaces a file: answers Yes.
inline Dialogs::Step ConfirmReplace(QString* question = nullptr) {
  return [question](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    if (!box || box->objectName() == QStringLiteral("runtimeErrorReport") || !box->button(QMessageBox::Yes))
      return false;
    if (question) *question = box->text();
    detail::later(box, [](QDialog* x) { static_cast<QMessageBox*>(x)->button(QMessageBox::Yes)->click(); });
    return true;
  };
}

// The runtime's report of an exception a handler let escape: records its text, presses OK.
inline Dialogs::Step ErrorReport(QString* text) {
  return [text](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    if (!box || box->objectName() != QStringLiteral("runtimeErrorReport")) return false;
    *text = box->text();
    detail::later(box, [](QDialog* x) { x->done(QMessageBox::Ok); });
    return true;
  };
}

// Every step was used and no other dialog came up.
#define EXPECT_DIALOGS_DONE(dialogs)                                                                 \
  do {                                                                                               \
    EXPECT_TRUE((dialogs).allAnswered()) << "a dialog the test expected did not open";               \
    for (const std::string& u : (dialogs).unexpected()) ADD_FAILURE() << "unexpected dialog: " << u; \
  } while (0)

// The test process: a Qt application, the program started in it, the tests, the shutdown.
inline int RunTests(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  QApplication qt(argc, argv);
  StartProgram();
  int result = RUN_ALL_TESTS();
  StopProgram();
  return result;
}

}  // namespace harness

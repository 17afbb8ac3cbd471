// What the road tests share: the Qt application a road runs in, a closer for the runtime's
// error report, and the checks that the shutdown released everything.
#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>
#include <string>
#include <vector>

#include "runtime/core/object.h"
#include "runtime/ui/application.h"
#include "shell/menu_bar1.h"

// The runtime reports an exception nobody handled in a modal message box and waits for the
// user. The closer reads each report and dismisses it, so that a road never stops at one; a
// road that expects none asserts that there was none.
class ReportCloser {
 public:
  ReportCloser() {
    QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
    timer_.start(10);
  }
  const std::vector<std::string>& texts() const { return texts_; }

 private:
  void poll() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || box->objectName() != QStringLiteral("runtimeErrorReport")) return;
    texts_.push_back(box->text().toStdString());
    box->done(QMessageBox::Ok);
  }
  QTimer timer_;
  std::vector<std::string> texts_;
};

// The program's main window on screen, or nil.
inline QWidget* VisibleMainWindow() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->isVisible() && w->windowTitle() == QStringLiteral("Pictomere")) return w;
  }
  return nullptr;
}

// The menu action of that name in any window, or nil.
inline QAction* MenuAction(const char* name) {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (auto* a = w->findChild<QAction*>(QString::fromLatin1(name))) return a;
  }
  return nullptr;
}

// After RunProcess: the shutdown let go of the menu bar, every window and every object.
inline void ExpectShutDownReleasedEverything() {
  EXPECT_EQ(MenuBar1::implicitInstance, nullptr);
  EXPECT_EQ(rt::WindowSupportWindowCount(), 0u);
  EXPECT_EQ(rt::ImplicitWindowCount(), 0u);
  EXPECT_EQ(VisibleMainWindow(), nullptr) << "the main window is still on screen";
  for (QWidget* w : QApplication::topLevelWidgets()) {
    ADD_FAILURE() << "a top-level widget outlived the shutdown: " << w->metaObject()->className() << " \""
                  << w->windowTitle().toStdString() << "\"";
  }
}

// The whole road of one process: registration, start-up, the event loop ended by closing
// the window, the shutdown in order, and the exit status.
#include "tests/road.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include "runtime/core/class.h"
#include "runtime/ui/application.h"
#include "runtime/ui/window.h"
#include "shell/menu_bar1.h"
#include "shell/startup.h"
#include "window/window1.h"

TEST(Road, StartsRunsClosesAndShutsDown) {
  int argc = 1;
  char name[] = "road_test";
  char* argv[] = {name, nullptr};
  QApplication qt(argc, argv);
  ReportCloser reports;
  bool shown = false;
  bool menuBarShown = false;
  QTimer::singleShot(0, [&] {
    QWidget* window = VisibleMainWindow();
    shown = window != nullptr;
    menuBarShown = MenuAction("FileQuit") && MenuAction("EditSelectAll");
    if (window) window->close();
    // Closing the main window quits; if it did not, end the loop rather than wait forever.
    if (!rt::RuntimeQuitRequested()) QCoreApplication::exit(3);
  });
  int status = RunProcess();
  EXPECT_TRUE(shown) << "start-up did not show the main window";
  EXPECT_TRUE(menuBarShown);
  EXPECT_TRUE(rt::RuntimeQuitRequested()) << "closing the main window did not quit";
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(reports.texts().empty()) << reports.texts().front();
  ExpectShutDownReleasedEverything();
  EXPECT_EQ(rt::RuntimeLiveObjectCount(), 0);
}

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

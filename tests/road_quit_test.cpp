// The road ended by the user's Quit: the File menu's Quit item closes the window and ends
// the process with status 0, and the shutdown releases everything as after a close.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QTimer>

#include "runtime/core/object.h"
#include "runtime/ui/application.h"
#include "runtime/ui/window.h"
#include "shell/startup.h"
#include "tests/road.h"

TEST(QuitRoad, QuitFromTheFileMenuEndsWithStatusZero) {
  int argc = 1;
  char name[] = "road_quit_test";
  char* argv[] = {name, nullptr};
  QApplication qt(argc, argv);
  ReportCloser reports;
  bool triggered = false;
  bool windowClosed = false;
  QTimer::singleShot(0, [&] {
    QAction* quit = MenuAction("FileQuit");
    triggered = quit && VisibleMainWindow();
    if (triggered) quit->trigger();
    windowClosed = !rt::GetImplicitWindow(rt::String("Window1.Window1"));
    // If nothing quit, end the loop rather than wait forever.
    if (!rt::RuntimeQuitRequested()) QCoreApplication::exit(3);
  });
  int status = RunProcess();
  EXPECT_TRUE(triggered) << "no main window with a Quit item";
  EXPECT_TRUE(rt::RuntimeQuitRequested()) << "Quit did not ask the runtime to quit";
  EXPECT_TRUE(windowClosed) << "Quit left the main window open";
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(reports.texts().empty()) << reports.texts().front();
  ExpectShutDownReleasedEverything();
  EXPECT_EQ(rt::RuntimeLiveObjectCount(), 0);
}

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

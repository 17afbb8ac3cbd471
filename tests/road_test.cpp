// The whole road of one process: registration, start-up, the event loop ended by closing
// the window, the shutdown in order, and the exit status.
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
  QTimer::singleShot(0, [] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w->isVisible() && w->windowTitle() == "Pictomere") w->close();
    }
  });
  int status = RunProcess();
  EXPECT_EQ(status, 0);
  EXPECT_EQ(MenuBar1::implicitInstance, nullptr);
  EXPECT_EQ(rt::RuntimeLiveObjectCount(), 0);
}

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

// The road as the user runs it: from a bundle with the logo in its Resources folder, so
// that start-up loads the logo into the main window's image well.
#include <gtest/gtest.h>

#include "runtime/io/folder_item.h"
#include "window/logo2.h"

#include <QApplication>
#include <QTimer>

#include "runtime/core/class.h"
#include "runtime/ui/application.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/window.h"
#include "shell/startup.h"
#include "tests/road.h"
#include "window/window1.h"

TEST(BundleRoad, ShowsTheLogoAndShutsDownReleasingEverything) {
  int argc = 1;
  char name[] = "road_bundle_test";
  char* argv[] = {name, nullptr};
  QApplication qt(argc, argv);
  ReportCloser reports;
  bool logoShown = false;
  QTimer::singleShot(0, [&] {
    if (rt::Ref<rt::Window> window = rt::GetImplicitWindow(rt::String("Window1.Window1"))) {
      rt::Ref<rt::ImageWell> well = rt::CallVirtual(window.get(), Window1::kImageWell1);
      logoShown = well && rt::ImageWellImageGet(well.get(), 0);
    }
    if (QWidget* window = VisibleMainWindow()) window->close();
    // Closing the main window quits; if it did not, end the loop rather than wait forever.
    if (!rt::RuntimeQuitRequested()) QCoreApplication::exit(3);
  });
  int status = RunProcess();
  EXPECT_TRUE(logoShown) << "the image well shows no logo";
  EXPECT_TRUE(rt::RuntimeQuitRequested()) << "closing the main window did not quit";
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(reports.texts().empty()) << reports.texts().front();
  ExpectShutDownReleasedEverything();

  // The loaded logo stays cached until the process ends: the one object the shutdown keeps.
  EXPECT_EQ(rt::RuntimeLiveObjectCount(), 1);
  rt::Ref<rt::Object> logo = logo2();
  ASSERT_TRUE(logo);
  EXPECT_EQ(logo->cls(), rt::Picture::Lookup());
}

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

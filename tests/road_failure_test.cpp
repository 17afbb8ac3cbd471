// The road of a start-up that fails: an exception escapes the opening of the main window.
// The runtime reports it to the user, the process still shuts down in order, and the exit
// status says that it failed.
#include <gtest/gtest.h>

#include <QApplication>
#include <cerrno>
#include <cstring>

#include "runtime/core/exceptions.h"
#include "runtime/ui/window.h"
#include "shell/startup.h"
#include "tests/road.h"
#include "window/window1.h"

namespace {
void openFails(rt::Object*) { rt::RaiseIOException(EACCES, rt::String("/srv/pictures/locked.png")); }
}  // namespace

TEST(FailureRoad, AnExceptionEscapingStartUpIsReportedAndEndsWithNonzeroStatus) {
  int argc = 1;
  char name[] = "road_failure_test";
  char* argv[] = {name, nullptr};
  QApplication qt(argc, argv);
  ReportCloser reports;
  // The main window's Open handler is replaced by one that fails. The class is registered
  // here first; start-up's own registration then finds it made and keeps it as it is.
  Window1::ctblinit();
  Window1::ctbl->events[rt::kWindowOpen].handler = rt::code(&openFails);

  int status = RunProcess();

  EXPECT_NE(status, 0);
  ASSERT_EQ(reports.texts().size(), 1u) << "the failure was not reported exactly once";
  const std::string& text = reports.texts().front();
  EXPECT_NE(text.find("IOException"), std::string::npos) << text;
  EXPECT_NE(text.find("Error number " + std::to_string(EACCES)), std::string::npos) << text;
  EXPECT_NE(text.find(std::strerror(EACCES)), std::string::npos) << text;
  EXPECT_NE(text.find("/srv/pictures/locked.png"), std::string::npos) << text;
  ExpectShutDownReleasedEverything();
  EXPECT_EQ(rt::RuntimeLiveObjectCount(), 0);
}

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

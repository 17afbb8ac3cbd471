// The shutdown's order, seen from inside the real road. Each of the runtime's window lists
// is given a window of its own to hold, one that notes what the shutdown still holds at the
// moment it is let go; a look at the main window's type information gives the class maps
// something to hold. The menu bar's global goes last: every list and map is released while
// it still holds the menu bar.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <map>
#include <string>
#include <vector>

#include "runtime/core/builder.h"
#include "runtime/core/class.h"
#include "runtime/ui/application.h"
#include "runtime/ui/lifecycle_internal.h"
#include "runtime/ui/window.h"
#include "shell/menu_bar1.h"
#include "shell/startup.h"
#include "tests/road.h"

namespace {

std::map<rt::Object*, std::string> gWitnessNames;
rt::WeakRef gTypeInfo;  // held by the two class maps alone
std::vector<std::string> gLetGo;

// What the shutdown still holds, as a window it had held goes.
void witnessGone(rt::Object* self) {
  std::string held;
  if (rt::WindowSupportInitialized()) held += " open-window list,";
  if (rt::ImplicitWindowCount() > 0) held += " implicit windows,";
  if (gTypeInfo.lock()) held += " class maps,";
  if (MenuBar1::implicitInstance) held += " menu bar,";
  gLetGo.push_back(gWitnessNames[self] + ":" + held);
}

rt::Class* witnessClass() {
  static rt::Class* c =
      rt::BuildClass({.name = "ShutdownWitness", .super = rt::Window::Lookup(), .exit = &witnessGone});
  return c;
}

// A window, never opened, that only `place` holds once this returns.
void witness(const char* name, void (*place)(rt::Window*)) {
  auto w = rt::NewObject<rt::Window>(witnessClass());
  gWitnessNames[w.get()] = name;
  place(w.get());
}

void markChanged(rt::Window* w) {
  const rt::PropertyRecord* changed = rt::RuntimeFindProperty(w->cls(), "ContentsChanged");
  ASSERT_NE(changed, nullptr);
  rt::as<void(rt::Object*, int32_t, bool)>(changed->setter)(w, 0, true);
}

}  // namespace

TEST(ShutdownRoad, ReleasesTheRuntimesGlobalsInOrderAndTheMenuBarLast) {
  int argc = 1;
  char name[] = "road_shutdown_test";
  char* argv[] = {name, nullptr};
  QApplication qt(argc, argv);
  ReportCloser reports;
  QTimer::singleShot(0, [&] {
    witness("changed window", &markChanged);
    witness("listed open window", &rt::WindowSupportAdd);
    witness("implicit window", &rt::ImplicitWindowAdd);
    if (rt::Ref<rt::Window> main = rt::GetImplicitWindow(rt::String("Window1.Window1"))) {
      gTypeInfo = rt::WeakRef(rt::GetTypeInfo(main.get()).get());
    }
    if (QWidget* window = VisibleMainWindow()) window->close();
    // Closing the main window quits; if it did not, end the loop rather than wait forever.
    if (!rt::RuntimeQuitRequested()) QCoreApplication::exit(3);
  });

  int status = RunProcess();

  EXPECT_EQ(status, 0);
  EXPECT_TRUE(reports.texts().empty()) << reports.texts().front();
  EXPECT_EQ(gLetGo, (std::vector<std::string>{
                        "changed window: open-window list, implicit windows, class maps, menu bar,",
                        "listed open window: implicit windows, class maps, menu bar,",
                        "implicit window: menu bar,",
                    }));
  EXPECT_FALSE(gTypeInfo.lock()) << "the class maps still hold the type information";
  ExpectShutDownReleasedEverything();
  EXPECT_EQ(rt::RuntimeLiveObjectCount(), 0);
}

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

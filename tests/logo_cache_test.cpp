// The logo as one process sees it from start to end: it keeps looking for logo2.bmp in the
// bundle's Resources folder until a picture loads, and from then on hands out that same
// picture whatever becomes of the file. The cache is the process's own, so this executable
// runs from a bundle of its own whose Resources folder the test lays out step by step, in
// the order the table gives.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QSize>
#include <QString>
#include <functional>
#include <string>
#include <utility>

#include "runtime/core/class.h"
#include "runtime/io/folder_item.h"
#include "runtime/ui/application.h"
#include "tests/raised.h"
#include "window/logo2.h"

namespace {

// The bundle this executable lies in: <bundle>/bin/logo_cache_test.
QString bundle() {
  rt::Ref<rt::FolderItem> exe = rt::AppFolderItemGetter(0);
  QDir dir = QFileInfo(QString::fromStdString(exe->path.str())).dir();
  dir.cdUp();
  return dir.absolutePath();
}
QString resources() { return bundle() + QStringLiteral("/Resources"); }
QString logoFile() { return resources() + QStringLiteral("/logo2.bmp"); }

void removeResources() {
  QFileInfo info(resources());
  if (info.isDir() && !info.isSymLink()) {
    ASSERT_TRUE(QDir(resources()).removeRecursively());
  } else if (info.exists() || info.isSymLink()) {
    ASSERT_TRUE(QFile::remove(resources()));
  }
}
void makeResources() {
  removeResources();
  ASSERT_TRUE(QDir().mkpath(resources()));
}
void writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
  ASSERT_EQ(f.write(bytes), bytes.size());
}
void writeLogo(QSize size) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::darkCyan);
  ASSERT_TRUE(image.save(logoFile(), "BMP"));
}

std::pair<int, int> sizeOf(QSize s) { return {s.width(), s.height()}; }
std::pair<int, int> sizeOf(const rt::Picture* p) { return {p->width(), p->height()}; }

enum class Expect {
  Nothing,  // the call gives nil and raises nothing
  Loads,    // the call gives a new picture of the size laid out
  Keeps,    // the call gives the picture loaded before, untouched by the layout
};

struct Step {
  const char* what;
  std::function<void()> layout;
  Expect expect;
  QSize size;  // of the picture the step lays out, for Loads
};

TEST(LogoCache, LooksAgainUntilAPictureLoadsThenKeepsItForTheProcess) {
  ASSERT_EQ(QFileInfo(bundle()).fileName(), QStringLiteral("logo_cache_bundle"))
      << "this test rewrites the Resources folder beside its own folder; it runs only from its test bundle";

  const QSize first(3, 2), second(5, 4);
  const Step steps[] = {
      {"no Resources folder", [] { removeResources(); }, Expect::Nothing, {}},
      {"Resources is a file", [] { writeFile(resources(), "not a folder\n"); }, Expect::Nothing, {}},
      // The folder names an item logo2.bmp all the same; there is nothing behind it to load.
      {"Resources without logo2.bmp", [] { makeResources(); }, Expect::Nothing, {}},
      {"logo2.bmp is no picture", [] { writeFile(logoFile(), "this is not a picture\n"); }, Expect::Nothing, {}},
      {"logo2.bmp is a folder",
       [] {
         ASSERT_TRUE(QFile::remove(logoFile()));
         ASSERT_TRUE(QDir().mkpath(logoFile()));
       },
       Expect::Nothing,
       {}},
      {"a picture put in place",
       [&] {
         ASSERT_TRUE(QDir(logoFile()).removeRecursively());
         writeLogo(first);
       },
       Expect::Loads, first},
      {"the picture replaced by another", [&] { writeLogo(second); }, Expect::Keeps, {}},
      {"the picture replaced by no picture", [] { writeFile(logoFile(), "gone bad\n"); }, Expect::Keeps, {}},
      {"logo2.bmp removed", [] { ASSERT_TRUE(QFile::remove(logoFile())); }, Expect::Keeps, {}},
      {"Resources removed", [] { removeResources(); }, Expect::Keeps, {}},
  };

  rt::Object* loaded = nullptr;  // the picture once a step has loaded one
  rt::WeakRef cached;            // the same, without keeping it alive
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.layout();
    ASSERT_FALSE(HasFatalFailure()) << "could not lay out the bundle";

    const int64_t objects = rt::RuntimeLiveObjectCount();
    rt::Ref<rt::Object> logo;
    rt::Ref<rt::Object> raised = testing_support::raisedBy([&] { logo = logo2(); });
    ASSERT_FALSE(raised) << "logo2 raised " << raised->cls()->name.str();

    switch (step.expect) {
      case Expect::Nothing:
        EXPECT_FALSE(logo) << "a picture came out of nothing";
        EXPECT_EQ(rt::RuntimeLiveObjectCount(), objects) << "a failed look left objects behind";
        break;
      case Expect::Loads: {
        ASSERT_TRUE(rt::RuntimeIsA(logo.get(), rt::Picture::Lookup())) << "the picture put in place was not picked up";
        auto* picture = static_cast<rt::Picture*>(logo.get());
        EXPECT_EQ(sizeOf(picture), sizeOf(step.size));
        // The caller's reference and the cache's own.
        EXPECT_EQ(logo->refCount(), 2u);
        loaded = logo.get();
        cached = rt::WeakRef(loaded);
        break;
      }
      case Expect::Keeps: {
        ASSERT_NE(loaded, nullptr);
        ASSERT_TRUE(cached.lock()) << "the cached picture is gone";
        EXPECT_EQ(logo.get(), loaded) << "the cache gave another object";
        ASSERT_TRUE(logo);
        auto* picture = static_cast<rt::Picture*>(logo.get());
        EXPECT_EQ(sizeOf(picture), sizeOf(first));
        EXPECT_EQ(logo->refCount(), 2u);
        EXPECT_EQ(rt::RuntimeLiveObjectCount(), objects) << "a cached call made objects";
        break;
      }
    }
    // Releasing the caller's reference leaves the cached picture alive for the next call.
    logo = nullptr;
    if (loaded) {
      rt::Ref<rt::Object> still = cached.lock();
      ASSERT_TRUE(still) << "releasing the caller's reference released the cached picture";
      EXPECT_EQ(still->refCount(), 2u);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  QGuiApplication qt(argc, argv);
  rt::RuntimeInit();
  return RUN_ALL_TESTS();
}

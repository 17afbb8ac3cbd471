// The runtime's file streams in the cases the window cannot bring about: a file whose bytes
// change after the conversion took its length (a changed file must never give bytes that
// pass for the file), a read the system fails, and a page that cannot take its place or
// cannot be stored when its stream closes.
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <functional>
#include <iostream>
#include <string>
#include <utility>

#include "raised.h"
#include "runtime/core/exceptions.h"
#include "runtime/io/folder_item.h"
#include "runtime/io/streams.h"
#include "some_bytes.h"

using testing_support::raisedBy;

namespace {

constexpr timespec kLongAgo{1000000000, 500};  // the file's time of last change before the read

bool writeBytes(const std::string& path, const QByteArray& bytes, int flags) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | flags, 0644);
  if (fd < 0) return false;
  bool ok = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
  return ::close(fd) == 0 && ok;
}

bool setModified(const std::string& path, timespec when) {
  const timespec times[2] = {{0, UTIME_OMIT}, when};
  return ::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

timespec modifiedOf(const std::string& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st.st_mtim;
}

std::string textOf(const rt::String& s) { return std::string(s.data(), s.size()); }

// What happens to one descriptor in the middle of the runtime's read, made by the read below:
// a change another program makes to the file once the first bytes have come, or a read that
// fails once, as a failing disk's does.
int armedFd = -1;
std::function<void()> armedChange;
int armedError = 0;

void changeDuringTheRead(int fd, std::function<void()> change) {
  armedFd = fd;
  armedChange = std::move(change);
}

void failTheNextRead(int fd, int error) {
  armedFd = fd;
  armedError = error;
}

// A disk that takes the bytes of a write but cannot store them, as a full disk behind a
// network or thin provisioning: the system says so only when they are pushed to the disk.
int fullDiskFd = -1;

}  // namespace

// The system's fsync, failing once for the descriptor on the full disk.
extern "C" int fsync(int fd) {
  using Fsync = int (*)(int);
  static const Fsync system = reinterpret_cast<Fsync>(::dlsym(RTLD_NEXT, "fsync"));
  if (fd == fullDiskFd) {
    fullDiskFd = -1;
    errno = ENOSPC;
    return -1;
  }
  return system(fd);
}

// The system's read, as every read of this process reaches it, with what was armed for one
// descriptor: the only way to change a file in the middle of one read call, or to make a read
// fail on a sound disk.
extern "C" ssize_t read(int fd, void* buffer, size_t count) {
  using Read = ssize_t (*)(int, void*, size_t);
  static const Read system = reinterpret_cast<Read>(::dlsym(RTLD_NEXT, "read"));
  if (fd == armedFd && armedError != 0) {
    armedFd = -1;
    errno = std::exchange(armedError, 0);
    return -1;
  }
  ssize_t got = system(fd, buffer, count);
  if (fd == armedFd && got > 0) {
    armedFd = -1;
    std::function<void()> change = std::move(armedChange);
    change();
  }
  return got;
}

// The file is changed after the conversion took its length, or during the read itself.
// Any change of size or of the time of last change refuses the read with EIO, naming the
// file; a file measured again after its change, or not changed at all, is read exactly.
TEST(FileRead, FileChangedAfterItsLengthWasTakenIsRefused) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QByteArray original = SomeBytes(100000, 3);
  enum When { kAfterTheLength, kDuringTheRead, kBeforeTheLengthIsTakenAgain };
  struct Case {
    const char* what;
    When when;
    std::function<bool(const std::string&)> change;  // false when the change could not be made
    bool refused;
  };
  auto shrink = [](const std::string& p) { return ::truncate(p.c_str(), 40000) == 0; };
  auto grow = [](const std::string& p) { return writeBytes(p, "more bytes", O_APPEND); };
  const Case cases[] = {
      {"nothing changed", kAfterTheLength, [](const std::string&) { return true; }, false},
      {"it shrank", kAfterTheLength, shrink, true},
      {"it grew", kAfterTheLength, grow, true},
      {"it shrank during the read", kDuringTheRead, shrink, true},
      {"it grew during the read", kDuringTheRead, grow, true},
      {"it was rewritten at the same size", kAfterTheLength,
       [&](const std::string& p) { return writeBytes(p, SomeBytes(original.size(), 4), 0); }, true},
      {"its time of last change moved by a nanosecond, its size did not", kAfterTheLength,
       [](const std::string& p) {
         timespec later = kLongAgo;
         ++later.tv_nsec;
         return setModified(p, later) && modifiedOf(p).tv_nsec == later.tv_nsec;
       },
       true},
      {"it shrank, and the length was taken again", kBeforeTheLengthIsTakenAgain, shrink, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir.filePath(QStringLiteral("image.png")).toStdString();
    ASSERT_TRUE(writeBytes(path, original, O_TRUNC));
    ASSERT_TRUE(setModified(path, kLongAgo));
    rt::Ref<rt::FolderItem> file = rt::NewFolderItem(rt::String(path));
    rt::Ref<rt::BinaryStream> stream = rt::BinaryStreamOpen(file.get(), false);
    uint64_t length = rt::BinaryStreamLengthGet(stream.get(), 0);
    ASSERT_EQ(length, uint64_t(original.size()));

    bool changed = false;
    if (c.when == kDuringTheRead) {
      changeDuringTheRead(stream->fd, [&] { changed = c.change(path); });
    } else {
      changed = c.change(path);
    }
    if (c.when == kBeforeTheLengthIsTakenAgain) length = rt::BinaryStreamLengthGet(stream.get(), 0);
    rt::String content;
    rt::Ref<rt::Object> raised =
        raisedBy([&] { content = rt::BinaryStreamRead(stream.get(), int32_t(length), nullptr); });
    armedFd = -1;
    if (!changed) {
      if (c.when == kDuringTheRead) ADD_FAILURE() << "the change during the read was never made";
      std::cout << "  (skipped \"" << c.what << "\": the file system does not allow it)\n";
      continue;
    }

    if (c.refused) {
      ASSERT_TRUE(rt::RuntimeIsA(raised.get(), rt::IOException::Lookup())) << "the changed file was read";
      auto* e = static_cast<rt::RuntimeException*>(raised.get());
      EXPECT_EQ(e->errorNumber, EIO);
      EXPECT_EQ(e->fileName.str(), path);
      EXPECT_NE(e->message.str().find("changed"), std::string::npos) << e->message.str();
      EXPECT_EQ(stream->lastErrorCode, EIO);
    } else {
      EXPECT_EQ(raised.get(), nullptr) << rt::DescribeException(raised.get());
      EXPECT_TRUE(textOf(content) == original.left(qsizetype(length)).toStdString())
          << "the bytes read are not the file's";
    }
  }
}

// A read the system fails is reported with the system's own error number, naming the file; one
// the system interrupts before any byte came is made again and gives the whole file.
TEST(FileRead, FailedReadIsReportedAndAnInterruptedOneIsMadeAgain) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QByteArray bytes = SomeBytes(5000, 5);
  const std::string path = dir.filePath(QStringLiteral("image.png")).toStdString();
  ASSERT_TRUE(writeBytes(path, bytes, O_TRUNC));
  for (int error : {ESTALE, EINTR}) {  // a file on a network server that lost it; a signal
    SCOPED_TRACE(std::strerror(error));
    rt::Ref<rt::FolderItem> file = rt::NewFolderItem(rt::String(path));
    rt::Ref<rt::BinaryStream> stream = rt::BinaryStreamOpen(file.get(), false);
    uint64_t length = rt::BinaryStreamLengthGet(stream.get(), 0);
    failTheNextRead(stream->fd, error);
    rt::String content;
    rt::Ref<rt::Object> raised =
        raisedBy([&] { content = rt::BinaryStreamRead(stream.get(), int32_t(length), nullptr); });
    EXPECT_EQ(armedError, 0) << "the read never reached the system";
    armedFd = -1;
    if (error == EINTR) {
      EXPECT_EQ(raised.get(), nullptr) << rt::DescribeException(raised.get());
      EXPECT_TRUE(textOf(content) == bytes.toStdString()) << "the bytes read are not the file's";
    } else {
      ASSERT_TRUE(rt::RuntimeIsA(raised.get(), rt::IOException::Lookup())) << "the failed read was not reported";
      auto* e = static_cast<rt::RuntimeException*>(raised.get());
      EXPECT_EQ(e->errorNumber, error);
      EXPECT_EQ(e->fileName.str(), path);
      EXPECT_EQ(stream->lastErrorCode, error);
    }
  }
}

// A pipe has no version to keep to: bytes written into it after it was opened are what it
// gives, though writing moves its time of last change.
TEST(FileRead, PipeWrittenToAfterItWasOpenedGivesWhatItHolds) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string pipe = dir.filePath(QStringLiteral("pipe")).toStdString();
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
  ASSERT_TRUE(setModified(pipe, kLongAgo));
  rt::Ref<rt::FolderItem> file = rt::NewFolderItem(rt::String(pipe));
  rt::Ref<rt::BinaryStream> stream = rt::BinaryStreamOpen(file.get(), false);
  EXPECT_EQ(rt::BinaryStreamLengthGet(stream.get(), 0), 0u);
  int writer = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(::write(writer, "bytes", 5), 5);
  ::close(writer);

  rt::String content;
  rt::Ref<rt::Object> raised = raisedBy([&] { content = rt::BinaryStreamRead(stream.get(), 5, nullptr); });
  EXPECT_EQ(raised.get(), nullptr) << rt::DescribeException(raised.get());
  EXPECT_EQ(textOf(content), "bytes");
}

// The page is written beside its place and moved there when the stream closes. When it cannot
// be (here the chosen name has become a folder in the meantime), Close reports it, naming the
// chosen file, and takes the written page away: nothing is left that could pass for it.
TEST(PageSave, PageThatCannotTakeItsPlaceAtCloseIsReportedAndLeavesNothing) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString chosen = dir.filePath(QStringLiteral("page.html"));
  rt::Ref<rt::FolderItem> file = rt::NewFolderItem(rt::String(chosen.toStdString()));
  rt::Ref<rt::TextOutputStream> out = rt::TextOutputStreamCreate(file.get());
  rt::TextOutputStreamWriteLine(out.get(), rt::String("<html><body>a page</body></html>"));
  ASSERT_TRUE(QDir().mkdir(chosen));

  rt::Ref<rt::Object> raised = raisedBy([&] { rt::TextOutputStreamClose(out.get()); });

  ASSERT_TRUE(rt::RuntimeIsA(raised.get(), rt::IOException::Lookup())) << "the failed Close reported nothing";
  auto* e = static_cast<rt::RuntimeException*>(raised.get());
  EXPECT_EQ(e->errorNumber, EISDIR);
  EXPECT_EQ(e->fileName.str(), chosen.toStdString());
  EXPECT_EQ(out->lastErrorCode, EISDIR);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{QStringLiteral("page.html")})
      << "the written page was left beside its place";
  EXPECT_TRUE(QDir(chosen).isEmpty());
}

// A page the disk could not store, found out as its stream closes, is reported naming the
// chosen file, and the folder holds what it held: no new page, and an old page byte for
// byte, whether it was to be replaced or written in place (other names link to it).
TEST(PageSave, PageTheDiskCouldNotStoreIsReportedAndTheOldOneStays) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QByteArray oldPage = "<html><body>the old page</body></html>\n";
  struct Case {
    const char* what;
    bool existing;
    bool linked;
  };
  const Case cases[] = {
      {"a new page", false, false}, {"over a page", true, false}, {"over a page other names link to", true, true}};
  int run = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString folder = dir.filePath(QStringLiteral("run %1").arg(++run));
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString chosen = QDir(folder).filePath(QStringLiteral("page.html"));
    if (c.existing) {
      ASSERT_TRUE(writeBytes(chosen.toStdString(), oldPage, O_TRUNC));
    }
    if (c.linked) {
      ASSERT_EQ(::link(qPrintable(chosen), qPrintable(QDir(folder).filePath(QStringLiteral("other.html")))), 0);
    }
    const QStringList was = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

    rt::Ref<rt::FolderItem> file = rt::NewFolderItem(rt::String(chosen.toStdString()));
    rt::Ref<rt::TextOutputStream> out = rt::TextOutputStreamCreate(file.get());
    rt::TextOutputStreamWriteLine(out.get(), rt::String("<html><body>the new page, longer than the old</body></html>"));
    fullDiskFd = out->fd;
    rt::Ref<rt::Object> raised = raisedBy([&] { rt::TextOutputStreamClose(out.get()); });
    EXPECT_EQ(fullDiskFd, -1) << "the page was never pushed to the disk";
    fullDiskFd = -1;

    ASSERT_TRUE(rt::RuntimeIsA(raised.get(), rt::IOException::Lookup())) << "the page that was not stored looks saved";
    auto* e = static_cast<rt::RuntimeException*>(raised.get());
    EXPECT_EQ(e->errorNumber, ENOSPC);
    EXPECT_EQ(e->fileName.str(), chosen.toStdString());
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), was);
    if (c.existing) {
      QFile page(chosen);
      ASSERT_TRUE(page.open(QIODevice::ReadOnly));
      EXPECT_EQ(page.readAll(), oldPage);
    }
  }
}

// The runtime's file streams where the window cannot reach: a file whose bytes change after
// the conversion took its length (a changed file must never give bytes that pass for the
// file), and a page that cannot take its place when its stream closes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>
#include <cerrno>
#include <functional>
#include <iostream>
#include <string>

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

}  // namespace

// The file is changed after the conversion took its length and before the read of that many
// bytes ends. Any change of size or of the time of last change refuses the read with EIO,
// naming the file; a file measured again after its change, or not changed at all, is read
// exactly.
TEST(FileRead, FileChangedAfterItsLengthWasTakenIsRefused) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QByteArray original = SomeBytes(100000, 3);
  struct Case {
    const char* what;
    std::function<bool(const std::string&)> change;  // false when the change could not be made
    bool measuredAgain;                              // the length is taken again after the change
    bool refused;
  };
  const Case cases[] = {
      {"nothing changed", [](const std::string&) { return true; }, false, false},
      {"it shrank", [](const std::string& p) { return ::truncate(p.c_str(), 40000) == 0; }, false, true},
      {"it grew", [](const std::string& p) { return writeBytes(p, "more bytes", O_APPEND); }, false, true},
      {"it was rewritten at the same size",
       [&](const std::string& p) { return writeBytes(p, SomeBytes(original.size(), 4), 0); }, false, true},
      {"its time of last change moved by a nanosecond, its size did not",
       [](const std::string& p) {
         timespec later = kLongAgo;
         ++later.tv_nsec;
         return setModified(p, later) && modifiedOf(p).tv_nsec == later.tv_nsec;
       },
       false, true},
      {"it shrank, and the length was taken again",
       [](const std::string& p) { return ::truncate(p.c_str(), 40000) == 0; }, true, false},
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

    if (!c.change(path)) {
      std::cout << "  (skipped \"" << c.what << "\": the file system does not allow it)\n";
      continue;
    }
    if (c.measuredAgain) length = rt::BinaryStreamLengthGet(stream.get(), 0);
    rt::String content;
    rt::Ref<rt::Object> raised =
        raisedBy([&] { content = rt::BinaryStreamRead(stream.get(), int32_t(length), nullptr); });

    if (c.refused) {
      ASSERT_TRUE(rt::RuntimeIsA(raised.get(), rt::IOException::Lookup())) << "the changed file was read";
      auto* e = static_cast<rt::RuntimeException*>(raised.get());
      EXPECT_EQ(e->errorNumber, EIO);
      EXPECT_EQ(e->fileName.str(), path);
      EXPECT_NE(e->message.str().find("changed"), std::string::npos) << e->message.str();
      EXPECT_EQ(stream->lastErrorCode, EIO);
    } else {
      EXPECT_EQ(raised.get(), nullptr) << rt::DescribeException(raised.get());
      QByteArray now;
      {
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        now.resize(qsizetype(length));
        EXPECT_EQ(::read(fd, now.data(), size_t(length)), ssize_t(length));
        ::close(fd);
      }
      EXPECT_TRUE(textOf(content) == now.toStdString()) << "the bytes read are not the file's";
    }
  }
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

#include "runtime/io/streams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <random>
#include <string>

#include "runtime/core/builder.h"
#include "runtime/core/exceptions.h"
#include "runtime/plugins/base64.h"

namespace rt {

namespace {

FolderItem* fileOf(Object* o) {
  if (!RuntimeIsA(o, FolderItem::Lookup())) RaiseNilObjectException();
  return static_cast<FolderItem*>(o);
}

// Records the failure on the object and raises it.
template <class T>
[[noreturn]] void fail(T* holder, int error, const String& path) {
  holder->lastErrorCode = error;
  RaiseIOException(error, path);
}

BinaryStream* binary(Object* o) {
  if (!RuntimeIsA(o, BinaryStream::Lookup())) RaiseNilObjectException();
  return static_cast<BinaryStream*>(o);
}

TextOutputStream* textOut(Object* o) {
  if (!RuntimeIsA(o, TextOutputStream::Lookup())) RaiseNilObjectException();
  return static_cast<TextOutputStream*>(o);
}

// Writes all of [p, p + n) or fails with errno set.
bool writeAll(int fd, const char* p, size_t n) {
  while (n > 0) {
    ssize_t w = ::write(fd, p, std::min(n, size_t(1) << 30));
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += w;
    n -= size_t(w);
  }
  return true;
}

// Takes the file's size and time of last change as what the stream has now seen.
void remember(BinaryStream* s, const struct stat& st) {
  s->seenSize = int64_t(st.st_size);
  s->seenModified = st.st_mtim;
}

bool changedSinceSeen(const BinaryStream* s, const struct stat& st) {
  return int64_t(st.st_size) != s->seenSize || st.st_mtim.tv_sec != s->seenModified.tv_sec ||
         st.st_mtim.tv_nsec != s->seenModified.tv_nsec;
}

}  // namespace

// ---- BinaryStream ----

BinaryStream::~BinaryStream() {
  if (fd >= 0) ::close(fd);
}

Class* BinaryStream::Lookup() {
  static Class* c = BuildClass({.name = "BinaryStream",
                                .super = ObjectClass(),
                                .construct = ConstructNative<BinaryStream>,
                                .nativeSize = sizeof(BinaryStream),
                                .properties = {FieldProperty<&BinaryStream::littleEndian>("LittleEndian", "b"),
                                               FieldProperty<&BinaryStream::lastErrorCode>("LastErrorCode", "i4")}});
  return c;
}

Ref<BinaryStream> BinaryStreamOpen(Object* file, bool readWrite) {
  FolderItem* f = fileOf(file);
  // Opened without waiting, so that a pipe nobody writes to cannot freeze the program.
  int fd = ::open(f->path.str().c_str(), (readWrite ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) fail(f, errno, f->path);
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    int error = errno;
    ::close(fd);
    fail(f, error, f->path);
  }
  if (S_ISDIR(st.st_mode)) {
    ::close(fd);
    fail(f, EISDIR, f->path);
  }
  if (S_ISREG(st.st_mode)) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  f->lastErrorCode = 0;
  auto s = NewObject<BinaryStream>(BinaryStream::Lookup());
  s->fd = fd;
  s->path = f->path;
  remember(s.get(), st);
  return s;
}

void BinaryStreamLittleEndianSet(Object* o, int32_t, bool value) { binary(o)->littleEndian = value; }

uint64_t BinaryStreamLengthGet(Object* o, int32_t) {
  BinaryStream* s = binary(o);
  if (s->fd < 0) fail(s, EBADF, s->path);
  struct stat st;
  if (::fstat(s->fd, &st) != 0) fail(s, errno, s->path);
  remember(s, st);
  return uint64_t(st.st_size);
}

String BinaryStreamRead(Object* o, int32_t count, Object* encoding) {
  BinaryStream* s = binary(o);
  // There are no text encodings to read in: bytes come back as bytes, never mislabelled.
  if (encoding) RaiseUnsupported("Reading bytes in a text encoding");
  if (s->fd < 0) fail(s, EBADF, s->path);
  if (count < 0) fail(s, EINVAL, s->path);
  // Room in front lets the bytes be encoded as Base64 in the same buffer, with room on both
  // sides for the text usually built around them.
  constexpr size_t kRoom = 64;
  String out = String::uninitialized(size_t(count), Encoding::None, Base64RoomToEncodeInPlace(size_t(count)) + kRoom, kRoom);
  char* p = out.mutableData();
  size_t got = 0;
  while (got < size_t(count)) {
    ssize_t r = ::read(s->fd, p + got, size_t(count) - got);
    if (r < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) break;  // a pipe or device with nothing to give now
      fail(s, errno, s->path);
    }
    if (r == 0) break;  // the file ended sooner
    got += size_t(r);
  }
  // Looked at once the read is over, so that a change during the read counts as well as one
  // since the length was taken. Pipes and devices have no version to keep to.
  struct stat st;
  if (::fstat(s->fd, &st) != 0) fail(s, errno, s->path);
  if (S_ISREG(st.st_mode) && changedSinceSeen(s, st)) {
    s->lastErrorCode = EIO;
    RaiseIOException(EIO, s->path, String("The file changed while it was being read."));
  }
  remember(s, st);
  if (got < size_t(count)) return String::fromBytes(p, got, Encoding::None);
  return out;
}

void BinaryStreamClose(Object* o) {
  BinaryStream* s = binary(o);
  if (s->fd >= 0) ::close(s->fd);
  s->fd = -1;
}

// ---- TextOutputStream ----

TextOutputStream::~TextOutputStream() {
  if (fd < 0) return;
  abandon();
  ::close(fd);
}

void TextOutputStream::abandon() {
  switch (mode) {
    case Mode::Replace:
      ::unlink(writePath.str().c_str());
      break;
    case Mode::Overwrite: {
      // The old bytes go back where they were; they fit, the blocks are still there.
      const char* p = backup.data();
      size_t left = backup.size();
      off_t at = 0;
      while (left > 0) {
        ssize_t w = ::pwrite(fd, p, left, at);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) break;
        p += w;
        at += w;
        left -= size_t(w);
      }
      if (::ftruncate(fd, off_t(backup.size())) == 0) ::fsync(fd);
      break;
    }
    case Mode::Device:
      break;
  }
}

Class* TextOutputStream::Lookup() {
  static Class* c = BuildClass({.name = "TextOutputStream",
                                .super = ObjectClass(),
                                .construct = ConstructNative<TextOutputStream>,
                                .nativeSize = sizeof(TextOutputStream),
                                .properties = {FieldProperty<&TextOutputStream::delimiter>("Delimiter", "s"),
                                               FieldProperty<&TextOutputStream::lastErrorCode>("LastErrorCode", "i4")}});
  return c;
}

namespace {

// Where a chain of links ends: the path itself when it is no link. A link to nothing yet
// names the file to create.
std::string followLinks(std::string path) {
  for (int hops = 0; hops < 40; ++hops) {
    char target[PATH_MAX];
    ssize_t n = ::readlink(path.c_str(), target, sizeof target - 1);
    if (n < 0) return path;
    std::string next(target, size_t(n));
    if (next.empty() || next[0] != '/') {
      std::string::size_type slash = path.rfind('/');
      next = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + next;
    }
    path = next;
  }
  return path;
}

std::string folderOf(const std::string& path) {
  std::string::size_type slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
}

// A new, empty file beside `path`, created with `mode` (the umask applies), or -1 with errno.
int createBeside(const std::string& path, mode_t mode, std::string& created) {
  std::string folder = folderOf(path);
  std::string name = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
  if (name.size() > 200) name = "pictomere";  // keep the temporary name within the name limit
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string suffix;
    for (int i = 0; i < 8; ++i) suffix += kLetters[random() % (sizeof kLetters - 1)];
    created = folder + (folder == "/" ? "" : "/") + "." + name + ".saving-" + suffix;
    int fd = ::open(created.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

void fsyncFolder(const std::string& path) {
  int dir = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return;
  ::fsync(dir);
  ::close(dir);
}

}  // namespace

Ref<TextOutputStream> TextOutputStreamCreate(Object* file) {
  FolderItem* f = fileOf(file);
  // Through a link, the page is the file it links to: that file is written, the link stays.
  std::string path = followLinks(f->path.str());
  auto s = NewObject<TextOutputStream>(TextOutputStream::Lookup());
  s->path = f->path;
  struct stat st;
  bool exists = ::stat(path.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) fail(f, EISDIR, f->path);

  if (exists && !S_ISREG(st.st_mode)) {
    // Opened without waiting, so that a pipe nobody reads cannot freeze the program.
    int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) fail(f, errno, f->path);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    s->fd = fd;
    s->mode = TextOutputStream::Mode::Device;
    s->writePath = String(path);
    f->lastErrorCode = 0;
    return s;
  }
  if (exists && ::access(path.c_str(), W_OK) != 0) fail(f, errno, f->path);  // a file we may not change

  if (!exists || st.st_nlink == 1) {
    std::string temp;
    int fd = createBeside(path, exists ? 0600 : 0666, temp);
    if (fd < 0 && !(exists && (errno == EACCES || errno == EPERM))) fail(f, errno, f->path);
    if (fd >= 0 && exists) {
      // The new file takes the old one's place: it keeps its permissions and, where the
      // system lets us, its owner; where it does not, the old file is written in place.
      bool kept = ::fchmod(fd, st.st_mode & 07777) == 0;
      if (kept && (st.st_uid != ::geteuid() || st.st_gid != ::getegid())) kept = ::fchown(fd, st.st_uid, st.st_gid) == 0;
      if (!kept) {
        ::close(fd);
        ::unlink(temp.c_str());
        fd = -1;
      }
    }
    if (fd >= 0) {
      s->fd = fd;
      s->mode = TextOutputStream::Mode::Replace;
      s->writePath = String(temp);
      s->replacePath = String(path);
      f->lastErrorCode = 0;
      return s;
    }
  }

  // In place, keeping the old bytes to put back should the save fail.
  int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) fail(f, errno, f->path);
  s->fd = fd;
  s->mode = TextOutputStream::Mode::Overwrite;
  s->writePath = String(path);
  String backup = String::uninitialized(size_t(st.st_size), Encoding::None);
  size_t got = 0;
  while (got < backup.size()) {
    ssize_t r = ::pread(fd, backup.mutableData() + got, backup.size() - got, off_t(got));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) fail(f, errno, f->path);
    if (r == 0) break;
    got += size_t(r);
  }
  s->backup = got == backup.size() ? backup : String::fromBytes(backup.data(), got, Encoding::None);
  f->lastErrorCode = 0;
  return s;
}

void TextOutputStreamWrite(Object* o, const String& text) {
  TextOutputStream* s = textOut(o);
  if (s->fd < 0) fail(s, EBADF, s->path);
  if (!writeAll(s->fd, text.data(), text.size())) {
    s->lastErrorCode = errno;
    if (s->useIOExceptions) RaiseIOException(s->lastErrorCode, s->path);
    return;
  }
  s->written += text.size();
}

void TextOutputStreamWriteLine(Object* o, const String& text) {
  TextOutputStream* s = textOut(o);
  TextOutputStreamWrite(o, text);
  TextOutputStreamWrite(o, s->delimiter);
}

void TextOutputStreamClose(Object* o) {
  TextOutputStream* s = textOut(o);
  if (s->fd < 0) return;
  using Mode = TextOutputStream::Mode;
  int error = 0;
  // The text must be on the disk, and an overwritten file cut to its new length, before the
  // save counts as done.
  if (s->mode == Mode::Overwrite && ::ftruncate(s->fd, off_t(s->written)) != 0) error = errno;
  if (!error && s->mode != Mode::Device && ::fsync(s->fd) != 0) error = errno;
  if (error) s->abandon();
  int fd = std::exchange(s->fd, -1);
  if (::close(fd) != 0 && !error) error = errno;
  if (!error && s->mode == Mode::Replace) {
    if (::rename(s->writePath.str().c_str(), s->replacePath.str().c_str()) != 0) error = errno;
    else fsyncFolder(s->replacePath.str());
  }
  if (error) {
    if (s->mode == Mode::Replace) ::unlink(s->writePath.str().c_str());
    // A page that was not saved must not look saved.
    fail(s, error, s->path);
  }
}

}  // namespace rt

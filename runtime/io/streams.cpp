#include "runtime/io/streams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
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
  return s;
}

void BinaryStreamLittleEndianSet(Object* o, int32_t, bool value) { binary(o)->littleEndian = value; }

uint64_t BinaryStreamLengthGet(Object* o, int32_t) {
  BinaryStream* s = binary(o);
  if (s->fd < 0) fail(s, EBADF, s->path);
  struct stat st;
  if (::fstat(s->fd, &st) != 0) fail(s, errno, s->path);
  return uint64_t(st.st_size);
}

String BinaryStreamRead(Object* o, int32_t count, Object*) {
  BinaryStream* s = binary(o);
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
  ::close(fd);
  if (replaceOnClose) ::unlink(writePath.str().c_str());  // never finished: the old file stays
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
  auto writeInPlace = [&](int flags) {
    // Opened without waiting, so that a pipe nobody reads cannot freeze the program.
    int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NONBLOCK | flags, 0666);
    if (fd < 0) fail(f, errno, f->path);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    s->fd = fd;
    s->writePath = String(path);
    f->lastErrorCode = 0;
  };
  if (exists && !S_ISREG(st.st_mode)) {
    writeInPlace(0);  // a device or a pipe: there is nothing to keep
    return s;
  }
  if (exists && ::access(path.c_str(), W_OK) != 0) fail(f, errno, f->path);  // a file we may not change
  // Write beside the target, in the same folder, so that the final move is one rename.
  std::string::size_type slash = path.rfind('/');
  std::string folder = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string temp = folder + (folder == "/" ? "" : "/") + "." + name + ".saving-XXXXXX";
  int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    // A page the user may change in a folder they may not: the only way to save it is in
    // place, as every editor does there.
    if (exists && (errno == EACCES || errno == EPERM)) {
      writeInPlace(0);
      return s;
    }
    fail(f, errno, f->path);
  }
  ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  mode_t mode;
  if (exists) {
    mode = st.st_mode & 07777;
  } else {
    mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  ::fchmod(fd, mode);
  s->fd = fd;
  s->writePath = String(temp);
  s->replacePath = String(path);
  s->replaceOnClose = true;
  f->lastErrorCode = 0;
  return s;
}

void TextOutputStreamWrite(Object* o, const String& text) {
  TextOutputStream* s = textOut(o);
  if (s->fd < 0) fail(s, EBADF, s->path);
  if (!writeAll(s->fd, text.data(), text.size())) {
    s->lastErrorCode = errno;
    if (s->useIOExceptions) RaiseIOException(s->lastErrorCode, s->path);
  }
}

void TextOutputStreamWriteLine(Object* o, const String& text) {
  TextOutputStream* s = textOut(o);
  TextOutputStreamWrite(o, text);
  TextOutputStreamWrite(o, s->delimiter);
}

void TextOutputStreamClose(Object* o) {
  TextOutputStream* s = textOut(o);
  if (s->fd < 0) return;
  int fd = std::exchange(s->fd, -1);
  // The data must be on the disk before it replaces what was there.
  bool ok = !s->replaceOnClose || ::fsync(fd) == 0;
  int error = ok ? 0 : errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (ok && s->replaceOnClose && ::rename(s->writePath.str().c_str(), s->replacePath.str().c_str()) != 0) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    if (s->replaceOnClose) ::unlink(s->writePath.str().c_str());
    // A page that was not saved must not look saved.
    fail(s, error, s->path);
  }
}

}  // namespace rt

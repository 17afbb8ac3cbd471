// Byte and text streams on files. Failures raise IOException with the system's error number
// of the failing call and the file's name.
#pragma once

#include <ctime>

#include "runtime/core/class.h"
#include "runtime/core/string.h"
#include "runtime/io/folder_item.h"

namespace rt {

class BinaryStream : public Object {
 public:
  static Class* Lookup();
  ~BinaryStream() override;
  int fd = -1;
  bool littleEndian = true;
  bool useIOExceptions = true;
  int32_t lastErrorCode = 0;
  String path;
  // The file as the stream last saw it (opened, measured or read): its size and the time of
  // its last change.
  int64_t seenSize = 0;
  timespec seenModified{};
};

// Opens the file for reading (readWrite false) or reading and writing.
Ref<BinaryStream> BinaryStreamOpen(Object* file, bool readWrite);
void BinaryStreamLittleEndianSet(Object* stream, int32_t, bool value);
// The file's length in bytes.
uint64_t BinaryStreamLengthGet(Object* stream, int32_t);
// The next `count` bytes (fewer at the end of the file) as a byte string. `encoding` must be
// nil: there are no text encodings to read in. A negative count raises. A regular file whose
// size or time of last change is no longer what the stream last saw when the read ends (it
// changed after its length was taken, or while it was read) raises IOException EIO: its
// bytes may come from two versions of the file, or stop short of the count because it
// shrank. A file that holds fewer bytes than its reported size but has not changed (as the
// system's own status files do) gives the bytes it holds.
String BinaryStreamRead(Object* stream, int32_t count, Object* encoding);
void BinaryStreamClose(Object* stream);

// A text file being written. A save never destroys what was there:
// - a new file, or an existing one that only this user's name links to, is written beside
//   its place and moved there only when the stream closes without error;
// - an existing file that cannot be replaced that way (its folder is read-only, other names
//   link to it, or its owner could not be kept) is written in place, with its old bytes kept
//   in memory and put back when the save fails;
// - a device or a pipe is written in place: there is nothing to keep.
// A stream released without Close counts as a failed save.
class TextOutputStream : public Object {
 public:
  static Class* Lookup();
  ~TextOutputStream() override;
  enum class Mode { Replace, Overwrite, Device };
  int fd = -1;
  Mode mode = Mode::Device;
  String path;         // the file the user chose
  String writePath;    // where the text goes until Close
  String replacePath;  // the file the new one replaces at Close: the chosen one, links followed
  String backup;       // the old bytes of a file written in place
  uint64_t written = 0;
  bool useIOExceptions = true;
  int32_t lastErrorCode = 0;
  String delimiter = String("\n");

  // Undoes an unfinished save: the new file goes, or the old bytes come back.
  void abandon();
};

Ref<TextOutputStream> TextOutputStreamCreate(Object* file);
void TextOutputStreamWrite(Object* stream, const String& text);
void TextOutputStreamWriteLine(Object* stream, const String& text);
void TextOutputStreamClose(Object* stream);

}  // namespace rt

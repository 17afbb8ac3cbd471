// Byte and text streams on files. Failures raise IOException with the system's error number
// of the failing call and the file's name.
#pragma once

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
};

// Opens the file for reading (readWrite false) or reading and writing.
Ref<BinaryStream> BinaryStreamOpen(Object* file, bool readWrite);
void BinaryStreamLittleEndianSet(Object* stream, int32_t, bool value);
// The file's length in bytes.
uint64_t BinaryStreamLengthGet(Object* stream, int32_t);
// The next `count` bytes (fewer at the end of the file) as a byte string; `encoding` nil
// means none. A negative count raises.
String BinaryStreamRead(Object* stream, int32_t count, Object* encoding);
void BinaryStreamClose(Object* stream);

// A text file being written. On an existing regular file the text goes to a new file beside
// it, which replaces the old one only when the stream is closed without error: a failed
// save never leaves a half-written page in place of the user's file. A stream released
// without Close is discarded.
class TextOutputStream : public Object {
 public:
  static Class* Lookup();
  ~TextOutputStream() override;
  int fd = -1;
  String path;       // the file the user chose
  String writePath;    // where the text goes until Close (the same path when written in place)
  String replacePath;  // the file the new one replaces at Close: the chosen one, links followed
  bool replaceOnClose = false;
  bool useIOExceptions = true;
  int32_t lastErrorCode = 0;
  String delimiter = String("\n");
};

Ref<TextOutputStream> TextOutputStreamCreate(Object* file);
void TextOutputStreamWrite(Object* stream, const String& text);
void TextOutputStreamWriteLine(Object* stream, const String& text);
void TextOutputStreamClose(Object* stream);

}  // namespace rt

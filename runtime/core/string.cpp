/*
 * Manages the reference-counted buffers behind String. Small buffers come from malloc and buffers
 * from 4 MiB on get a private anonymous mapping. The text may sit anywhere inside its buffer, so
 * room before and after it can be filled in place. RuntimeAddString uses that room, growing the
 * buffer when needed, only on a string it holds the single reference to; otherwise it builds a new
 * one. A live-string counter follows every allocation and final release.
 */
#include "runtime/core/string.h"

#include <sys/mman.h>

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <cstring>
#include <new>

namespace rt {

namespace {
int64_t gLiveStrings = 0;

// Buffers this large get a memory mapping of their own: growing them moves page tables, not
// bytes, and freeing them gives the memory straight back to the system.
constexpr size_t kMappedFrom = size_t(4) << 20;
constexpr size_t kPage = 4096;

// For example, roundUp(5000, 4096) is 8192.
size_t roundUp(size_t n, size_t to) { return (n + to - 1) / to * to; }

char* mapBuffer(size_t& size) {
  size = roundUp(size, kPage);
  // Every byte is about to be written: taking the pages in one call costs less than a fault
  // for each of them.
  void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  return static_cast<char*>(p);
}

StringData* allocate(size_t size, Encoding enc, size_t before, size_t after) {
  size_t total = before + size + after;
  // A zero-byte malloc may return null, which would be taken for running out of memory.
  if (total == 0) total = 1;
  bool mapped = total >= kMappedFrom;
  char* buffer = mapped ? mapBuffer(total) : static_cast<char*>(std::malloc(total));
  if (!buffer) throw std::bad_alloc();
  // mapBuffer may have rounded total up to whole pages, so bufferSize holds the real mapping
  // length that munmap needs.
  auto* d = new StringData{1, enc, mapped, size, buffer + before, buffer, total};
  ++gLiveStrings;
  return d;
}

void freeBuffer(StringData* d) {
  if (d->mapped) ::munmap(d->buffer, d->bufferSize);
  else std::free(d->buffer);
}

size_t roomAfter(const StringData* d) { return size_t(d->buffer + d->bufferSize - (d->bytes + d->size)); }
size_t roomBefore(const StringData* d) { return size_t(d->bytes - d->buffer); }

// Makes room for `extra` more bytes after d's text, moving as few bytes as it can.
void grow(StringData* d, size_t extra) {
  // The text keeps its offset in the new buffer, so its room in front survives growth; needed
  // counts that offset too.
  size_t offset = roomBefore(d);
  size_t needed = offset + d->size + extra;
  if (d->mapped) {
    size_t size = roundUp(needed, kPage);
    void* p = ::mremap(d->buffer, d->bufferSize, size, MREMAP_MAYMOVE);
    if (p == MAP_FAILED) throw std::bad_alloc();
    d->buffer = static_cast<char*>(p);
    d->bufferSize = size;
  } else if (needed >= kMappedFrom) {
    size_t size = needed;
    char* buffer = mapBuffer(size);
    std::memcpy(buffer + offset, d->bytes, d->size);
    std::free(d->buffer);
    d->buffer = buffer;
    d->bufferSize = size;
    d->mapped = true;
  } else {
    // For example, needed 1000 gives a 1500-byte buffer, so 500 more bytes can be appended without
    // another realloc.
    size_t size = needed + needed / 2;  // geometric, so that many short appends stay cheap
    char* buffer = static_cast<char*>(std::realloc(d->buffer, size));
    if (!buffer) throw std::bad_alloc();
    d->buffer = buffer;
    d->bufferSize = size;
  }
  // Set last, because every branch may have moved the buffer.
  d->bytes = d->buffer + offset;
}

}  // namespace

void RuntimeLockString(StringData* s) {
  if (s) ++s->refs;
}

void RuntimeUnlockString(StringData* s) {
  if (!s) return;
  assert(s->refs > 0);
  if (--s->refs == 0) {
    freeBuffer(s);
    delete s;
    --gLiveStrings;
  }
}

int64_t RuntimeLiveStringCount() { return gLiveStrings; }

String::String(const char* utf8) : String(std::string_view(utf8 ? utf8 : "")) {}

String::String(std::string_view utf8) {
  if (utf8.empty()) return;
  d_ = allocate(utf8.size(), Encoding::UTF8, 0, 0);
  std::memcpy(d_->bytes, utf8.data(), utf8.size());
}

String String::fromBytes(const void* bytes, size_t size, Encoding enc) {
  String s = uninitialized(size, enc);
  if (size) std::memcpy(s.d_->bytes, bytes, size);
  return s;
}

String String::uninitialized(size_t size, Encoding enc, size_t before, size_t after) {
  String s;
  if (size) s.d_ = allocate(size, enc, before, after);
  return s;
}

void String::reframe(ptrdiff_t shift, size_t size, Encoding enc) {
  assert(unique());
  // A positive shift moves the start earlier: shift 3 on text at buffer + 10 starts it at buffer +
  // 7.
  d_->bytes -= shift;
  assert(d_->bytes >= d_->buffer && d_->bytes + size <= d_->buffer + d_->bufferSize);
  d_->size = size;
  d_->encoding = enc;
}

String RuntimeAddString(String a, String b) {
  if (b.empty()) return a;
  if (a.empty()) return b;
  // Both None stays None; a None string joined with a UTF8 one is tagged UTF8.
  Encoding enc = a.encoding() == b.encoding() ? a.encoding() : Encoding::UTF8;
  StringData* da = a.d_;
  StringData* db = b.d_;
  // a is extended when it is sole-owned and either already has room, or b cannot take a in front
  // (b is shared or has too little room before it). So a sole-owned b with enough front room is
  // preferred to growing a.
  if (da->refs == 1 && (roomAfter(da) >= db->size || db->refs != 1 || roomBefore(db) < da->size)) {
    if (roomAfter(da) < db->size) grow(da, db->size);
    std::memcpy(da->bytes + da->size, db->bytes, db->size);
    da->size += db->size;
    da->encoding = enc;
    return a;
  }
  // Only a's bytes are copied, however long b is.
  if (db->refs == 1 && roomBefore(db) >= da->size) {
    db->bytes -= da->size;
    std::memcpy(db->bytes, da->bytes, da->size);
    db->size += da->size;
    db->encoding = enc;
    return b;
  }
  // Reached when a is shared and b is shared or lacks front room; the new buffer is exactly the
  // joined size.
  String r = String::uninitialized(da->size + db->size, enc);
  std::memcpy(r.d_->bytes, da->bytes, da->size);
  std::memcpy(r.d_->bytes + da->size, db->bytes, db->size);
  return r;
}

namespace {
// Bytes of the first `count` UTF-8 characters of s; a stray continuation byte or a cut
// sequence counts as one character, so bytes that are not UTF-8 still make progress.
size_t prefixBytes(std::string_view s, size_t count) {
  size_t i = 0;
  while (count > 0 && i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte gives the length: 0xxxxxxx is 1, 110xxxxx is 2, 1110xxxx is 3, 11110xxx is 4;
    // any other byte, a continuation byte included, counts alone.
    size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    size_t j = i + 1;
    while (j < s.size() && j < i + len && (static_cast<unsigned char>(s[j]) & 0xC0) == 0x80) ++j;
    i = j;
    --count;
  }
  return i;
}
}  // namespace

String Left(const String& s, int32_t count) {
  if (count <= 0) return String();
  size_t bytes = s.encoding() == Encoding::None ? std::min(s.size(), size_t(count))
                                                 : prefixBytes(s.view(), size_t(count));
  // When the prefix covers the whole text, the string is shared instead of copied.
  if (bytes == s.size()) return s;
  return String::fromBytes(s.data(), bytes, s.encoding());
}

size_t CharacterCount(const String& s) {
  if (s.encoding() == Encoding::None) return s.size();
  size_t n = 0;
  size_t i = 0;
  while (i < s.size()) {
    // Each step moves at least one byte, so the loop ends.
    i += prefixBytes(s.view().substr(i), 1);
    ++n;
  }
  return n;
}

String Chr(uint32_t cp) {
  char out[4];
  size_t n;
  // For example, Chr(0xE9) takes the two-byte branch and gives C3 A9.
  if (cp < 0x80) {
    out[0] = char(cp);
    n = 1;
  } else if (cp < 0x800) {
    out[0] = char(0xC0 | (cp >> 6));
    out[1] = char(0x80 | (cp & 0x3F));
    n = 2;
  } else if (cp < 0x10000) {
    out[0] = char(0xE0 | (cp >> 12));
    out[1] = char(0x80 | ((cp >> 6) & 0x3F));
    out[2] = char(0x80 | (cp & 0x3F));
    n = 3;
  } else {
    out[0] = char(0xF0 | ((cp >> 18) & 0x07));
    out[1] = char(0x80 | ((cp >> 12) & 0x3F));
    out[2] = char(0x80 | ((cp >> 6) & 0x3F));
    out[3] = char(0x80 | (cp & 0x3F));
    n = 4;
  }
  return String::fromBytes(out, n, Encoding::UTF8);
}

}  // namespace rt

#include "runtime/core/string.h"

#include <cassert>
#include <cstdlib>
#include <cstring>
#include <new>

namespace rt {

namespace {
int64_t gLiveStrings = 0;

StringData* allocate(size_t size, size_t capacity, Encoding enc) {
  char* bytes = static_cast<char*>(std::malloc(capacity ? capacity : 1));
  if (!bytes) throw std::bad_alloc();
  auto* d = new StringData{1, enc, size, capacity, bytes};
  ++gLiveStrings;
  return d;
}
}  // namespace

void RuntimeLockString(StringData* s) {
  if (s) ++s->refs;
}

void RuntimeUnlockString(StringData* s) {
  if (!s) return;
  assert(s->refs > 0);
  if (--s->refs == 0) {
    std::free(s->bytes);
    delete s;
    --gLiveStrings;
  }
}

int64_t RuntimeLiveStringCount() { return gLiveStrings; }

String::String(const char* utf8) : String(std::string_view(utf8 ? utf8 : "")) {}

String::String(std::string_view utf8) {
  if (utf8.empty()) return;
  d_ = allocate(utf8.size(), utf8.size(), Encoding::UTF8);
  std::memcpy(d_->bytes, utf8.data(), utf8.size());
}

String String::fromBytes(const void* bytes, size_t size, Encoding enc) {
  String s = uninitialized(size, enc);
  if (size) std::memcpy(s.d_->bytes, bytes, size);
  return s;
}

String String::uninitialized(size_t size, Encoding enc) {
  String s;
  if (size) s.d_ = allocate(size, size, enc);
  return s;
}

String RuntimeAddString(String a, const String& b) {
  if (b.empty()) return a;
  if (a.empty()) return b;
  StringData* d = a.d_;
  size_t total = d->size + b.size();
  if (d->refs == 1) {
    // Nobody else sees a: grow its buffer in place. realloc of a large block moves pages
    // rather than bytes, and the growth is geometric for small ones.
    if (total > d->capacity) {
      size_t capacity = total < (size_t{1} << 20) ? total + total / 2 : total;
      char* bytes = static_cast<char*>(std::realloc(d->bytes, capacity));
      if (!bytes) throw std::bad_alloc();
      d->bytes = bytes;
      d->capacity = capacity;
    }
    std::memcpy(d->bytes + d->size, b.data(), b.size());
    d->size = total;
    if (b.encoding() != d->encoding) d->encoding = Encoding::UTF8;
    return a;
  }
  String r = String::uninitialized(total, a.encoding() == b.encoding() ? a.encoding() : Encoding::UTF8);
  std::memcpy(r.d_->bytes, a.data(), a.size());
  std::memcpy(r.d_->bytes + a.size(), b.data(), b.size());
  return r;
}

namespace {
// Bytes of the first `count` UTF-8 characters of s; a stray continuation byte or a cut
// sequence counts as one character, so bytes that are not UTF-8 still make progress.
size_t prefixBytes(std::string_view s, size_t count) {
  size_t i = 0;
  while (count > 0 && i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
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
  if (bytes == s.size()) return s;
  return String::fromBytes(s.data(), bytes, s.encoding());
}

size_t CharacterCount(const String& s) {
  if (s.encoding() == Encoding::None) return s.size();
  size_t n = 0;
  for (char c : s.view()) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

String Chr(uint32_t cp) {
  char out[4];
  size_t n;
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

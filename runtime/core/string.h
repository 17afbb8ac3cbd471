// Immutable, reference-counted byte strings with an encoding tag.
//
// The nil string is the empty string. Handing a string to another owner shares its bytes;
// nothing copies them except an operation that makes a new string.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace rt {

enum class Encoding : uint8_t { None = 0, UTF8 = 1 };

struct StringData {
  uint32_t refs;
  Encoding encoding;
  bool mapped;        // the buffer is its own memory mapping (large strings)
  size_t size;
  char* bytes;        // the text, somewhere inside the buffer
  char* buffer;
  size_t bufferSize;
};

void RuntimeLockString(StringData* s);
void RuntimeUnlockString(StringData* s);
int64_t RuntimeLiveStringCount();

class String {
 public:
  String() = default;
  // A UTF-8 text; an empty text is the nil string.
  String(const char* utf8);
  String(std::string_view utf8);
  String(const String& o) : d_(o.d_) { RuntimeLockString(d_); }
  String(String&& o) noexcept : d_(std::exchange(o.d_, nullptr)) {}
  ~String() { RuntimeUnlockString(d_); }
  String& operator=(String o) noexcept {
    std::swap(d_, o.d_);
    return *this;
  }

  // Raw bytes, kept exactly: zero bytes and invalid UTF-8 are data.
  static String fromBytes(const void* bytes, size_t size, Encoding enc);
  // A string of `size` bytes for the caller to fill before anyone else sees it. Room before
  // and after the bytes lets a later concatenation put short pieces around them in place.
  static String uninitialized(size_t size, Encoding enc, size_t roomBefore = 0, size_t roomAfter = 0);
  static String retain(StringData* d) {
    RuntimeLockString(d);
    return adopt(d);
  }
  static String adopt(StringData* d) {
    String s;
    s.d_ = d;
    return s;
  }

  size_t size() const { return d_ ? d_->size : 0; }
  bool empty() const { return size() == 0; }
  const char* data() const { return d_ ? d_->bytes : ""; }
  char* mutableData() { return d_ ? d_->bytes : nullptr; }
  std::string_view view() const { return {data(), size()}; }
  std::string str() const { return std::string(view()); }
  Encoding encoding() const { return d_ ? d_->encoding : Encoding::UTF8; }
  StringData* get() const { return d_; }
  StringData* leak() { return std::exchange(d_, nullptr); }
  bool sharesBytesWith(const String& o) const { return d_ && d_ == o.d_; }
  // Nobody else holds this string: its owner may still change its bytes.
  bool unique() const { return d_ && d_->refs == 1; }
  // Free bytes in the buffer in front of the text.
  size_t roomBefore() const { return d_ ? size_t(d_->bytes - d_->buffer) : 0; }
  // For the sole owner: the text becomes `size` bytes starting `shift` bytes earlier (a
  // negative shift moves the start later) in the same buffer, tagged `enc`.
  void reframe(ptrdiff_t shift, size_t size, Encoding enc);

  friend bool operator==(const String& a, const String& b) { return a.view() == b.view(); }
  friend bool operator==(const String& a, std::string_view b) { return a.view() == b; }
  friend bool operator==(const String& a, const char* b) { return a.view() == std::string_view(b); }

 private:
  friend String RuntimeAddString(String a, String b);
  StringData* d_ = nullptr;
};

// a followed by b. When the caller hands over the only reference to a, b is appended in a's
// own buffer; when it hands over the only reference to b and b has room in front, a is put
// there. Building one long text from short pieces around a long one copies the long one at
// most once, and usually not at all.
String RuntimeAddString(String a, String b);
inline String operator+(String a, String b) { return RuntimeAddString(std::move(a), std::move(b)); }

// The first `count` characters (UTF-8 characters, not bytes) of s, or all of s when shorter.
String Left(const String& s, int32_t count);
// The number of characters of s.
size_t CharacterCount(const String& s);
// The one-character string of a code point, in UTF-8.
String Chr(uint32_t codePoint);

}  // namespace rt

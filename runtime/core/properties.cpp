/*
 * Walks a design record entry by entry. It finds each name on the object's class and decodes the
 * value by the property's declared type, then calls the property's setter with its field number.
 * The object is retained for the whole walk. A malformed entry stops it with a RuntimeException
 * that names the class, and the entries applied before it stay applied.
 */
#include "runtime/core/properties.h"

#include <string>

#include "runtime/core/exceptions.h"

namespace rt {

namespace {

[[noreturn]] void badRecord(const Object* o, const std::string& why) {
  RaiseRuntimeException(String("The design record of a " + o->cls()->name.str() + " is damaged: " + why));
}

// Big-endian: the bytes 00 00 01 02 read as 258.
uint32_t readU32(const unsigned char* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// Matches a type code exactly, or followed by '<': "i4" matches "i4" and "i4<8>" but not "i48".
bool typeIs(const String& type, std::string_view code) {
  std::string_view t = type.view();
  return t == code || (t.size() > code.size() && t.substr(0, code.size()) == code && t[code.size()] == '<');
}

}  // namespace

void RuntimeMassPropertySetter(Object* o, const String& record) {
  if (!o) RaiseNilObjectException();
  // Keeps the object alive should a setter release the caller's last reference to it.
  auto keep = Ref<Object>::retain(o);
  const auto* bytes = reinterpret_cast<const unsigned char*>(record.data());
  const size_t size = record.size();
  size_t at = 0;
  while (at < size) {
    size_t blank = at;
    while (blank < size && bytes[blank] != ' ') ++blank;
    if (blank == size) badRecord(o, "an entry has no value");
    std::string_view name(record.data() + at, blank - at);
    at = blank + 1;
    const PropertyRecord* p = RuntimeFindProperty(o->cls(), name);
    if (!p) badRecord(o, "it names no property \"" + std::string(name) + "\"");
    if (!p->setter) badRecord(o, "property \"" + std::string(name) + "\" cannot be set");
    auto need = [&](size_t n) {
      // Written as a subtraction because at never passes size, so size - at cannot wrap, while at
      // + n could for a huge byte count.
      if (size - at < n) badRecord(o, "the value of \"" + std::string(name) + "\" runs past its end");
    };
    int32_t field = int32_t(p->field);
    if (typeIs(p->type, "s")) {
      need(4);
      uint32_t n = readU32(bytes + at);
      at += 4;
      need(n);
      String value = String::fromBytes(bytes + at, n, Encoding::UTF8);
      at += n;
      as<void(Object*, int32_t, const String&)>(p->setter)(o, field, value);
    } else if (typeIs(p->type, "i4")) {
      need(4);
      auto value = int32_t(readU32(bytes + at));
      at += 4;
      as<void(Object*, int32_t, int32_t)>(p->setter)(o, field, value);
    } else if (typeIs(p->type, "b")) {
      need(1);
      unsigned char b = bytes[at++];
      if (b > 1) badRecord(o, "Boolean \"" + std::string(name) + "\" is neither 0 nor 1");
      as<void(Object*, int32_t, bool)>(p->setter)(o, field, b == 1);
    } else if (typeIs(p->type, "c")) {
      need(3);
      Color value{bytes[at], bytes[at + 1], bytes[at + 2]};
      at += 3;
      as<void(Object*, int32_t, Color)>(p->setter)(o, field, value);
    } else {
      badRecord(o, "property \"" + std::string(name) + "\" has a type a record cannot carry");
    }
  }
}

void SetProperties(Object* o, const String& record) { RuntimeMassPropertySetter(o, record); }

}  // namespace rt

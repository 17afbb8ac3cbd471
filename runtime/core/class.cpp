/*
 * Builds and queries the runtime's class tables. RuntimeNewClass copies a super class's member,
 * event and property records into the leading positions of a new table. BuildClass then fills the
 * rest from a ClassSpec: it copies the super vtable, patches overrides by name, and appends new
 * operations, events and properties, each marked public with a "__Scope" attribute. Lookups either
 * walk the super chain (RuntimeIsA) or search property records from the end, so a subclass's own
 * declaration wins. The file also holds the stack-depth guard and the retain/release helpers
 * behind String fields.
 */
#include "runtime/core/class.h"

#include <cctype>
#include <string>

#include "runtime/core/builder.h"
#include "runtime/core/exceptions.h"

namespace rt {

Class* RuntimeNewClass(Class* super, size_t members, size_t interfaces, size_t events, size_t extra,
                       size_t properties, size_t classAttributes) {
  (void)extra;
  auto* c = new Class();
  c->super = super;
  if (super) {
    c->members = super->members;
    c->events = super->events;
    c->properties = super->properties;
    c->instanceSize = super->instanceSize;
    c->construct = super->construct;
    c->nativeSize = super->nativeSize;
    c->exit = super->exit;
  }
  // Taking the larger of the requested count and the inherited size keeps every inherited record
  // even when the caller asks for fewer: a super with 3 members and members = 2 still gives 3.
  // Interfaces and class attributes are not inherited and start empty.
  c->members.resize(std::max(members, c->members.size()));
  c->interfaces.resize(interfaces);
  c->events.resize(std::max(events, c->events.size()));
  c->properties.resize(std::max(properties, c->properties.size()));
  c->classAttributes.resize(classAttributes);
  return c;
}

// A zero length still allocates one slot, so a class without operations never has a null vtable
// pointer.
Slot* RuntimeNewVtable(size_t length) { return new Slot[length ? length : 1]; }

Attribute* RuntimeAllocateAttributeTable(MemberRecord& record, size_t count) {
  record.attributes.assign(count, Attribute());
  return record.attributes.data();
}

Attribute* RuntimeAllocateAttributeTable(PropertyRecord& record, size_t count) {
  record.attributes.assign(count, Attribute());
  return record.attributes.data();
}

bool RuntimeIsA(const Object* o, const Class* cls) {
  if (!o || !cls) return false;
  for (const Class* c = o->cls(); c; c = c->super) {
    if (c == cls) return true;
  }
  return false;
}

// The object is locked once so that the caller owns a new reference, which CheckCast adopts; a
// failed test returns nil without touching counts.
Object* RuntimeCheckCast(Object* o, Class* cls) {
  if (!RuntimeIsA(o, cls)) return nullptr;
  RuntimeLockObject(o);
  return o;
}

namespace {
uintptr_t gStackBase = 0;
constexpr size_t kStackLimit = 6u << 20;  // well inside the usual 8 MiB main-thread stack
}  // namespace

// The first call records its frame address as the base, and a frame at a higher address replaces
// it. Depth is measured as base minus the current frame. With a 6 MiB limit, a frame 7 MiB below
// the base raises StackOverflowException.
void RuntimeStackCheck() {
  auto here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
  if (!gStackBase || here > gStackBase) {
    gStackBase = here;
    return;
  }
  size_t used = gStackBase - here;
  if (used > kStackLimit) {
    RuntimeRaiseException(Ref<Object>(NewException(StackOverflowException::Lookup(), "The stack is exhausted.")));
  }
}

void RaiseMissingSlot(Object* self, size_t index) {
  RaiseRuntimeException(String("Class ") + self->cls()->name + String(" has no operation in slot ") +
                        String(std::to_string(index)) + String("."));
}

// A nil object or an index past the class's events yields nil rather than raising.
Code RuntimeEventHandler(Object* o, size_t index) {
  if (!o || index >= o->cls()->events.size()) return nullptr;
  return o->cls()->events[index].handler;
}

// Each byte is converted through unsigned char before tolower, so bytes above 127 are not passed
// as negative values; strings of different lengths differ at once.
static bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

const PropertyRecord* RuntimeFindProperty(const Class* cls, std::string_view name) {
  // A class's table holds its super classes' records first; search from the end so that a
  // class's own declaration wins over one it inherits.
  for (auto it = cls->properties.rbegin(); it != cls->properties.rend(); ++it) {
    if (equalsIgnoringCase(it->name.view(), name)) return &*it;
  }
  return nullptr;
}

// The new string is retained before the old one is released, so assigning the string a slot
// already holds never drops its count to zero in between.
void RuntimeLockUnlockStrings(StringData*& slot, StringData* value) {
  RuntimeLockString(value);
  RuntimeUnlockString(std::exchange(slot, value));
}

void RuntimeLockUnlockObjects(Object*& slot, Object* value) {
  RuntimeLockObject(value);
  RuntimeUnlockObject(std::exchange(slot, value));
}

StringData* StringGet(Object* o, int32_t field) {
  if (!o) RaiseNilObjectException();
  StringData* s = FieldAt<StringData*>(o, size_t(field));
  RuntimeLockString(s);
  return s;
}

void StringSet(Object* o, int32_t field, const String& value) {
  if (!o) RaiseNilObjectException();
  RuntimeLockUnlockStrings(FieldAt<StringData*>(o, size_t(field)), value.get());
}

// StringGet returns a retained string, and adopt takes that reference over, so the count stays
// balanced.
Value StringIntrospectionGetValue(Object* o, int32_t field) { return Value(String::adopt(StringGet(o, field))); }

void StringIntrospectionSetValue(Object* o, int32_t field, const Value& v) {
  const String* s = std::get_if<String>(&v);
  // A Value holding any other alternative raises instead of being converted.
  if (!s) RaiseRuntimeException("A String property was given a value of another type.");
  StringSet(o, field, *s);
}

// ---- the runtime's own class registrations ----

Class* BuildClass(const ClassSpec& description) {
  Class* super = description.super;
  // Slot count comes from the super's vtableLength, which is kept apart from its member count.
  size_t superSlots = super ? super->vtableLength : 0;
  Class* c = RuntimeNewClass(super, (super ? super->members.size() : 0) + description.operations.size(), 0,
                             (super ? super->events.size() : 0) + description.events.size(), 0,
                             (super ? super->properties.size() : 0) + description.properties.size(), 1);
  c->name = String(description.name);
  if (description.construct) {
    c->construct = description.construct;
    c->nativeSize = description.nativeSize;
    c->instanceSize = description.nativeSize;
  }
  if (description.exit) c->exit = description.exit;
  c->vtableLength = superSlots + description.operations.size();
  c->vtable = RuntimeNewVtable(c->vtableLength);
  // Inherited slots keep their indices, so a slot index resolves the same way in every subclass
  // that CallVirtual is given.
  for (size_t i = 0; i < superSlots; ++i) c->vtable[i] = super->vtable[i];
  for (const SlotSpec& o : description.overrides) {
    // Only inherited slots are searched, from the last one back, and only the first match is
    // replaced; an override whose name matches no slot is silently ignored. Member records are not
    // updated.
    for (size_t i = superSlots; i-- > 0;) {
      if (c->vtable[i].name == o.name) {
        c->vtable[i].code = o.code;
        break;
      }
    }
  }
  size_t member = super ? super->members.size() : 0;
  for (size_t i = 0; i < description.operations.size(); ++i) {
    c->vtable[superSlots + i] = Slot{String(description.operations[i].name), description.operations[i].code};
    MemberRecord& m = c->members[member + i];
    m.name = String(description.operations[i].name);
    m.flags = kMemberPublic;
    m.code = description.operations[i].code;
    RuntimeAllocateAttributeTable(m, 1)[0] = Attribute{String("__Scope"), String("Public"), true};
  }
  size_t event = super ? super->events.size() : 0;
  for (size_t i = 0; i < description.events.size(); ++i) {
    c->events[event + i] = EventRecord{String(description.events[i].name), String(description.events[i].signature), nullptr};
  }
  size_t property = super ? super->properties.size() : 0;
  for (size_t i = 0; i < description.properties.size(); ++i) {
    const PropertySpec& p = description.properties[i];
    PropertyRecord& r = c->properties[property + i];
    r.name = String(p.name);
    r.type = String(p.type);
    // A property is writable only when a setter is given; the exception classes' Message, whose
    // setter is nil, is public but read-only.
    r.flags = kPropertyPublic | (p.setter ? uint32_t(kPropertyWritable) : 0u);
    r.getter = p.getter;
    r.setter = p.setter;
    RuntimeAllocateAttributeTable(r, 1)[0] = Attribute{String("__Scope"), String("Public"), true};
  }
  c->classAttributes[0] = Attribute{String("__Scope"), String("Public"), true};
  return c;
}

namespace {
class PlainObject : public Object {};
}  // namespace

// Built once, on first call, through a function-local static; every Lookup reaches it through its
// super chain, so the root exists before any subclass.
Class* ObjectClass() {
  static Class* c = BuildClass({.name = "Object", .construct = ConstructNative<PlainObject>, .nativeSize = sizeof(PlainObject)});
  return c;
}

}  // namespace rt

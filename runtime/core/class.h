// Class tables: a class is data registered at run time, and calls "through the table of
// virtual operations" really go through that table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "runtime/core/object.h"
#include "runtime/core/string.h"
#include "runtime/core/value.h"

namespace rt {

// A code address. Each slot, member, accessor and handler stores one; the caller that knows
// the signature turns it back into the function type it was made from.
using Code = void (*)();
template <class F>
Code code(F* f) {
  return reinterpret_cast<Code>(f);
}
template <class F>
F* as(Code c) {
  return reinterpret_cast<F*>(c);
}

struct Slot {
  String name;
  Code code = nullptr;
};

struct Attribute {
  String name;
  String value;
  bool hasValue = false;
};

// Calls a member from a generic argument list; one invoker per signature.
using IntrospectionInvoker = Value (*)(Code code, Object* self, const std::vector<Value>& args);

enum MemberFlags : uint32_t { kMemberPublic = 1, kMemberShared = 2, kMemberAssigns = 4, kMemberParamArray = 8 };
enum PropertyFlags : uint32_t { kPropertyPublic = 1, kPropertyShared = 2, kPropertyWritable = 4 };

struct MemberRecord {
  String name;
  uint32_t flags = 0;
  String signature;
  Code code = nullptr;
  IntrospectionInvoker invoker = nullptr;
  std::vector<Attribute> attributes;
};

// One event of a class. `handler` is set by the class that handles it; the runtime calls it
// with the object as its first argument.
struct EventRecord {
  String name;
  String signature;
  Code handler = nullptr;
};

// A property. Accessors take the object and a number: 0 for the runtime's own properties,
// the field's position for a property stored in the instance.
struct PropertyRecord {
  String name;
  String type;
  uint32_t flags = 0;
  size_t field = 0;
  Code getter = nullptr;
  Code setter = nullptr;
  Code introspectionGet = nullptr;
  Code introspectionSet = nullptr;
  std::vector<Attribute> attributes;
};

struct InterfaceRecord {
  Class* interface = nullptr;
  std::vector<Code> methods;
};

using ExitRoutine = void (*)(Object*);
using NativeConstruct = Object* (*)(void* memory);

struct Class {
  String name;
  Class* super = nullptr;
  bool isInterface = false;
  size_t instanceSize = 0;
  Slot* vtable = nullptr;
  size_t vtableLength = 0;
  std::vector<MemberRecord> members;
  std::vector<InterfaceRecord> interfaces;
  std::vector<EventRecord> events;
  std::vector<PropertyRecord> properties;
  std::vector<Attribute> classAttributes;
  ExitRoutine exit = nullptr;
  // The native part of an instance: the runtime type that starts every instance's memory.
  NativeConstruct construct = nullptr;
  size_t nativeSize = 0;
};

// A new class table whose member, event and property tables hold the super class's records
// in their leading positions and have room for the counts given (each counting the super
// class's entries too). `extra` is reserved and must be 0.
Class* RuntimeNewClass(Class* super, size_t members, size_t interfaces, size_t events, size_t extra,
                       size_t properties, size_t classAttributes);
// An empty table of virtual operations of that length; the registration fills it whole.
Slot* RuntimeNewVtable(size_t length);
// The attribute table of a member or property record, `count` entries to fill.
Attribute* RuntimeAllocateAttributeTable(MemberRecord& record, size_t count);
Attribute* RuntimeAllocateAttributeTable(PropertyRecord& record, size_t count);

// A new instance with one reference; the caller runs its constructor through the table.
Object* RuntimeNewObject(Class* cls);
// The object as a new reference when it is an instance of cls or of a subclass, else nil.
Object* RuntimeCheckCast(Object* o, Class* cls);
bool RuntimeIsA(const Object* o, const Class* cls);

template <class T>
Ref<T> CheckCast(Object* o, Class* cls) {
  return Ref<T>::adopt(static_cast<T*>(RuntimeCheckCast(o, cls)));
}
template <class T>
Ref<T> NewObject(Class* cls) {
  return Ref<T>::adopt(static_cast<T*>(RuntimeNewObject(cls)));
}

// Guards against runaway recursion: raises StackOverflowException near the stack's end.
void RuntimeStackCheck();

// A typed slot index: the function type the slot holds and its place in the table.
template <class Fn>
struct SlotId;
template <class R, class... A>
struct SlotId<R(Object*, A...)> {
  size_t index;
};

[[noreturn]] void RaiseMissingSlot(Object* self, size_t index);

template <class R, class... A, class... P>
R CallVirtual(Object* self, SlotId<R(Object*, A...)> slot, P&&... args) {
  if (!self) RaiseNilObjectException();
  Class* c = self->cls();
  if (slot.index >= c->vtableLength || !c->vtable[slot.index].code) RaiseMissingSlot(self, slot.index);
  return as<R(Object*, A...)>(c->vtable[slot.index].code)(self, std::forward<P>(args)...);
}

// The handler that the object's class sets for its event at `index`, or nil.
Code RuntimeEventHandler(Object* o, size_t index);
// The property of that name on the object's class or a super class, letter case ignored.
const PropertyRecord* RuntimeFindProperty(const Class* cls, std::string_view name);

// A program field stored in the instance, at a position past the native part.
template <class T>
T& FieldAt(Object* o, size_t offset) {
  return *reinterpret_cast<T*>(reinterpret_cast<char*>(o) + offset);
}
// String assignment: retain the new string, release the old.
void RuntimeLockUnlockStrings(StringData*& slot, StringData* value);
void RuntimeLockUnlockObjects(Object*& slot, Object* value);

// The runtime's generic accessors of a String stored in the instance at `field`.
StringData* StringGet(Object* o, int32_t field);
void StringSet(Object* o, int32_t field, const String& value);
Value StringIntrospectionGetValue(Object* o, int32_t field);
void StringIntrospectionSetValue(Object* o, int32_t field, const Value& v);

}  // namespace rt

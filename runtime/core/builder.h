// How the runtime registers its own framework classes: the same class tables a program
// builds, written from a short description.
#pragma once

#include <initializer_list>
#include <vector>

#include "runtime/core/class.h"

namespace rt {

struct SlotSpec {
  const char* name;
  Code code;
};

struct EventSpec {
  const char* name;
  const char* signature;
};

struct PropertySpec {
  const char* name;
  const char* type;
  Code getter;
  Code setter;
};

struct ClassSpec {
  const char* name;
  Class* super = nullptr;
  NativeConstruct construct = nullptr;  // nil: the super class's
  size_t nativeSize = 0;
  std::vector<SlotSpec> operations;     // appended after the super class's slots
  std::vector<SlotSpec> overrides;  // replace the super class's slot of that name
  std::vector<EventSpec> events;    // appended after the super class's events
  std::vector<PropertySpec> properties;
  ExitRoutine exit = nullptr;
};

Class* BuildClass(const ClassSpec& description);

template <class T>
Object* ConstructNative(void* memory) {
  return new (memory) T();
}

// The root class of every object.
Class* ObjectClass();

}  // namespace rt

#include <type_traits>

namespace rt {

// Accessors of a native field, for the property tables of the runtime's classes. A setter
// takes the object, the number 0 and the value, and then runs `After` on the object.
template <class T>
using PropertyParam = std::conditional_t<std::is_same_v<T, String>, const String&, T>;

template <auto M>
struct MemberOf;
template <class C, class T, T C::*M>
struct MemberOf<M> {
  using Owner = C;
  using Type = T;
};

// `After` is nullptr or a `void (*)(Object*)`; told apart by type, since the address of a
// function with external linkage is not a constant some compilers will compare.
template <auto M, auto After = nullptr>
void FieldSetter(Object* o, int32_t, PropertyParam<typename MemberOf<M>::Type> value) {
  if (!o) RaiseNilObjectException();
  static_cast<typename MemberOf<M>::Owner*>(o)->*M = value;
  if constexpr (!std::is_null_pointer_v<decltype(After)>) After(o);
}

template <auto M>
typename MemberOf<M>::Type FieldGetter(Object* o, int32_t) {
  if (!o) RaiseNilObjectException();
  return static_cast<typename MemberOf<M>::Owner*>(o)->*M;
}

template <auto M, auto After = nullptr>
PropertySpec FieldProperty(const char* name, const char* type) {
  return PropertySpec{name, type, code(&FieldGetter<M>), code(&FieldSetter<M, After>)};
}

}  // namespace rt

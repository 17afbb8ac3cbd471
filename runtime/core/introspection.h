// Introspection invokers: call a member from a generic argument list.
#pragma once

#include <tuple>
#include <type_traits>
#include <vector>

#include "runtime/core/class.h"
#include "runtime/core/exceptions.h"
#include "runtime/core/value.h"

namespace rt {

namespace detail {

// Turns one Value into a parameter type. Only bool, int32_t, double, const String& and pointers
// are defined, so any other parameter type fails to compile. std::get throws bad_variant_access on
// a mismatched alternative, and the invoker catches it.
template <class T>
struct ArgFrom;
template <>
struct ArgFrom<bool> {
  static bool get(const Value& v) { return std::get<bool>(v); }
};
template <>
struct ArgFrom<int32_t> {
  static int32_t get(const Value& v) { return std::get<int32_t>(v); }
};
template <>
struct ArgFrom<double> {
  static double get(const Value& v) { return std::get<double>(v); }
};
template <>
struct ArgFrom<const String&> {
  static const String& get(const Value& v) { return std::get<String>(v); }
};
template <class T>
struct ArgFrom<T*> {
  // The raw pointer is taken without a retain; the args vector keeps the object alive for the
  // call.
  static T* get(const Value& v) { return static_cast<T*>(std::get<Ref<Object>>(v).get()); }
};

// Any result that is not one of the listed value types is taken to be a Ref<T> and widened to
// Ref<Object>.
template <class R>
Value toValue(R&& r) {
  using D = std::decay_t<R>;
  if constexpr (std::is_same_v<D, bool> || std::is_same_v<D, int32_t> || std::is_same_v<D, double> ||
                std::is_same_v<D, String> || std::is_same_v<D, Color>) {
    return Value(std::forward<R>(r));
  } else {
    return Value(Ref<Object>(std::forward<R>(r)));  // a Ref<T> result
  }
}

}  // namespace detail

template <class R, class... A>
Value IntrospectionInvoke(Code c, Object* self, const std::vector<Value>& args) {
  // The count is checked first, so args[I] never goes out of range.
  if (args.size() != sizeof...(A)) RaiseRuntimeException("Wrong number of arguments for an introspected call.");
  try {
    // The index sequence pairs each parameter type A with args[I] in order.
    auto call = [&]<size_t... I>(std::index_sequence<I...>) -> Value {
      if constexpr (std::is_void_v<R>) {
        as<R(Object*, A...)>(c)(self, detail::ArgFrom<A>::get(args[I])...);
        return Value();
      } else {
        return detail::toValue(as<R(Object*, A...)>(c)(self, detail::ArgFrom<A>::get(args[I])...));
      }
    };
    return call(std::index_sequence_for<A...>{});
  } catch (const std::bad_variant_access&) {
    RaiseRuntimeException("Wrong argument type for an introspected call.");
  }
}

}  // namespace rt

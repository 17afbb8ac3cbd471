// Delegates: a code address with an optional target, called through an invoker made for the
// delegate's signature. A weakly held target that has gone makes the invoker raise
// NilObjectException instead of calling the method.
#pragma once

#include "runtime/core/class.h"
#include "runtime/core/object.h"
#include "runtime/core/string.h"

namespace rt {

class Delegate : public Object {
 public:
  static Class* Lookup();

  Code invoker = nullptr;
  Code code = nullptr;
  String signature;
  bool weak = false;
  Ref<Object> strongTarget;
  WeakRef weakTarget;

  // The target as a new reference; nil when there is none or a weak target has gone.
  Ref<Object> target() const;
  bool hasTarget() const { return weak || strongTarget; }
};

enum DelegateFlags : int32_t { kDelegateStrong = 0, kDelegateWeak = 1 };

// A new delegate (one reference for the caller). flags 1 holds the target weakly.
Delegate* RuntimeCreateDelegate(Code invoker, Code code, Object* target, const String& signature, int32_t flags);

inline Ref<Delegate> CreateDelegate(Code invoker, Code code, Object* target, const String& signature,
                                    int32_t flags) {
  return Ref<Delegate>::adopt(RuntimeCreateDelegate(invoker, code, target, signature, flags));
}

// Invoker of a delegate without target: calls the code with the arguments as they are.
template <class R, class... A>
R DelegateInvoke(Delegate* d, A... args) {
  if (!d || !d->code) RaiseNilObjectException();
  return as<R(A...)>(d->code)(args...);
}

// Invoker of a delegate on a method: calls the code on the target, which must still exist.
template <class R, class... A>
R DelegateIMInvoke(Delegate* d, A... args) {
  if (!d || !d->code) RaiseNilObjectException();
  Ref<Object> target = d->target();
  if (!target) RaiseNilObjectException();
  return as<R(Object*, A...)>(d->code)(target.get(), args...);
}

}  // namespace rt

/*
 * Registers Delegate under Object and builds delegate instances. The target is retained unless
 * flags include kDelegateWeak, in which case it is held through a WeakRef, and target() reads
 * whichever of the two the weak flag selects.
 */
#include "runtime/core/delegate.h"

#include "runtime/core/builder.h"

namespace rt {

Class* Delegate::Lookup() {
  static Class* c = BuildClass({.name = "Delegate",
                                .super = ObjectClass(),
                                .construct = ConstructNative<Delegate>,
                                .nativeSize = sizeof(Delegate)});
  return c;
}

Ref<Object> Delegate::target() const { return weak ? weakTarget.lock() : strongTarget; }

Delegate* RuntimeCreateDelegate(Code invoker, Code code, Object* target, const String& signature, int32_t flags) {
  auto d = NewObject<Delegate>(Delegate::Lookup());
  d->invoker = invoker;
  d->code = code;
  d->signature = signature;
  if (target) {
    if (flags & kDelegateWeak) {
      d->weak = true;
      d->weakTarget = WeakRef(target);
    } else {
      d->strongTarget = Ref<Object>::retain(target);
    }
  }
  // leak passes the single reference from NewObject to the caller without releasing it.
  return d.leak();
}

}  // namespace rt

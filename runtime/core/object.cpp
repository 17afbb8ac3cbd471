#include "runtime/core/object.h"

#include <cassert>
#include <cstring>
#include <new>

#include "runtime/core/class.h"

namespace rt {

namespace {
int64_t gLiveObjects = 0;
}

// The meeting point of an object and its weak references: lives until the object and every
// weak reference have let go of it.
struct WeakBox {
  Object* object;
  uint32_t weakRefs;
};

Object::~Object() = default;

WeakBox* weakBoxOf(Object* o) {
  if (!o->weak_) o->weak_ = new WeakBox{o, 1};  // the object's own hold on the box
  return o->weak_;
}

static void releaseBox(WeakBox* box) {
  if (--box->weakRefs == 0) delete box;
}

void destroyObject(Object* o) {
  // Weak references read nil from here on, even inside the exit routines.
  if (o->weak_) {
    o->weak_->object = nullptr;
    releaseBox(o->weak_);
    o->weak_ = nullptr;
  }
  // Exit routines first, most derived class first, while the object is still whole. The
  // destruction holds one reference meanwhile, so that a routine that retains and releases
  // the object does not start its destruction again.
  o->refs_ = 1;
  for (Class* c = o->cls_; c; c = c->super) {
    if (c->exit && (!c->super || c->exit != c->super->exit)) c->exit(o);
  }
  if (--o->refs_ != 0) return;  // an exit routine handed the object to a new owner
  Class* cls = o->cls_;
  o->~Object();
  --gLiveObjects;
  ::operator delete(static_cast<void*>(o), cls ? cls->instanceSize : 0, std::align_val_t{alignof(std::max_align_t)});
}

void RuntimeLockObject(Object* o) {
  if (o) ++o->refs_;
}

void RuntimeUnlockObject(Object* o) {
  if (!o) return;
  assert(o->refs_ > 0);
  if (--o->refs_ == 0) destroyObject(o);
}

int64_t RuntimeLiveObjectCount() { return gLiveObjects; }

Object* RuntimeNewObject(Class* cls) {
  if (!cls || !cls->construct) RaiseNilObjectException();
  void* memory = ::operator new(cls->instanceSize, std::align_val_t{alignof(std::max_align_t)});
  std::memset(memory, 0, cls->instanceSize);
  Object* o;
  try {
    o = cls->construct(memory);
  } catch (...) {
    ::operator delete(memory, cls->instanceSize, std::align_val_t{alignof(std::max_align_t)});
    throw;
  }
  assert(static_cast<void*>(o) == memory);
  o->cls_ = cls;
  ++gLiveObjects;
  return o;
}

WeakRef::WeakRef(Object* o) {
  if (o) {
    box_ = weakBoxOf(o);
    ++box_->weakRefs;
  }
}
WeakRef::WeakRef(const WeakRef& o) : box_(o.box_) {
  if (box_) ++box_->weakRefs;
}
WeakRef& WeakRef::operator=(const WeakRef& o) {
  WeakRef copy(o);
  std::swap(box_, copy.box_);
  return *this;
}
WeakRef::~WeakRef() {
  if (box_) releaseBox(box_);
}
Ref<Object> WeakRef::lock() const {
  if (!box_ || !box_->object) return nullptr;
  return Ref<Object>::retain(box_->object);
}

}  // namespace rt

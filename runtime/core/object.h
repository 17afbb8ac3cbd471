// Reference-counted objects of the runtime.
//
// Every object is made by RuntimeNewObject from its class table: the table says how many
// bytes an instance takes and which native (C++) type lies at its start; bytes beyond the
// native type are the fields a program class adds, zero (nil) on creation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

namespace rt {

struct Class;
struct WeakBox;

class Object {
 public:
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  Class* cls() const { return cls_; }
  uint32_t refCount() const { return refs_; }

 protected:
  Object() = default;
  virtual ~Object();

 private:
  friend void RuntimeLockObject(Object*);
  friend void RuntimeUnlockObject(Object*);
  friend Object* RuntimeNewObject(Class*);
  friend WeakBox* weakBoxOf(Object*);
  friend void destroyObject(Object*);

  uint32_t refs_ = 1;
  Class* cls_ = nullptr;
  WeakBox* weak_ = nullptr;
};

// Retain and release; both accept nil.
void RuntimeLockObject(Object* o);
void RuntimeUnlockObject(Object* o);

// How many objects are alive right now: tests use it to prove a road released what it made.
int64_t RuntimeLiveObjectCount();

[[noreturn]] void RaiseNilObjectException();

// An owning handle: one retain while it holds the object, one release when it lets go.
// Using a nil handle raises NilObjectException instead of touching address zero.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(const Ref& o) : p_(o.p_) { RuntimeLockObject(p_); }
  Ref(Ref&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  template <class U>
  Ref(const Ref<U>& o) : p_(o.get()) {
    RuntimeLockObject(p_);
  }
  template <class U>
  Ref(Ref<U>&& o) noexcept : p_(o.leak()) {}
  ~Ref() { RuntimeUnlockObject(p_); }

  Ref& operator=(Ref o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }

  // Takes over a reference the caller already owns (a "new reference").
  static Ref adopt(T* p) {
    Ref r;
    r.p_ = p;
    return r;
  }
  // Takes one more reference to an object someone else owns.
  static Ref retain(T* p) {
    RuntimeLockObject(p);
    return adopt(p);
  }

  T* get() const { return p_; }
  T* operator->() const {
    if (!p_) RaiseNilObjectException();
    return p_;
  }
  T& operator*() const { return *operator->(); }
  explicit operator bool() const { return p_ != nullptr; }
  // Hands the reference to the caller, who then owns it.
  T* leak() { return std::exchange(p_, nullptr); }

 private:
  T* p_ = nullptr;
};

template <class T, class U>
bool operator==(const Ref<T>& a, const Ref<U>& b) {
  return static_cast<const Object*>(a.get()) == static_cast<const Object*>(b.get());
}

// A weak reference: does not keep the object alive, reads nil once the object has gone.
class WeakRef {
 public:
  WeakRef() = default;
  explicit WeakRef(Object* o);
  WeakRef(const WeakRef& o);
  WeakRef& operator=(const WeakRef& o);
  ~WeakRef();
  // The object as a new reference, or nil when it has gone.
  Ref<Object> lock() const;

 private:
  WeakBox* box_ = nullptr;
};

}  // namespace rt

// Exceptions are objects of the runtime. Raising one throws a C++ exception that carries the
// object; the runtime catches it wherever Qt calls in and hands it to its report.
#pragma once

#include <exception>
#include <string>

#include "runtime/core/class.h"
#include "runtime/core/object.h"
#include "runtime/core/string.h"

namespace rt {

class RuntimeException : public Object {
 public:
  static Class* Lookup();
  String message;
  int32_t errorNumber = 0;
  // The file the failure concerns, where the runtime knows it (shown in the report).
  String fileName;
};

class NilObjectException : public RuntimeException {
 public:
  static Class* Lookup();
};

class IOException : public RuntimeException {
 public:
  static Class* Lookup();
};

class StackOverflowException : public RuntimeException {
 public:
  static Class* Lookup();
};

// The C++ carrier of a raised exception object.
class Raised : public std::exception {
 public:
  explicit Raised(Ref<Object> o);
  const Ref<Object>& object() const { return object_; }
  const char* what() const noexcept override { return what_.c_str(); }

 private:
  Ref<Object> object_;
  std::string what_;
};

[[noreturn]] void RuntimeRaiseException(Ref<Object> exception);
[[noreturn]] void RaiseRuntimeException(const String& message);
[[noreturn]] void RaiseIOException(int32_t errorNumber, const String& fileName = String(),
                                   const String& message = String());
// The raise for a slot whose operation the platform does not have.
[[noreturn]] void RaiseUnsupported(const char* operation);

// A new exception object of the given class (RuntimeException or a subclass).
Ref<RuntimeException> NewException(Class* cls, const String& message = String(), int32_t errorNumber = 0);

// The words the report shows for an exception: its class, its message, and for an
// IOException its error number, the system's text for it and the file.
std::string DescribeException(Object* exception);

}  // namespace rt

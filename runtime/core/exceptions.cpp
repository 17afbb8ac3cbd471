/*
 * Registers RuntimeException under Object and its three subclasses under it, each class built once
 * on its first Lookup. Raising wraps the exception object in a Raised carrier, whose report text
 * DescribeException builds at construction, and throws it as a C++ exception.
 */
#include "runtime/core/exceptions.h"

#include <cstring>
#include <string>

#include "runtime/core/builder.h"

namespace rt {

Class* RuntimeException::Lookup() {
  static Class* c = BuildClass({.name = "RuntimeException",
                                .super = ObjectClass(),
                                .construct = ConstructNative<RuntimeException>,
                                .nativeSize = sizeof(RuntimeException),
                                .properties = {{"Message", "s", nullptr, nullptr}, {"ErrorNumber", "i4", nullptr, nullptr}}});
  return c;
}

Class* NilObjectException::Lookup() {
  static Class* c = BuildClass({.name = "NilObjectException",
                                .super = RuntimeException::Lookup(),
                                .construct = ConstructNative<NilObjectException>,
                                .nativeSize = sizeof(NilObjectException)});
  return c;
}

Class* IOException::Lookup() {
  static Class* c = BuildClass({.name = "IOException",
                                .super = RuntimeException::Lookup(),
                                .construct = ConstructNative<IOException>,
                                .nativeSize = sizeof(IOException)});
  return c;
}

Class* StackOverflowException::Lookup() {
  static Class* c = BuildClass({.name = "StackOverflowException",
                                .super = RuntimeException::Lookup(),
                                .construct = ConstructNative<StackOverflowException>,
                                .nativeSize = sizeof(StackOverflowException)});
  return c;
}

// The text is built at construction and stored in what_, so what() can return a pointer that stays
// valid as long as the carrier does.
Raised::Raised(Ref<Object> o) : object_(std::move(o)) { what_ = DescribeException(object_.get()); }

void RuntimeRaiseException(Ref<Object> exception) { throw Raised(std::move(exception)); }

// cls must be RuntimeException or a subclass, because the new object is treated as a
// RuntimeException to set its fields.
Ref<RuntimeException> NewException(Class* cls, const String& message, int32_t errorNumber) {
  auto e = NewObject<RuntimeException>(cls);
  e->message = message;
  e->errorNumber = errorNumber;
  return e;
}

// The exception carries no message, so its report is only the class line.
void RaiseNilObjectException() {
  RuntimeRaiseException(Ref<Object>(NewException(NilObjectException::Lookup())));
}

void RaiseRuntimeException(const String& message) {
  RuntimeRaiseException(Ref<Object>(NewException(RuntimeException::Lookup(), message)));
}

void RaiseIOException(int32_t errorNumber, const String& fileName, const String& message) {
  auto e = NewException(IOException::Lookup(), message, errorNumber);
  e->fileName = fileName;
  RuntimeRaiseException(Ref<Object>(std::move(e)));
}

void RaiseUnsupported(const char* operation) {
  RaiseRuntimeException(String(operation) + String(" is not available on this platform."));
}

// An IOException with error number 2 and file "a.txt" gives the class line, then "Error number 2:
// " with the strerror text, then "File: a.txt", then the message when it is not empty. Objects
// outside RuntimeException get the class line alone.
std::string DescribeException(Object* exception) {
  if (!exception) return "An unknown error occurred.";
  std::string text = "An exception of class " + exception->cls()->name.str() + " was not handled.";
  if (RuntimeIsA(exception, RuntimeException::Lookup())) {
    auto* e = static_cast<RuntimeException*>(exception);
    if (RuntimeIsA(exception, IOException::Lookup())) {
      text += "\n\nError number " + std::to_string(e->errorNumber) + ": " + std::strerror(e->errorNumber) + ".";
      if (!e->fileName.empty()) text += "\nFile: " + e->fileName.str();
    }
    if (!e->message.empty()) text += "\n\n" + e->message.str();
  }
  return text;
}

}  // namespace rt

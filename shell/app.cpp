/*
 * Builds the runtime class record for App exactly once. The record is a subclass of Application
 * that copies Application's vtable, then adds one vtable entry and one public member record for an
 * empty constructor. Lookup builds the record lazily on its first call.
 */
#include "shell/app.h"

#include "runtime/core/introspection.h"
#include "runtime/ui/application.h"

rt::Class* App::ctbl = nullptr;

void App::Constructor(rt::Object*) {}

void App::ctblinit() {
  if (ctbl) return;
  rt::Class* base = rt::Application::Lookup();
  // Application's member and property counts are reused, plus one member record for the
  // constructor; that record is the last element of members, which is why ctor below is taken from
  // back().
  ctbl = rt::RuntimeNewClass(base, base->members.size() + 1, 0, base->events.size(), 0, base->properties.size(), 0);
  ctbl->name = rt::String("App");
  ctbl->instanceSize = base->instanceSize;

  ctbl->vtableLength = base->vtableLength + 1;
  ctbl->vtable = rt::RuntimeNewVtable(ctbl->vtableLength);
  for (size_t i = 0; i < base->vtableLength; ++i) ctbl->vtable[i] = base->vtable[i];
  // kConstructorSlot is 17, so this writes the one entry past Application's copied slots only when
  // Application's vtable length is 17.
  ctbl->vtable[kConstructorSlot.index] = {rt::String("Constructor"), rt::code(&App::Constructor)};

  rt::MemberRecord& ctor = ctbl->members.back();
  ctor.name = rt::String("Constructor");
  ctor.flags = rt::kMemberPublic;
  ctor.signature = rt::String("%%");
  ctor.code = rt::code(&App::Constructor);
  ctor.invoker = &rt::IntrospectionInvoke<void>;
  rt::RuntimeAllocateAttributeTable(ctor, 1)[0] = {rt::String("__Scope"), rt::String("Public"), true};
}

rt::Class* App::Lookup() {
  if (!ctbl) ctblinit();
  return ctbl;
}

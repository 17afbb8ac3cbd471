// Plug-in entry points: code the runtime serves by declaration string. The program fills a
// table of them at start-up and calls through its rows.
#pragma once

#include <string_view>

#include "runtime/core/class.h"
#include "runtime/core/exceptions.h"
#include "runtime/core/string.h"

namespace rt {

// Adds code to the runtime's plug-in registry under its declaration string.
void RuntimeRegisterPluginEntrypoint(std::string_view declaration, Code entry);
// A table of `rows` entries, all nil; it lives for the rest of the process.
Code* RuntimeAllocatePluginEntrypointsTable(int32_t rows);
// The entry registered under the declaration string, or nil.
Code RuntimeLookupPluginEntrypoint(const String& declaration);

// Calls a row of an entry-point table; a row the lookup left nil raises a RuntimeException
// that names the missing entry instead of jumping to address zero.
template <class Fn, class... P>
auto CallPluginEntry(Code entry, std::string_view declaration, P&&... args) {
  if (!entry) {
    RaiseRuntimeException(String("The plug-in entry point \"") + String(declaration) +
                          String("\" is not available."));
  }
  return as<Fn>(entry)(std::forward<P>(args)...);
}

}  // namespace rt

/*
 * Keeps a process-wide registry from declaration strings to code. Registration writes it, lookup
 * reads it, and the table allocator hands out rows, all nil, for the program to fill from lookups.
 */
#include "runtime/core/plugins.h"

#include <map>
#include <string>

namespace rt {

namespace {
std::map<std::string, Code, std::less<>>& registry() {
  static std::map<std::string, Code, std::less<>> entries;
  return entries;
}
}  // namespace

void RuntimeRegisterPluginEntrypoint(std::string_view declaration, Code entry) {
  // A second registration under the same string replaces the first.
  registry()[std::string(declaration)] = entry;
}

Code* RuntimeAllocatePluginEntrypointsTable(int32_t rows) {
  if (rows < 0) RaiseRuntimeException("A plug-in entry-point table cannot have a negative size.");
  return new Code[size_t(rows) + 1]();
}

Code RuntimeLookupPluginEntrypoint(const String& declaration) {
  auto it = registry().find(declaration.view());
  return it == registry().end() ? nullptr : it->second;
}

}  // namespace rt

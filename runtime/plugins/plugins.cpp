#include "runtime/core/plugins.h"

namespace rt {

// The runtime's plug-in code, served by declaration string. Image well and Base64 encoder
// entries join here.
void RegisterBuiltInPlugins() {}

}  // namespace rt

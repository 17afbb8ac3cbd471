#include "runtime/core/plugins.h"

#include "runtime/ui/controls.h"

namespace rt {

// The runtime's plug-in code, served by declaration string: the image well's picture and
// the Base64 encoder.
void RegisterBuiltInPlugins() {
  RuntimeRegisterPluginEntrypoint("ImageWell.Image.Get", code(&ImageWellImageGet));
  RuntimeRegisterPluginEntrypoint("ImageWell.Image.Set", code(&ImageWellImageSet));
}

}  // namespace rt

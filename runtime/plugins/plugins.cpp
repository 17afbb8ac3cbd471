#include "runtime/core/plugins.h"

#include "runtime/plugins/base64.h"
#include "runtime/ui/controls.h"

namespace rt {

// The runtime's plug-in code, served by declaration string: the image well's picture and
// the Base64 encoder.
void RegisterBuiltInPlugins() {
  RuntimeRegisterPluginEntrypoint("ImageWell.Image.Get", code(&ImageWellImageGet));
  RuntimeRegisterPluginEntrypoint("ImageWell.Image.Set", code(&ImageWellImageSet));
  RuntimeRegisterPluginEntrypoint("EncodeBase64(data As String, lineWrap As Integer = 76) As String",
                                  code(&EncodeBase64));
}

}  // namespace rt

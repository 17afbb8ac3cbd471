// The logo picture: "logo2.bmp" in the bundle's Resources folder, loaded once it loads.
#pragma once

#include "runtime/core/object.h"

// A new reference to the logo, or nil when it could not be loaded.
rt::Ref<rt::Object> logo2();

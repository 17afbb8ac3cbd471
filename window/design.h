// The design records of the main window and its fifteen controls.
#pragma once

#include "runtime/core/string.h"

namespace design {

const rt::String& WindowRecord();

}  // namespace design

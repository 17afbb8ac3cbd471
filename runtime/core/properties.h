// The mass property setter: applies a design record to an object.
//
// A record is a run of entries, each a property name, one blank, and a value whose width
// comes from that property's declared type on the object's class (or a super class, found
// without regard to letter case): String = 32-bit big-endian byte count + UTF-8 bytes,
// Int32 = 4 bytes big-endian two's complement, Boolean = 1 byte, Color = 3 bytes R, G, B.
// The record is bytes: zero bytes and blanks inside values are data.
#pragma once

#include "runtime/core/class.h"
#include "runtime/core/string.h"

namespace rt {

void SetProperties(Object* o, const String& record);
void RuntimeMassPropertySetter(Object* o, const String& record);

}  // namespace rt

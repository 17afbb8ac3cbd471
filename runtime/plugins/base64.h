// The Base64 encoder (standard alphabet, with padding), served as a plug-in entry point.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/core/string.h"

namespace rt {

// lineWrap 0: one line with no breaks; a positive width breaks lines ("\n") at that width.
// Handed the only reference to bytes with room enough in front (as BinaryStream reads them),
// it encodes them in place: a large file then costs one buffer, not two.
String EncodeBase64(String data, int32_t lineWrap);
// The room in front of n bytes that encoding them in place needs.
size_t Base64RoomToEncodeInPlace(size_t n);

// The bare encoder: writes the Base64 of n bytes (4 * ceil(n / 3) characters) to out. out
// may also lie before in, ending where in ends: each step reads its input before it writes.
void Base64Encode(const unsigned char* in, size_t n, char* out);
// Which code path Base64Encode takes on this processor ("avx2" or "scalar").
const char* Base64EncoderKind();
// The portable path, for comparison.
void Base64EncodeScalar(const unsigned char* in, size_t n, char* out);

}  // namespace rt

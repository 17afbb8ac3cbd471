/*
 * Serializes typed entries into one byte string, in the order given, with no separator between
 * entries. The reader can only split the bytes apart by each entry's kind: a string carries its
 * own length, while integers, booleans and colours have fixed widths.
 */
#include "window/blob.h"

#include <string>

namespace design {

rt::String Blob(std::initializer_list<Entry> entries) {
  std::string bytes;
  // Writes four bytes, most significant first: 300 gives 00 00 01 2C, and -1 cast to uint32_t
  // gives FF FF FF FF.
  auto u32 = [&bytes](uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(char((v >> shift) & 0xFF));
  };
  for (const Entry& e : entries) {
    bytes.append(e.name);
    bytes.push_back(' ');
    switch (e.kind) {
      case Entry::kString:
        u32(uint32_t(e.text.size()));
        bytes.append(e.text);
        break;
      case Entry::kInt32: u32(uint32_t(e.number)); break;
      case Entry::kBoolean: bytes.push_back(char(e.number)); break;
      case Entry::kColor:
        bytes.push_back(char(e.color.red));
        bytes.push_back(char(e.color.green));
        bytes.push_back(char(e.color.blue));
        break;
    }
  }
  return rt::String::fromBytes(bytes.data(), bytes.size(), rt::Encoding::UTF8);
}

}  // namespace design

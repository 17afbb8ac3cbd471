// Writing design records so that each reads like its table of entries.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "runtime/core/string.h"
#include "runtime/core/value.h"

namespace design {

struct Entry {
  enum Kind { kString, kInt32, kBoolean, kColor };
  std::string_view name;
  Kind kind;
  std::string_view text;
  int32_t number;
  rt::Color color;
};

constexpr Entry S(std::string_view name, std::string_view text) { return {name, Entry::kString, text, 0, {}}; }
constexpr Entry I(std::string_view name, int32_t value) { return {name, Entry::kInt32, {}, value, {}}; }
constexpr Entry B(std::string_view name, bool value) { return {name, Entry::kBoolean, {}, value ? 1 : 0, {}}; }
constexpr Entry C(std::string_view name, uint8_t r, uint8_t g, uint8_t b) {
  return {name, Entry::kColor, {}, 0, {r, g, b}};
}

// The record's bytes: name, one blank, the value by its type; nothing between entries.
rt::String Blob(std::initializer_list<Entry> entries);

}  // namespace design

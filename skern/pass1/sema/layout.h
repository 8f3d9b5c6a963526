// The layout of a struct, union or class while its members are read: the
// current offset, the open bit-field run, the largest alignment and, for a
// union, the largest member. No padding is inserted.
#pragma once

#include <cstdint>

#include "types.h"

namespace skern1 {

// The state of a struct or union layout while its members are read.
struct Layout {
  TypeKind kind;
  std::uint32_t offset = 0;
  std::uint32_t unit = 0;       // size of the open bit-field run, 0 none
  std::uint32_t used_bits = 0;
  std::uint8_t align = 1;
  std::uint32_t largest = 0;    // union size
  std::uint32_t bits_per_byte = 8;

  void close_run() {
    if (unit) offset += unit;
    unit = 0;
    used_bits = 0;
  }
  void grow_union(std::uint32_t size) { largest = size > largest ? size : largest; }
  // An ordinary member of `size` bytes: its offset.
  std::uint32_t ordinary(std::uint32_t size, std::uint8_t a) {
    if (a > align) align = a;
    if (kind == TypeKind::Union) {
      grow_union(size);
      return 0;
    }
    close_run();
    std::uint32_t at = offset;
    offset += size;
    return at;
  }
  // A bit field of `width` bits in a unit of `size` bytes: its offset.
  std::uint32_t bit_field(std::uint32_t size, std::uint32_t width, std::uint8_t a) {
    if (a > align) align = a;
    if (kind == TypeKind::Union) {
      grow_union(size);
      return 0;
    }
    if (unit != size || width == 0 || used_bits + width > size * bits_per_byte) close_run();
    if (width == 0) return offset;
    unit = size;
    std::uint32_t at = offset;
    used_bits += width;
    return at;
  }
  std::uint32_t end() {
    close_run();
    return kind == TypeKind::Union ? largest : offset;
  }
};

}  // namespace skern1

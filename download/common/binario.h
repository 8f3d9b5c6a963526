// Little-endian byte writing for compiled-in blocks built at compile time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace druv {

template <std::size_t N>
struct Escritor {
  std::array<std::uint8_t, N>& a;
  std::size_t pos = 0;
  constexpr void u8(std::uint32_t v) { a[pos++] = static_cast<std::uint8_t>(v); }
  constexpr void u16(std::uint32_t v) { u8(v & 0xFF), u8((v >> 8) & 0xFF); }
  constexpr void u32(std::uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); }
};

}  // namespace druv

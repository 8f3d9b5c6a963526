// Little-endian reads and writes at byte offsets of shared blocks and
// containers. Every shared layout goes through these, never through structs,
// so that 32-bit and 64-bit processes agree on every byte.
#pragma once

#include <cstdint>
#include <cstring>

inline std::uint16_t cx_le_u16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t cx_le_u32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline std::uint64_t cx_le_u64(const std::uint8_t* p) {
  return static_cast<std::uint64_t>(cx_le_u32(p)) |
         (static_cast<std::uint64_t>(cx_le_u32(p + 4)) << 32);
}
inline void cx_le_pon_u16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void cx_le_pon_u32(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
  p[2] = static_cast<std::uint8_t>(v >> 16);
  p[3] = static_cast<std::uint8_t>(v >> 24);
}
inline void cx_le_pon_u64(std::uint8_t* p, std::uint64_t v) {
  cx_le_pon_u32(p, static_cast<std::uint32_t>(v));
  cx_le_pon_u32(p + 4, static_cast<std::uint32_t>(v >> 32));
}
inline double cx_le_double(const std::uint8_t* p) {
  std::uint64_t bits = cx_le_u64(p);
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}
inline void cx_le_pon_double(std::uint8_t* p, double d) {
  std::uint64_t bits;
  std::memcpy(&bits, &d, sizeof bits);
  cx_le_pon_u64(p, bits);
}

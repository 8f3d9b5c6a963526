// Fields of the blocks that peers map too (the command board, the service
// blocks), read and written through the platform's guarded copies: a block
// that a peer cut short under this process answers false instead of
// faulting, and the caller reports it and refuses the operation.
#pragma once

#include <cstddef>
#include <cstdint>

#include "com32x64/cx_bytes.h"
#include "platform/shared_memory.h"

inline bool cx_vista_lee(const std::uint8_t* campo, void* destino, std::size_t tam) {
  return plat::read_view(campo, destino, tam);
}
inline bool cx_vista_escribe(std::uint8_t* campo, const void* origen, std::size_t tam) {
  return plat::write_view(campo, origen, tam);
}
inline bool cx_vista_u16(const std::uint8_t* campo, std::uint16_t* v) {
  std::uint8_t b[2];
  if (!cx_vista_lee(campo, b, sizeof b)) return false;
  *v = cx_le_u16(b);
  return true;
}
inline bool cx_vista_u32(const std::uint8_t* campo, std::uint32_t* v) {
  std::uint8_t b[4];
  if (!cx_vista_lee(campo, b, sizeof b)) return false;
  *v = cx_le_u32(b);
  return true;
}
inline bool cx_vista_pon_u16(std::uint8_t* campo, std::uint16_t v) {
  std::uint8_t b[2];
  cx_le_pon_u16(b, v);
  return cx_vista_escribe(campo, b, sizeof b);
}
inline bool cx_vista_pon_u32(std::uint8_t* campo, std::uint32_t v) {
  std::uint8_t b[4];
  cx_le_pon_u32(b, v);
  return cx_vista_escribe(campo, b, sizeof b);
}

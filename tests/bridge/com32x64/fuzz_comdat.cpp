// Fuzz target: reading a command data container from arbitrary bytes, as a
// server reads a client's block. Every value is read back by position with
// every reader; nothing may read outside the bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "com32x64/cx_comdat.h"
#include "com32x64/cx_mem.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  std::size_t vivos = cx_mem_bloques_vivos();
  std::uint8_t* copia = nullptr;
  if (size > 0) {
    copia = static_cast<std::uint8_t*>(i_malloc(size));
    std::memcpy(copia, data, size);
  }
  cx_shared_t* shared = nullptr;
  cx_comdat_t* c = cx_comdat_crea_para_leer("S", 1, &shared, copia, static_cast<std::uint32_t>(size));
  if (c) {
    std::uint32_t n = cx_comdat_num_valores(c);
    volatile std::uint64_t sum = 0;
    for (std::uint32_t i = 0; i <= n; ++i) {
      sum += static_cast<std::uint32_t>(cx_comdat_lee_long(c, i));
      double d = cx_comdat_lee_double(c, i);
      sum += d == d ? 1 : 0;
      std::uint32_t len = 0;
      const std::uint8_t* b = cx_comdat_lee_buffer(c, i, &len);
      for (std::uint32_t k = 0; b && k < len; ++k) sum += b[k];
      if (const char* t = cx_comdat_lee_cadena(c, i)) sum += std::strlen(t);
      if (const char* nombre = cx_comdat_nombre_valor(c, i)) sum += std::strlen(nombre);
      sum += cx_comdat_tipo_valor(c, i);
    }
    cx_comdat_destruye(&c);
  }
  // Blocks of the private heap stay reachable, so a leak there is found here
  // rather than by the leak checker.
  if (vivos != 0 && cx_mem_bloques_vivos() != vivos) std::abort();
  return 0;
}

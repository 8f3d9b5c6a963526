// Fuzz target: the file-list block reader over arbitrary bytes, with the
// in-process test host. Every input must end in success or a reported
// internal error, never a crash or a leak.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fakehost.h"
#include "host.h"
#include "programa.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  druvtest::FakeHost h;
  h.instala();
  druv_cjt_cadenas* nombres = nullptr;
  druv_arr_ulong* fechas = nullptr;
  druv_bool ok = druv::programa_lee_lista_ficheros({data, size}, &nombres, &fechas);
  auto& t = druv::host();
  if (ok == CIERTO) {
    // The set never holds more names than there are dates.
    if (!nombres || !fechas || t.cjtcad_num(nombres) > t.arrulong_num(fechas)) std::abort();
  } else if (nombres || fechas || h.errores.empty()) {
    std::abort();
  }
  t.cjtcad_destruye(&nombres);
  t.arrulong_destruye(&fechas);
  if (h.vivos != 0) std::abort();
  return 0;
}

// Fuzz target: the HTTP response parser, fed in two pieces at a split
// chosen by the first byte, and the address parser.
#include <cstddef>
#include <cstdint>
#include <string>

#include "http.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::size_t corte = data[0] % (size);
  const char* p = reinterpret_cast<const char*>(data + 1);
  std::size_t n = size - 1;
  long long total = 0;
  druvhost::AnalizadorRespuesta a(
      [&](const char*, std::size_t k) {
        total += static_cast<long long>(k);
        return true;
      },
      1 << 20);
  std::size_t primero = corte < n ? corte : n;
  a.alimenta(p, primero);
  a.alimenta(p + primero, n - primero);
  a.fin_de_conexion();
  if (a.recibidos() != total) __builtin_trap();
  if (a.estado() == druvhost::AnalizadorRespuesta::Estado::Completa && a.esperados() >= 0 &&
      a.recibidos() != a.esperados())
    __builtin_trap();
  druvhost::Direccion d, r;
  std::string error;
  if (druvhost::analiza_url(std::string(p, n), d, &error))
    druvhost::resuelve_ubicacion(d, std::string(p, n / 2), r, &error);
  return 0;
}

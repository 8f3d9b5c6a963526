// Fuzz target: the client's reader of command data containers, fed with any
// bytes a server might leave in an output block.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "comdat_bytes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<bdcc::Valor> valores;
  std::string error;
  const bool ok = bdcc::decodifica(data, size, &valores, &error);
  for (const bdcc::Valor& v : valores) (void)bdcc::muestra(v);
  // Values of the four codes the bridge writes survive writing and reading.
  bool propios = true;
  for (const bdcc::Valor& v : valores) propios &= v.tipo >= 3 && v.tipo <= 6;
  if (ok && propios) {
    std::vector<std::uint8_t> otra = bdcc::codifica(valores);
    std::vector<bdcc::Valor> de_nuevo;
    if (!bdcc::decodifica(otra.data(), otra.size(), &de_nuevo, &error) ||
        de_nuevo.size() != valores.size())
      __builtin_trap();
  }
  return 0;
}

// Fuzz target: parabrig's command line as the Windows entry receives it,
// split in place and its third argument read as the client window. At most
// three arguments come out, none empty, each within the line, none holding
// a double quote, and only a quoted one holding a blank.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "parabrig.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;
  std::vector<char> linea(data, data + size);
  linea.push_back(0);
  std::vector<char> original = linea;
  char* args[parabrig_MAX_ARGUMENTOS] = {};
  const int n = parabrig_divide_linea(linea.data(), args);
  if (n < 0 || n > parabrig_MAX_ARGUMENTOS) __builtin_trap();
  for (int i = 0; i < n; ++i) {
    char* a = args[i];
    if (a < linea.data() || a >= linea.data() + linea.size() || *a == 0) __builtin_trap();
    const std::size_t len = std::strlen(a);
    if (std::memchr(a, '"', len)) __builtin_trap();
    const bool entre_comillas = a > linea.data() && original[static_cast<std::size_t>(a - linea.data()) - 1] == '"';
    if (!entre_comillas && (std::memchr(a, ' ', len) || std::memchr(a, '\t', len))) __builtin_trap();
  }
  (void)parabrig_lee_hwnd(n > 2 ? args[2] : nullptr);
  return 0;
}

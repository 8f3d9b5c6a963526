// Fuzz target: the outside texts the stand-in host reads: a version's file
// list, the answers file, and text-file lines (idiomas.txt).
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "guion.h"
#include "lista.h"
#include "texto.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view t(reinterpret_cast<const char*>(data), size);
  std::vector<druvhost::FicheroVersion> ficheros;
  std::string error;
  if (druvhost::lee_lista(t, ficheros, &error))
    for (const auto& f : ficheros)
      if (!druvhost::ruta_segura(f.ruta) || f.sha256.size() != 64) __builtin_trap();
  std::map<std::string, std::string> valores;
  druvhost::lee_guion(t, valores, &error);
  for (const std::u16string& l : druvhost::lineas_de_texto(t)) {
    std::string u = druvhost::a_utf8(l);
    if (druvhost::desde_utf8(u) != l && u.find("\xEF\xBF\xBD") == std::string::npos) __builtin_trap();
    druvhost::entre_comillas(u);
  }
  return 0;
}

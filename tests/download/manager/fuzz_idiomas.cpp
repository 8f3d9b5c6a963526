// Fuzz target: arbitrary bytes as the version's language list, through the
// whole language choice (temporary file, host text reader, matching). Every
// input must offer only known languages, each once, and release everything.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fakehost.h"
#include "flujo.h"
#include "textou.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  druvtest::FakeHost h;
  h.instala();
  h.web = {{u"http://a/idiomas.txt", std::string(reinterpret_cast<const char*>(data), size)}};
  h.eleccion = DRUV_IDIOMA_INGLES;
  if (!druv::elige_idioma(reinterpret_cast<druv_ventana*>(0x10), u"http://a")) std::abort();
  for (std::size_t i = 0; i < h.ofrecidos.size(); ++i) {
    druv_idioma id = h.ofrecidos[i];
    if (id < 0 || id >= DRUV_NUM_IDIOMAS) std::abort();
    if (std::count(h.ofrecidos.begin(), h.ofrecidos.end(), id) != 1) std::abort();
  }
  if (h.vivos != 0 || !h.errores.empty()) std::abort();
  return 0;
}

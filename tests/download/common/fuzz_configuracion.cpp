// Fuzz target: the readers of the configuration block's marker strings
// over entries rewritten in every way, as a tool rewriting a finished image
// might leave them. The first byte picks the key and whether the markers
// stay intact; the rest, as UTF-16LE characters, is the room (or the whole
// entry). A value is read only from intact markers, ends at its terminator
// inside the room, and is never longer than the room.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "marcadores.h"

namespace {

struct Clave {
  std::u16string_view nombre;
  std::size_t ancho;
};

// The text entries of the launcher's block and the library's download host.
constexpr Clave kClaves[] = {
    {u"titulo_aplicacion", 170}, {u"directorio_instalar", 85}, {u"directorio_dlls", 60},
    {u"servidor_descarga", 100}, {u"version", 1},              {u"fecha", 10},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const Clave& k = kClaves[data[0] % std::size(kClaves)];
  const bool reescrita = (data[0] & 0x80) == 0;  // only the room rewritten
  std::vector<char16_t> fuzz;
  for (std::size_t i = 1; i + 1 < size; i += 2)
    fuzz.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));

  // The entry as the image holds it: always its full size.
  const std::size_t tam = druv::tam_entrada(k.nombre.size(), k.ancho);
  std::vector<char16_t> e(tam, u'\0');
  const std::size_t valor = 6 + k.nombre.size();
  if (reescrita) {
    std::u16string abre = u">>>" + std::u16string(k.nombre) + u">>>";
    std::u16string cierra = u"<<<" + std::u16string(k.nombre) + u"<<<";
    std::copy(abre.begin(), abre.end(), e.begin());
    std::copy(cierra.begin(), cierra.end(), e.begin() + valor + k.ancho);
    std::copy_n(fuzz.begin(), std::min(fuzz.size(), k.ancho), e.begin() + valor);
  } else {
    std::copy_n(fuzz.begin(), std::min(fuzz.size(), tam - 1), e.begin());
  }

  const bool intactos = druv::marcadores_intactos(e.data(), k.nombre, k.ancho);
  if (reescrita && !intactos) std::abort();
  std::u16string leido = druv::valor_texto_entrada(e.data(), k.nombre, k.ancho);
  if (leido.size() >= k.ancho || leido.find(u'\0') != std::u16string::npos) std::abort();
  if (!intactos && !leido.empty()) std::abort();
  if (intactos) {
    // The value is what lies before the first terminator of the room, and
    // empty when the room has none.
    auto sala = e.begin() + static_cast<std::ptrdiff_t>(valor);
    auto fin = std::find(sala, sala + static_cast<std::ptrdiff_t>(k.ancho), u'\0');
    std::u16string esperado =
        fin == sala + static_cast<std::ptrdiff_t>(k.ancho) ? u"" : std::u16string(sala, fin);
    if (leido != esperado) std::abort();
  }
  return 0;
}

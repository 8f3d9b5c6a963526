// Reading marker-string entries.
#include "marcadores.h"

namespace druv {

bool marcadores_intactos(const char16_t* e, std::u16string_view clave, std::size_t ancho) {
  if (!e) return false;
  std::size_t i = 0;
  auto igual = [&](std::u16string_view s) {
    for (char16_t c : s)
      if (e[i++] != c) return false;
    return true;
  };
  if (!igual(u">>>") || !igual(clave) || !igual(u">>>")) return false;
  // The room may hold a terminator, so step over it by count, not by scan.
  i += ancho;
  return igual(u"<<<") && igual(clave) && igual(u"<<<");
}

std::u16string valor_texto_entrada(const char16_t* e, std::u16string_view clave,
                                   std::size_t ancho) {
  if (!marcadores_intactos(e, clave, ancho)) return u"";
  const char16_t* valor = e + 6 + clave.size();
  for (std::size_t n = 0; n < ancho; ++n)
    if (valor[n] == 0) return std::u16string(valor, n);
  return u"";  // no terminator in the room: the value does not fit
}

}  // namespace druv

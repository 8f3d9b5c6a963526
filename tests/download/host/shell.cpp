// The application shell of the stand-in host: it logs what the launcher
// hands it, shows the splash on the terminal, calls the application's entry
// point once with a parent window and a picture, and answers how the run
// went: 0 completed, 1 failed, 2 cancelled by the user.
#include <cstring>
#include <string>

#include "guion.h"
#include "interno.h"
#include "texto.h"

using druvhost::Llamada;

namespace {

// The shell's own program picture: a 4 x 4 24-bit Windows bitmap.
druv_imagen* imagen_del_programa() {
  std::uint8_t bmp[54 + 4 * 12] = {'B', 'M'};
  auto pon32 = [&](int pos, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bmp[pos + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  pon32(2, sizeof bmp);
  pon32(10, 54);
  pon32(14, 40);
  pon32(18, 4);
  pon32(22, 4);
  bmp[26] = 1;
  bmp[28] = 24;
  pon32(34, 4 * 12);
  for (std::size_t i = 54; i < sizeof bmp; ++i) bmp[i] = static_cast<std::uint8_t>(i * 37);
  return recurso_carga_imagen(bmp, sizeof bmp);
}

std::string car(char16_t c) { return druvhost::entre_comillas(druvhost::a_utf8(std::u16string(1, c))); }

}  // namespace

extern "C" {

druv_datos_autor* contdruv_crea_datos_autor(void) {
  Llamada("contdruv_crea_datos_autor");
  return new druv_datos_autor{"Druv"};
}

void contdruv_destruye_datos_autor(druv_datos_autor** datos) {
  Llamada("contdruv_destruye_datos_autor").p(datos ? *datos : nullptr);
  if (!datos) return;
  delete *datos;
  *datos = nullptr;
}

int32_t buclmain_WinMain(void* instancia, const char16_t* linea_comandos, uint16_t valor1,
                         uint16_t valor2, const char* nombre_aplicacion,
                         druv_fn_crea_programa crea_programa,
                         druv_fn_crea_datos_autor crea_datos_autor, druv_fn_principal principal,
                         int32_t valor, const char16_t* instalador,
                         const char16_t* instalador_pregunta_idioma, char16_t idioma,
                         const char16_t* fecha, char16_t modo, const char16_t* directorio_dlls,
                         const char16_t* directorio_instalar, const char16_t* titulo_aplicacion,
                         char16_t version, const char* nombre_dll, const void* reservado) {
  using namespace druvhost;
  Llamada("buclmain_WinMain")
      .p(instancia).t(linea_comandos).n(valor1).n(valor2).c(nombre_aplicacion)
      .p(reinterpret_cast<const void*>(crea_programa))
      .p(reinterpret_cast<const void*>(crea_datos_autor))
      .p(reinterpret_cast<const void*>(principal)).n(valor).t(instalador)
      .t(instalador_pregunta_idioma).r(car(idioma)).t(fecha).r(car(modo)).t(directorio_dlls)
      .t(directorio_instalar).t(titulo_aplicacion).r(car(version)).c(nombre_dll).p(reservado);

  std::string titulo = a_utf8(titulo_aplicacion);
  muestra("== " + std::string(nombre_aplicacion ? nombre_aplicacion : "?") +
          (titulo.empty() ? "" : ": " + titulo) + " (splash) ==");
  splash_visible() = true;
  if (!principal) {
    muestra("[shell] no entry point");
    return 1;
  }
  druv_datos_autor* autor = crea_datos_autor ? crea_datos_autor() : nullptr;
  druv_ventana ventana{1};
  druv_imagen* imagen = imagen_del_programa();
  desenlace() = Desenlace::completado;
  Llamada("principal").p(&ventana).p(imagen);
  principal(&ventana, nullptr, nullptr, imagen, nullptr, nullptr, nullptr);
  imagen_destruye(&imagen);
  contdruv_destruye_datos_autor(&autor);
  splash_visible() = false;
  int32_t resultado = static_cast<int32_t>(desenlace());
  Llamada("buclmain_WinMain_fin").resultado(std::to_string(resultado));
  return resultado;
}

}  // extern "C"

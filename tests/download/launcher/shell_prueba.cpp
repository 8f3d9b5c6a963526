// A host shell for druvget's tests: buclmain_WinMain writes what it was given
// (and the current folder) as key=value lines to the file named by
// DRUVTEST_SHELL_SALIDA, calls the entry point when DRUVTEST_SHELL_PRINCIPAL
// is set, and returns 7.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "druvhost/shell.h"
#include "platform/paths.h"
#include "textou.h"

namespace {
std::string u8(const char16_t* s) { return s ? druv::utf8_de_utf16(druv::vista_u(s)) : "(null)"; }
std::string u8c(char16_t c) { return druv::utf8_de_utf16(std::u16string(1, c)); }
}  // namespace

extern "C" DRUVHOST_API int32_t buclmain_WinMain(
    void* instancia, const char16_t* linea, uint16_t v1, uint16_t v2, const char* nombre,
    druv_fn_crea_programa crea_programa, druv_fn_crea_datos_autor autor, druv_fn_principal principal,
    int32_t valor, const char16_t* instalador, const char16_t* pregunta, char16_t idioma,
    const char16_t* fecha, char16_t modo, const char16_t* dlls, const char16_t* instalar,
    const char16_t* titulo, char16_t version, const char* nombre_dll, const void* reservado) {
  if (const char* salida = std::getenv("DRUVTEST_SHELL_SALIDA")) {
    if (std::FILE* f = std::fopen(salida, "w")) {
      std::fprintf(f, "cwd=%s\n", plat::current_directory().c_str());
      std::fprintf(f, "instancia=%d\n", instancia != nullptr);
      std::fprintf(f, "linea=%s\n", u8(linea).c_str());
      std::fprintf(f, "valores=%u,%u,%d\n", v1, v2, valor);
      std::fprintf(f, "nombre=%s\n", nombre ? nombre : "(null)");
      std::fprintf(f, "funciones=%d,%d,%d\n", crea_programa != nullptr, autor != nullptr,
                   principal != nullptr);
      std::fprintf(f, "instalador=%s\n", u8(instalador).c_str());
      std::fprintf(f, "pregunta=%s\n", u8(pregunta).c_str());
      std::fprintf(f, "idioma=%s\n", u8c(idioma).c_str());
      std::fprintf(f, "fecha=%s\n", u8(fecha).c_str());
      std::fprintf(f, "modo=%s\n", u8c(modo).c_str());
      std::fprintf(f, "dlls=%s\n", u8(dlls).c_str());
      std::fprintf(f, "instalar=%s\n", u8(instalar).c_str());
      std::fprintf(f, "titulo=%s\n", u8(titulo).c_str());
      std::fprintf(f, "version=%s\n", u8c(version).c_str());
      std::fprintf(f, "dll=%s\n", nombre_dll ? nombre_dll : "(null)");
      std::fprintf(f, "reservado=%d\n", reservado != nullptr);
      std::fclose(f);
    }
  }
  if (std::getenv("DRUVTEST_SHELL_PRINCIPAL") && principal) {
    int ventana = 0;
    principal(&ventana, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  }
  return 7;
}

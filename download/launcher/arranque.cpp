// druvget's start-up.
#include "arranque.h"

#include "configuracion.h"
#include "host.h"
#include "lista_lanzador.h"
#include "platform/paths.h"
#include "platform/startup.h"
#include "programa.h"
#include "progcomp.h"
#include "textou.h"

namespace druv {

namespace {
enum : std::size_t { DRUV_OPERACIONES_DRUVDL(DRUV_ENLACE_INDICE) num_operaciones_druvdl };

TablaDruvdl tabla_druvdl() {
  using Tabla [[maybe_unused]] = TablaDruvdl;  // named by the trampolines
  TablaDruvdl t{};
  DRUV_OPERACIONES_DRUVDL(DRUV_ENLACE_INICIA)
  return t;
}
}  // namespace

const char* const TablaDruvdl::nombres[] = {DRUV_OPERACIONES_DRUVDL(DRUV_ENLACE_NOMBRE) nullptr};

TablaDruvdl& TablaDruvdl::instancia() {
  static TablaDruvdl t = tabla_druvdl();
  return t;
}

const char16_t* salta_nombre_programa(const char16_t* p) {
  if (!p) return u"";
  if (*p == u'"') {
    ++p;
    while (*p && *p != u'"') ++p;
    if (*p == u'"') ++p;
  } else {
    while (*p > u' ') ++p;
  }
  while (*p && *p <= u' ') ++p;
  return p;
}

int modo_presentacion() { return plat::startup_show_mode(kSwShowDefault); }

std::string establece_carpetas(const std::string& ruta_programa,
                               const std::u16string& directorio_dlls) {
  std::string carpeta_programa;
  std::size_t corte = ruta_programa.find_last_of(plat::path_separator());
  if (corte != std::string::npos) {
    carpeta_programa = ruta_programa.substr(0, corte == 0 ? 1 : corte);
    plat::set_current_directory(carpeta_programa);
  }
  std::string dlls = utf8_de_utf16(separadores_plataforma(directorio_dlls));
  if (dlls.empty() || !plat::set_current_directory(dlls)) {
    // The libraries are then looked for in the program's own folder.
    if (!carpeta_programa.empty()) plat::set_current_directory(carpeta_programa);
  }
  return plat::current_directory();
}

int paso_principal(void* instancia, const char16_t* linea_comandos) {
  std::u16string directorio_dlls = config_valor_texto(Clave::directorio_dlls);
  std::u16string directorio_instalar = config_valor_texto(Clave::directorio_instalar);
  std::u16string titulo_aplicacion = config_valor_texto(Clave::titulo_aplicacion);
  establece_carpetas(plat::self_path(), directorio_dlls);

  return host().buclmain_WinMain(
      instancia, linea_comandos, 1, 1, "druvget", &progcomp_crea_programa_lanzador,
      host().contdruv_crea_datos_autor, TablaDruvdl::instancia().druvdl_FuncionPrincipal, 1,
      config_entrada(Clave::instalador), config_entrada(Clave::instalador_pregunta_idioma),
      config_caracter(Clave::idioma), config_desde_valor(Clave::fecha),
      config_caracter(Clave::modo), directorio_dlls.c_str(), directorio_instalar.c_str(),
      titulo_aplicacion.c_str(), config_caracter(Clave::version), DRUVDL_BIBLIOTECA, nullptr);
}

}  // namespace druv

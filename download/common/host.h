// The host operations the download manager calls, bound on first use from
// the host library (see enlace.h). `druv::host()` is the table; code calls
// `druv::host().widestr_copia(...)`.
#pragma once

#include "druvhost/druvhost.h"
#include "enlace.h"

// Every host operation called by druvget or druvdl.
#define DRUV_OPERACIONES_HOST(X)                                                         \
  X(mem_reserva) X(mem_libera) X(cad_copia) X(cad_destruye) X(cad_es_subcadena_inicial)  \
  X(cad_es_subcadena_final) X(widestr_copia) X(widestr_desde_cadena) X(widestr_destruye) \
  X(widestr_cadenas_iguales_may_o_min) X(arrulong_crea) X(arrulong_anade)                \
  X(arrulong_num) X(arrulong_dato) X(arrulong_copia) X(arrulong_destruye)                \
  X(arrcadu_num) X(arrcadu_dato) X(arrcadu_destruye) X(cjtcad_crea) X(cjtcad_anade)      \
  X(cjtcad_num) X(cjtcad_dato) X(cjtcad_copia) X(cjtcad_destruye)                        \
  X(recurso_carga_imagen) X(recurso_carga_icono) X(imagen_copia) X(imagen_destruye)      \
  X(druvsave_fichmem_para_lectura) X(druvsave_lee_cadena) X(druvsave_lee_arr_ulong)      \
  X(druvsave_cierra_fichmem_para_lectura) X(error_interno)                               \
  X(nousar_msglocal_original_u) X(nousar_original_u) X(textomsgu_obtener_mensaje)        \
  X(msidioma_dame_idioma) X(msidioma_num_idiomas) X(msidioma_idioma_por_indice)          \
  X(msidioma_nombre_idioma) X(selidioma_selecciona_y_establece_idioma)                   \
  X(panel_crea) X(panel_anade) X(panel_anadePanel) X(panel_destruye)                     \
  X(nousar_edittext_creaConDato_u) X(nousar_check_crea_u) X(dpacerca_creaPanel)          \
  X(dlgokcan_lanza3Botones_u) X(dlgavis_aviso_u) X(dlgavis_informacion_u)                \
  X(dlgavis_fallo_u) X(dpacerca_cierraDialogoSplash) X(fichmem_tamanyo) X(fichmem_datos) \
  X(fichmem_graba_unicode) X(fichmem_destruye) X(internet_ObtenerFicheroDeInternet_u)    \
  X(descargas_hacer_descarga_e_instalar) X(prinstal_nombre_programa_instalar_u)          \
  X(textoins_directorio_instalacion) X(sincro_EjecutaAplicacion_u)                       \
  X(getenv_esta_definido_u) X(getenv_valor_u) X(getenv_valor) X(version_versionMayor_u)  \
  X(version_revision) X(dirsprog_ruta_base_druv_version)                                 \
  X(druvdir_creaFicheroTemporalConExt) X(lc_LeeFicheroTxt_u) X(cdir_borra_fichero_UNICODE) \
  X(cdir_concatena_directorios_UNICODE) X(contdruv_crea_datos_autor) X(buclmain_WinMain)

namespace druv {

struct TablaHost {
  DRUV_OPERACIONES_HOST(DRUV_ENLACE_MIEMBRO)

  static constexpr const char* biblioteca = DRUVHOST_BIBLIOTECA;
  static const char* const nombres[];
  static TablaHost& instancia();
  // Puts every entry back to its first-use trampoline (tests).
  static void reinicia();
};

inline TablaHost& host() { return TablaHost::instancia(); }

// Reports a failed check through the host's internal-error function with the
// expression text; yields the check's value so that callers can write
// `if (!DRUV_COMPRUEBA(x != NULL)) return fallback;`.
bool comprueba(bool correcto, const char* fichero, int linea, const char* expresion);

}  // namespace druv

// The source file as its name alone, where the compiler offers it.
#if defined(__FILE_NAME__)
#define DRUV_FICHERO __FILE_NAME__
#else
#define DRUV_FICHERO __FILE__
#endif

#define DRUV_COMPRUEBA(expr) ::druv::comprueba((expr), DRUV_FICHERO, __LINE__, #expr)
// The same with an expression text given literally (when the code's
// expression differs from the text the system reports).
#define DRUV_COMPRUEBA_TEXTO(cond, texto) ::druv::comprueba((cond), DRUV_FICHERO, __LINE__, (texto))

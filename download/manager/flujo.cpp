// The download manager's main flow.
#include "flujo.h"

#include <algorithm>
#include <utility>

#include "host.h"
#include "lista_biblioteca.h"
#include "marcadores.h"
#include "platform/fileinfo.h"
#include "platform/paths.h"
#include "programa.h"
#include "progcomp.h"
#include "textou.h"

namespace druv {

// The download host, rewritable in the finished library like the
// launcher's configuration block.
DRUV_ENTRADA_IMAGEN(servidor_descarga, u"descargas.druv.example", 100, true)

namespace {

// A host-owned UTF-16 text released at the end of its scope.
struct TextoHost {
  char16_t* p = nullptr;
  TextoHost() = default;
  explicit TextoHost(char16_t* t) : p(t) {}
  TextoHost(const TextoHost&) = delete;
  TextoHost& operator=(const TextoHost&) = delete;
  ~TextoHost() { host().widestr_destruye(&p); }
  std::u16string_view vista() const { return vista_u(p); }
};

// A zero-terminated text for the host.
const char16_t* c(const std::u16string& s) { return s.c_str(); }

}  // namespace

std::u16string servidor_descarga() {
  TextoHost var(host().getenv_valor_u(u"DRUVDL_SERVIDOR"));
  if (var.p && *var.p) return std::u16string(var.vista());
  return valor_texto_entrada(sin_plegar(cfg_servidor_descarga.data()), u"servidor_descarga", 100);
}

std::u16string quita_beta(std::u16string version) {
  constexpr std::u16string_view beta = u".beta";
  if (version.size() >= beta.size() &&
      std::u16string_view(version).substr(version.size() - beta.size()) == beta)
    version.resize(version.size() - beta.size());
  return version;
}

UrlBase compone_url_base() {
  auto& h = host();
  UrlBase r;
  if (h.getenv_esta_definido_u(u"URL_DESCARGA") == CIERTO) {
    TextoHost url(h.getenv_valor_u(u"URL_DESCARGA"));
    r.url = std::u16string(url.vista());
    r.revision = static_cast<char16_t>(static_cast<unsigned char>(h.version_revision()));
    return r;
  }
  std::u16string version;
  if (h.getenv_esta_definido_u(u"NUM_VERSION") == CIERTO) {
    TextoHost v(h.getenv_valor_u(u"NUM_VERSION"));
    version = std::u16string(v.vista());
    char* rev = h.getenv_valor("NUM_REVISION");
    // Without NUM_REVISION (or with it empty) the host's letter is used.
    r.revision = rev && *rev ? static_cast<unsigned char>(*rev)
                             : static_cast<unsigned char>(h.version_revision());
    h.cad_destruye(&rev);
  } else {
    TextoHost v(h.version_versionMayor_u());
    version = quita_beta(std::u16string(v.vista()));
    r.revision = static_cast<unsigned char>(h.version_revision());
  }
  r.url = u"http://" + servidor_descarga() + u"/versiones/" + version + u"/druv" + version;
  if (r.revision) r.url += r.revision;
  return r;
}

namespace {
using Conocidos = std::vector<std::pair<druv_idioma, std::u16string>>;

// The first of the host's languages whose name is `linea`; false when none.
bool idioma_de_nombre(std::u16string_view linea, const Conocidos& conocidos,
                      druv_idioma* valor_idioma) {
  if (!DRUV_COMPRUEBA_TEXTO(valor_idioma != nullptr, "(valor_idioma) != NULL")) return false;
  for (const auto& [id, nombre] : conocidos)
    if (nombre == linea) {
      *valor_idioma = id;
      return true;
    }
  return false;
}
}  // namespace

std::vector<druv_idioma> idiomas_de_lineas(const druv_arr_cadenas_u* lineas) {
  auto& h = host();
  // The host's languages, walked once by index.
  Conocidos conocidos;
  std::int32_t num = h.msidioma_num_idiomas();
  for (std::int32_t i = 0; i < num; ++i) {
    druv_bool es_correcto = FALSO;
    druv_idioma id = h.msidioma_idioma_por_indice(i, &es_correcto);
    if (!DRUV_COMPRUEBA(es_correcto == CIERTO)) continue;
    const char16_t* nombre = h.msidioma_nombre_idioma(id, &es_correcto);
    if (!DRUV_COMPRUEBA(es_correcto == CIERTO)) continue;
    conocidos.emplace_back(id, std::u16string(vista_u(nombre)));
  }

  std::vector<druv_idioma> ofrecidos;  // at most one per known language
  std::uint32_t n = lineas ? h.arrcadu_num(lineas) : 0;
  for (std::uint32_t l = 0; l < n; ++l) {
    std::u16string_view linea = vista_u(h.arrcadu_dato(lineas, l));
    if (!linea.empty() && linea.back() == u'\r') linea.remove_suffix(1);
    druv_idioma id = -1;
    if (idioma_de_nombre(linea, conocidos, &id) &&
        std::find(ofrecidos.begin(), ofrecidos.end(), id) == ofrecidos.end())
      ofrecidos.push_back(id);
  }
  return ofrecidos;
}

bool elige_idioma(druv_ventana* padre, const char16_t* url_remota_descarga) {
  if (!DRUV_COMPRUEBA_TEXTO(url_remota_descarga != nullptr, "(url_remota_descarga) != NULL"))
    return false;
  auto& h = host();
  std::u16string direccion = std::u16string(vista_u(url_remota_descarga)) + u"/idiomas.txt";
  druv_fichmem* fichero = nullptr;
  TextoHost error;
  if (h.internet_ObtenerFicheroDeInternet_u(c(direccion), &fichero, &error.p, 0) != CIERTO) {
    h.fichmem_destruye(&fichero);
    h.dlgavis_fallo_u(padre, error.p ? error.p : u"");
    return false;
  }

  // The host reads text files, so the list goes through a temporary file.
  // The fetched copy is released before the file is read back as lines, so
  // the list is never held twice.
  druv_arr_cadenas_u* lineas = nullptr;
  TextoHost temporal(h.druvdir_creaFicheroTemporalConExt(u"txt"));
  bool grabado = DRUV_COMPRUEBA_TEXTO(temporal.p != nullptr, "(fichero_temporal) != NULL") &&
                 DRUV_COMPRUEBA_TEXTO(h.fichmem_graba_unicode(fichero, temporal.p) == CIERTO,
                                      "fichmem_graba_unicode(fichmem, fichero_temporal) == CIERTO");
  h.fichmem_destruye(&fichero);
  if (grabado) lineas = h.lc_LeeFicheroTxt_u(temporal.p);
  if (temporal.p) h.cdir_borra_fichero_UNICODE(temporal.p);

  std::vector<druv_idioma> idiomas = idiomas_de_lineas(lineas);
  h.arrcadu_destruye(&lineas);
  return h.selidioma_selecciona_y_establece_idioma(
             padre, u"DRUV", idiomas.empty() ? nullptr : idiomas.data(),
             static_cast<std::uint32_t>(idiomas.size()), 0, 0) == CIERTO;
}

bool dialogo_descarga(druv_ventana* dlg_padre, const char16_t* nombre,
                      const char16_t* descripcion, const druv_imagen* imagen,
                      char16_t** directorio_local_descarga, druv_bool* instalar) {
  if (!DRUV_COMPRUEBA_TEXTO(dlg_padre != nullptr, "(dlg_padre) != NULL")) return false;
  if (!DRUV_COMPRUEBA_TEXTO(directorio_local_descarga != nullptr && *directorio_local_descarga,
                            "(directorio_local_descarga) != NULL"))
    return false;
  auto& h = host();
  druv_panel* panel = h.panel_crea("aa");
  druv_imagen* copia = imagen ? h.imagen_copia(imagen) : nullptr;
  druv_panel* acerca = h.dpacerca_creaPanel(nombre, descripcion, CIERTO, &copia, 0);
  h.imagen_destruye(&copia);  // kept only if the panel did not take it over
  h.panel_anadePanel(panel, &acerca);
  druv_control* edit = h.nousar_edittext_creaConDato_u("directorio", directorio_local_descarga, 100);
  h.panel_anade(panel, &edit);
  druv_control* check =
      h.nousar_check_crea_u("instalar", h.nousar_msglocal_original_u(&tabla_123228), instalar);
  h.panel_anade(panel, &check);
  druv_bool aceptado = h.dlgokcan_lanza3Botones_u(dlg_padre, "principal", nombre, &panel,
                                                  h.nousar_msglocal_original_u(&tabla_123231),
                                                  nullptr, &tabla_74694, 1, 0);
  h.panel_destruye(&panel);  // only when the dialog did not take it over
  return aceptado == CIERTO;
}

namespace {
// A name the host gives for a file or folder inside the download folder:
// one path component, never "." or "..".
bool es_nombre_simple(std::u16string_view n) {
  if (n.empty() || n == u"." || n == u"..") return false;
  for (char16_t ch : n)
    if (ch == u'/' || ch == u'\\' || ch == u':' || ch < 0x20) return false;
  return true;
}
}  // namespace

Instalador comprueba_instalador(const char16_t* directorio_local_descarga,
                                const char16_t* subdirectorio, const char16_t* nombre,
                                const char16_t* ruta) {
  if (!es_nombre_simple(vista_u(subdirectorio)) || !es_nombre_simple(vista_u(nombre)) ||
      vista_u(ruta).empty())
    return Instalador::nombre_no_valido;
  std::string fichero = utf8_de_utf16(vista_u(ruta));
  if (!plat::is_plain_file(fichero)) return Instalador::no_es_fichero;
  std::string carpeta = plat::canonical_path(utf8_de_utf16(vista_u(directorio_local_descarga)));
  std::string real = plat::canonical_path(fichero);
  if (carpeta.empty() || real.empty() || !plat::path_is_inside(real, carpeta))
    return Instalador::fuera_de_carpeta;
  return Instalador::fiable;
}

bool inicia_instalador(druv_ventana* padre, const char16_t* directorio_local_descarga) {
  if (!DRUV_COMPRUEBA_TEXTO(directorio_local_descarga != nullptr,
                            "(directorio_local_descarga) != NULL"))
    return false;
  auto& h = host();
  druv_idioma idioma = h.msidioma_dame_idioma();
  TextoHost sub(h.textoins_directorio_instalacion(0, idioma));
  TextoHost ruta_sub(h.cdir_concatena_directorios_UNICODE(directorio_local_descarga, sub.p));
  const char16_t* edicion = h.textomsgu_obtener_mensaje(&tabla_54002, idioma);
  TextoHost nombre(h.prinstal_nombre_programa_instalar_u(edicion, idioma));
  TextoHost ruta(h.cdir_concatena_directorios_UNICODE(ruta_sub.p, nombre.p));
  // Not the installer the download left, or one the host would not start:
  // the user is told the download is not complete.
  if (comprueba_instalador(directorio_local_descarga, sub.p, nombre.p, ruta.p) !=
          Instalador::fiable ||
      h.sincro_EjecutaAplicacion_u(ruta.p, ruta_sub.p) != CIERTO) {
    h.dlgavis_aviso_u(padre, h.nousar_msglocal_original_u(&tabla_123229));
    return false;
  }
  return true;
}

void funcion_principal(druv_ventana* padre, const druv_imagen* imagen_programa) {
  auto& h = host();
  h.dpacerca_cierraDialogoSplash();
  UrlBase base = compone_url_base();
  char16_t* url = h.widestr_copia(c(base.url));
  if (!elige_idioma(padre, url)) {
    h.widestr_destruye(&url);
    return;
  }

  programa* prog = progcomp_crea_programa_biblioteca();
  if (prog) {
    druv_idioma idioma = h.msidioma_dame_idioma();
    char16_t* ruta_base = h.dirsprog_ruta_base_druv_version();
    std::u16string carpeta_defecto = std::u16string(vista_u(ruta_base));
    if (!carpeta_defecto.empty()) carpeta_defecto += static_cast<char16_t>(plat::path_separator());
    carpeta_defecto += vista_u(h.nousar_msglocal_original_u(&tabla_123227));
    carpeta_defecto += u'_';
    if (base.revision) carpeta_defecto += base.revision;
    char16_t* carpeta = h.widestr_copia(c(carpeta_defecto));
    druv_bool instalar = CIERTO;

    // A language the record has no name in is reported by the record; the
    // run then goes on with an empty name.
    const char16_t* nombre = programa_nombre_idioma(prog, idioma);
    if (!nombre) nombre = u"";
    const char16_t* descripcion = programa_descripcion(prog);
    if (!descripcion) descripcion = u"";
    if (dialogo_descarga(padre, nombre, descripcion, imagen_programa, &carpeta, &instalar)) {
      druv_bool completa = h.descargas_hacer_descarga_e_instalar(padre, nombre, url, carpeta, instalar);
      if (completa == CIERTO) {
        if (instalar == CIERTO) inicia_instalador(padre, carpeta);
        else h.dlgavis_informacion_u(padre, h.nousar_msglocal_original_u(&tabla_123230));
      } else {
        h.dlgavis_aviso_u(padre, h.nousar_msglocal_original_u(&tabla_123229));
      }
    }
    h.widestr_destruye(&carpeta);
    h.widestr_destruye(&ruta_base);
    programa_destruye(&prog);
  }
  h.widestr_destruye(&url);
}

}  // namespace druv

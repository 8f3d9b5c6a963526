// Message texts, languages and the language chooser of the stand-in host.
#include <cstdlib>
#include <string>

#include "guion.h"
#include "interno.h"
#include "texto.h"

using druvhost::Llamada;

namespace druvhost {

namespace {

// The host's languages by identifier; the host's index order is the
// identifier order.
const char16_t* const kNombres[DRUV_NUM_IDIOMAS] = {
    u"Castellano", u"Frances",     u"Portugues",   u"Catalan",    u"Italiano",
    u"Brasileiro", u"Argentino",   u"Mexicano",    u"Ingles",     u"Gallego",
    u"Bulgaro",    u"Rumano",      u"Chino",       u"Aleman",     u"Chileno",
    u"Colombiano", u"Ecuatoriano", u"Peruano",     u"Ruso",       u"Hondurenyo",
    u"Panamenyo",  u"Boliviano",   u"Paraguayo",   u"Guatemalteco", u"Uruguayo",
    u"Tailandes",  u"Checo",       u"Croata",      u"Eslovaco",   u"Esloveno",
    u"Hungaro",    u"Polaco",      u"Serbio",      u"Turco",      u"Ucraniano",
    u"Birmano",    u"Camboyano",   u"Holandes"};

// The slot of a language in a message table: catalogue order, which puts
// Brasileiro third and Portugues fourth.
int casilla_de_catalogo(druv_idioma idioma) {
  switch (idioma) {
    case DRUV_IDIOMA_PORTUGUES: return 3;
    case DRUV_IDIOMA_CATALAN: return 4;
    case DRUV_IDIOMA_ITALIANO: return 5;
    case DRUV_IDIOMA_BRASILEIRO: return 2;
    default: return idioma;
  }
}

std::string lista_log(const druv_idioma* idiomas, uint32_t n) {
  std::string r = "[";
  for (uint32_t i = 0; idiomas && i < n; ++i) r += (i ? "," : "") + std::to_string(idiomas[i]);
  return r + "]";
}

}  // namespace

druv_idioma& idioma_actual() {
  static druv_idioma actual = [] {
    druv_idioma i = idioma_por_nombre(respuesta_guion("current"));
    return i < 0 ? DRUV_IDIOMA_CASTELLANO : i;
  }();
  return actual;
}

const char16_t* nombre_de_idioma(druv_idioma idioma) {
  return idioma >= 0 && idioma < DRUV_NUM_IDIOMAS ? kNombres[idioma] : nullptr;
}

druv_idioma idioma_por_nombre(std::string_view nombre) {
  for (int i = 0; i < DRUV_NUM_IDIOMAS; ++i) {
    std::string n = a_utf8(kNombres[i]);
    if (n.size() != nombre.size()) continue;
    bool igual = true;
    for (std::size_t k = 0; k < n.size(); ++k)
      if (std::tolower(static_cast<unsigned char>(n[k])) !=
          std::tolower(static_cast<unsigned char>(nombre[k])))
        igual = false;
    if (igual) return i;
  }
  return -1;
}

const char16_t* texto_de_tabla(druv_fn_tabla_mensajes tabla, druv_idioma idioma) {
  if (!tabla || idioma < 0 || idioma >= DRUV_NUM_IDIOMAS) return nullptr;
  const druv_tabla_mensajes* t = tabla();
  if (!t) return nullptr;
  const char16_t* texto = t->textos[casilla_de_catalogo(idioma)];
  if (!texto) return nullptr;
  std::u16string_view v(texto);
  return texto + (v.size() - sin_numero_de_mensaje(v).size());
}

std::string respuesta_guion(const std::string& clave, bool* hay) {
  std::optional<std::string> v = guion().valor(clave);
  if (hay) *hay = v.has_value();
  return v.value_or("");
}

}  // namespace druvhost

extern "C" {

const char16_t* nousar_msglocal_original_u(druv_fn_tabla_mensajes tabla) {
  const char16_t* r = druvhost::texto_de_tabla(tabla, druvhost::idioma_actual());
  Llamada("nousar_msglocal_original_u").p(reinterpret_cast<const void*>(tabla)).resultado(druvhost::texto_log(r));
  return r;
}

const druv_tabla_mensajes* nousar_original_u(druv_fn_tabla_mensajes tabla) {
  const druv_tabla_mensajes* r = tabla ? tabla() : nullptr;
  Llamada("nousar_original_u").p(reinterpret_cast<const void*>(tabla)).resultado(r ? "table " + std::to_string(r->numero) : "NULL");
  return r;
}

const char16_t* textomsgu_obtener_mensaje(druv_fn_tabla_mensajes tabla, druv_idioma idioma) {
  const char16_t* r = druvhost::texto_de_tabla(tabla, idioma);
  Llamada("textomsgu_obtener_mensaje").p(reinterpret_cast<const void*>(tabla)).n(idioma).resultado(druvhost::texto_log(r));
  return r;
}

druv_idioma msidioma_dame_idioma(void) {
  druv_idioma r = druvhost::idioma_actual();
  Llamada("msidioma_dame_idioma").resultado(std::to_string(r));
  return r;
}

int32_t msidioma_num_idiomas(void) {
  Llamada("msidioma_num_idiomas").resultado(std::to_string(DRUV_NUM_IDIOMAS));
  return DRUV_NUM_IDIOMAS;
}

druv_idioma msidioma_idioma_por_indice(int32_t indice, druv_bool* es_correcto) {
  bool ok = indice >= 0 && indice < DRUV_NUM_IDIOMAS;
  if (es_correcto) *es_correcto = ok ? CIERTO : FALSO;
  druv_idioma r = ok ? indice : -1;
  Llamada("msidioma_idioma_por_indice").n(indice).resultado(std::to_string(r));
  return r;
}

const char16_t* msidioma_nombre_idioma(druv_idioma idioma, druv_bool* es_correcto) {
  const char16_t* r = druvhost::nombre_de_idioma(idioma);
  if (es_correcto) *es_correcto = r ? CIERTO : FALSO;
  Llamada("msidioma_nombre_idioma").n(idioma).resultado(druvhost::texto_log(r));
  return r;
}

// The chooser: the answers file's "language" names the language to take
// (it must be one of those offered); without an answers file the user
// picks one by number on the terminal.
druv_bool selidioma_selecciona_y_establece_idioma(druv_ventana* padre, const char16_t* aplicacion,
                                                  const druv_idioma* idiomas, uint32_t num_idiomas,
                                                  int32_t opcion1, int32_t opcion2) {
  druvhost::Llamada log("selidioma_selecciona_y_establece_idioma");
  log.p(padre).t(aplicacion).r(druvhost::lista_log(idiomas, num_idiomas)).n(num_idiomas).n(opcion1).n(opcion2);
  druvhost::muestra("== " + druvhost::a_utf8(aplicacion) + ": choose the language ==");
  for (uint32_t i = 0; idiomas && i < num_idiomas; ++i) {
    const char16_t* nombre = druvhost::nombre_de_idioma(idiomas[i]);
    druvhost::muestra("  " + std::to_string(i + 1) + ") " +
                      (nombre ? druvhost::a_utf8(nombre) : "?" + std::to_string(idiomas[i])));
  }
  if (!idiomas || num_idiomas == 0) druvhost::muestra("  (no language offered)");
  druv_idioma elegido = -1;
  if (druvhost::guion().activo) {
    bool hay = false;
    std::string nombre = druvhost::respuesta_guion("language", &hay);
    druv_idioma pedido = hay ? druvhost::idioma_por_nombre(nombre) : (num_idiomas ? idiomas[0] : -1);
    for (uint32_t i = 0; idiomas && i < num_idiomas; ++i)
      if (idiomas[i] == pedido) elegido = pedido;
  } else if (idiomas && num_idiomas > 0) {
    std::string respuesta;
    while (druvhost::pregunta("Language [1-" + std::to_string(num_idiomas) + ", empty = cancel]: ",
                              respuesta) && !respuesta.empty()) {
      char* fin = nullptr;
      long k = std::strtol(respuesta.c_str(), &fin, 10);
      if (fin && *fin == 0 && k >= 1 && k <= static_cast<long>(num_idiomas)) {
        elegido = idiomas[k - 1];
        break;
      }
      druvhost::muestra("  please type a number from the list");
    }
  }
  if (elegido < 0) {
    druvhost::muestra("  no language chosen");
    log.resultado("0");
    // With nothing to offer the run failed; otherwise the user cancelled.
    if (!idiomas || num_idiomas == 0) druvhost::anota_fallo();
    else druvhost::anota_cancelacion();
    return FALSO;
  }
  druvhost::idioma_actual() = elegido;
  druvhost::muestra("  language: " + druvhost::a_utf8(druvhost::nombre_de_idioma(elegido)));
  log.resultado("1 (" + druvhost::a_utf8(druvhost::nombre_de_idioma(elegido)) + ")");
  return CIERTO;
}

}  // extern "C"

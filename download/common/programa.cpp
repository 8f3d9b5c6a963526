// The `programa` record: build, validate, read, destroy. Every violated
// check goes to the host's internal-error function with its expression text;
// the operation then yields its stated fallback.
#include "programa.h"

#include <string>

#include "host.h"

namespace druv {

namespace {

#define DRUV_PUNTERO_EN(L) &programa::en_##L,
#define DRUV_PUNTERO_NOMBRE(L) &programa::nombre_##L,
#define DRUV_TEXTO_IDIOMA(L) #L,

// Per catalogue slot: the flag, the name and the language's field suffix.
druv_bool programa::* const kEn[] = {DRUV_IDIOMAS_CATALOGO(DRUV_PUNTERO_EN)};
char16_t* programa::* const kNombre[] = {DRUV_IDIOMAS_CATALOGO(DRUV_PUNTERO_NOMBRE)};
const char* const kSufijo[] = {DRUV_IDIOMAS_CATALOGO(DRUV_TEXTO_IDIOMA)};
static_assert(sizeof kSufijo / sizeof kSufijo[0] == DRUV_NUM_IDIOMAS);

// "programa->en_Castellano == CIERTO || programa->en_Frances == CIERTO || ..."
const std::string& texto_algun_idioma() {
  static const std::string t = [] {
    std::string s;
    for (int i = 0; i < DRUV_NUM_IDIOMAS; ++i) {
      if (i) s += " || ";
      s += std::string("programa->en_") + kSufijo[i] + " == CIERTO";
    }
    return s;
  }();
  return t;
}

bool falla(bool correcto, const std::string& texto) {
  return !DRUV_COMPRUEBA_TEXTO(correcto, texto.c_str());
}

// Releases every field that is set, then the record.
void libera(programa* p) {
  auto& h = host();
  h.cad_destruye(&p->nombre_base);
  for (int i = 0; i < DRUV_NUM_IDIOMAS; ++i) h.widestr_destruye(&(p->*kNombre[i]));
  h.widestr_destruye(&p->descripcion);
  h.cad_destruye(&p->programa_que_lo_usa);
  h.imagen_destruye(&p->imagen);
  h.imagen_destruye(&p->icono);
  h.cjtcad_destruye(&p->exes_y_dlls);
  h.arrulong_destruye(&p->fechas);
  delete p;
}

}  // namespace

druv_bool programa_lee_lista_ficheros(Bloque bloque, druv_cjt_cadenas** exes_y_dlls,
                                      druv_arr_ulong** fechas) {
  if (!DRUV_COMPRUEBA_TEXTO(exes_y_dlls != nullptr, "(exes_y_dlls) != NULL")) return FALSO;
  *exes_y_dlls = nullptr;
  if (!DRUV_COMPRUEBA_TEXTO(fechas != nullptr, "(fechas) != NULL")) return FALSO;
  *fechas = nullptr;

  auto& h = host();
  druv_lector* lector = h.druvsave_fichmem_para_lectura(bloque.datos, bloque.tam);
  druv_cjt_cadenas* nombres = nullptr;
  druv_arr_ulong* leidas = nullptr;
  char* marca = nullptr;
  bool bien = false;

  // Reads a mark and checks its two ends.
  auto lee_marca = [&](const char* borde, const char* texto_ini, const char* texto_fin) {
    h.druvsave_lee_cadena(lector, &marca);
    bool ok = DRUV_COMPRUEBA_TEXTO(h.cad_es_subcadena_inicial(marca, borde) == CIERTO, texto_ini) &&
              DRUV_COMPRUEBA_TEXTO(h.cad_es_subcadena_final(marca, borde) == CIERTO, texto_fin);
    h.cad_destruye(&marca);
    return ok;
  };

  do {
    if (!lee_marca(">>>>>", "cad_es_subcadena_inicial(bloque, \">>>>>\") == CIERTO",
                   "cad_es_subcadena_final(bloque, \">>>>>\") == CIERTO"))
      break;
    if (!DRUV_COMPRUEBA_TEXTO(h.druvsave_lee_arr_ulong(lector, &leidas) == CIERTO,
                              "druvsave_lee_arr_ulong(fichmem, &fechas) == CIERTO"))
      break;
    nombres = h.cjtcad_crea();
    std::uint32_t k = h.arrulong_num(leidas);
    bool nombres_bien = true;
    for (std::uint32_t i = 0; i < k && nombres_bien; ++i) {
      char* nombre = nullptr;
      nombres_bien = DRUV_COMPRUEBA_TEXTO(h.druvsave_lee_cadena(lector, &nombre) == CIERTO,
                                          "druvsave_lee_cadena(fichmem, &nombre) == CIERTO");
      if (nombres_bien) h.cjtcad_anade(nombres, nombre);
      h.cad_destruye(&nombre);
    }
    if (!nombres_bien) break;
    if (!lee_marca("<<<<<", "cad_es_subcadena_inicial(bloque, \"<<<<<\") == CIERTO",
                   "cad_es_subcadena_final(bloque, \"<<<<<\") == CIERTO"))
      break;
    bien = true;
  } while (false);

  h.druvsave_cierra_fichmem_para_lectura(&lector);
  if (!bien) {
    h.cjtcad_destruye(&nombres);
    h.arrulong_destruye(&leidas);
    return FALSO;
  }
  *exes_y_dlls = nombres;
  *fechas = leidas;
  return CIERTO;
}

druv_bool programa_valida(const programa* p) {
  if (falla(p != nullptr, "(programa) != NULL")) return FALSO;
  if (falla(p->nombre_base != nullptr, "(programa->nombre_base) != NULL")) return FALSO;

  bool alguno = false;
  for (int i = 0; i < DRUV_NUM_IDIOMAS; ++i) alguno = alguno || p->*kEn[i] == CIERTO;
  if (falla(alguno, texto_algun_idioma())) return FALSO;

  for (int i = 0; i < DRUV_NUM_IDIOMAS; ++i)
    if (falla(p->*kNombre[i] != nullptr,
              std::string("(programa->nombre_") + kSufijo[i] + ") != NULL"))
      return FALSO;
  if (falla(p->descripcion != nullptr, "(programa->descripcion) != NULL")) return FALSO;

  auto& h = host();
  char16_t* nombre_base_u = h.widestr_desde_cadena(p->nombre_base);
  bool distintos = true;
  for (int i = 0; i < DRUV_NUM_IDIOMAS && distintos; ++i)
    distintos = !falla(
        h.widestr_cadenas_iguales_may_o_min(nombre_base_u, p->*kNombre[i]) == FALSO,
        std::string("widestr_cadenas_iguales_may_o_min(nombre_base_u, programa->nombre_") +
            kSufijo[i] + ") == FALSO");
  h.widestr_destruye(&nombre_base_u);
  if (!distintos) return FALSO;

  if (p->es_DLL == FALSO) {
    if (falla(p->programa_que_lo_usa == nullptr, "programa->programa_que_lo_usa == NULL") ||
        falla(p->fncptr_instala_dll == nullptr, "programa->fncptr_instala_dll == NULL") ||
        falla(p->fncptr_se_ha_instalado_dll == nullptr,
              "programa->fncptr_se_ha_instalado_dll == NULL"))
      return FALSO;
  } else {
    if (falla(p->programa_que_lo_usa != nullptr, "(programa->programa_que_lo_usa) != NULL"))
      return FALSO;
    if (falla(p->valor_adicional == 0, "programa->es_DLL == FALSO")) return FALSO;
  }

  if (falla(p->imagen != nullptr, "(programa->imagen) != NULL") ||
      falla(p->icono != nullptr, "(programa->icono) != NULL") ||
      falla(p->exes_y_dlls != nullptr, "(programa->exes_y_dlls) != NULL") ||
      falla(p->fechas != nullptr, "(programa->fechas) != NULL"))
    return FALSO;
  return CIERTO;
}

programa* programa_crea(const DatosPrograma& d) {
  druv_cjt_cadenas* exes_y_dlls = nullptr;
  druv_arr_ulong* fechas = nullptr;
  if (programa_lee_lista_ficheros(d.lista_ficheros, &exes_y_dlls, &fechas) != CIERTO)
    return nullptr;
  auto& h = host();
  if (!DRUV_COMPRUEBA_TEXTO(d.getTexto != nullptr, "(getTexto) != NULL")) {
    h.cjtcad_destruye(&exes_y_dlls);
    h.arrulong_destruye(&fechas);
    return nullptr;
  }

  programa* p = new programa{};
  p->nombre_base = h.cad_copia(d.nombre_base);
  for (int i = 0; i < DRUV_NUM_IDIOMAS; ++i) {
    p->*kEn[i] = d.idiomas.en[i];
    p->*kNombre[i] = h.widestr_copia(h.textomsgu_obtener_mensaje(d.getTexto, idioma_en_catalogo(i)));
  }
  p->descripcion = h.widestr_copia(d.descripcion);
  p->opcion1 = d.opcion1, p->opcion2 = d.opcion2, p->opcion3 = d.opcion3;
  p->es_DLL = d.es_DLL;
  if (d.es_DLL == CIERTO)
    p->programa_que_lo_usa = h.cad_copia(d.programa_que_lo_usa);
  else
    DRUV_COMPRUEBA_TEXTO(d.programa_que_lo_usa == nullptr, "programa_que_lo_usa == NULL");
  p->fncptr_instala_dll = d.fncptr_instala_dll;
  p->fncptr_se_ha_instalado_dll = d.fncptr_se_ha_instalado_dll;
  p->valor_adicional = d.valor_adicional;
  p->imagen = d.imagen ? h.imagen_copia(d.imagen) : nullptr;
  p->icono = d.icono ? h.imagen_copia(d.icono) : nullptr;
  p->exes_y_dlls = exes_y_dlls;
  p->fechas = fechas;
  p->numero1 = d.numero1, p->numero2 = d.numero2;

  if (programa_valida(p) != CIERTO) {
    libera(p);
    return nullptr;
  }
  return p;
}

const char16_t* programa_nombre_idioma(const programa* p, druv_idioma idioma) {
  if (programa_valida(p) != CIERTO) return nullptr;
  int slot = slot_catalogo(idioma);
  if (falla(slot >= 0, "")) return nullptr;
  if (falla(p->*kEn[slot] == CIERTO, std::string("programa->en_") + kSufijo[slot] + " == CIERTO"))
    return nullptr;
  return p->*kNombre[slot];
}

const char16_t* programa_descripcion(const programa* p) {
  if (programa_valida(p) != CIERTO) return nullptr;
  return p->descripcion;
}

void programa_destruye(programa** pp) {
  if (!DRUV_COMPRUEBA_TEXTO(pp != nullptr, "(programa) != NULL")) return;
  programa_valida(*pp);  // reported; the fields that exist are released anyway
  if (*pp) libera(*pp);
  *pp = nullptr;
}

// ---- the download manager's own record ----

namespace {

// Flag 1 for the languages the download manager exists in.
FlagsIdioma idiomas_gestor() {
  static const druv_idioma kCon[] = {
      DRUV_IDIOMA_CASTELLANO, DRUV_IDIOMA_FRANCES,    DRUV_IDIOMA_BRASILEIRO,
      DRUV_IDIOMA_PORTUGUES,  DRUV_IDIOMA_CATALAN,    DRUV_IDIOMA_ITALIANO,
      DRUV_IDIOMA_ARGENTINO,  DRUV_IDIOMA_MEXICANO,   DRUV_IDIOMA_INGLES,
      DRUV_IDIOMA_GALLEGO,    DRUV_IDIOMA_BULGARO,    DRUV_IDIOMA_CHILENO,
      DRUV_IDIOMA_COLOMBIANO, DRUV_IDIOMA_ECUATORIANO, DRUV_IDIOMA_PERUANO,
      DRUV_IDIOMA_RUSO,       DRUV_IDIOMA_HONDURENYO, DRUV_IDIOMA_PANAMENYO,
      DRUV_IDIOMA_BOLIVIANO,  DRUV_IDIOMA_PARAGUAYO,  DRUV_IDIOMA_GUATEMALTECO,
      DRUV_IDIOMA_URUGUAYO};
  FlagsIdioma f{};
  for (druv_idioma i : kCon) f.en[slot_catalogo(i)] = CIERTO;
  return f;
}

}  // namespace

programa* progcomp_crea_programa_gestor(Bloque lista) {
  auto& h = host();
  Bloque bmp = imagen_programa(), ico = icono_programa();
  druv_imagen* imagen = h.recurso_carga_imagen(bmp.datos, bmp.tam);
  druv_imagen* icono = h.recurso_carga_icono(ico.datos, ico.tam);
  DatosPrograma d;
  d.nombre_base = "druvget";
  d.idiomas = idiomas_gestor();
  d.getTexto = &tabla_83376;
  d.descripcion = h.nousar_msglocal_original_u(&tabla_83377);
  d.imagen = imagen;
  d.icono = icono;
  d.lista_ficheros = lista;
  programa* p = programa_crea(d);
  h.imagen_destruye(&imagen);
  h.imagen_destruye(&icono);
  return p;
}

}  // namespace druv

// The program catalogue record `programa`: the download manager described
// to the host shell in each of the 38 languages, with its pictures and the
// list of its files.
#pragma once

#include <cstdint>

#include "druvhost/tipos.h"
#include "progcomp.h"

// The languages in catalogue order (the order of the record's fields).
#define DRUV_IDIOMAS_CATALOGO(X)                                                            \
  X(Castellano) X(Frances) X(Brasileiro) X(Portugues) X(Catalan) X(Italiano) X(Argentino)   \
  X(Mexicano) X(Ingles) X(Gallego) X(Bulgaro) X(Rumano) X(Chino) X(Aleman) X(Chileno)       \
  X(Colombiano) X(Ecuatoriano) X(Peruano) X(Ruso) X(Hondurenyo) X(Panamenyo) X(Boliviano)   \
  X(Paraguayo) X(Guatemalteco) X(Uruguayo) X(Tailandes) X(Checo) X(Croata) X(Eslovaco)      \
  X(Esloveno) X(Hungaro) X(Polaco) X(Serbio) X(Turco) X(Ucraniano) X(Birmano) X(Camboyano)  \
  X(Holandes)

// Entry points of a library entry: install it, ask whether it is installed.
typedef druv_bool (*druv_fn_instala_dll)(void);
typedef druv_bool (*druv_fn_se_ha_instalado_dll)(void);

#define DRUV_CAMPOS_IDIOMA(L) \
  druv_bool en_##L;           \
  char16_t* nombre_##L;

struct programa {
  char* nombre_base;
  DRUV_IDIOMAS_CATALOGO(DRUV_CAMPOS_IDIOMA)
  char16_t* descripcion;
  druv_bool opcion1, opcion2, opcion3;  // further flags, 0 in this system
  druv_bool es_DLL;
  char* programa_que_lo_usa;
  druv_fn_instala_dll fncptr_instala_dll;
  druv_fn_se_ha_instalado_dll fncptr_se_ha_instalado_dll;
  std::uint64_t valor_adicional;  // 0 for a library
  druv_imagen* imagen;
  druv_imagen* icono;
  druv_cjt_cadenas* exes_y_dlls;
  druv_arr_ulong* fechas;
  std::uint32_t numero1, numero2;  // further numbers, 0 in this system
};

#undef DRUV_CAMPOS_IDIOMA

namespace druv {

// The language flags, indexed by catalogue slot.
struct FlagsIdioma {
  druv_bool en[DRUV_NUM_IDIOMAS];
};

// Everything a record is built from (the record copies what it keeps).
struct DatosPrograma {
  const char* nombre_base = nullptr;
  FlagsIdioma idiomas{};
  druv_fn_tabla_mensajes getTexto = nullptr;  // the names, message table
  const char16_t* descripcion = nullptr;
  druv_bool opcion1 = 0, opcion2 = 0, opcion3 = 0;
  druv_bool es_DLL = 0;
  const char* programa_que_lo_usa = nullptr;
  druv_fn_instala_dll fncptr_instala_dll = nullptr;
  druv_fn_se_ha_instalado_dll fncptr_se_ha_instalado_dll = nullptr;
  std::uint64_t valor_adicional = 0;
  const druv_imagen* imagen = nullptr;
  const druv_imagen* icono = nullptr;
  Bloque lista_ficheros{};
  std::uint32_t numero1 = 0, numero2 = 0;
};

// Reads a file-list block into a new set of names and a new array of
// dates. On a failed check both outputs are NULL and the result is FALSO.
druv_bool programa_lee_lista_ficheros(Bloque bloque, druv_cjt_cadenas** exes_y_dlls,
                                      druv_arr_ulong** fechas);

// Builds and validates a record; NULL after a failed check.
programa* programa_crea(const DatosPrograma& datos);

// Checks a record; FALSO after the first failed check (already reported).
druv_bool programa_valida(const programa* programa);

// The program's name in a language (borrowed from the record); NULL when
// the record is invalid, the language unknown or its flag 0.
const char16_t* programa_nombre_idioma(const programa* programa, druv_idioma idioma);

// The description (borrowed); NULL when the record is invalid.
const char16_t* programa_descripcion(const programa* programa);

// Releases a record and clears the pointer.
void programa_destruye(programa** programa);

// The download manager's own record with the given file-list block.
programa* progcomp_crea_programa_gestor(Bloque lista_ficheros);

}  // namespace druv

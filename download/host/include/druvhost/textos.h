/* Host message texts and languages, and the language chooser. */
#ifndef DRUVHOST_TEXTOS_H
#define DRUVHOST_TEXTOS_H

#include "druvhost/tipos.h"

DRUVHOST_C_INICIO

/* The text of a message table in the current language. Borrowed: the text
 * lies in the table (the host may skip the "<number>" prefix). NULL when
 * `tabla` is NULL. */
DRUVHOST_API const char16_t* nousar_msglocal_original_u(druv_fn_tabla_mensajes tabla);
/* The table itself. */
DRUVHOST_API const druv_tabla_mensajes* nousar_original_u(druv_fn_tabla_mensajes tabla);
/* The text of a message table in the given language (identifier, not
 * catalogue slot). Borrowed, as above; NULL for an unknown language. */
DRUVHOST_API const char16_t* textomsgu_obtener_mensaje(druv_fn_tabla_mensajes tabla,
                                                       druv_idioma idioma);

/* The current language. */
DRUVHOST_API druv_idioma msidioma_dame_idioma(void);
/* The number of languages the host knows. */
DRUVHOST_API int32_t msidioma_num_idiomas(void);
/* The identifier of the host's `indice`-th language; *es_correcto is FALSO
 * (and the result -1) when the index is out of range. */
DRUVHOST_API druv_idioma msidioma_idioma_por_indice(int32_t indice, druv_bool* es_correcto);
/* The name of a language as the host spells it ("Castellano", "Ingles",
 * ...). Borrowed; *es_correcto is FALSO (and the result NULL) for an
 * unknown identifier. */
DRUVHOST_API const char16_t* msidioma_nombre_idioma(druv_idioma idioma, druv_bool* es_correcto);

/* Lets the user choose one of `num_idiomas` identifiers; `aplicacion` is
 * the application's short name ("DRUV"); the last two are 0. CIERTO when a
 * language was chosen, which is then the current language. */
DRUVHOST_API druv_bool selidioma_selecciona_y_establece_idioma(
    druv_ventana* padre, const char16_t* aplicacion, const druv_idioma* idiomas,
    uint32_t num_idiomas, int32_t opcion1, int32_t opcion2);

DRUVHOST_C_FIN

#endif

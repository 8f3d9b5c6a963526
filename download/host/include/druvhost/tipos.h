/* Types shared by the download manager and its host libraries.
 *
 * The host libraries are outside the download manager. Their operations are
 * plain C functions with UTF-16 texts (char16_t) and 16-bit flags (1 = yes).
 * Ownership, for every operation of the druvhost headers:
 *   - a text, container or object an operation returns is a copy that
 *     belongs to the caller, who releases it with the matching destroy
 *     operation (unless the operation says the result is borrowed);
 *   - destroy operations take the address of the owning pointer, release the
 *     object and set the pointer to NULL; destroying NULL does nothing;
 *   - an operation that takes the address of a pointer (`T** x`) to an object
 *     it "takes over" becomes the owner and sets *x to NULL.
 * All operations of the druvhost headers are exported by one host library
 * whose base name is DRUVHOST_BIBLIOTECA ("druvhost": libdruvhost.so on
 * POSIX, druvhost.dll on Windows).
 */
#ifndef DRUVHOST_TIPOS_H
#define DRUVHOST_TIPOS_H

#include <stddef.h>
#include <stdint.h>

#ifndef __cplusplus
#include <uchar.h> /* char16_t; a keyword in C++ */
#endif

#if defined(_WIN32)
#if defined(DRUVHOST_COMPILANDO)
#define DRUVHOST_API __declspec(dllexport)
#else
#define DRUVHOST_API __declspec(dllimport)
#endif
#else
#define DRUVHOST_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
#define DRUVHOST_C_INICIO extern "C" {
#define DRUVHOST_C_FIN }
#else
#define DRUVHOST_C_INICIO
#define DRUVHOST_C_FIN
#endif

#define DRUVHOST_BIBLIOTECA "druvhost"

#define CIERTO 1
#define FALSO 0

DRUVHOST_C_INICIO

typedef uint16_t druv_bool; /* flag: CIERTO (1) or FALSO (0) */

/* Language identifiers. The numbers are fixed: the host's language
 * operations and the message tables use them. */
typedef int32_t druv_idioma;
enum {
  DRUV_IDIOMA_CASTELLANO = 0, DRUV_IDIOMA_FRANCES = 1, DRUV_IDIOMA_PORTUGUES = 2,
  DRUV_IDIOMA_CATALAN = 3, DRUV_IDIOMA_ITALIANO = 4, DRUV_IDIOMA_BRASILEIRO = 5,
  DRUV_IDIOMA_ARGENTINO = 6, DRUV_IDIOMA_MEXICANO = 7, DRUV_IDIOMA_INGLES = 8,
  DRUV_IDIOMA_GALLEGO = 9, DRUV_IDIOMA_BULGARO = 10, DRUV_IDIOMA_RUMANO = 11,
  DRUV_IDIOMA_CHINO = 12, DRUV_IDIOMA_ALEMAN = 13, DRUV_IDIOMA_CHILENO = 14,
  DRUV_IDIOMA_COLOMBIANO = 15, DRUV_IDIOMA_ECUATORIANO = 16, DRUV_IDIOMA_PERUANO = 17,
  DRUV_IDIOMA_RUSO = 18, DRUV_IDIOMA_HONDURENYO = 19, DRUV_IDIOMA_PANAMENYO = 20,
  DRUV_IDIOMA_BOLIVIANO = 21, DRUV_IDIOMA_PARAGUAYO = 22, DRUV_IDIOMA_GUATEMALTECO = 23,
  DRUV_IDIOMA_URUGUAYO = 24, DRUV_IDIOMA_TAILANDES = 25, DRUV_IDIOMA_CHECO = 26,
  DRUV_IDIOMA_CROATA = 27, DRUV_IDIOMA_ESLOVACO = 28, DRUV_IDIOMA_ESLOVENO = 29,
  DRUV_IDIOMA_HUNGARO = 30, DRUV_IDIOMA_POLACO = 31, DRUV_IDIOMA_SERBIO = 32,
  DRUV_IDIOMA_TURCO = 33, DRUV_IDIOMA_UCRANIANO = 34, DRUV_IDIOMA_BIRMANO = 35,
  DRUV_IDIOMA_CAMBOYANO = 36, DRUV_IDIOMA_HOLANDES = 37
};
#define DRUV_NUM_IDIOMAS 38

/* A message table: a number (7 or 8 in the download manager's tables; its
 * meaning is the text functions'), then one text per language in CATALOGUE
 * order, then NULL. Catalogue order is the identifier order except for the
 * first six places: Castellano, Frances, Brasileiro, Portugues, Catalan,
 * Italiano, then identifiers 6 to 37. Every text begins with its message
 * number in angle brackets ("<83376>..."). Tables are static data of the
 * caller; the host only reads them. */
typedef struct druv_tabla_mensajes {
  uint32_t numero;
  const char16_t* textos[DRUV_NUM_IDIOMAS];
  const char16_t* fin; /* always NULL */
} druv_tabla_mensajes;

/* The table function the message-text operations call to reach a table. */
typedef const druv_tabla_mensajes* (*druv_fn_tabla_mensajes)(void);

/* Opaque host objects. */
typedef struct druv_ventana druv_ventana;         /* a window (dialog parent) */
typedef struct druv_imagen druv_imagen;           /* a picture or icon */
typedef struct druv_panel druv_panel;             /* a dialog panel */
typedef struct druv_control druv_control;         /* a control of a panel */
typedef struct druv_fichmem druv_fichmem;         /* a memory file (bytes) */
typedef struct druv_lector druv_lector;           /* serialisation reader */
typedef struct druv_arr_ulong druv_arr_ulong;     /* array of uint32_t */
typedef struct druv_arr_cadenas_u druv_arr_cadenas_u; /* array of UTF-16 texts */
typedef struct druv_cjt_cadenas druv_cjt_cadenas; /* ordered set of 8-bit texts */
typedef struct druv_datos_autor druv_datos_autor; /* the maker's data for the shell */

/* The program catalogue record; its layout belongs to the download manager,
 * the host only passes it around. */
typedef struct programa programa;

DRUVHOST_C_FIN

#endif

/* Host base services: memory, 8-bit and UTF-16 strings, containers,
 * pictures, the serialisation reader and the internal-error function. */
#ifndef DRUVHOST_BASE_H
#define DRUVHOST_BASE_H

#include "druvhost/tipos.h"

DRUVHOST_C_INICIO

/* ---- memory ---- */
/* Zero-filled block of `tam` bytes (NULL when tam is 0 or memory is out). */
DRUVHOST_API void* mem_reserva(size_t tam);
/* Releases a block of mem_reserva and sets *bloque to NULL. */
DRUVHOST_API void mem_libera(void** bloque);

/* ---- 8-bit strings ---- */
DRUVHOST_API char* cad_copia(const char* cadena);              /* NULL for NULL */
DRUVHOST_API void cad_destruye(char** cadena);
/* CIERTO when `subcadena` begins (ends) `cadena`; FALSO when either is NULL. */
DRUVHOST_API druv_bool cad_es_subcadena_inicial(const char* cadena, const char* subcadena);
DRUVHOST_API druv_bool cad_es_subcadena_final(const char* cadena, const char* subcadena);

/* ---- UTF-16 strings ---- */
DRUVHOST_API char16_t* widestr_copia(const char16_t* cadena);  /* NULL for NULL */
/* The 8-bit text widened character by character (Latin-1 to UTF-16). */
DRUVHOST_API char16_t* widestr_desde_cadena(const char* cadena);
DRUVHOST_API void widestr_destruye(char16_t** cadena);
/* CIERTO when both texts are equal without regard to case (ASCII and
 * Latin-1 letters); FALSO when either is NULL. */
DRUVHOST_API druv_bool widestr_cadenas_iguales_may_o_min(const char16_t* a, const char16_t* b);

/* ---- array of 32-bit numbers ---- */
DRUVHOST_API druv_arr_ulong* arrulong_crea(void);
DRUVHOST_API void arrulong_anade(druv_arr_ulong* arr, uint32_t valor);
DRUVHOST_API uint32_t arrulong_num(const druv_arr_ulong* arr);
DRUVHOST_API uint32_t arrulong_dato(const druv_arr_ulong* arr, uint32_t indice);
DRUVHOST_API druv_arr_ulong* arrulong_copia(const druv_arr_ulong* arr);
DRUVHOST_API void arrulong_destruye(druv_arr_ulong** arr);

/* ---- array of UTF-16 texts (lines of a text file) ---- */
DRUVHOST_API uint32_t arrcadu_num(const druv_arr_cadenas_u* arr);
/* Borrowed: valid while the array lives. */
DRUVHOST_API const char16_t* arrcadu_dato(const druv_arr_cadenas_u* arr, uint32_t indice);
DRUVHOST_API void arrcadu_destruye(druv_arr_cadenas_u** arr);

/* ---- ordered set of 8-bit texts (keeps insertion order) ---- */
DRUVHOST_API druv_cjt_cadenas* cjtcad_crea(void);
/* Inserts a copy of `cadena`; FALSO (and nothing inserted) when it is NULL
 * or already in the set. */
DRUVHOST_API druv_bool cjtcad_anade(druv_cjt_cadenas* cjt, const char* cadena);
DRUVHOST_API uint32_t cjtcad_num(const druv_cjt_cadenas* cjt);
/* Borrowed: valid while the set lives. */
DRUVHOST_API const char* cjtcad_dato(const druv_cjt_cadenas* cjt, uint32_t indice);
DRUVHOST_API druv_cjt_cadenas* cjtcad_copia(const druv_cjt_cadenas* cjt);
DRUVHOST_API void cjtcad_destruye(druv_cjt_cadenas** cjt);

/* ---- pictures ---- */
/* The resource loader: a picture from the bytes of a Windows bitmap file
 * ("BM" header, 14 + 40 header bytes, bottom-up rows) or an icon from the
 * bytes of a Windows icon file (u16 0, u16 1, u16 count, then 16-byte
 * entries with the size and offset of each image; each image a 40-byte
 * BITMAPINFOHEADER with twice the height, colour table, colour bits and
 * mask bits); NULL when the bytes are not such an image. The bytes are
 * copied. */
DRUVHOST_API druv_imagen* recurso_carga_imagen(const uint8_t* bytes, size_t tam);
DRUVHOST_API druv_imagen* recurso_carga_icono(const uint8_t* bytes, size_t tam);
DRUVHOST_API druv_imagen* imagen_copia(const druv_imagen* imagen);
DRUVHOST_API void imagen_destruye(druv_imagen** imagen);

/* ---- serialisation reader (little-endian) ---- */
/* Opens `tam` bytes at `bloque` for reading (the bytes are borrowed and
 * must outlive the reader). */
DRUVHOST_API druv_lector* druvsave_fichmem_para_lectura(const uint8_t* bloque, size_t tam);
/* Reads a u16 length n and n 8-bit characters into a new zero-terminated
 * text. FALSO (and *cadena = NULL) when the block ends too early. */
DRUVHOST_API druv_bool druvsave_lee_cadena(druv_lector* lector, char** cadena);
/* Reads a u32 count k and k u32 values into a new array. FALSO (and
 * *arr = NULL) when the block ends too early. */
DRUVHOST_API druv_bool druvsave_lee_arr_ulong(druv_lector* lector, druv_arr_ulong** arr);
DRUVHOST_API void druvsave_cierra_fichmem_para_lectura(druv_lector** lector);

/* ---- internal errors ---- */
/* Reports a failed check with its source place and the expression text.
 * It may return (the caller then goes on with its stated fallback) or end
 * the process; that is the host's choice. */
DRUVHOST_API void error_interno(const char* fichero, int32_t linea, const char* expresion);

DRUVHOST_C_FIN

#endif

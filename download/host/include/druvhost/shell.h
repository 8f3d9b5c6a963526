/* The host application shell and the functions an application hands it. */
#ifndef DRUVHOST_SHELL_H
#define DRUVHOST_SHELL_H

#include "druvhost/tipos.h"

DRUVHOST_C_INICIO

/* Builds the application's catalogue record. The record is opaque to the
 * shell; the shell keeps the builder to describe the application and need
 * not call it. */
typedef programa* (*druv_fn_crea_programa)(void);
/* Builds the maker's data (the host's own contdruv_crea_datos_autor). */
typedef druv_datos_autor* (*druv_fn_crea_datos_autor)(void);
/* The application's entry point, called once by the shell with seven
 * pointer-sized values: the parent window (druv_ventana*, never NULL) first, the
 * program picture (druv_imagen*, borrowed) fourth, the others NULL. */
typedef void (*druv_fn_principal)(void* padre, void* valor2, void* valor3, void* imagen,
                                  void* valor5, void* valor6, void* valor7);

/* The library that holds the download manager's entry point, and its name. */
#define DRUVDL_BIBLIOTECA "druvdl"
#define DRUVDL_FUNCION_PRINCIPAL "druvdl_FuncionPrincipal"

DRUVHOST_API druv_datos_autor* contdruv_crea_datos_autor(void);
DRUVHOST_API void contdruv_destruye_datos_autor(druv_datos_autor** datos);

/* Runs the application: shows the splash, sets up the language and calls
 * `principal` once; the result is the process exit code.
 *   instancia, linea_comandos: the module handle and the command line after
 *       the program name;
 *   valor1, valor2: 1 and 1;
 *   nombre_aplicacion: "druvget";
 *   crea_programa, crea_datos_autor, principal: see the types above;
 *   valor: 1;
 *   then the configuration values of the launcher's image: the whole
 *   `instalador` entry, the whole `instalador_pregunta_idioma` entry, the
 *   `idioma` character, the `fecha` text (from after its opening marker to
 *   the end of the entry), the `modo` character, the `directorio_dlls`,
 *   `directorio_instalar` and `titulo_aplicacion` values, the `version`
 *   character (the entries and values are borrowed);
 *   nombre_dll: "druvdl";
 *   reservado: NULL. */
DRUVHOST_API int32_t buclmain_WinMain(void* instancia, const char16_t* linea_comandos,
                                      uint16_t valor1, uint16_t valor2,
                                      const char* nombre_aplicacion,
                                      druv_fn_crea_programa crea_programa,
                                      druv_fn_crea_datos_autor crea_datos_autor,
                                      druv_fn_principal principal, int32_t valor,
                                      const char16_t* instalador,
                                      const char16_t* instalador_pregunta_idioma,
                                      char16_t idioma, const char16_t* fecha, char16_t modo,
                                      const char16_t* directorio_dlls,
                                      const char16_t* directorio_instalar,
                                      const char16_t* titulo_aplicacion, char16_t version,
                                      const char* nombre_dll, const void* reservado);

DRUVHOST_C_FIN

#endif

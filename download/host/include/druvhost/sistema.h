/* Host system services: Internet fetch, download-and-install, installer
 * naming and process start, environment and version, files and folders. */
#ifndef DRUVHOST_SISTEMA_H
#define DRUVHOST_SISTEMA_H

#include "druvhost/tipos.h"

DRUVHOST_C_INICIO

/* ---- memory files ---- */
DRUVHOST_API size_t fichmem_tamanyo(const druv_fichmem* fichero);
/* Borrowed: valid while the memory file lives (NULL when it is empty). */
DRUVHOST_API const uint8_t* fichmem_datos(const druv_fichmem* fichero);
/* Writes the bytes of the memory file to the file at `ruta` (created or
 * truncated); CIERTO when all were written. */
DRUVHOST_API druv_bool fichmem_graba_unicode(const druv_fichmem* fichero, const char16_t* ruta);
DRUVHOST_API void fichmem_destruye(druv_fichmem** fichero);

/* ---- Internet ---- */
/* Fetches `url` (http://host[:port]/path). On success *fichero receives the
 * body and the result is CIERTO; on failure *fichero is NULL, *error
 * receives a text saying why (caller's copy) and the result is FALSO.
 * `opciones` is 0. */
DRUVHOST_API druv_bool internet_ObtenerFicheroDeInternet_u(const char16_t* url,
                                                           druv_fichmem** fichero,
                                                           char16_t** error, uint32_t opciones);

/* ---- download and install ---- */
/* Downloads the files of the version under `url_base` into the folder
 * `directorio_local` (created when missing), showing progress as `nombre`.
 * CIERTO only when every file of the version is complete in the folder
 * (the installer included); FALSO when the download was interrupted. The
 * install flag tells the host whether the caller will install next. */
DRUVHOST_API druv_bool descargas_hacer_descarga_e_instalar(druv_ventana* padre,
                                                           const char16_t* nombre,
                                                           const char16_t* url_base,
                                                           const char16_t* directorio_local,
                                                           druv_bool instalar);

/* ---- installer ---- */
/* The installer's file name (a plain name, no folder) for an edition text
 * ("Druv 2019 (English)") and a language. */
DRUVHOST_API char16_t* prinstal_nombre_programa_instalar_u(const char16_t* edicion,
                                                           druv_idioma idioma);
/* The name of the installation subfolder (a plain name) for a kind of
 * installation (0: the applications) and a language. */
DRUVHOST_API char16_t* textoins_directorio_instalacion(int32_t tipo, druv_idioma idioma);
/* Starts the program at `programa` (a full path; no arguments, no shell)
 * with `directorio_trabajo` as its working folder. Whether it is awaited
 * is the host's. CIERTO when the program was started. */
DRUVHOST_API druv_bool sincro_EjecutaAplicacion_u(const char16_t* programa,
                                                  const char16_t* directorio_trabajo);

/* ---- environment and version ---- */
DRUVHOST_API druv_bool getenv_esta_definido_u(const char16_t* nombre);
/* The value of a variable (NULL when it is not defined). */
DRUVHOST_API char16_t* getenv_valor_u(const char16_t* nombre);
DRUVHOST_API char* getenv_valor(const char* nombre);
/* The host's major version text ("2019", possibly "2019.beta"). */
DRUVHOST_API char16_t* version_versionMayor_u(void);
/* The host's revision letter ('b'). */
DRUVHOST_API char version_revision(void);
/* The base folder of the maker's programs for this version. */
DRUVHOST_API char16_t* dirsprog_ruta_base_druv_version(void);

/* ---- files and folders ---- */
/* Creates a new empty temporary file (owner-only, never an existing file
 * or link) whose name ends in "." + `extension`, and returns its path. */
DRUVHOST_API char16_t* druvdir_creaFicheroTemporalConExt(const char16_t* extension);
/* Reads a text file as lines: bytes decoded as UTF-8 (a byte that is not
 * part of valid UTF-8 taken as Latin-1), split at LF, a CR before the LF
 * removed; no line end kept. NULL when the file cannot be read. */
DRUVHOST_API druv_arr_cadenas_u* lc_LeeFicheroTxt_u(const char16_t* ruta);
DRUVHOST_API druv_bool cdir_borra_fichero_UNICODE(const char16_t* ruta);
/* `directorio` and `nombre` joined with the platform's separator (none
 * added when `directorio` already ends in one). */
DRUVHOST_API char16_t* cdir_concatena_directorios_UNICODE(const char16_t* directorio,
                                                          const char16_t* nombre);

DRUVHOST_C_FIN

#endif

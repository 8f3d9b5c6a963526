// Named shared segments: a 32-bit little-endian size header, then the data.
#pragma once

#include <cstdint>

#include "platform/shared_memory.h"

// Bytes of the size header in front of the data.
constexpr std::uint32_t cx_shared_TAM_CABECERA = 4;

// Handle of an open segment, owned by whoever opened it.
struct cx_shared_t {
  char* nombre;                      // private copy of the object name
  char* tipo;                        // "cx_mcbase_t", "cx_mcserv_t" or "bloqueMC"
  plat::FileMappingHandle mapping;
  std::uint8_t* sharedmem;           // the view; the data start 4 bytes after it
};

// Creates the segment `nombre` with `tam_datos` data bytes, or opens it when
// it exists (`tam_datos` 0: open with the stored size). Sets
// *ya_estaba_creado and *mapping; returns the view or null.
std::uint8_t* cx_shared_crea_o_abre(const char* nombre, std::uint32_t tam_datos,
                                    plat::FileMappingHandle* mapping, int* ya_estaba_creado);

// cx_shared_crea_o_abre wrapped in a handle tagged `tipo`; null when no view
// could be mapped.
cx_shared_t* cx_shared_crea(const char* nombre, const char* tipo, std::uint32_t tam_datos,
                            int* ya_estaba_creado);

// A new segment of `tam` bytes holding a copy of `bytes`, tagged "bloqueMC".
cx_shared_t* cx_shared_crea_con_contenido(const char* nombre, std::uint32_t tam,
                                          const void* bytes);

// Opens a segment that must already exist, tagged "bloqueMC"; null when it
// could not be mapped or did not exist (then reported, and the empty
// segment the attempt made is closed again).
cx_shared_t* cx_shared_abre_existente(const char* nombre);

// A private heap copy of the segment's data and its length; null when the
// stored size is 0.
std::uint8_t* cx_shared_copia_datos(const cx_shared_t* shared, std::uint32_t* tam);

// The data and the stored size of an open segment. A stored size larger than
// the mapping (written by a faulty peer) is taken as the mapping's size.
std::uint8_t* cx_shared_datos(const cx_shared_t* shared);
std::uint32_t cx_shared_tam_datos(const cx_shared_t* shared);

// The stored size of a view from cx_shared_crea_o_abre, bounded likewise.
std::uint32_t cx_shared_tam_vista(const std::uint8_t* sharedmem, plat::FileMappingHandle mapping);

// Unmaps a view and closes its mapping handle.
void cx_shared_cierra(std::uint8_t* sharedmem, plat::FileMappingHandle mapping);

// Closes the handle's view and mapping, frees the record and its strings and
// sets *shared to null.
void cx_shared_destruye(cx_shared_t** shared);

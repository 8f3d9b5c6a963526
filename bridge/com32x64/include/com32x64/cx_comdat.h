// Command data containers: a flat list of named, typed values in one byte
// buffer, the same bytes for 32-bit and 64-bit processes.
//
//   u32 num_valores, then per value: u8 tipoDato, u8 name length (with its
//   zero), the name and its zero, then the payload of the type.
#pragma once

#include <cstdint>

#include "com32x64/cx_shared.h"

enum com32x64_tipoDato : std::uint8_t {
  com32x64_tipoDato_desconocido = 0,
  com32x64_tipoDato_long = 3,
  com32x64_tipoDato_double = 4,
  com32x64_tipoDato_buffer = 5,
  com32x64_tipoDato_cadena = 6,
};

enum cx_comdat_tipo : std::int32_t {
  cx_comdat_tipo_LECTURA = 0,
  cx_comdat_tipo_ESCRITURA = 1,
};

// Bytes by which a writing container's buffer grows.
constexpr std::uint32_t cx_comdat_TAM_BLOQUE = 1024;

// One value of a reading container.
struct cx_comdat_valor_t {
  std::uint8_t tipoDato;
  const char* nombre;         // inside the buffer, or null for a zero length
  std::uint32_t offset_datos; // where the payload starts in the buffer
  void* copia;                // private copy; unused by the bridge
};

struct cx_comdat_t {
  char* nombre;                 // the owning service's name
  std::uint32_t id_bloque_MCCom;
  cx_shared_t* shared_MCCom;    // owned
  std::uint16_t origen;         // 0 built for writing, 1 read from a block
  std::int32_t tipo;            // cx_comdat_tipo
  std::uint8_t* num_valores;    // the first four bytes of the buffer
  std::uint8_t* buffer;
  std::uint32_t capacidad;
  std::uint32_t ocupado;
  std::uint32_t offset;
  std::uint32_t num_indice;     // entries of `indice` (values that could be read)
  cx_comdat_valor_t* indice;
};

// Writing.
cx_comdat_t* cx_comdat_crea_para_grabar(const char* nombre_servicio);
void cx_comdat_graba_long(cx_comdat_t* comdat, const char* nombre, std::int32_t valor);
void cx_comdat_graba_double(cx_comdat_t* comdat, const char* nombre, double valor);
void cx_comdat_graba_buffer(cx_comdat_t* comdat, const char* nombre, const void* bytes,
                            std::uint32_t tam);
void cx_comdat_graba_cadena(cx_comdat_t* comdat, const char* nombre, const char* texto);
// Ties a finished writing container to the block now holding its bytes; the
// container takes *shared_MCCom over and clears it.
void cx_comdat_asigna_bloque(cx_comdat_t* comdat, std::uint32_t id_bloque_MCCom,
                             cx_shared_t** shared_MCCom);

// Reading. Takes over *shared_MCCom (cleared; it may hold null) and `datos`
// (a heap block of `tam` bytes, may be null when `tam` is 0).
cx_comdat_t* cx_comdat_crea_para_leer(const char* nombre_servicio, std::uint32_t id_bloque_MCCom,
                                      cx_shared_t** shared_MCCom, std::uint8_t* datos,
                                      std::uint32_t tam);
std::int32_t cx_comdat_lee_long(cx_comdat_t* comdat, std::uint32_t posicion);
const std::uint8_t* cx_comdat_lee_buffer(cx_comdat_t* comdat, std::uint32_t posicion,
                                         std::uint32_t* tam);
const char* cx_comdat_lee_cadena(cx_comdat_t* comdat, std::uint32_t posicion);
// Beyond what the server reads: doubles and the description of a value, for
// clients that print what they received. lee_double yields 0.0 for a wrong
// position or type; tipo_valor yields com32x64_tipoDato_desconocido and
// nombre_valor null for a position out of range.
double cx_comdat_lee_double(cx_comdat_t* comdat, std::uint32_t posicion);
std::uint8_t cx_comdat_tipo_valor(const cx_comdat_t* comdat, std::uint32_t posicion);
const char* cx_comdat_nombre_valor(const cx_comdat_t* comdat, std::uint32_t posicion);

// Both kinds.
// The number of values: the count in the first four bytes for a writing
// container, the values that could be indexed for a reading one.
std::uint32_t cx_comdat_num_valores(const cx_comdat_t* comdat);
std::uint32_t cx_comdat_id_bloque(const cx_comdat_t* comdat);
std::uint32_t cx_comdat_ocupado(const cx_comdat_t* comdat);
const std::uint8_t* cx_comdat_buffer(const cx_comdat_t* comdat);
// Frees everything (closing the tied block) and sets *comdat to null.
void cx_comdat_destruye(cx_comdat_t** comdat);

// The service block "Com32x64_MCB_Serv_<svc>" through which a client hands a
// service one command at a time, and the names of every per-service object.
// Offsets are from the start of the data.
#pragma once

#include <cstdint>

#include "com32x64/cx_comdat.h"
#include "com32x64/cx_mutex.h"
#include "com32x64/cx_shared.h"

constexpr std::uint32_t cx_mcserv_TAM = 2378;  // 0x094A
constexpr std::uint16_t cx_mcserv_VERSION = 100;
constexpr std::uint32_t cx_mcserv_PRIMER_BLOQUE = 100;

constexpr std::uint32_t cx_mcserv_OFF_TAM = 0x000;             // u16
constexpr std::uint32_t cx_mcserv_OFF_VERSION = 0x002;         // u16
constexpr std::uint32_t cx_mcserv_OFF_PALABRA1 = 0x004;        // u32
constexpr std::uint32_t cx_mcserv_OFF_PALABRA2 = 0x008;        // u32
constexpr std::uint32_t cx_mcserv_OFF_SIGUIENTE_BLOQUE = 0x00C;// u32
constexpr std::uint32_t cx_mcserv_OFF_HWND_SERVIDOR = 0x010;   // u32
constexpr std::uint32_t cx_mcserv_OFF_NO_USADO1 = 0x014;       // u32
constexpr std::uint32_t cx_mcserv_OFF_MSG = 0x018;             // u32
constexpr std::uint32_t cx_mcserv_OFF_PARADA = 0x01C;          // u16
constexpr std::uint32_t cx_mcserv_OFF_DISPONIBLE = 0x01E;      // u32
constexpr std::uint32_t cx_mcserv_OFF_BLOQUE_SALIDA = 0x022;   // u32
constexpr std::uint32_t cx_mcserv_OFF_TEXTO1 = 0x026;          // 128 bytes
constexpr std::uint32_t cx_mcserv_TAM_TEXTO1 = 128;
constexpr std::uint32_t cx_mcserv_OFF_TEXTO2 = 0x0A6;          // 512 bytes
constexpr std::uint32_t cx_mcserv_TAM_TEXTO2 = 512;
constexpr std::uint32_t cx_mcserv_OFF_TEXTO3 = 0x2A6;          // 512 bytes
constexpr std::uint32_t cx_mcserv_TAM_TEXTO3 = 512;
constexpr std::uint32_t cx_mcserv_OFF_DATO_USUARIO = 0x4A6;    // u32
constexpr std::uint32_t cx_mcserv_OFF_NO_USADO2 = 0x4AA;       // u32
constexpr std::uint32_t cx_mcserv_OFF_ESTADO_PETICION = 0x4AE; // u32
constexpr std::uint32_t cx_mcserv_OFF_COMANDO = 0x4B2;         // u32
constexpr std::uint32_t cx_mcserv_OFF_BLOQUE_ENTRADA = 0x4B6;  // u32

// The request state in which the server accepts a command's output.
constexpr std::uint32_t cx_mcserv_PETICION_EN_CURSO = 2;

// Object names, as new heap strings (free them with i_free).
char* cx_mcserv_nombre_bloque(const char* nombre_servicio);          // Com32x64_MCB_Serv_<svc>
char* cx_mcserv_nombre_mutex(const char* nombre_servicio);           // Mutex_Com32x64_<svc>
char* cx_mcserv_nombre_mutex_interno(const char* nombre_servicio);   // ...Interno
// "Mutex_Com32x64_" + svc + "Servidor": held by the one server of a service
// for as long as it runs.
char* cx_mcserv_nombre_mutex_servidor(const char* nombre_servicio);
char* cx_mcserv_nombre_mensaje(const char* nombre_servicio);         // Com32x64_MSG_Serv_<svc>
char* cx_mcserv_nombre_comdat(const char* nombre_servicio, std::uint32_t id_bloque);
                                                     // Com32x64_MCB_Serv_<svc>_Com__comdat<n>

// Initialises a service block under `mutex` (site 23): size tag, version,
// words cleared, block counter at least 100, text areas emptied. Creates the
// block when missing; answers its handle (tag "cx_mcserv_t") or null.
cx_shared_t* cx_mcserv_inicializa(const char* nombre_servicio, cx_mutex_t* mutex);

// Activates a service block under `mutex` (site 24): server window, message
// number, available, not stopped.
void cx_mcserv_activa(std::uint8_t* mcserv, cx_mutex_t* mutex, std::uint32_t hwnd_servidor,
                      std::uint32_t msg);

// Empties the three text areas; false when the block cannot be written.
bool cx_mcserv_vacia_textos(std::uint8_t* mcserv);

// Takes the next command data block number (stored plus 1); must be called
// under the service mutex. 0 when the block cannot be read.
std::uint32_t cx_mcserv_toma_numero_bloque(std::uint8_t* mcserv);

// The client's side of a request: writes the command number, the input block
// number and the request state 2. Must be called under the service mutex.
bool cx_mcserv_pon_peticion(std::uint8_t* mcserv, std::uint32_t id_comando,
                            std::uint32_t id_bloque_entrada);

// A word of a service block, read or written through a guarded copy: false
// when a peer cut the block short under this process, which is reported
// once per process ("vista_mcserv_completa"); the caller then treats the
// block as unavailable.
bool cx_mcserv_lee_u32(const std::uint8_t* mcserv, std::uint32_t off, std::uint32_t* v);
bool cx_mcserv_pon_u32(std::uint8_t* mcserv, std::uint32_t off, std::uint32_t v);
bool cx_mcserv_pon_u16(std::uint8_t* mcserv, std::uint32_t off, std::uint16_t v);

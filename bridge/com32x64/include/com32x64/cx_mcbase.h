// The command board "Com32x64_MCB": one system-wide block where every program
// and service of the protocol has an entry and servers leave notifications
// for the board's owner. Offsets are from the start of the data.
#pragma once

#include <cstdint>

#include "com32x64/cx_mutex.h"
#include "com32x64/cx_shared.h"

#define cx_mcbase_NOMBRE "Com32x64_MCB"
#define cx_mcbase_NOMBRE_MUTEX "Com32x64_Mutex_MCB"

constexpr std::uint32_t cx_mcbase_TAM = 8886;  // 0x22B6
constexpr std::uint16_t cx_mcbase_VERSION = 0x0100;
constexpr int cx_mcbase_NUM_MAX_PROGRAMAS = 16;
constexpr int cx_mcbase_NUM_MAX_SERVICIOS = 32;
constexpr std::uint32_t cx_mcbase_NUM_SLOTS = 64;  // slots 1..63 are used

// Board header.
constexpr std::uint32_t cx_mcbase_OFF_TAM = 0x0000;           // u16
constexpr std::uint32_t cx_mcbase_OFF_VERSION = 0x0002;       // u16
constexpr std::uint32_t cx_mcbase_OFF_NUM_ACCESOS = 0x0004;   // u16
constexpr std::uint32_t cx_mcbase_OFF_HWND_DUENO = 0x0006;    // u32
constexpr std::uint32_t cx_mcbase_OFF_NO_USADO = 0x000A;      // u32
constexpr std::uint32_t cx_mcbase_OFF_MSG_DUENO = 0x000E;     // u32
constexpr std::uint32_t cx_mcbase_OFF_SIGUIENTE_SLOT = 0x0012;// u32
constexpr std::uint32_t cx_mcbase_OFF_SLOTS = 0x0000;         // slot s at 22*s
constexpr std::uint32_t cx_mcbase_TAM_SLOT = 22;
constexpr std::uint32_t cx_mcbase_OFF_PROGRAMAS = 0x0596;
constexpr std::uint32_t cx_mcbase_TAM_PROGRAMA = 274;
constexpr std::uint32_t cx_mcbase_OFF_SERVICIOS = 0x16B6;
constexpr std::uint32_t cx_mcbase_TAM_SERVICIO = 96;

// Notification slot.
constexpr std::uint32_t cx_slot_OFF_SERVICIO = 0;
constexpr std::uint32_t cx_slot_OFF_A = 4;
constexpr std::uint32_t cx_slot_OFF_B = 8;
constexpr std::uint32_t cx_slot_OFF_FLAG = 12;
constexpr std::uint32_t cx_slot_OFF_TIPO = 16;
constexpr std::uint32_t cx_slot_OFF_LLENO = 20;  // u16

// Program entry.
constexpr std::uint32_t cx_prog_OFF_NOMBRE = 0x000;  // char[256]
constexpr std::uint32_t cx_prog_TAM_NOMBRE = 256;
constexpr std::uint32_t cx_prog_OFF_HWND = 0x100;
constexpr std::uint32_t cx_prog_OFF_NO_USADO = 0x104;
constexpr std::uint32_t cx_prog_OFF_REGISTRADO = 0x108;  // u16
constexpr std::uint32_t cx_prog_OFF_RESERVA1 = 0x10A;    // u16
constexpr std::uint32_t cx_prog_OFF_RESERVA2 = 0x10C;    // u16
constexpr std::uint32_t cx_prog_OFF_VIVO = 0x10E;        // u32

// Service entry.
constexpr std::uint32_t cx_serv_OFF_NOMBRE = 0x00;  // char[64]
constexpr std::uint32_t cx_serv_TAM_NOMBRE = 64;
constexpr std::uint32_t cx_serv_OFF_PROGRAMA = 0x40;  // u16
constexpr std::uint32_t cx_serv_OFF_PALABRAS = 0x44;  // 3 x u32

// Notification kinds.
constexpr std::uint32_t cx_notif_SERVICIO_ACTIVADO = 1;
constexpr std::uint32_t cx_notif_ENTRADA_TOMADA = 3;
constexpr std::uint32_t cx_notif_SALIDA_CREADA = 4;

// Lock sites of the bridge.
constexpr int cx_sitio_MCBASE_VALIDA = 4;
constexpr int cx_sitio_NOTIFICACION = 5;
constexpr int cx_sitio_REGISTRO_PROGRAMA = 7;
constexpr int cx_sitio_REGISTRO_SERVICIO = 9;
constexpr int cx_sitio_VIVO = 14;
constexpr int cx_sitio_INICIA_MCSERV = 23;
constexpr int cx_sitio_ACTIVA_MCSERV = 24;
constexpr int cx_sitio_PARADA = 27;
constexpr int cx_sitio_PUBLICA_SALIDA = 34;
constexpr int cx_sitio_EJECUTA_COMANDO = 35;
constexpr int cx_sitio_SERVIDOR_UNICO = 36;  // held for the server's life: one server per service

// The board data of this process (opened on first need and kept open for the
// life of the process) and its mutex record; null when it cannot be opened.
std::uint8_t* cx_mcbase_datos();
cx_mutex_t* cx_mcbase_mutex();

// True when the size tag, the version, the owner window and the message word
// are set (under the board mutex).
bool cx_mcbase_es_valida();

// Registers `nombre_programa` with window `hwnd` (taking over an entry whose
// window is gone); the entry index, or cx_mcbase_NUM_MAX_PROGRAMAS when the
// table is full.
int cx_mcbase_registra_programa(const char* nombre_programa, std::uint32_t hwnd);

// Finds the service entry of `nombre_servicio`, or (with `crear`) takes the
// first free one; sets its program index and clears its three words when
// `id_programa` is given (>= 0). Must be called under the board mutex.
// Answers the index or cx_mcbase_NUM_MAX_SERVICIOS.
int cx_mcbase_busca_servicio(std::uint8_t* mcbase, const char* nombre_servicio, bool crear,
                             int id_programa);

// Registers a service entry for the program (board mutex, site 9).
int cx_mcbase_registra_servicio(const char* nombre_servicio, int id_programa);

// Increments the alive count of a program entry (board mutex, site 14).
void cx_mcbase_incrementa_vivo(int id_programa);

// Posts a notification of `tipo` for the service's entry; true when a slot
// was filled.
bool cx_mcbase_notifica(std::uint32_t tipo, std::uint32_t flag, const char* nombre_servicio,
                        std::uint32_t a, std::uint32_t b);

// The board owner's side: writes the size tag, version, owner window,
// message number and the first slot number 1 (board mutex).
bool cx_mcbase_inicializa_dueno(std::uint32_t hwnd_dueno, std::uint32_t msg_dueno);

// A notification slot as the owner reads it.
struct cx_mcbase_notificacion_t {
  std::uint32_t ind_servicio;
  std::uint32_t a;
  std::uint32_t b;
  std::uint32_t flag;
  std::uint32_t tipo;
  std::uint16_t lleno;
};
// Reads slot `slot` (1..63) under the board mutex; with `vaciar` its filled
// mark is cleared. False for a slot out of range or no board.
bool cx_mcbase_lee_notificacion(std::uint32_t slot, bool vaciar, cx_mcbase_notificacion_t* notif);

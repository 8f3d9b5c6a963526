// The process's service registry and the server side of the command
// handshake: registering the program and its services on the command board,
// the alive thread, the window procedure that receives commands, command
// execution, output publishing and the command output word.
#pragma once

#include <cstdint>

#include "com32x64/cx_comdat.h"
#include "platform/window.h"

// Result codes of a command, returned as the window message's result.
namespace cx_resultado {
enum : std::int32_t { NINGUNO = 0, OK = 1, CANCELADO = 2, ERROR = 3 };
}

// The program name the server registers on the board: its program file
// name on this platform ("parabrig.exe" on Windows, "parabrig" on POSIX).
const char* cx_reg_nombre_programa();
constexpr int cx_reg_NUM_MAX_SERVICIOS = 16;

// A command's input and output, handed to the service's handler.
struct comdat_EntSal {
  cx_comdat_t* comdat_entrada;     // the input container, or null
  cx_comdat_t* opc_comdat_salida;  // the output container the handler sets
  std::uint32_t dato_usuario;      // the service block word at 0x4A6
  std::uint32_t hwnd_servidor;     // the service block word at 0x010
};

// The handler of a service's commands (100 and above).
using cx_manejador_t = std::int32_t (*)(const char* nombre_servicio, std::uint32_t id_comando,
                                        comdat_EntSal* entsal, void* datos_usuario);

// Registers the service `nombre_servicio` of window `hwnd`; the first call
// also registers the program on the board and starts the alive thread.
// False when the registry is full, when the name is longer than a board
// entry holds (63 characters; reported), or when another server offers the
// service already (see cx_reg_servicio_en_uso).
// True when a live process offers `nombre_servicio` (holds its server
// mutex) and this process does not.
bool cx_reg_servicio_en_uso(const char* nombre_servicio);

bool cx_reg_registra_servicio(plat::WindowHandle hwnd, const char* nombre_servicio,
                              int tiene_ventana, void* datos_usuario, cx_manejador_t manejador);

// Initialises, registers and activates every registered service, and
// installs cx_reg_wndproc on the window.
void cx_reg_inicia_servicios();

// The command window procedure installed on the server window.
plat::LResult cx_reg_wndproc(plat::WindowHandle hwnd, std::uint32_t message, plat::WParam wparam,
                             plat::LParam lparam);

// Runs one command as the window procedure would (control commands 1-99,
// others executed); answers the result code.
std::int32_t cx_reg_despacha(std::uint32_t msg, std::uint32_t id_comando,
                             std::uint32_t id_bloque_entrada);

// Publishes a finished output container in a new command data block of its
// service and ties it to the block; the block number, or 0.
std::uint32_t cx_reg_publica_salida(cx_comdat_t* comdat);

// Writes the output block number of the command being executed; false when
// the service is unknown or unavailable, the command is not the one
// requested or the request state is not 2.
bool cx_reg_set_salida_comando(const char* nombre_servicio, std::uint32_t id_comando,
                               std::uint32_t id_bloque_salida);

// The program's board entry index (cx_mcbase_NUM_MAX_PROGRAMAS when it has
// none or before registration), and a service's board entry index.
int cx_reg_id_programa();
int cx_reg_ind_servicio(const char* nombre_servicio);

// Number of output containers currently kept for the services (0 or 1 per
// service), for leak checks.
int cx_reg_salidas_postergadas();

// The command table of the parametric service: each command number read,
// called on the library and answered through the command handshake.
#pragma once

#include <cstdint>

#include "apibdc.h"
#include "com32x64/cx_reg.h"
#include "platform/window.h"

// The service context: one per process, the user data of the service.
struct contexto_servicio_t {
  plat::WindowHandle hwnd;  // the server window
  apibdc_t* apibdc;         // the library binding
  char* nombre_servicio;    // heap copy
};

contexto_servicio_t* apicomx_crea_contexto(plat::WindowHandle hwnd, apibdc_t* apibdc,
                                           const char* nombre_servicio);
// Frees the context (not the binding) and sets *contexto to null.
void apicomx_destruye_contexto(contexto_servicio_t** contexto);

// The service's handler: runs command `id_comando` (100, 101, 204-239; any
// other number answers ERROR at once).
std::int32_t apicomx_ejecuta(const char* nombre_servicio, std::uint32_t id_comando,
                             comdat_EntSal* comdat_EntSal, void* datos_usuario);

// Finishes a command: publishes `comdat` (the record's output container, or
// null with no outputs) and sets the command output; OK or ERROR.
std::int32_t apicomx_termina(contexto_servicio_t* contexto, comdat_EntSal* comdat_EntSal,
                             cx_comdat_t* comdat, std::uint32_t id_comando,
                             std::uint32_t num_datos_salida);

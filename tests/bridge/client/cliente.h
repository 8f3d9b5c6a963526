// A client session with one bridge service: the client window, the command
// board taken over as its owner, the parabrig child, and one command at a
// time through the service block and the service's registered message.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "comdat_bytes.h"
#include "platform/process.h"
#include "platform/window.h"

struct cx_mutex_t;

namespace bdcc {

// A notification the server left on the board for its owner.
struct Notificacion {
  std::uint32_t slot = 0;
  std::uint32_t servicio = 0;  // service entry index
  std::uint32_t tipo = 0;      // 1 activated, 3 input taken, 4 output created
  std::uint32_t a = 0;
  std::uint32_t b = 0;
};

struct Respuesta {
  std::int32_t resultado = 0;       // the message result: NINGUNO, OK, CANCELADO, ERROR
  std::uint32_t bloque_salida = 0;  // the service block's output word after the command
  std::vector<Valor> salidas;       // the output container, when there was one
  std::string error;                // why the output could not be read, or ""
};

// The printed name of a result code ("NINGUNO", "OK", "CANCELADO", "ERROR",
// or the number).
std::string nombre_resultado(std::int32_t resultado);

// Where parabrig is: $PARABRIG, else in the 32-bit half of a build tree
// (../bridge32/bin beside this program's folder), else beside this program.
// "" when none exists.
std::string busca_parabrig();

// True when `servicio` fits a board service entry (at most 63 characters);
// else false with the reason.
bool nombre_servicio_valido(const std::string& servicio, std::string* error);

class Cliente {
 public:
  Cliente();
  ~Cliente();
  Cliente(const Cliente&) = delete;
  Cliente& operator=(const Cliente&) = delete;

  // Creates the client window and makes it the owner of the command board.
  bool abre(std::string* error);

  // Starts `parabrig` on `libreria` for `servicio` and waits (up to
  // `espera_ms`) until the service is active. Refuses a service name longer
  // than 63 characters and a service another server offers already. With `hwnd_cliente` set it is
  // passed instead of the client window; `args` replaces the whole argument
  // list when not empty.
  bool arranca(const std::string& parabrig, const std::string& libreria,
               const std::string& servicio, std::string* error,
               const plat::ChildOutput& salida = {}, unsigned espera_ms = 15000);

  // The pieces of arranca: get ready for `servicio` (its message, mutex and,
  // when it exists, its block), start parabrig with exactly these arguments
  // (after the program name), and wait until the service is active.
  void prepara_servicio(const std::string& servicio);
  bool arranca_sin_esperar(const std::string& parabrig, const std::vector<std::string>& args,
                           const plat::ChildOutput& salida = {});
  bool espera_servicio(std::string* error, unsigned espera_ms = 15000);

  // Sends a command with these inputs (none: no input block).
  Respuesta comando(std::uint32_t cmd, const std::vector<Valor>& entrada);
  // Sends a command whose input block holds exactly `bytes`.
  // With `id_en_mensaje` the message names that block number instead; with
  // `cabecera` the block's size header claims that many bytes (a faulty
  // peer's block).
  Respuesta comando_bytes(std::uint32_t cmd, const std::vector<std::uint8_t>& bytes,
                          std::uint32_t id_en_mensaje = 0, const std::uint32_t* cabecera = nullptr);
  // Sends a command naming input block `id_entrada` without publishing one
  // (0: no input) and, with `limpia_salida`, after clearing the output word.
  Respuesta comando_bloque(std::uint32_t cmd, std::uint32_t id_entrada, bool limpia_salida = true,
                           std::uint32_t id_en_mensaje = 0);

  // How long a command waits for the server's answer before it is given up
  // with an error (a stopped or wedged server).
  void espera_respuesta(unsigned ms) { espera_respuesta_ms_ = ms; }

  // Handles what is queued for the client window (notifications).
  void atiende_mensajes();
  // The notifications received so far, oldest first (at most the latest
  // 4096); the list is cleared.
  std::vector<Notificacion> toma_notificaciones();

  // Waits up to `ms` for parabrig to end; true with its exit code.
  bool espera_fin(unsigned ms, int* codigo);
  void mata_servidor();
  bool servidor_vivo() const;
  unsigned long pid_servidor() const { return servidor_.pid; }
  // Destroys the client window (the server's watch then ends it).
  void destruye_ventana();

  plat::WindowHandle ventana() const { return hwnd_; }
  plat::WindowHandle hwnd_servidor() const { return hwnd_servidor_; }
  // The service block's data (null before the service was found).
  std::uint8_t* mcserv() const { return mcserv_; }
  const std::string& servicio() const { return servicio_; }
  // The number the next input block published by this client takes.
  std::uint32_t siguiente_bloque() const { return siguiente_bloque_; }

 private:
  bool abre_servicio(const std::string& servicio);
  Respuesta lee_respuesta(std::int32_t resultado);

  plat::WindowHandle hwnd_ = 0;
  std::uint32_t msg_dueno_ = 0;
  std::string servicio_;
  std::uint32_t msg_servicio_ = 0;
  plat::WindowHandle hwnd_servidor_ = 0;
  plat::WindowHandle hwnd_anterior_ = 0;  // the block's server window before we started one
  void* mapping_mcserv_ = nullptr;
  std::uint8_t* vista_mcserv_ = nullptr;
  std::uint8_t* mcserv_ = nullptr;
  cx_mutex_t* mutex_servicio_ = nullptr;
  plat::ChildProcess servidor_;
  std::uint32_t siguiente_bloque_ = 1000000000u;  // far from the server's own numbers
  unsigned espera_respuesta_ms_ = 30000;
};

}  // namespace bdcc

// The client side of the com32x64 handshake, written from the shared layouts.
#include "cliente.h"

#include "com32x64/cx_bytes.h"
#include "com32x64/cx_mcbase.h"
#include "com32x64/cx_mcserv.h"
#include "com32x64/cx_mem.h"
#include "com32x64/cx_mutex.h"
#include "com32x64/cx_reg.h"
#include "com32x64/cx_shared.h"
#include "platform/env.h"
#include "platform/object_namespace.h"
#include "platform/paths.h"
#include "platform/shared_memory.h"
#include "platform/time.h"

namespace bdcc {

namespace {

constexpr char kClaseVentana[] = "BDCCLIENT";
constexpr char kMensajeDueno[] = "Com32x64_MSG_Dueno_bdcclient";
// Notifications kept until someone takes them; older ones are dropped, so a
// long conversation that never looks at them does not grow.
constexpr std::size_t kMaxPendientes = 4096;

std::vector<Notificacion>& pendientes() {
  static std::vector<Notificacion> v;
  return v;
}
std::uint32_t s_msg_dueno = 0;

// The client window: collects the board notifications posted to it.
plat::LResult wnd_proc_cliente(plat::WindowHandle hwnd, std::uint32_t message, plat::WParam wparam,
                               plat::LParam lparam) {
  if (message == s_msg_dueno && s_msg_dueno != 0) {
    cx_mcbase_notificacion_t n{};
    const auto slot = static_cast<std::uint32_t>(lparam);
    if (cx_mcbase_lee_notificacion(slot, true, &n) && n.lleno) {
      auto& p = pendientes();
      if (p.size() >= kMaxPendientes) p.erase(p.begin(), p.begin() + kMaxPendientes / 2);
      p.push_back({slot, n.ind_servicio, n.tipo, n.a, n.b});
    }
    return 0;
  }
  return plat::def_window_proc(hwnd, message, wparam, lparam);
}

std::string texto_de(char* heap) {
  std::string s = heap ? heap : "";
  if (heap) i_free(&heap);
  return s;
}

}  // namespace

std::string nombre_resultado(std::int32_t r) {
  switch (r) {
    case 0: return "NINGUNO";
    case 1: return "OK";
    case 2: return "CANCELADO";
    case 3: return "ERROR";
    default: return std::to_string(r);
  }
}

bool nombre_servicio_valido(const std::string& servicio, std::string* error) {
  if (servicio.size() < cx_serv_TAM_NOMBRE) return true;
  *error = "service name of " + std::to_string(servicio.size()) +
           " characters: a service name has at most " + std::to_string(cx_serv_TAM_NOMBRE - 1);
  return false;
}

std::string busca_parabrig() {
  if (auto p = plat::get_env("PARABRIG"); p && !p->empty()) return *p;
  const std::string nombre = plat::program_file_name("parabrig");
  const std::string dir = plat::directory_part(plat::self_path());
  // In a build tree the 32-bit server lies in the 32-bit half, beside a
  // 64-bit one that cannot load 32-bit libraries.
  for (const std::string& c : {dir + "../bridge32/bin/" + nombre, dir + nombre})
    if (plat::file_exists(c)) return c;
  return "";
}

Cliente::Cliente() = default;

Cliente::~Cliente() {
  if (servidor_.started && !servidor_.ended) {
    plat::kill_child(servidor_);
    plat::wait_child(servidor_, 5000);
  }
  if (mutex_servicio_) cx_mutex_cierra(&mutex_servicio_);
  if (vista_mcserv_) plat::unmap_view(vista_mcserv_);
  if (mapping_mcserv_) plat::close_file_mapping(static_cast<plat::FileMappingHandle>(mapping_mcserv_));
  destruye_ventana();
}

bool Cliente::abre(std::string* error) {
  plat::register_window_class(kClaseVentana, wnd_proc_cliente);
  hwnd_ = plat::create_window(kClaseVentana, "bdcclient");
  if (!hwnd_) {
    const std::string por_que = plat::object_namespace_refusal();
    *error = por_que.empty() ? "cannot create the client window"
                             : "cannot use the folder of named objects: " + por_que;
    return false;
  }
  msg_dueno_ = plat::register_window_message(kMensajeDueno);
  s_msg_dueno = msg_dueno_;
  if (!msg_dueno_ || !cx_mcbase_inicializa_dueno(hwnd_, msg_dueno_)) {
    *error = "cannot open the command board";
    return false;
  }
  return true;
}

bool Cliente::abre_servicio(const std::string& servicio) {
  if (mcserv_) return true;
  const std::string nombre = texto_de(cx_mcserv_nombre_bloque(servicio.c_str()));
  auto* m = plat::open_file_mapping(nombre);
  if (!m) return false;
  auto* v = static_cast<std::uint8_t*>(plat::map_view(m));
  if (!v || plat::file_mapping_size(m) < cx_shared_TAM_CABECERA + cx_mcserv_TAM) {
    if (v) plat::unmap_view(v);
    plat::close_file_mapping(m);
    return false;
  }
  mapping_mcserv_ = m;
  vista_mcserv_ = v;
  mcserv_ = v + cx_shared_TAM_CABECERA;
  return true;
}

bool Cliente::arranca_sin_esperar(const std::string& parabrig, const std::vector<std::string>& args,
                                  const plat::ChildOutput& salida) {
  std::vector<std::string> argv = {parabrig};
  argv.insert(argv.end(), args.begin(), args.end());
  servidor_ = plat::start_child(parabrig, argv, salida);
  return servidor_.started;
}

void Cliente::prepara_servicio(const std::string& servicio) {
  servicio_ = servicio;
  msg_servicio_ = plat::register_window_message(texto_de(cx_mcserv_nombre_mensaje(servicio.c_str())));
  if (!mutex_servicio_)
    mutex_servicio_ = cx_mutex_crea(texto_de(cx_mcserv_nombre_mutex(servicio.c_str())).c_str());
  // A window left in the block by an earlier server is not ours.
  hwnd_anterior_ = 0;
  if (abre_servicio(servicio)) hwnd_anterior_ = cx_le_u32(mcserv_ + cx_mcserv_OFF_HWND_SERVIDOR);
}

bool Cliente::arranca(const std::string& parabrig, const std::string& libreria,
                      const std::string& servicio, std::string* error,
                      const plat::ChildOutput& salida, unsigned espera_ms) {
  if (!nombre_servicio_valido(servicio, error)) return false;
#ifdef _WIN32
  // The server's command-line splitter has no way to carry a double quote.
  if (libreria.find('"') != std::string::npos || servicio.find('"') != std::string::npos) {
    *error = "a double quote cannot reach parabrig on its command line";
    return false;
  }
#endif
  if (cx_reg_servicio_en_uso(servicio.c_str())) {
    *error = "service " + servicio + " is offered by another parabrig already";
    return false;
  }
  prepara_servicio(servicio);
  if (!arranca_sin_esperar(parabrig, {libreria, servicio, std::to_string(hwnd_)}, salida)) {
    *error = "cannot start " + parabrig;
    return false;
  }
  return espera_servicio(error, espera_ms);
}

bool Cliente::espera_servicio(std::string* error, unsigned espera_ms) {
  const std::uint32_t inicio = plat::tick_count();
  for (;;) {
    atiende_mensajes();
    if (abre_servicio(servicio_)) {
      const plat::WindowHandle w = cx_le_u32(mcserv_ + cx_mcserv_OFF_HWND_SERVIDOR);
      if (cx_le_u32(mcserv_ + cx_mcserv_OFF_DISPONIBLE) == 1 && w != 0 && w != hwnd_anterior_ &&
          plat::is_window(w)) {
        hwnd_servidor_ = w;
        return true;
      }
    }
    int codigo = 0;
    if (espera_fin(0, &codigo)) {
      *error = "parabrig ended before its service was ready (exit " + std::to_string(codigo) + ")";
      return false;
    }
    if (plat::tick_count() - inicio > espera_ms) {
      *error = "parabrig did not offer the service within " + std::to_string(espera_ms / 1000) + " s";
      mata_servidor();
      return false;
    }
    plat::sleep_ms(2);
  }
}

Respuesta Cliente::comando(std::uint32_t cmd, const std::vector<Valor>& entrada) {
  if (entrada.empty()) return comando_bloque(cmd, 0);
  return comando_bytes(cmd, codifica(entrada));
}

Respuesta Cliente::comando_bytes(std::uint32_t cmd, const std::vector<std::uint8_t>& bytes,
                                 std::uint32_t id_en_mensaje, const std::uint32_t* cabecera) {
  const std::uint32_t id = siguiente_bloque_++;
  const std::string nombre = texto_de(cx_mcserv_nombre_comdat(servicio_.c_str(), id));
  // The block carries the size header in front of the container bytes.
  plat::MappingStatus st;
  const auto tam = static_cast<std::uint32_t>(bytes.size());
  auto* m = plat::create_file_mapping(nombre, tam + cx_shared_TAM_CABECERA, &st);
  if (!m) {
    Respuesta r;
    r.resultado = -1;
    r.error = "cannot create input block " + nombre;
    return r;
  }
  auto* v = static_cast<std::uint8_t*>(plat::map_view(m));
  if (v) {
    cx_le_pon_u32(v, cabecera ? *cabecera : tam);
    for (std::uint32_t i = 0; i < tam; ++i) v[cx_shared_TAM_CABECERA + i] = bytes[i];
  }
  Respuesta r = comando_bloque(cmd, id, true, id_en_mensaje);
  if (v) plat::unmap_view(v);
  plat::close_file_mapping(m);
  return r;
}

Respuesta Cliente::comando_bloque(std::uint32_t cmd, std::uint32_t id_entrada, bool limpia_salida,
                                  std::uint32_t id_en_mensaje) {
  Respuesta r;
  // Whether the server still lives is asked only when a command fails: the
  // send itself tells a window that is gone.
  if (!mcserv_ || !hwnd_servidor_) {
    r.resultado = -1;
    r.error = "the server is not running";
    return r;
  }
  cx_mutex_bloquea(mutex_servicio_, 0);
  const bool puesta = cx_mcserv_pon_peticion(mcserv_, cmd, id_entrada) &&
                      (!limpia_salida || cx_mcserv_pon_u32(mcserv_, cx_mcserv_OFF_BLOQUE_SALIDA, 0));
  cx_mutex_desbloquea(mutex_servicio_);
  if (!puesta) {
    r.resultado = -1;
    r.error = "the service block cannot be written (cut short)";
    return r;
  }
  plat::LResult respuesta = 0;
  const bool contestado = plat::send_message_timeout(
      hwnd_servidor_, msg_servicio_, cmd,
      static_cast<plat::LParam>(id_en_mensaje ? id_en_mensaje : id_entrada), espera_respuesta_ms_,
      &respuesta);
  const auto resultado = static_cast<std::int32_t>(respuesta);
  atiende_mensajes();
  if (!contestado && plat::is_window(hwnd_servidor_)) {
    r.resultado = -1;
    r.error = "the server did not answer within " + std::to_string(espera_respuesta_ms_ / 1000) +
              " s (stopped or busy)";
    return r;
  }
  if (resultado == 0 && !plat::is_window(hwnd_servidor_)) {
    r.resultado = -1;
    r.error = "the server went away during the command";
    return r;
  }
  return lee_respuesta(resultado);
}

Respuesta Cliente::lee_respuesta(std::int32_t resultado) {
  Respuesta r;
  r.resultado = resultado;
  if (!cx_mcserv_lee_u32(mcserv_, cx_mcserv_OFF_BLOQUE_SALIDA, &r.bloque_salida)) {
    r.error = "the service block cannot be read (cut short)";
    return r;
  }
  if (resultado != 1 || r.bloque_salida == 0) return r;
  const std::string nombre = texto_de(cx_mcserv_nombre_comdat(servicio_.c_str(), r.bloque_salida));
  auto* m = plat::open_file_mapping(nombre);
  if (!m) {
    r.error = "output block " + std::to_string(r.bloque_salida) + " cannot be opened";
    return r;
  }
  // Read from the mapping, not a view: a server that shrinks the block
  // meanwhile cannot make the client fault.
  const std::uint32_t tam_mapping = plat::file_mapping_size(m);
  std::vector<std::uint8_t> bytes(tam_mapping);
  const std::uint32_t leidos = plat::read_file_mapping(m, 0, bytes.data(), tam_mapping);
  plat::close_file_mapping(m);
  if (leidos < cx_shared_TAM_CABECERA) {
    r.error = "output block " + std::to_string(r.bloque_salida) + " cannot be read";
    return r;
  }
  const std::uint32_t tam = cx_le_u32(bytes.data());
  if (tam > leidos - cx_shared_TAM_CABECERA)
    r.error = "output block " + std::to_string(r.bloque_salida) + " claims more bytes than it has";
  else if (!decodifica(bytes.data() + cx_shared_TAM_CABECERA, tam, &r.salidas, &r.error))
    r.error = "output block " + std::to_string(r.bloque_salida) + ": " + r.error;
  return r;
}

void Cliente::atiende_mensajes() {
  plat::Message msg;
  while (plat::peek_message(msg)) {
    if (msg.message == plat::WM_QUIT) continue;
    plat::translate_message(msg);
    plat::dispatch_message(msg);
  }
}

std::vector<Notificacion> Cliente::toma_notificaciones() {
  atiende_mensajes();
  std::vector<Notificacion> v;
  v.swap(pendientes());
  return v;
}

bool Cliente::espera_fin(unsigned ms, int* codigo) {
  if (!servidor_.started) return false;
  if (!plat::wait_child(servidor_, ms)) return false;
  *codigo = servidor_.exit_status;
  return true;
}

void Cliente::mata_servidor() {
  if (servidor_.started && !servidor_.ended) {
    plat::kill_child(servidor_);
    plat::wait_child(servidor_, 5000);
  }
}

bool Cliente::servidor_vivo() const { return servidor_.started && !servidor_.ended; }

void Cliente::destruye_ventana() {
  if (hwnd_) {
    plat::destroy_window(hwnd_);
    hwnd_ = 0;
  }
}

}  // namespace bdcc

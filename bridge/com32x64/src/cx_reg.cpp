// The service registry and the server side of the command handshake.
#include "com32x64/cx_reg.h"

#include <cstring>
#include <string>

#include "com32x64/cx_bytes.h"
#include "com32x64/cx_mcbase.h"
#include "com32x64/cx_mcserv.h"
#include "com32x64/cx_mem.h"
#include "platform/paths.h"
#include "platform/thread.h"
#include "platform/time.h"

namespace {

constexpr std::uint32_t kPeriodoVivo = 2000;  // ms between alive counts

struct servicio {
  char* nombre;
  int ind_servicio;
  std::uint16_t version;
  void* datos_usuario;
  cx_manejador_t manejador;
  char* nombre_mcserv;
  std::uint32_t msg;
  cx_mutex_t* mutex_interno;
  cx_mutex_t* mutex;
  cx_mutex_t* mutex_servidor;  // held while this process offers the service
  cx_shared_t* shared_mcserv;
  cx_comdat_t* cx_comdat_salida_postergada;
};

struct registro {
  int estado;  // 0 empty, 1 registered; 2 would stop the alive thread
  char* nombre_programa;
  plat::WindowHandle hwnd;
  plat::WindowProc wndproc_anterior;
  std::uint16_t id_programa;
  std::uint16_t tiene_ventana;
  int num_servicios;
  servicio servicios[cx_reg_NUM_MAX_SERVICIOS];
};

registro s_registro{};

// The head of a trace line: a line end, "*** ", the tick count and ": ".
void traza_cabeza() {
  if (!cx_traza_activa()) return;
  cx_traza("\n*** ");
  cx_traza_numero(plat::tick_count());
  cx_traza(": ");
}

servicio* busca_por_nombre(const char* nombre_servicio) {
  if (!nombre_servicio) return nullptr;
  for (int i = 0; i < s_registro.num_servicios; ++i)
    if (std::strcmp(s_registro.servicios[i].nombre, nombre_servicio) == 0)
      return &s_registro.servicios[i];
  return nullptr;
}

servicio* busca_por_mensaje(std::uint32_t msg) {
  for (int i = 0; i < s_registro.num_servicios; ++i)
    if (s_registro.servicios[i].msg != 0 && s_registro.servicios[i].msg == msg)
      return &s_registro.servicios[i];
  return nullptr;
}

std::uint8_t* datos_mcserv(const servicio* serv) { return cx_shared_datos(serv->shared_mcserv); }

// The service's server mutex, taken for the life of the process; null when
// another server holds it.
cx_mutex_t* toma_servicio(const char* nombre_servicio) {
  char* nombre = cx_mcserv_nombre_mutex_servidor(nombre_servicio);
  cx_mutex_t* mutex = cx_mutex_crea(nombre);
  if (nombre) i_free(&nombre);
  if (mutex && !cx_mutex_intenta(mutex, cx_sitio_SERVIDOR_UNICO)) cx_mutex_cierra(&mutex);
  return mutex;
}

// Counts the program's life on the board every two seconds for as long as
// the process runs.
void hilo_vivo(void* arg) {
  int id_programa = static_cast<int>(reinterpret_cast<std::intptr_t>(arg));
  while (id_programa < cx_mcbase_NUM_MAX_PROGRAMAS && s_registro.estado != 2) {
    plat::sleep_ms(kPeriodoVivo);
    if (cx_traza_activa()) {
      traza_cabeza();
      cx_traza(" ESTOY VIVO ");
      cx_traza_numero(static_cast<std::uint32_t>(id_programa));
      cx_traza("\n");
    }
    cx_mcbase_incrementa_vivo(id_programa);
  }
}

// Control command 1 stops the service and ends the server with code 1; the
// other control commands do nothing. All answer 1.
std::int32_t comando_control(servicio* serv, std::uint32_t id_comando) {
  if (id_comando == 1) {
    std::uint8_t* mcserv = datos_mcserv(serv);
    std::uint32_t disponible = 0;
    if (cx_mcserv_lee_u32(mcserv, cx_mcserv_OFF_DISPONIBLE, &disponible) && disponible != 0 &&
        cx_mcserv_pon_u32(mcserv, cx_mcserv_OFF_DISPONIBLE, 0)) {
      cx_mutex_bloquea(serv->mutex, cx_sitio_PARADA);
      cx_mcserv_pon_u16(mcserv, cx_mcserv_OFF_PARADA, 1);
      cx_mutex_desbloquea(serv->mutex);
    }
    plat::post_quit_message(1);
  }
  return 1;
}

// Reads the command's input block under the service mutex; null when there
// is none or it cannot be read.
cx_comdat_t* lee_entrada(servicio* serv, std::uint8_t* mcserv, std::uint32_t id_bloque_MCCom_entrada) {
  std::uint32_t id_bloque = id_bloque_MCCom_entrada;
  std::uint32_t en_bloque = 0;
  if (!cx_mcserv_lee_u32(mcserv, cx_mcserv_OFF_BLOQUE_ENTRADA, &en_bloque)) mcserv = nullptr;
  if (mcserv) {
    if (en_bloque != id_bloque_MCCom_entrada)
      cx_informa_assert(__FILE__, __LINE__,
                        "mcserv->id_bloque_MCCom_entrada == id_bloque_MCCom_entrada");
    id_bloque = en_bloque;
  }
  if (id_bloque == 0) return nullptr;
  // Posted only when the board is valid: the posting tests it under the same
  // hold of the board mutex, so the board is locked once.
  cx_mcbase_notifica(cx_notif_ENTRADA_TOMADA, 0, serv->nombre, 0, id_bloque);
  char* nombre = cx_mcserv_nombre_comdat(serv->nombre, id_bloque);
  cx_shared_t* shared_MCCom = cx_shared_abre_existente(nombre);
  if (nombre) i_free(&nombre);
  if (!cx_assert_no_nulo(shared_MCCom)) return nullptr;
  std::uint32_t tam = 0;
  std::uint8_t* copia = cx_shared_copia_datos(shared_MCCom, &tam);
  cx_comdat_t* entrada = cx_comdat_crea_para_leer(serv->nombre, id_bloque, &shared_MCCom, copia, tam);
  if (shared_MCCom) cx_shared_destruye(&shared_MCCom);
  if (mcserv) cx_mcserv_pon_u32(mcserv, cx_mcserv_OFF_BLOQUE_ENTRADA, 0);
  return entrada;
}

void traza_fin_comando(const servicio* serv, std::uint32_t id_comando, std::int32_t resultado,
                       const comdat_EntSal& entsal) {
  if (!cx_traza_activa()) return;
  traza_cabeza();
  cx_traza(" FIN COMANDO ");
  cx_traza(serv->nombre);
  cx_traza(" id_comando: ");
  cx_traza_numero(id_comando);
  cx_traza("\n");
  cx_traza("    Resultado ");
  switch (resultado) {
    case cx_resultado::NINGUNO: cx_traza("    NINGUNO\n"); break;
    case cx_resultado::OK:
      cx_traza("    OK\n");
      cx_traza("    id_datos_salida_comando");
      cx_traza(" = ");
      cx_traza_numero(cx_comdat_id_bloque(entsal.opc_comdat_salida));
      cx_traza("\n");
      cx_traza("\n");
      break;
    case cx_resultado::CANCELADO: cx_traza("    CANCELADO\n"); break;
    case cx_resultado::ERROR: cx_traza("    ERROR\n"); break;
    default: break;
  }
}

std::int32_t ejecuta_comando(servicio* serv, std::uint32_t id_comando,
                             std::uint32_t id_bloque_entrada) {
  cx_mutex_bloquea(serv->mutex, cx_sitio_EJECUTA_COMANDO);
  if (serv->cx_comdat_salida_postergada) cx_comdat_destruye(&serv->cx_comdat_salida_postergada);
  std::uint8_t* mcserv = datos_mcserv(serv);
  comdat_EntSal entsal{};
  // A block a peer cut short is left alone: the command runs without it.
  if (mcserv && (!cx_mcserv_lee_u32(mcserv, cx_mcserv_OFF_DATO_USUARIO, &entsal.dato_usuario) ||
                 !cx_mcserv_lee_u32(mcserv, cx_mcserv_OFF_HWND_SERVIDOR, &entsal.hwnd_servidor)))
    mcserv = nullptr;
  if (id_bloque_entrada != 0) entsal.comdat_entrada = lee_entrada(serv, mcserv, id_bloque_entrada);
  cx_mutex_desbloquea(serv->mutex);

  std::int32_t resultado = cx_resultado::ERROR;
  if (serv->manejador)
    resultado = serv->manejador(serv->nombre, id_comando, &entsal, serv->datos_usuario);
  traza_fin_comando(serv, id_comando, resultado, entsal);
  if (entsal.comdat_entrada) cx_comdat_destruye(&entsal.comdat_entrada);
  if (entsal.opc_comdat_salida) {
    if (serv->cx_comdat_salida_postergada) {
      cx_informa_assert(__FILE__, __LINE__, "servicio->cx_comdat_salida_postergada == NULL");
      cx_comdat_destruye(&serv->cx_comdat_salida_postergada);
    }
    serv->cx_comdat_salida_postergada = entsal.opc_comdat_salida;
  }
  return resultado;
}

}  // namespace

const char* cx_reg_nombre_programa() {
  static const std::string nombre = plat::program_file_name("parabrig");
  return nombre.c_str();
}

bool cx_reg_registra_servicio(plat::WindowHandle hwnd, const char* nombre_servicio,
                              int tiene_ventana, void* datos_usuario, cx_manejador_t manejador) {
  if (cx_traza_activa()) {
    traza_cabeza();
    cx_traza("Registro Servidor ");
    cx_traza(cx_reg_nombre_programa());
    cx_traza(" hwnd=");
    cx_traza_numero(hwnd);
    cx_traza("\n");
  }
  if (!cx_assert_no_nulo(nombre_servicio)) return false;
  // The board's service entries hold 63 characters: a longer name would
  // never match its own entry again.
  if (!cx_assert(std::strlen(nombre_servicio) < cx_serv_TAM_NOMBRE)) return false;
  if (!cx_assert(s_registro.num_servicios < cx_reg_NUM_MAX_SERVICIOS)) return false;
  // Two servers of one service would answer each other's commands.
  cx_mutex_t* mutex_servidor = toma_servicio(nombre_servicio);
  if (!mutex_servidor) {
    if (cx_traza_activa()) {
      traza_cabeza();
      cx_traza(" SERVICIO EN USO ");
      cx_traza(nombre_servicio);
      cx_traza("\n");
    }
    return false;
  }
  if (s_registro.estado == 0) {
    s_registro = registro{};
    int id_programa = cx_mcbase_registra_programa(cx_reg_nombre_programa(), hwnd);
    s_registro.id_programa = static_cast<std::uint16_t>(id_programa);
    if (plat::ThreadHandle hilo = plat::start_thread(hilo_vivo,
                                                     reinterpret_cast<void*>(static_cast<std::intptr_t>(id_programa)),
                                                     plat::kSmallestStack))
      plat::detach_thread(hilo);
    cx_traza("*** Inicio registro ");
    cx_traza("Servidor");
    cx_traza("\n");
    s_registro.nombre_programa = cx_mem_copia_cadena(cx_reg_nombre_programa());
    s_registro.hwnd = hwnd;
    s_registro.tiene_ventana = static_cast<std::uint16_t>(tiene_ventana);
    s_registro.estado = 1;
  }
  if (cx_traza_activa()) {
    traza_cabeza();
    cx_traza(" REGISTRO SERVICIO PRESTADO ");
    cx_traza(nombre_servicio);
    cx_traza(" Version ");
    cx_traza("100");
    cx_traza("\n");
  }
  servicio& serv = s_registro.servicios[s_registro.num_servicios++];
  serv = servicio{};
  serv.nombre = cx_mem_copia_cadena(nombre_servicio);
  serv.mutex_servidor = mutex_servidor;
  serv.version = cx_mcserv_VERSION;
  serv.ind_servicio = cx_mcbase_NUM_MAX_SERVICIOS;
  if (tiene_ventana == 1) {
    serv.datos_usuario = datos_usuario;
    serv.manejador = manejador;
  }
  return true;
}

void cx_reg_inicia_servicios() {
  for (int i = 0; i < s_registro.num_servicios; ++i) {
    servicio& serv = s_registro.servicios[i];
    if (serv.shared_mcserv) continue;  // started already
    char* nombre_msg = cx_mcserv_nombre_mensaje(serv.nombre);
    serv.msg = plat::register_window_message(nombre_msg ? nombre_msg : "");
    if (nombre_msg) i_free(&nombre_msg);
    serv.nombre_mcserv = cx_mcserv_nombre_bloque(serv.nombre);
    char* nombre_mutex = cx_mcserv_nombre_mutex(serv.nombre);
    serv.mutex = cx_mutex_crea(nombre_mutex);
    if (nombre_mutex) i_free(&nombre_mutex);
    char* nombre_interno = cx_mcserv_nombre_mutex_interno(serv.nombre);
    serv.mutex_interno = cx_mutex_crea(nombre_interno);
    if (nombre_interno) i_free(&nombre_interno);
    serv.shared_mcserv = cx_mcserv_inicializa(serv.nombre, serv.mutex);
    serv.ind_servicio = cx_mcbase_registra_servicio(serv.nombre, s_registro.id_programa);
  }
  if (s_registro.hwnd && s_registro.tiene_ventana == 1 && !s_registro.wndproc_anterior)
    s_registro.wndproc_anterior = plat::set_window_proc(s_registro.hwnd, cx_reg_wndproc);
  for (int i = 0; i < s_registro.num_servicios; ++i) {
    servicio& serv = s_registro.servicios[i];
    if (std::uint8_t* mcserv = datos_mcserv(&serv)) {
      cx_mcserv_activa(mcserv, serv.mutex, s_registro.hwnd, serv.msg);
      cx_mcbase_notifica(cx_notif_SERVICIO_ACTIVADO, 0, serv.nombre, 0, 0);
    }
  }
}

std::int32_t cx_reg_despacha(std::uint32_t msg, std::uint32_t id_comando,
                             std::uint32_t id_bloque_entrada) {
  servicio* serv = busca_por_mensaje(msg);
  if (!serv) return cx_resultado::NINGUNO;
  if (id_comando >= 1 && id_comando <= 99) return comando_control(serv, id_comando);
  return ejecuta_comando(serv, id_comando, id_bloque_entrada);
}

plat::LResult cx_reg_wndproc(plat::WindowHandle hwnd, std::uint32_t message, plat::WParam wparam,
                             plat::LParam lparam) {
  std::uint32_t id_comando = static_cast<std::uint32_t>(wparam);
  if (busca_por_mensaje(message) && id_comando != 0)
    return cx_reg_despacha(message, id_comando, static_cast<std::uint32_t>(lparam));
  if (s_registro.wndproc_anterior)
    return plat::call_window_proc(s_registro.wndproc_anterior, hwnd, message, wparam, lparam);
  return plat::def_window_proc(hwnd, message, wparam, lparam);
}

std::uint32_t cx_reg_publica_salida(cx_comdat_t* comdat) {
  if (!cx_assert_no_nulo(comdat)) return 0;
  const char* svc = comdat->nombre ? comdat->nombre : "";
  char* nombre_mutex = cx_mcserv_nombre_mutex(svc);
  cx_mutex_t* mutex = cx_mutex_crea(nombre_mutex);
  if (nombre_mutex) i_free(&nombre_mutex);
  cx_mutex_bloquea(mutex, cx_sitio_PUBLICA_SALIDA);

  std::uint32_t id_bloque = 0, id_comando = 0;
  char* nombre_mcserv = cx_mcserv_nombre_bloque(svc);
  int existia_MCServ = FALSO;
  cx_shared_t* shared_mcserv = cx_shared_crea(nombre_mcserv, "cx_mcserv_t", cx_mcserv_TAM, &existia_MCServ);
  if (nombre_mcserv) i_free(&nombre_mcserv);
  bool usable = shared_mcserv && cx_assert(existia_MCServ == CIERTO) &&
                cx_assert(cx_shared_tam_datos(shared_mcserv) >= cx_mcserv_TAM);
  if (usable) {
    std::uint8_t* mcserv = cx_shared_datos(shared_mcserv);
    if (!cx_mcserv_lee_u32(mcserv, cx_mcserv_OFF_COMANDO, &id_comando)) usable = false;
    // A number whose block still exists (left by an earlier server that a
    // client keeps open) is passed over: numbers are never reused.
    for (int intento = 0; usable && intento < 64 && id_bloque == 0; ++intento) {
      std::uint32_t n = cx_mcserv_toma_numero_bloque(mcserv);
      if (n == 0) break;  // the block cannot be read
      char* nombre = cx_mcserv_nombre_comdat(svc, n);
      int ya_estaba_creado = FALSO;
      cx_shared_t* shared_MCCom = cx_shared_crea(nombre, "bloqueMC", cx_comdat_ocupado(comdat),
                                                 &ya_estaba_creado);
      if (nombre) i_free(&nombre);
      if (!shared_MCCom) break;
      if (ya_estaba_creado == CIERTO) {
        cx_shared_destruye(&shared_MCCom);
        continue;
      }
      std::memcpy(cx_shared_datos(shared_MCCom), cx_comdat_buffer(comdat), cx_comdat_ocupado(comdat));
      cx_comdat_asigna_bloque(comdat, n, &shared_MCCom);
      if (shared_MCCom) {  // not tied: the block would be left without owner
        cx_shared_destruye(&shared_MCCom);
        break;
      }
      id_bloque = n;
    }
  }
  cx_mutex_desbloquea(mutex);
  cx_mutex_cierra(&mutex);
  if (shared_mcserv) cx_shared_destruye(&shared_mcserv);
  if (id_bloque != 0) cx_mcbase_notifica(cx_notif_SALIDA_CREADA, 0, svc, id_comando, id_bloque);
  return id_bloque;
}

bool cx_reg_set_salida_comando(const char* nombre_servicio, std::uint32_t id_comando,
                               std::uint32_t id_bloque_salida) {
  servicio* serv = busca_por_nombre(nombre_servicio);
  std::uint8_t* mcserv = serv ? datos_mcserv(serv) : nullptr;
  std::uint32_t disponible = 0, comando = 0, estado = 0;
  bool aceptado = cx_mcserv_lee_u32(mcserv, cx_mcserv_OFF_DISPONIBLE, &disponible) && disponible != 0 &&
                  cx_mcserv_lee_u32(mcserv, cx_mcserv_OFF_COMANDO, &comando) && comando == id_comando &&
                  cx_mcserv_lee_u32(mcserv, cx_mcserv_OFF_ESTADO_PETICION, &estado) &&
                  estado == cx_mcserv_PETICION_EN_CURSO;
  aceptado = aceptado && cx_mcserv_pon_u32(mcserv, cx_mcserv_OFF_BLOQUE_SALIDA, id_bloque_salida) &&
             cx_mcserv_vacia_textos(mcserv);
  if (cx_traza_activa()) {
    traza_cabeza();
    cx_traza(" SET_DATOS_ENTRADA_COMANDO ");
    cx_traza(nombre_servicio ? nombre_servicio : "");
    cx_traza(" id_comando: ");
    cx_traza_numero(id_comando);
    cx_traza("\n");
    cx_traza("    Resultado ");
    if (aceptado) {
      cx_traza("    CIERTO\n");
      cx_traza("    id_datos_salida_comando");
      cx_traza(" = ");
      cx_traza_numero(id_bloque_salida);
      cx_traza("\n");
      cx_traza("\n");
    } else {
      cx_traza("    FALSO\n");
    }
  }
  return aceptado;
}

bool cx_reg_servicio_en_uso(const char* nombre_servicio) {
  if (!nombre_servicio) return false;
  cx_mutex_t* mutex = toma_servicio(nombre_servicio);
  if (!mutex) return true;
  cx_mutex_desbloquea(mutex);
  cx_mutex_cierra(&mutex);
  return false;
}

int cx_reg_id_programa() {
  return s_registro.estado == 1 ? s_registro.id_programa : cx_mcbase_NUM_MAX_PROGRAMAS;
}

int cx_reg_ind_servicio(const char* nombre_servicio) {
  servicio* serv = busca_por_nombre(nombre_servicio);
  return serv ? serv->ind_servicio : cx_mcbase_NUM_MAX_SERVICIOS;
}

int cx_reg_salidas_postergadas() {
  int n = 0;
  for (int i = 0; i < s_registro.num_servicios; ++i)
    if (s_registro.servicios[i].cx_comdat_salida_postergada) ++n;
  return n;
}

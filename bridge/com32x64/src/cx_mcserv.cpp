// Service blocks and the names of every per-service object.
#include "com32x64/cx_mcserv.h"

#include <atomic>
#include <initializer_list>
#include <string>

#include "com32x64/cx_bytes.h"
#include "com32x64/cx_mcbase.h"
#include "com32x64/cx_mem.h"
#include "com32x64/cx_vista.h"

namespace {

// A new heap string of the pieces, made in one allocation (names are built
// for every command, and every heap call takes the system-wide heap mutex).
char* nombre_de(std::initializer_list<const char*> piezas) {
  std::string nombre;
  for (const char* p : piezas) nombre += p ? p : "";
  return cx_mem_copia_cadena(nombre.c_str());
}

}  // namespace

char* cx_mcserv_nombre_bloque(const char* nombre_servicio) {
  return nombre_de({"Com32x64_MCB", "_Serv_", nombre_servicio});
}

char* cx_mcserv_nombre_mutex(const char* nombre_servicio) {
  return nombre_de({"Mutex_Com32x64_", nombre_servicio});
}

char* cx_mcserv_nombre_mutex_interno(const char* nombre_servicio) {
  return nombre_de({"Mutex_Com32x64_", nombre_servicio, "Interno"});
}

char* cx_mcserv_nombre_mutex_servidor(const char* nombre_servicio) {
  return nombre_de({"Mutex_Com32x64_", nombre_servicio, "Servidor"});
}

char* cx_mcserv_nombre_mensaje(const char* nombre_servicio) {
  return nombre_de({"Com32x64_MSG", "_Serv_", nombre_servicio});
}

char* cx_mcserv_nombre_comdat(const char* nombre_servicio, std::uint32_t id_bloque) {
  std::string numero = std::to_string(id_bloque);
  return nombre_de({"Com32x64_MCB", "_Serv_", nombre_servicio, "_Com_", "_comdat", numero.c_str()});
}

namespace {

bool completa(bool ok) {
  static std::atomic<bool> informado{false};
  if (!ok && !informado.exchange(true)) cx_informa_assert(__FILE__, __LINE__, "vista_mcserv_completa");
  return ok;
}

}  // namespace

bool cx_mcserv_lee_u32(const std::uint8_t* mcserv, std::uint32_t off, std::uint32_t* v) {
  return mcserv && completa(cx_vista_u32(mcserv + off, v));
}

bool cx_mcserv_pon_u32(std::uint8_t* mcserv, std::uint32_t off, std::uint32_t v) {
  return mcserv && completa(cx_vista_pon_u32(mcserv + off, v));
}

bool cx_mcserv_pon_u16(std::uint8_t* mcserv, std::uint32_t off, std::uint16_t v) {
  return mcserv && completa(cx_vista_pon_u16(mcserv + off, v));
}

bool cx_mcserv_vacia_textos(std::uint8_t* mcserv) {
  return cx_mcserv_pon_u16(mcserv, cx_mcserv_OFF_TEXTO1, 0) &&
         cx_mcserv_pon_u16(mcserv, cx_mcserv_OFF_TEXTO2, 0) &&
         cx_mcserv_pon_u16(mcserv, cx_mcserv_OFF_TEXTO3, 0);
}

cx_shared_t* cx_mcserv_inicializa(const char* nombre_servicio, cx_mutex_t* mutex) {
  char* nombre = cx_mcserv_nombre_bloque(nombre_servicio);
  cx_mutex_bloquea(mutex, cx_sitio_INICIA_MCSERV);
  int ya_estaba_creado = FALSO;
  cx_shared_t* shared = cx_shared_crea(nombre, "cx_mcserv_t", cx_mcserv_TAM, &ya_estaba_creado);
  // A block a peer made smaller than the layout cannot be used.
  if (shared && !cx_assert(cx_shared_tam_datos(shared) >= cx_mcserv_TAM))
    cx_shared_destruye(&shared);
  if (std::uint8_t* mcserv = cx_shared_datos(shared)) {
    std::uint32_t siguiente = 0;
    bool hecho = cx_mcserv_pon_u16(mcserv, cx_mcserv_OFF_TAM, cx_mcserv_TAM) &&
                 cx_mcserv_pon_u16(mcserv, cx_mcserv_OFF_VERSION, cx_mcserv_VERSION) &&
                 cx_mcserv_pon_u32(mcserv, cx_mcserv_OFF_PALABRA1, 0) &&
                 cx_mcserv_pon_u32(mcserv, cx_mcserv_OFF_PALABRA2, 0) &&
                 cx_mcserv_pon_u32(mcserv, cx_mcserv_OFF_DISPONIBLE, 0) &&
                 cx_mcserv_pon_u32(mcserv, cx_mcserv_OFF_BLOQUE_SALIDA, 0) &&
                 cx_mcserv_lee_u32(mcserv, cx_mcserv_OFF_SIGUIENTE_BLOQUE, &siguiente);
    if (hecho && (ya_estaba_creado != CIERTO || siguiente < cx_mcserv_PRIMER_BLOQUE))
      hecho = cx_mcserv_pon_u32(mcserv, cx_mcserv_OFF_SIGUIENTE_BLOQUE, cx_mcserv_PRIMER_BLOQUE);
    if (!hecho || !cx_mcserv_vacia_textos(mcserv)) cx_shared_destruye(&shared);
  }
  cx_mutex_desbloquea(mutex);
  if (nombre) i_free(&nombre);
  return shared;
}

void cx_mcserv_activa(std::uint8_t* mcserv, cx_mutex_t* mutex, std::uint32_t hwnd_servidor,
                      std::uint32_t msg) {
  if (!mcserv) return;
  cx_mutex_bloquea(mutex, cx_sitio_ACTIVA_MCSERV);
  (void)(cx_mcserv_pon_u32(mcserv, cx_mcserv_OFF_HWND_SERVIDOR, hwnd_servidor) &&
         cx_mcserv_pon_u32(mcserv, cx_mcserv_OFF_MSG, msg) &&
         cx_mcserv_pon_u32(mcserv, cx_mcserv_OFF_DISPONIBLE, 1) &&
         cx_mcserv_pon_u16(mcserv, cx_mcserv_OFF_PARADA, 0));
  cx_mutex_desbloquea(mutex);
}

std::uint32_t cx_mcserv_toma_numero_bloque(std::uint8_t* mcserv) {
  std::uint32_t n = 0;
  if (!cx_mcserv_lee_u32(mcserv, cx_mcserv_OFF_SIGUIENTE_BLOQUE, &n)) return 0;
  if (n < cx_mcserv_PRIMER_BLOQUE) n = cx_mcserv_PRIMER_BLOQUE;  // numbers never go below 100
  std::uint32_t siguiente = n + 1 < cx_mcserv_PRIMER_BLOQUE ? cx_mcserv_PRIMER_BLOQUE : n + 1;
  return cx_mcserv_pon_u32(mcserv, cx_mcserv_OFF_SIGUIENTE_BLOQUE, siguiente) ? n : 0;
}

bool cx_mcserv_pon_peticion(std::uint8_t* mcserv, std::uint32_t id_comando,
                            std::uint32_t id_bloque_entrada) {
  return cx_mcserv_pon_u32(mcserv, cx_mcserv_OFF_COMANDO, id_comando) &&
         cx_mcserv_pon_u32(mcserv, cx_mcserv_OFF_BLOQUE_ENTRADA, id_bloque_entrada) &&
         cx_mcserv_pon_u32(mcserv, cx_mcserv_OFF_ESTADO_PETICION, cx_mcserv_PETICION_EN_CURSO);
}

// The command board: program and service entries, the alive count and the
// notification slots for the board's owner.
#include "com32x64/cx_mcbase.h"

#include <atomic>
#include <cstring>
#include <mutex>

#include "com32x64/cx_bytes.h"
#include "com32x64/cx_mem.h"
#include "com32x64/cx_vista.h"
#include "platform/window.h"

namespace {

std::mutex s_apertura;
cx_shared_t* s_shared_mcbase = nullptr;
cx_mutex_t* s_mutex_mcbase = nullptr;
bool s_intentado = false;

// Opens the board once per process. A board left by a peer with fewer data
// bytes than the layout needs is not used at all.
void abre_mcbase() {
  std::lock_guard<std::mutex> lk(s_apertura);
  if (s_intentado) return;
  s_intentado = true;
  int ya_estaba_creado = FALSO;
  s_shared_mcbase = cx_shared_crea(cx_mcbase_NOMBRE, "cx_mcbase_t", cx_mcbase_TAM, &ya_estaba_creado);
  if (s_shared_mcbase && !cx_assert(cx_shared_tam_datos(s_shared_mcbase) >= cx_mcbase_TAM))
    cx_shared_destruye(&s_shared_mcbase);
  s_mutex_mcbase = cx_mutex_crea(cx_mcbase_NOMBRE_MUTEX);
}

// A board that a peer cut short under this process: reported once, then
// every operation on it is refused (nothing read, nothing written).
std::atomic<bool> s_cortado{false};

bool cortado(bool ok) {
  if (ok) return false;
  if (!s_cortado.exchange(true)) cx_informa_assert(__FILE__, __LINE__, "vista_tablero_completa");
  return true;
}

// The board's bytes are taken into local copies and written back field by
// field through the guarded copies of cx_vista.h.
bool lee(const std::uint8_t* mcbase, std::uint32_t off, void* destino, std::size_t tam) {
  return !s_cortado && !cortado(cx_vista_lee(mcbase + off, destino, tam));
}
bool escribe(std::uint8_t* mcbase, std::uint32_t off, const void* origen, std::size_t tam) {
  return !s_cortado && !cortado(cx_vista_escribe(mcbase + off, origen, tam));
}
bool pon_u16(std::uint8_t* mcbase, std::uint32_t off, std::uint16_t v) {
  std::uint8_t b[2];
  cx_le_pon_u16(b, v);
  return escribe(mcbase, off, b, sizeof b);
}
bool pon_u32(std::uint8_t* mcbase, std::uint32_t off, std::uint32_t v) {
  std::uint8_t b[4];
  cx_le_pon_u32(b, v);
  return escribe(mcbase, off, b, sizeof b);
}

// The board's header (0x16 bytes) as read.
struct Cabecera {
  std::uint8_t b[cx_mcbase_OFF_SIGUIENTE_SLOT + 4];
};

bool lee_cabecera(const std::uint8_t* mcbase, Cabecera* c) { return lee(mcbase, 0, c->b, sizeof c->b); }

bool valida(const Cabecera& c) {
  return cx_le_u16(c.b + cx_mcbase_OFF_TAM) == cx_mcbase_TAM &&
         cx_le_u16(c.b + cx_mcbase_OFF_VERSION) == cx_mcbase_VERSION &&
         cx_le_u32(c.b + cx_mcbase_OFF_HWND_DUENO) != 0 &&
         cx_le_u32(c.b + cx_mcbase_OFF_MSG_DUENO) != 0;
}

// Compares a fixed-size name field (which a peer may have left without its
// zero) with a text.
bool mismo_nombre(const std::uint8_t* campo, std::size_t tam, const char* nombre) {
  std::size_t l = std::strlen(nombre);
  if (l >= tam) return false;
  return std::memcmp(campo, nombre, l) == 0 && campo[l] == 0;
}

void copia_nombre(std::uint8_t* campo, std::size_t tam, const char* nombre) {
  std::size_t l = 0;
  while (l < tam - 1 && nombre[l]) ++l;
  std::memset(campo, 0, tam);
  std::memcpy(campo, nombre, l);
}

// The board is shared by every program of the user: a peer that is stopped
// (a debugger, Ctrl-Z) while it holds the board mutex must not stop the
// others. Every use of the board waits this long at most and is then left
// undone (a notification not posted or read, an entry not made, an alive
// count not kept), as the board's notifications may be lost anyway.
constexpr unsigned kEsperaTablero = 250;  // ms

bool bloquea_tablero(int sitio) {
  return !s_cortado && cx_mutex_bloquea_espera(s_mutex_mcbase, sitio, kEsperaTablero);
}

// The program entry to use for `nombre_programa` with window `hwnd` in the
// local copy of the program table, or cx_mcbase_NUM_MAX_PROGRAMAS; `*nueva`
// tells that a free entry was taken (and filled in the copy).
int elige_programa(std::uint8_t* programas, const char* nombre_programa, std::uint32_t hwnd,
                   bool* nueva) {
  *nueva = false;
  int libre = -1;
  for (int i = 0; i < cx_mcbase_NUM_MAX_PROGRAMAS; ++i) {
    std::uint8_t* p = programas + cx_mcbase_TAM_PROGRAMA * static_cast<std::uint32_t>(i);
    if (p[cx_prog_OFF_NOMBRE] == 0) {
      if (libre < 0) libre = i;
      continue;
    }
    if (!mismo_nombre(p + cx_prog_OFF_NOMBRE, cx_prog_TAM_NOMBRE, nombre_programa)) continue;
    std::uint32_t h = cx_le_u32(p + cx_prog_OFF_HWND);
    if (h == hwnd) return i;
    if (!plat::is_window(h)) {  // left by a program that ended: taken over
      cx_le_pon_u32(p + cx_prog_OFF_HWND, hwnd);
      return i;
    }
  }
  if (libre < 0) return cx_mcbase_NUM_MAX_PROGRAMAS;
  std::uint8_t* p = programas + cx_mcbase_TAM_PROGRAMA * static_cast<std::uint32_t>(libre);
  copia_nombre(p + cx_prog_OFF_NOMBRE, cx_prog_TAM_NOMBRE, nombre_programa);
  cx_le_pon_u32(p + cx_prog_OFF_HWND, hwnd);
  cx_le_pon_u32(p + cx_prog_OFF_REGISTRADO, 0);
  cx_le_pon_u16(p + cx_prog_OFF_RESERVA2, 0);
  *nueva = true;
  return libre;
}

}  // namespace

std::uint8_t* cx_mcbase_datos() {
  abre_mcbase();
  return cx_shared_datos(s_shared_mcbase);
}

cx_mutex_t* cx_mcbase_mutex() {
  abre_mcbase();
  return s_mutex_mcbase;
}

bool cx_mcbase_es_valida() {
  std::uint8_t* mcbase = cx_mcbase_datos();
  if (!mcbase) return false;
  if (!bloquea_tablero(cx_sitio_MCBASE_VALIDA)) return false;
  Cabecera c;
  bool es = lee_cabecera(mcbase, &c) && valida(c);
  cx_mutex_desbloquea(s_mutex_mcbase);
  return es;
}

int cx_mcbase_registra_programa(const char* nombre_programa, std::uint32_t hwnd) {
  bool primer_acceso;
  {
    std::lock_guard<std::mutex> lk(s_apertura);
    primer_acceso = !s_intentado;
  }
  std::uint8_t* mcbase = cx_mcbase_datos();
  int id_programa = cx_mcbase_NUM_MAX_PROGRAMAS;
  if (!mcbase || !bloquea_tablero(cx_sitio_REGISTRO_PROGRAMA)) {
    cx_assert(id_programa < cx_mcbase_NUM_MAX_PROGRAMAS);
    return id_programa;
  }
  std::uint8_t accesos[2];
  if (primer_acceso && lee(mcbase, cx_mcbase_OFF_NUM_ACCESOS, accesos, sizeof accesos))
    pon_u16(mcbase, cx_mcbase_OFF_NUM_ACCESOS, static_cast<std::uint16_t>(cx_le_u16(accesos) + 1));
  static std::uint8_t programas[cx_mcbase_NUM_MAX_PROGRAMAS * cx_mcbase_TAM_PROGRAMA];  // under the board mutex
  if (lee(mcbase, cx_mcbase_OFF_PROGRAMAS, programas, sizeof programas)) {
    bool nueva = false;
    id_programa = elige_programa(programas, nombre_programa, hwnd, &nueva);
    if (cx_assert(id_programa < cx_mcbase_NUM_MAX_PROGRAMAS)) {
      const std::uint32_t off = cx_mcbase_TAM_PROGRAMA * static_cast<std::uint32_t>(id_programa);
      cx_le_pon_u16(programas + off + cx_prog_OFF_REGISTRADO, 1);
      if (nueva) {
        escribe(mcbase, cx_mcbase_OFF_PROGRAMAS + off, programas + off, cx_mcbase_TAM_PROGRAMA);
      } else {
        escribe(mcbase, cx_mcbase_OFF_PROGRAMAS + off + cx_prog_OFF_HWND, programas + off + cx_prog_OFF_HWND, 4);
        pon_u16(mcbase, cx_mcbase_OFF_PROGRAMAS + off + cx_prog_OFF_REGISTRADO, 1);
      }
    }
  }
  cx_mutex_desbloquea(s_mutex_mcbase);
  return id_programa;
}

int cx_mcbase_busca_servicio(std::uint8_t* mcbase, const char* nombre_servicio, bool crear,
                             int id_programa) {
  int ind_datServ = cx_mcbase_NUM_MAX_SERVICIOS;
  if (!mcbase || !nombre_servicio) return ind_datServ;
  // Only the names are needed to find the entry: one guarded copy of them.
  static std::uint8_t servicios[cx_mcbase_NUM_MAX_SERVICIOS * cx_mcbase_TAM_SERVICIO];  // under the board mutex
  if (!lee(mcbase, cx_mcbase_OFF_SERVICIOS, servicios, sizeof servicios)) return ind_datServ;
  int libre = -1;
  for (int i = 0; i < cx_mcbase_NUM_MAX_SERVICIOS; ++i) {
    const std::uint8_t* s = servicios + cx_mcbase_TAM_SERVICIO * static_cast<std::uint32_t>(i);
    if (s[cx_serv_OFF_NOMBRE] == 0) {
      if (libre < 0) libre = i;
      continue;
    }
    if (mismo_nombre(s + cx_serv_OFF_NOMBRE, cx_serv_TAM_NOMBRE, nombre_servicio)) {
      ind_datServ = i;
      break;
    }
  }
  auto entrada = [](int i) { return cx_mcbase_OFF_SERVICIOS + cx_mcbase_TAM_SERVICIO * static_cast<std::uint32_t>(i); };
  if (ind_datServ == cx_mcbase_NUM_MAX_SERVICIOS && crear) {
    if (libre >= 0) {
      std::uint8_t nombre[cx_serv_TAM_NOMBRE];
      copia_nombre(nombre, sizeof nombre, nombre_servicio);
      if (escribe(mcbase, entrada(libre) + cx_serv_OFF_NOMBRE, nombre, sizeof nombre)) ind_datServ = libre;
    }
    cx_assert(ind_datServ < cx_mcbase_NUM_MAX_SERVICIOS);
  }
  if (ind_datServ < cx_mcbase_NUM_MAX_SERVICIOS && id_programa >= 0) {
    std::uint8_t palabras[2 + 2 + 12] = {};  // program index, the unused u16, three words
    cx_le_pon_u16(palabras, static_cast<std::uint16_t>(id_programa));
    const std::uint32_t e = entrada(ind_datServ);
    escribe(mcbase, e + cx_serv_OFF_PROGRAMA, palabras, 2);
    escribe(mcbase, e + cx_serv_OFF_PALABRAS, palabras + 4, 12);
  }
  return ind_datServ;
}

int cx_mcbase_registra_servicio(const char* nombre_servicio, int id_programa) {
  std::uint8_t* mcbase = cx_mcbase_datos();
  if (!mcbase) return cx_mcbase_NUM_MAX_SERVICIOS;
  if (!bloquea_tablero(cx_sitio_REGISTRO_SERVICIO)) return cx_mcbase_NUM_MAX_SERVICIOS;
  int ind = cx_mcbase_busca_servicio(mcbase, nombre_servicio, true, id_programa);
  cx_mutex_desbloquea(s_mutex_mcbase);
  return ind;
}

void cx_mcbase_incrementa_vivo(int id_programa) {
  if (id_programa < 0 || id_programa >= cx_mcbase_NUM_MAX_PROGRAMAS) return;
  std::uint8_t* mcbase = cx_mcbase_datos();
  if (!mcbase) return;
  if (!bloquea_tablero(cx_sitio_VIVO)) return;
  const std::uint32_t off = cx_mcbase_OFF_PROGRAMAS +
                            cx_mcbase_TAM_PROGRAMA * static_cast<std::uint32_t>(id_programa) +
                            cx_prog_OFF_VIVO;
  std::uint8_t vivo[4];
  if (lee(mcbase, off, vivo, sizeof vivo)) pon_u32(mcbase, off, cx_le_u32(vivo) + 1);
  cx_mutex_desbloquea(s_mutex_mcbase);
}

bool cx_mcbase_notifica(std::uint32_t tipo, std::uint32_t flag, const char* nombre_servicio,
                        std::uint32_t a, std::uint32_t b) {
  std::uint8_t* mcbase = cx_mcbase_datos();
  if (!mcbase) return false;
  if (!bloquea_tablero(cx_sitio_NOTIFICACION)) return false;
  Cabecera c;
  const bool leida = lee_cabecera(mcbase, &c);
  const bool es_valida = leida && valida(c);
  int ind = cx_mcbase_NUM_MAX_SERVICIOS;
  if (leida && tipo == cx_notif_SERVICIO_ACTIVADO && flag == 0)
    ind = cx_mcbase_busca_servicio(mcbase, nombre_servicio, true, -1);
  else if (es_valida)
    ind = cx_mcbase_busca_servicio(mcbase, nombre_servicio, false, -1);
  bool lleno = false;
  std::uint32_t s = 0;
  if (es_valida && ind < cx_mcbase_NUM_MAX_SERVICIOS) {
    s = cx_le_u32(c.b + cx_mcbase_OFF_SIGUIENTE_SLOT);
    // Slot 0 would overlap the board's header: a word the owner left out of
    // range starts the ring again at 1.
    if (s < 1 || s >= cx_mcbase_NUM_SLOTS) s = 1;
    std::uint32_t siguiente = s + 1 == cx_mcbase_NUM_SLOTS ? 1 : s + 1;
    std::uint8_t slot[cx_mcbase_TAM_SLOT];
    cx_le_pon_u32(slot + cx_slot_OFF_SERVICIO, static_cast<std::uint32_t>(ind));
    cx_le_pon_u32(slot + cx_slot_OFF_A, a);
    cx_le_pon_u32(slot + cx_slot_OFF_B, b);
    cx_le_pon_u32(slot + cx_slot_OFF_FLAG, flag);
    cx_le_pon_u32(slot + cx_slot_OFF_TIPO, tipo);
    cx_le_pon_u16(slot + cx_slot_OFF_LLENO, 1);
    lleno = pon_u32(mcbase, cx_mcbase_OFF_SIGUIENTE_SLOT, siguiente) &&
            escribe(mcbase, cx_mcbase_OFF_SLOTS + cx_mcbase_TAM_SLOT * s, slot, sizeof slot);
  }
  std::uint32_t dueno = leida ? cx_le_u32(c.b + cx_mcbase_OFF_HWND_DUENO) : 0;
  std::uint32_t msg = leida ? cx_le_u32(c.b + cx_mcbase_OFF_MSG_DUENO) : 0;
  cx_mutex_desbloquea(s_mutex_mcbase);
  if (lleno && dueno != 0) plat::post_message(dueno, msg, 0, static_cast<plat::LParam>(s));
  return lleno;
}

bool cx_mcbase_inicializa_dueno(std::uint32_t hwnd_dueno, std::uint32_t msg_dueno) {
  std::uint8_t* mcbase = cx_mcbase_datos();
  if (!mcbase) return false;
  if (!bloquea_tablero(cx_sitio_MCBASE_VALIDA)) return false;
  const bool hecho = pon_u16(mcbase, cx_mcbase_OFF_TAM, cx_mcbase_TAM) &&
                     pon_u16(mcbase, cx_mcbase_OFF_VERSION, cx_mcbase_VERSION) &&
                     pon_u32(mcbase, cx_mcbase_OFF_HWND_DUENO, hwnd_dueno) &&
                     pon_u32(mcbase, cx_mcbase_OFF_MSG_DUENO, msg_dueno) &&
                     pon_u32(mcbase, cx_mcbase_OFF_SIGUIENTE_SLOT, 1);
  cx_mutex_desbloquea(s_mutex_mcbase);
  return hecho;
}

bool cx_mcbase_lee_notificacion(std::uint32_t slot, bool vaciar, cx_mcbase_notificacion_t* notif) {
  if (slot < 1 || slot >= cx_mcbase_NUM_SLOTS || !notif) return false;
  std::uint8_t* mcbase = cx_mcbase_datos();
  if (!mcbase) return false;
  if (!bloquea_tablero(cx_sitio_NOTIFICACION)) return false;
  const std::uint32_t off = cx_mcbase_OFF_SLOTS + cx_mcbase_TAM_SLOT * slot;
  std::uint8_t p[cx_mcbase_TAM_SLOT];
  const bool leida = lee(mcbase, off, p, sizeof p);
  if (leida) {
    notif->ind_servicio = cx_le_u32(p + cx_slot_OFF_SERVICIO);
    notif->a = cx_le_u32(p + cx_slot_OFF_A);
    notif->b = cx_le_u32(p + cx_slot_OFF_B);
    notif->flag = cx_le_u32(p + cx_slot_OFF_FLAG);
    notif->tipo = cx_le_u32(p + cx_slot_OFF_TIPO);
    notif->lleno = cx_le_u16(p + cx_slot_OFF_LLENO);
    if (vaciar) pon_u16(mcbase, off + cx_slot_OFF_LLENO, 0);
  }
  cx_mutex_desbloquea(s_mutex_mcbase);
  return leida;
}

// Fuzz target: the shared blocks a peer can write, read as this library
// reads them. The first byte chooses the block, the rest is its content:
//   0  a command data block (its size header and bytes), opened, copied out
//      and read as a container;
//   1  the command board's data, then the program and service registration,
//      the alive count, a notification and the reading of a slot;
//   2  a service block's data, then its initialisation, a block number
//      taken from its counter and an output published through it.
// Nothing may read or write outside a block, whatever its words say.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "com32x64/cx_bytes.h"
#include "com32x64/cx_comdat.h"
#include "com32x64/cx_mcbase.h"
#include "com32x64/cx_mcserv.h"
#include "com32x64/cx_mem.h"
#include "com32x64/cx_mutex.h"
#include "com32x64/cx_reg.h"
#include "com32x64/cx_shared.h"
#include "platform/env.h"
#include "platform/message_box.h"
#include "platform/process.h"

namespace {

constexpr char kServicio[] = "F";
constexpr std::uint32_t kBloque = 100;

// A namespace of the fuzzing process's own, and assertion boxes kept
// quiet.
void prepara() {
  static bool hecho = false;
  if (hecho) return;
  hecho = true;
  const auto dir = std::filesystem::temp_directory_path() /
                   ("tt_fuzz_bloques_" + std::to_string(plat::process_id()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  std::filesystem::permissions(dir, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::replace);
  plat::set_env("TT_OBJECT_DIR", dir.string());
  plat::record_message_boxes(true);
  static const std::filesystem::path s_dir = dir;
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(s_dir, ec);
  });
}

// Copies as much of `datos` as fits into the data of `shared`.
void llena(cx_shared_t* shared, const std::uint8_t* datos, std::size_t tam) {
  std::uint8_t* d = cx_shared_datos(shared);
  std::uint32_t cabe = cx_shared_tam_datos(shared);
  if (d) std::memcpy(d, datos, tam < cabe ? tam : cabe);
}

void bloque_de_datos(const std::uint8_t* datos, std::size_t tam) {
  char* nombre = cx_mcserv_nombre_comdat(kServicio, kBloque);
  const std::uint32_t tam_seg = tam > 4 ? static_cast<std::uint32_t>(tam - 4) : 1;
  int ya = FALSO;
  cx_shared_t* escrito = cx_shared_crea(nombre, "bloqueMC", tam_seg, &ya);
  if (escrito) {
    // The whole segment, size header included, is the peer's.
    std::uint32_t n = tam < tam_seg + 4u ? static_cast<std::uint32_t>(tam) : tam_seg + 4u;
    std::memcpy(escrito->sharedmem, datos, n);
    cx_shared_t* leido = cx_shared_abre_existente(nombre);
    std::uint32_t copiado = 0;
    std::uint8_t* copia = leido ? cx_shared_copia_datos(leido, &copiado) : nullptr;
    cx_comdat_t* c = cx_comdat_crea_para_leer(kServicio, kBloque, &leido, copia, copiado);
    if (c) {
      for (std::uint32_t i = 0; i <= cx_comdat_num_valores(c) && i < 64; ++i) {
        std::uint32_t l = 0;
        (void)cx_comdat_lee_long(c, i);
        (void)cx_comdat_lee_buffer(c, i, &l);
        (void)cx_comdat_lee_cadena(c, i);
      }
      cx_comdat_destruye(&c);
    }  // the container took the copy over, made or not
    if (leido) cx_shared_destruye(&leido);
    cx_shared_destruye(&escrito);
  }
  i_free(&nombre);
}

void tablero(const std::uint8_t* datos, std::size_t tam) {
  std::uint8_t* mcbase = cx_mcbase_datos();
  if (!mcbase) return;
  std::memset(mcbase, 0, cx_mcbase_TAM);
  std::memcpy(mcbase, datos, tam < cx_mcbase_TAM ? tam : cx_mcbase_TAM);
  (void)cx_mcbase_es_valida();
  int id = cx_mcbase_registra_programa("parabrig", 0x10010u);
  (void)cx_mcbase_registra_servicio(kServicio, id);
  cx_mcbase_incrementa_vivo(id);
  (void)cx_mcbase_notifica(cx_notif_SALIDA_CREADA, 0, kServicio, 204, kBloque);
  cx_mcbase_notificacion_t n{};
  (void)cx_mcbase_lee_notificacion(cx_le_u32(mcbase + cx_mcbase_OFF_SIGUIENTE_SLOT), true, &n);
}

void bloque_de_servicio(const std::uint8_t* datos, std::size_t tam) {
  char* nombre = cx_mcserv_nombre_bloque(kServicio);
  char* nombre_mutex = cx_mcserv_nombre_mutex(kServicio);
  cx_mutex_t* mutex = cx_mutex_crea(nombre_mutex);
  int ya = FALSO;
  cx_shared_t* shared = cx_shared_crea(nombre, "cx_mcserv_t", cx_mcserv_TAM, &ya);
  if (shared) {
    llena(shared, datos, tam);
    cx_shared_t* inicial = cx_mcserv_inicializa(kServicio, mutex);
    if (std::uint8_t* mcserv = cx_shared_datos(inicial)) {
      llena(inicial, datos, tam);  // what a peer writes after the start
      cx_mcserv_activa(mcserv, mutex, 0x10010u, 0xC000u);
      (void)cx_mcserv_toma_numero_bloque(mcserv);
      cx_comdat_t* salida = cx_comdat_crea_para_grabar(kServicio);
      cx_comdat_graba_long(salida, "resultado", 1);
      (void)cx_reg_publica_salida(salida);
      cx_comdat_destruye(&salida);
    }
    if (inicial) cx_shared_destruye(&inicial);
    cx_shared_destruye(&shared);
  }
  cx_mutex_cierra(&mutex);
  i_free(&nombre_mutex);
  i_free(&nombre);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > (1u << 16)) return 0;
  prepara();
  switch (data[0] % 3) {
    case 0: bloque_de_datos(data + 1, size - 1); break;
    case 1: tablero(data + 1, size - 1); break;
    default: bloque_de_servicio(data + 1, size - 1); break;
  }
  (void)plat::take_recorded_message_boxes();
  return 0;
}

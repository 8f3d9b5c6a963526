// Helper program of the com32x64 tests.
//
//   cx_prueba servidor SERVICE   a server of SERVICE on com32x64 with a test
//                                handler (below); ends with its loop's code
//   cx_prueba heap               a few heap and container calls, for the
//                                trace tests (trace on standard error)
//
// Handler: 100 quits (OK); 500 echoes its inputs ("eco_long" = long + 1,
// "eco_texto", "eco_buffer") after "num_entradas" (-1 without an input
// container), "dato_usuario" and "hwnd_servidor"; 501 finishes without
// output; 502 answers CANCELADO untouched; others answer ERROR.
#include <cstdio>
#include <cstring>
#include <string>

#include "com32x64/cx_comdat.h"
#include "com32x64/cx_mem.h"
#include "com32x64/cx_reg.h"
#include "platform/window.h"

namespace {

// Runs either a small test server or a short series of heap calls, chosen on the command line. In
// server mode a window and its service are registered first, then the message loop dispatches
// until a quit message arrives. Requests reach manejador, which finishes most known commands
// through termina: it hands over an output container if there is one, publishes it and sets the
// command's result. Exit codes tell the failures apart: 2 without a window, 3 when registration
// fails, 99 for wrong arguments.
std::int32_t termina(const char* svc, std::uint32_t cmd, comdat_EntSal* entsal, cx_comdat_t* salida) {
  std::uint32_t bloque = 0;
  if (salida) {
    // The container passes to the caller through entsal and is not destroyed here. Without one,
    // the block number stays 0, which stands for no output.
    entsal->opc_comdat_salida = salida;
    bloque = cx_reg_publica_salida(salida);
  }
  return cx_reg_set_salida_comando(svc, cmd, bloque) ? cx_resultado::OK : cx_resultado::ERROR;
}

std::int32_t manejador(const char* svc, std::uint32_t cmd, comdat_EntSal* entsal, void* datos) {
  // Checks that the pointer given at registration comes back with each call. It must point to a
  // zero-terminated text.
  if (std::strcmp(static_cast<const char*>(datos), "contexto") != 0) return cx_resultado::ERROR;
  switch (cmd) {
    case 100:
      // Ends the loop in servidor, so the process exits with 0 after this command.
      plat::post_quit_message(0);
      return cx_resultado::OK;
    case 500: {
      cx_comdat_t* salida = cx_comdat_crea_para_grabar(svc);
      cx_comdat_t* e = entsal->comdat_entrada;
      // -1 tells a missing container from one that is present but holds 0 values.
      cx_comdat_graba_long(salida, "num_entradas", e ? static_cast<std::int32_t>(cx_comdat_num_valores(e)) : -1);
      cx_comdat_graba_long(salida, "dato_usuario", static_cast<std::int32_t>(entsal->dato_usuario));
      cx_comdat_graba_long(salida, "hwnd_servidor", static_cast<std::int32_t>(entsal->hwnd_servidor));
      // A null input container skips the loop, and the reply then holds just the three values
      // above.
      for (std::uint32_t i = 0; e && i < cx_comdat_num_valores(e); ++i) {
        switch (cx_comdat_tipo_valor(e, i)) {
          case com32x64_tipoDato_long:
            // Adding 1 proves that the value was read and written again: 41 comes back as 42.
            cx_comdat_graba_long(salida, "eco_long", cx_comdat_lee_long(e, i) + 1);
            break;
          case com32x64_tipoDato_cadena:
            // A null text is written as null, so it stays different from an empty one.
            cx_comdat_graba_cadena(salida, "eco_texto", cx_comdat_lee_cadena(e, i));
            break;
          case com32x64_tipoDato_buffer: {
            std::uint32_t n = 0;
            const std::uint8_t* b = cx_comdat_lee_buffer(e, i, &n);
            cx_comdat_graba_buffer(salida, "eco_buffer", b, n);
            break;
          }
          default: break;
        }
      }
      return termina(svc, cmd, entsal, salida);
    }
    case 501: return termina(svc, cmd, entsal, nullptr);
    // Returns without termina, so no output is published and no command result is set.
    case 502: return cx_resultado::CANCELADO;
    default: return cx_resultado::ERROR;
  }
}

plat::LResult ventana(plat::WindowHandle h, std::uint32_t m, plat::WParam w, plat::LParam l) {
  if (m == plat::WM_DESTROY) {
    plat::post_quit_message(0);
    return 0;
  }
  return plat::def_window_proc(h, m, w, l);
}

int servidor(const char* svc) {
  // Registration receives this pointer and manejador gets it back as datos on later calls, so it
  // has to live as long as the service; static storage ensures that.
  static char contexto[] = "contexto";
  plat::register_window_class("CX_PRUEBA", ventana);
  plat::WindowHandle h = plat::create_window("CX_PRUEBA", "cx_prueba");
  if (!h) return 2;
  if (!cx_reg_registra_servicio(h, svc, 1, contexto, manejador)) return 3;
  cx_reg_inicia_servicios();
  plat::show_window(h, false);
  plat::Message msg;
  while (plat::get_message(msg)) {
    plat::translate_message(msg);
    plat::dispatch_message(msg);
  }
  // The code is the one given to post_quit_message, which is 0 in both places that call it.
  return static_cast<int>(msg.wparam);
}

int heap() {
  char* texto = cx_mem_copia_cadena("abc");
  cx_mem_concatena(&texto, "def");
  void* p = i_malloc(16);
  // The block grows from 16 to 40 bytes and may move, so the returned pointer replaces the old
  // one. The trace test searches for both sizes.
  p = i_realloc(p, 40);
  i_free(&p);
  i_free(&texto);
  cx_comdat_t* c = cx_comdat_crea_para_grabar("S");
  cx_comdat_graba_long(c, "resultado", 1);
  cx_comdat_destruye(&c);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "servidor") return servidor(argv[2]);
  if (argc == 2 && std::string(argv[1]) == "heap") return heap();
  return 99;
}

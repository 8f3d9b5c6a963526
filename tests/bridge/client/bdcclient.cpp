// bdcclient: starts parabrig on a parametric library, holds a conversation
// of numbered commands with its service and prints every answer.
//
//   bdcclient LIBRARY SERVICE -- CMD ARG... -- CMD ARG... ...
//
// Each ARG is L:<int>, T:<text>, B:<int>,<int>,... or $name (an output of
// an earlier command). For each command it prints "cmd <n> -> <result>" and
// one line "  <name> = <value>" per output value; at the end it stops the
// server (control command 1) unless the conversation did, and prints
// "parabrig exit <code>".
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "cliente.h"
#include "conversacion.h"
#include "platform/window.h"

namespace {

constexpr unsigned kEsperaFinMs = 10000;

int falla(const std::string& texto) {
  std::fprintf(stderr, "bdcclient: %s\n", texto.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  bdcc::Conversacion conv;
  std::string error;
  if (!bdcc::lee_conversacion(args, &conv, &error)) {
    std::fprintf(stderr, "bdcclient: %s\n", error.c_str());
    if (error.rfind("usage:", 0) != 0)
      std::fprintf(stderr, "usage: bdcclient LIBRARY SERVICE -- CMD ARG... -- CMD ARG... ...\n");
    return 2;
  }
  const std::string parabrig = bdcc::busca_parabrig();
  if (parabrig.empty()) return falla("cannot find parabrig (set PARABRIG to its path)");

  bdcc::Cliente cliente;
  if (!cliente.abre(&error)) return falla(error);
  if (!cliente.arranca(parabrig, conv.libreria, conv.servicio, &error))
    return falla(error + " (parabrig: " + parabrig + "; it ends silently when it cannot load " +
                 conv.libreria + " or find its Bdc functions)");

  std::map<std::string, bdcc::Valor> salidas;  // latest output of each name
  bool parado = false;
  int rc = 0;
  for (const bdcc::Paso& paso : conv.pasos) {
    if (parado) {
      rc = falla("the server has stopped; command " + std::to_string(paso.cmd) + " not sent");
      break;
    }
    std::vector<bdcc::Valor> entrada;
    if (!bdcc::resuelve(paso, salidas, &entrada, &error)) {
      rc = falla("command " + std::to_string(paso.cmd) + ": " + error);
      break;
    }
    const bdcc::Respuesta r = cliente.comando(static_cast<std::uint32_t>(paso.cmd), entrada);
    if (r.resultado < 0) {
      rc = falla("command " + std::to_string(paso.cmd) + ": " + r.error);
      parado = !plat::is_window(cliente.hwnd_servidor());
      break;
    }
    std::printf("cmd %d -> %s\n", paso.cmd, bdcc::nombre_resultado(r.resultado).c_str());
    std::map<std::string, bdcc::Valor> estas;
    for (const bdcc::Valor& v : r.salidas) {
      std::printf("  %s = %s\n", v.nombre.c_str(), bdcc::muestra(v).c_str());
      estas.emplace(v.nombre, v);  // the first of two values with one name
    }
    for (auto& [nombre, v] : estas) salidas[nombre] = v;
    std::fflush(stdout);
    if (!r.error.empty()) rc = falla("command " + std::to_string(paso.cmd) + ": " + r.error);
    if (paso.cmd == 1 || paso.cmd == 100) parado = true;
  }

  if (!parado && plat::is_window(cliente.hwnd_servidor())) cliente.comando(1, {});
  int codigo = 0;
  if (!cliente.espera_fin(kEsperaFinMs, &codigo)) {
    cliente.mata_servidor();
    return falla("parabrig did not end within " + std::to_string(kEsperaFinMs / 1000) + " s");
  }
  std::printf("parabrig exit %d\n", codigo);
  return rc;
}

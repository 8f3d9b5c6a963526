// druvhost_servidor: serves a folder on 127.0.0.1 for trying the download
// manager by hand.
//   druvhost_servidor <folder> [--port N] [--cut <path>=<bytes>]...
// Prints the address it serves on, then serves until Ctrl-C.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/interrupt.h"
#include "platform/time.h"
#include "servidor_prueba.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <folder> [--port N] [--cut <path>=<bytes>]...\n", argv[0]);
    return 2;
  }
  druvhost::ServidorPrueba servidor(argv[1]);
  std::uint16_t puerto = 0;
  for (int i = 2; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--port" && i + 1 < argc) {
      long p = std::strtol(argv[++i], nullptr, 10);
      if (p < 0 || p > 65535) {
        std::fprintf(stderr, "bad port %s\n", argv[i]);
        return 2;
      }
      puerto = static_cast<std::uint16_t>(p);
    } else if (a == "--cut" && i + 1 < argc) {
      std::string c = argv[++i];
      std::size_t igual = c.rfind('=');
      if (igual == std::string::npos || c.empty() || c[0] != '/') {
        std::fprintf(stderr, "bad --cut %s (expected /path=bytes)\n", c.c_str());
        return 2;
      }
      servidor.corta_tras(c.substr(0, igual), std::strtoul(c.c_str() + igual + 1, nullptr, 10));
    } else {
      std::fprintf(stderr, "unknown argument %s\n", a.c_str());
      return 2;
    }
  }
  std::string error;
  if (!servidor.arranca(&error, puerto)) {
    std::fprintf(stderr, "cannot listen: %s\n", error.c_str());
    return 1;
  }
  plat::install_interrupt_handler();
  std::printf("serving %s on %s/\n", argv[1], servidor.url().c_str());
  std::fflush(stdout);
  while (!plat::interrupt_requested()) plat::sleep_ms(100);
  servidor.para();
  return 0;
}

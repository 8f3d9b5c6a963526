// Load on the bridge: one client sends N commands in a row (a repeating mix
// of commands without input, with input, and a concept read, calculated,
// priced and closed) and checks every answer. Prints commands per second
// and the memory and open objects of both processes after a warm-up and at
// the end; fails when an answer is wrong or either process grew.
//
//   bench_bridge PARABRIG LIBRARY [COMMANDS]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "cliente.h"
#include "platform/env.h"
#include "platform/process.h"

namespace fs = std::filesystem;
using bdcc::Valor;

namespace {

struct Huella {
  long rss_kb = 0;
  long fds = 0;
};

Huella huella(unsigned long pid) {
  Huella h;
  std::ifstream st("/proc/" + std::to_string(pid) + "/status");
  for (std::string l; std::getline(st, l);)
    if (l.rfind("VmRSS:", 0) == 0) h.rss_kb = std::atol(l.c_str() + 6);
  std::error_code ec;
  for (auto it = fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec);
       !ec && it != fs::directory_iterator(); it.increment(ec))
    ++h.fds;
  return h;
}

long objetos(const std::string& dir) {
  long n = 0;
  std::error_code ec;
  for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator();
       it.increment(ec))
    ++n;
  return n;
}

bool es(const bdcc::Respuesta& r, std::size_t i, const std::string& esperado) {
  return r.resultado == 1 && r.salidas.size() > i && bdcc::muestra(r.salidas[i]) == esperado;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: bench_bridge PARABRIG LIBRARY [COMMANDS]\n");
    return 2;
  }
  const long total = argc > 3 ? std::atol(argv[3]) : 100000;
  // A namespace of its own, on tmpfs like the default one where there is one.
  std::error_code ec;
  const fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
  const fs::path ns = base / ("tt_bench_bridge_" + std::to_string(plat::process_id()));
  fs::remove_all(ns);
  fs::create_directories(ns);
  fs::permissions(ns, fs::perms::owner_all, fs::perm_options::replace);
  plat::set_env("TT_OBJECT_DIR", ns.string());

  bdcc::Cliente cli;
  std::string err;
  if (!cli.abre(&err) || !cli.arranca(argv[1], argv[2], "bench", &err)) {
    std::fprintf(stderr, "bench_bridge: %s\n", err.c_str());
    return 1;
  }
  long hechos = 0, malos = 0;
  Huella s0, c0;
  long o0 = 0;
  const long calentamiento = total / 20;
  auto inicio = std::chrono::steady_clock::now();
  while (hechos < total) {
    // One round: 6 commands.
    bool ok = es(cli.comando(204, {}), 0, "L:1252");
    ok &= es(cli.comando(207, {Valor::Long("p0", 0)}), 0, "L:3");
    const bdcc::Respuesta lee = cli.comando(212, {Valor::Cadena("p0", "ABPH.1$")});
    const std::int32_t h = lee.salidas.empty() ? 0 : lee.salidas[0].l;
    ok &= h > 0;
    ok &= es(cli.comando(219, {Valor::Long("p0", h), Valor::Enteros("p1", {0, 1, 0})}), 0, "L:1");
    ok &= es(cli.comando(226, {Valor::Long("p0", h)}), 1, "D:55.12");
    ok &= es(cli.comando(222, {Valor::Long("p0", h)}), 0, "L:1");
    hechos += 6;
    if (!ok) ++malos;
    if (hechos >= calentamiento && o0 == 0) {
      s0 = huella(cli.pid_servidor());
      c0 = huella(plat::process_id());
      o0 = objetos(ns.string());
      inicio = std::chrono::steady_clock::now();
      hechos = 0;
    }
  }
  const double seg =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
  const Huella s1 = huella(cli.pid_servidor());
  const Huella c1 = huella(plat::process_id());
  const long o1 = objetos(ns.string());
  cli.comando(1, {});
  int codigo = -1;
  cli.espera_fin(10000, &codigo);
  cli.destruye_ventana();

  std::printf("commands: %ld in %.2f s: %.0f commands/s (wrong rounds: %ld)\n", hechos, seg,
              hechos / seg, malos);
  std::printf("parabrig: rss %ld -> %ld kB, open files %ld -> %ld\n", s0.rss_kb, s1.rss_kb,
              s0.fds, s1.fds);
  std::printf("client:   rss %ld -> %ld kB, open files %ld -> %ld\n", c0.rss_kb, c1.rss_kb,
              c0.fds, c1.fds);
  std::printf("namespace objects: %ld -> %ld; parabrig exit %d\n", o0, o1, codigo);
  fs::remove_all(ns);
  // Growth beyond a page or two of allocator slack counts as a leak.
  const bool crece = s1.rss_kb > s0.rss_kb + 256 || c1.rss_kb > c0.rss_kb + 256 ||
                     s1.fds > s0.fds || c1.fds > c0.fds || o1 > o0;
  if (malos || crece || codigo != 1) {
    std::fprintf(stderr, "bench_bridge: %s\n", malos ? "wrong answers" : crece ? "growth" : "bad exit");
    return 1;
  }
  return 0;
}

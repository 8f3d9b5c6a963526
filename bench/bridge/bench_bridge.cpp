// The bridge's speed against the machine's floor, in one run:
//   (a) a futex ping-pong between this 64-bit process and the 32-bit peer
//       program of the platform tests: the cost of one wake-up each way;
//   (b) the round trip of a small command (204) and of a command whose input
//       container holds 100 values, and their ratio to (a);
//   (c) a long conversation of a repeating mix of commands, every answer
//       checked, with the memory and open objects of both processes after a
//       warm-up and at the end (growth fails the run);
//   (d) 1, 2, 4 and 8 client/server pairs at once in one namespace (each
//       pair a client process of its own), total commands per second and
//       its growth over one pair.
//
//   bench_bridge PARABRIG LIBRARY PEER32 [COMMANDS]
//   bench_bridge --pair PARABRIG LIBRARY SERVICE GO-FILE MILLISECONDS
//       (one pair of (d): waits for GO-FILE, then prints its command count)
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "cliente.h"
#include "platform/env.h"
#include "platform/futex.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/shared_memory.h"
#include "platform/time.h"

namespace fs = std::filesystem;
using bdcc::Valor;
using Reloj = std::chrono::steady_clock;

namespace {

constexpr int kPingPongRounds = 20000;
constexpr int kRoundTrips = 5000;
constexpr int kValoresGrandes = 100;
constexpr unsigned kPairMs = 3000;
constexpr int kPairCounts[] = {1, 2, 4, 8};

double micros(Reloj::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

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

// A namespace of its own, on tmpfs like the default one where there is one.
fs::path espacio_propio(const std::string& etiqueta) {
  std::error_code ec;
  const fs::path base =
      fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
  const fs::path ns = base / ("tt_bench_bridge_" + etiqueta + std::to_string(plat::process_id()));
  fs::remove_all(ns);
  fs::create_directories(ns);
  fs::permissions(ns, fs::perms::owner_all, fs::perm_options::replace);
  plat::set_env("TT_OBJECT_DIR", ns.string());
  return ns;
}

// (a): microseconds per round trip of a futex ping-pong with the peer.
double ping_pong(const std::string& peer, const fs::path& scratch) {
  const std::string ready = (scratch / "pp.ready").string();
  plat::MappingStatus st;
  plat::FileMappingHandle h = plat::create_file_mapping("bench_pingpong", 8, &st);
  auto* word = h ? static_cast<std::uint32_t*>(plat::map_view(h)) : nullptr;
  if (!word) return -1;
  std::atomic_ref<std::uint32_t> w(*word);
  w.store(0);
  plat::ChildProcess hijo = plat::start_child(peer, {peer, "pingpong", "bench_pingpong", ready});
  for (int i = 0; i < 1000 && !plat::file_exists(ready); ++i) plat::sleep_ms(5);
  double us = -1;
  if (hijo.started && plat::file_exists(ready)) {
    std::uint32_t v = 0;
    auto inicio = Reloj::now();
    for (int i = 0; i < kPingPongRounds; ++i) {
      w.store(++v);  // odd: the peer's turn
      plat::futex_wake(word, 1);
      while (w.load() == v) plat::futex_wait(word, v, 1000);
      v = w.load();
    }
    us = micros(Reloj::now() - inicio) / kPingPongRounds;
  }
  w.store(0xFFFFFFFFu);
  plat::futex_wake(word, 1);
  if (hijo.started && !plat::wait_child(hijo, 5000)) {
    plat::kill_child(hijo);
    plat::wait_child(hijo, 5000);
  }
  plat::unmap_view(word);
  plat::close_file_mapping(h);
  return us;
}

// (b): microseconds per round trip of one command, after a warm-up.
double ida_y_vuelta(bdcc::Cliente& cli, std::uint32_t cmd, const std::vector<Valor>& entrada,
                    const std::string& esperado, bool* ok) {
  for (int i = 0; i < kRoundTrips / 10; ++i) cli.comando(cmd, entrada);
  auto inicio = Reloj::now();
  for (int i = 0; i < kRoundTrips; ++i)
    if (!es(cli.comando(cmd, entrada), 0, esperado)) *ok = false;
  return micros(Reloj::now() - inicio) / kRoundTrips;
}

// One round of (c) and (d): six commands, true when every answer is right.
bool ronda(bdcc::Cliente& cli) {
  bool ok = es(cli.comando(204, {}), 0, "L:1252");
  ok &= es(cli.comando(207, {Valor::Long("p0", 0)}), 0, "L:3");
  const bdcc::Respuesta lee = cli.comando(212, {Valor::Cadena("p0", "ABPH.1$")});
  const std::int32_t h = lee.salidas.empty() ? 0 : lee.salidas[0].l;
  ok &= h > 0;
  ok &= es(cli.comando(219, {Valor::Long("p0", h), Valor::Enteros("p1", {0, 1, 0})}), 0, "L:1");
  ok &= es(cli.comando(226, {Valor::Long("p0", h)}), 1, "D:55.12");
  ok &= es(cli.comando(222, {Valor::Long("p0", h)}), 0, "L:1");
  return ok;
}

void para(bdcc::Cliente& cli) {
  cli.comando(1, {});
  int codigo = -1;
  if (!cli.espera_fin(10000, &codigo)) cli.mata_servidor();
  cli.destruye_ventana();
}

// (c): false when an answer was wrong or a process grew.
bool carga(bdcc::Cliente& cli, const std::string& ns, long total) {
  long hechos = 0, malos = 0;
  Huella s0, c0;
  long o0 = 0;
  const long calentamiento = total / 20;
  auto inicio = Reloj::now();
  while (hechos < total) {
    if (!ronda(cli)) ++malos;
    hechos += 6;
    if (hechos >= calentamiento && o0 == 0) {
      s0 = huella(cli.pid_servidor());
      c0 = huella(plat::process_id());
      o0 = objetos(ns);
      inicio = Reloj::now();
      hechos = 0;
    }
  }
  const double seg = std::chrono::duration<double>(Reloj::now() - inicio).count();
  const Huella s1 = huella(cli.pid_servidor());
  const Huella c1 = huella(plat::process_id());
  const long o1 = objetos(ns);
  std::printf("(c) %ld commands in %.2f s: %.0f commands/s (wrong rounds: %ld)\n", hechos, seg,
              hechos / seg, malos);
  std::printf("    parabrig: rss %ld -> %ld kB, open files %ld -> %ld\n", s0.rss_kb, s1.rss_kb,
              s0.fds, s1.fds);
  std::printf("    client:   rss %ld -> %ld kB, open files %ld -> %ld\n", c0.rss_kb, c1.rss_kb,
              c0.fds, c1.fds);
  std::printf("    namespace objects: %ld -> %ld\n", o0, o1);
  // Growth beyond a page or two of allocator slack counts as a leak.
  const bool crece = s1.rss_kb > s0.rss_kb + 256 || c1.rss_kb > c0.rss_kb + 256 ||
                     s1.fds > s0.fds || c1.fds > c0.fds || o1 > o0;
  if (crece) std::fprintf(stderr, "bench_bridge: a process or the namespace grew\n");
  if (malos) std::fprintf(stderr, "bench_bridge: wrong answers\n");
  return !crece && malos == 0;
}

// One pair of (d), run as a process of its own.
int una_pareja(const std::string& parabrig, const std::string& lib, const std::string& servicio,
               const std::string& go, unsigned ms) {
  bdcc::Cliente cli;
  std::string err;
  if (!cli.abre(&err) || !cli.arranca(parabrig, lib, servicio, &err)) {
    std::fprintf(stderr, "bench_bridge: %s\n", err.c_str());
    return 1;
  }
  while (!plat::file_exists(go)) plat::sleep_ms(1);
  long hechos = 0, malos = 0;
  const auto fin = Reloj::now() + std::chrono::milliseconds(ms);
  while (Reloj::now() < fin) {
    if (!ronda(cli)) ++malos;
    hechos += 6;
  }
  para(cli);
  std::printf("%ld %ld\n", hechos, malos);
  return malos ? 1 : 0;
}

// (d): total commands per second of `n` pairs at once. `ns` is a scratch
// folder beside the namespace (which holds named objects only).
double parejas(const std::string& yo, const std::string& parabrig, const std::string& lib,
               const fs::path& ns, int n, bool* ok) {
  const std::string go = (ns / ("go" + std::to_string(n))).string();
  std::vector<plat::ChildProcess> hijos;
  std::vector<std::string> salidas;
  for (int i = 0; i < n; ++i) {
    salidas.push_back((ns / ("pair" + std::to_string(n) + "_" + std::to_string(i) + ".out")).string());
    hijos.push_back(plat::start_child(yo, {yo, "--pair", parabrig, lib, "pair" + std::to_string(i), go,
                                           std::to_string(kPairMs)},
                                      {salidas.back(), ""}));
  }
  plat::sleep_ms(1500);  // every server up and its service offered
  std::ofstream(go) << "go\n";
  long total = 0;
  for (int i = 0; i < n; ++i) {
    if (!plat::wait_child(hijos[i], kPairMs + 30000)) {
      plat::kill_child(hijos[i]);
      plat::wait_child(hijos[i], 5000);
      *ok = false;
      continue;
    }
    if (hijos[i].exit_status != 0) *ok = false;
    std::ifstream in(salidas[i]);
    long hechos = 0, malos = 0;
    in >> hechos >> malos;
    total += hechos;
  }
  return total / (kPairMs / 1000.0);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 7 && std::string(argv[1]) == "--pair")
    return una_pareja(argv[2], argv[3], argv[4], argv[5],
                      static_cast<unsigned>(std::strtoul(argv[6], nullptr, 10)));
  if (argc < 4) {
    std::fprintf(stderr, "usage: bench_bridge PARABRIG LIBRARY PEER32 [COMMANDS]\n");
    return 2;
  }
  const std::string parabrig = argv[1], lib = argv[2], peer = argv[3];
  const long total = argc > 4 ? std::atol(argv[4]) : 100000;
  const fs::path ns = espacio_propio("");
  const fs::path scratch = ns.string() + "_scratch";
  fs::create_directories(scratch);
  bool ok = true;

  const double a = ping_pong(peer, scratch);
  std::printf("(a) futex ping-pong, 64-bit <-> 32-bit: %.2f us per round trip\n", a);
  if (a <= 0) ok = false;

  bdcc::Cliente cli;
  std::string err;
  if (!cli.abre(&err) || !cli.arranca(parabrig, lib, "bench", &err)) {
    std::fprintf(stderr, "bench_bridge: %s\n", err.c_str());
    return 1;
  }
  const double b1 = ida_y_vuelta(cli, 204, {}, "L:1252", &ok);
  std::vector<Valor> grande;
  grande.push_back(Valor::Long("p0", 0));
  for (int i = 1; i < kValoresGrandes; ++i) grande.push_back(Valor::Long("p" + std::to_string(i), i));
  const double b2 = ida_y_vuelta(cli, 207, grande, "L:3", &ok);
  std::printf("(b) round trip: command 204 %.2f us (%.1f x (a)); %d-value input %.2f us (%.1f x (a))\n",
              b1, b1 / a, kValoresGrandes, b2, b2 / a);

  ok &= carga(cli, ns.string(), total);
  para(cli);

  double uno = 0;
  std::printf("(d) pairs at once (%u s each):", kPairMs / 1000);
  for (int n : kPairCounts) {
    const double t = parejas(plat::self_path(), parabrig, lib, scratch, n, &ok);
    if (n == 1) uno = t;
    std::printf(" %d: %.0f/s (x%.2f)", n, t, uno > 0 ? t / uno : 0.0);
    std::fflush(stdout);
  }
  std::printf("\n    cores available: %u\n", std::thread::hardware_concurrency());
  fs::remove_all(ns);
  fs::remove_all(scratch);
  if (!ok) std::fprintf(stderr, "bench_bridge: a run failed\n");
  return ok ? 0 : 1;
}

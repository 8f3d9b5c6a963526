// arbro at scale: writes usage records for 50 000 functions with 500 000
// distinct calls between them, lets the real skern2 build the .hie file
// from them (once), then times with Google Benchmark what a user waits for:
// reading the file, the first screen of the interactive tree, the first
// screen of the text tree, the whole text tree, the web page, and the real
// program printing its first screen.
//
//   arbro_bench [--symbols=N] [--calls=N] [benchmark options]
//
// skern, skern2 and arbro are taken from the benchmark's own directory;
// the files go to arbro_bench.d in the working folder.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include "hie_reader.h"
#include "html.h"
#include "platform/env.h"
#include "platform/file.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "tree.h"
#include "tree_view.h"

namespace {

constexpr int kScreenRows = 50;
std::uint32_t g_symbols = 50000;
std::uint32_t g_calls_per_function = 10;
std::string g_dir, g_hie, g_bin;

void put_record(std::FILE* f, unsigned kind, unsigned line, std::uint32_t number, const std::string* text) {
  std::uint16_t code = static_cast<std::uint16_t>(kind | (text ? 0x8000 : 0));
  unsigned char h[8] = {static_cast<unsigned char>(code), static_cast<unsigned char>(code >> 8),
                        static_cast<unsigned char>(line), static_cast<unsigned char>(line >> 8),
                        static_cast<unsigned char>(number), static_cast<unsigned char>(number >> 8),
                        static_cast<unsigned char>(number >> 16), static_cast<unsigned char>(number >> 24)};
  std::fwrite(h, 1, sizeof h, f);
  if (text) std::fwrite(text->c_str(), 1, text->size() + 1, f);
}

// Function 1 is main; every function calls `calls` distinct others.
bool write_records(const std::string& path) {
  std::FILE* f = plat::open_file(path, plat::OpenMode::WriteBinary);
  if (!f) return false;
  std::fputc(0xC0, f);
  std::fputc(0xFF, f);
  std::string module = "big.c";
  put_record(f, 1, 1, 0, &module);
  for (std::uint32_t s = 1; s <= g_symbols; ++s) {
    std::string text = (s == 1 ? std::string("main") : "func_" + std::to_string(s)) + "#int#int a}";
    put_record(f, 16, s, s, &text);
  }
  std::mt19937 random(2026);
  std::uniform_int_distribution<std::uint32_t> pick(2, g_symbols);
  unsigned line = 1;
  for (std::uint32_t s = 1; s <= g_symbols; ++s) {
    put_record(f, 18, line++ & 0xFFFF, s, nullptr);
    std::unordered_set<std::uint32_t> called;
    while (called.size() < g_calls_per_function) {
      std::uint32_t t = pick(random);
      if (t != s && called.insert(t).second) put_record(f, 20, line & 0xFFFF, t, nullptr);
    }
    put_record(f, 19, line++ & 0xFFFF, s, nullptr);
  }
  return std::fclose(f) == 0;
}

bool build_hie() {
  g_bin = plat::directory_part(plat::self_path());
  g_dir = plat::with_trailing_separator(plat::current_directory()) + "arbro_bench.d";
  plat::make_directory(g_dir);
  if (!write_records(plat::with_trailing_separator(g_dir) + "big.xie")) return false;
  plat::set_current_directory(g_dir);
  std::FILE* how = plat::open_file("talmond.how", plat::OpenMode::WriteText);
  if (!how) return false;
  std::fputs("hierarchy = yes\n", how);
  std::fclose(how);
  plat::set_env("TMP", g_dir);
  plat::ChildProcess p = plat::start_child(g_bin + plat::program_file_name("skern"), {"skern", "-th", "-tfmain", "-xxbig"},
                                           {g_dir + "/skern.log", g_dir + "/skern.err"});
  if (!p.started || !plat::wait_child(p, 600000)) return false;
  g_hie = plat::with_trailing_separator(g_dir) + "big.hie";
  return plat::file_exists(g_hie);
}

arbro::Hierarchy read_or_die() {
  arbro::Hierarchy h;
  std::string error;
  if (!arbro::read_hie_file(g_hie, h, error)) {
    std::fprintf(stderr, "arbro_bench: %s: %s\n", g_hie.c_str(), error.c_str());
    std::exit(1);
  }
  return h;
}

void BM_ReadHie(benchmark::State& state) {
  std::size_t edges = 0;
  for (auto _ : state) {
    arbro::Hierarchy h = read_or_die();
    edges = 0;
    for (const auto& s : h.symbols) edges += s.refs.size();
    benchmark::DoNotOptimize(h.symbols.data());
  }
  state.counters["edges"] = static_cast<double>(edges);
  state.counters["bytes"] = static_cast<double>(plat::file_size(g_hie));
}

// Reading and the first screen of the interactive tree: the root expanded
// and the lines of its first rows composed.
void BM_FirstScreenInteractive(benchmark::State& state) {
  for (auto _ : state) {
    arbro::Hierarchy h = read_or_die();
    arbro::TreeView v(h, h.default_roots(), arbro::Direction::Callees);
    std::size_t chars = 0;
    for (int i = 0; i < kScreenRows && i < static_cast<int>(v.rows().size()); ++i)
      chars += h.display_name(v.rows()[i].symbol).size() + h.location(v.rows()[i].symbol).size();
    benchmark::DoNotOptimize(chars);
  }
}

void BM_WholeTextTree(benchmark::State& state) {
  arbro::Hierarchy h = read_or_die();
  std::FILE* sink = plat::open_file(g_dir + "/tree.txt", plat::OpenMode::WriteBinary);
  for (auto _ : state) {
    std::rewind(sink);
    arbro::print_text_tree(h, {h.default_roots(), arbro::Direction::Callees, -1, false}, sink);
    std::fflush(sink);
  }
  std::fclose(sink);
}

void BM_HtmlPage(benchmark::State& state) {
  arbro::Hierarchy h = read_or_die();
  std::size_t size = 0;
  for (auto _ : state) size = arbro::html_page(h, h.default_roots(), "big.hie").size();
  state.counters["page_bytes"] = static_cast<double>(size);
}

// The real program: start, read, print the first levels, exit.
void BM_ProgramFirstScreen(benchmark::State& state) {
  for (auto _ : state) {
    plat::ChildProcess p = plat::start_child(g_bin + plat::program_file_name("arbro"),
                                             {"arbro", "--text", "--depth", "1", g_hie}, {g_dir + "/first.txt", ""});
    if (!p.started || !plat::wait_child(p, 60000) || p.exit_status != 0) {
      state.SkipWithError("arbro failed");
      return;
    }
  }
}

BENCHMARK(BM_ReadHie)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstScreenInteractive)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeTextTree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HtmlPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProgramFirstScreen)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--symbols=", 10) == 0) g_symbols = static_cast<std::uint32_t>(std::atol(argv[i] + 10));
    else if (std::strncmp(argv[i], "--calls=", 8) == 0) g_calls_per_function = static_cast<std::uint32_t>(std::atol(argv[i] + 8));
    else rest.push_back(argv[i]);
  }
  if (g_symbols < 2 || g_calls_per_function >= g_symbols - 1) {
    std::fprintf(stderr, "arbro_bench: --calls must be smaller than --symbols - 1\n");
    return 2;
  }
  if (!build_hie()) {
    std::fprintf(stderr, "arbro_bench: skern2 did not build the .hie file (see arbro_bench.d/skern.log)\n");
    return 1;
  }
  int n = static_cast<int>(rest.size());
  benchmark::Initialize(&n, rest.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

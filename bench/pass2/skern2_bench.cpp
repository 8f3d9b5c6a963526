// Loading and sorting at scale: writes a usage-record file of one million
// records over 50 000 symbols in 100 modules (declarations with their
// texts, then reads, assignments, calls and member accesses at ascending
// lines), then runs the real skern2 on it a few times and reports the
// wall-clock time per run and the records loaded per second.
//
//   skern2_bench [records] [symbols] [runs]
//
// skern2 is taken from the benchmark's own directory. Its console output
// goes to skern2_bench.log in the working folder; the figures go to the
// error stream.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/paths.h"
#include "platform/process.h"

namespace {

struct Writer {
  std::FILE* f;
  std::uint64_t records = 0;
  void rec(unsigned kind, unsigned line, std::uint32_t number, const std::string* text = nullptr,
           std::uint16_t quals = 0) {
    std::uint16_t code = static_cast<std::uint16_t>(kind | quals | (text ? 0x8000 : 0));
    unsigned char h[8] = {static_cast<unsigned char>(code & 0xFF), static_cast<unsigned char>(code >> 8),
                          static_cast<unsigned char>(line & 0xFF), static_cast<unsigned char>((line >> 8) & 0xFF),
                          static_cast<unsigned char>(number & 0xFF), static_cast<unsigned char>((number >> 8) & 0xFF),
                          static_cast<unsigned char>((number >> 16) & 0xFF), static_cast<unsigned char>(number >> 24)};
    std::fwrite(h, 1, 8, f);
    if (text) std::fwrite(text->c_str(), 1, text->size() + 1, f);
    ++records;
  }
};

bool generate(const std::string& path, std::uint64_t total, std::uint32_t symbols) {
  std::FILE* f = plat::open_file(path, plat::OpenMode::WriteBinary);
  if (!f) return false;
  std::fputc(0xC0, f);
  std::fputc(0xFF, f);
  Writer w{f};
  std::mt19937 rng(12345);
  const int modules = 100;
  const std::uint32_t per_module = symbols / modules;
  std::uint64_t per_module_records = total / modules;
  std::uint32_t next_symbol = 1;
  for (int m = 0; m < modules && w.records < total; ++m) {
    std::string name = "module_" + std::to_string(m) + ".c";
    w.rec(1, 1, static_cast<std::uint32_t>(m), &name);
    std::uint64_t end = std::min<std::uint64_t>(total, w.records + per_module_records - 1);
    unsigned line = 1;
    // This module's own symbols, declared with their texts.
    for (std::uint32_t i = 0; i < per_module && w.records < end; ++i, ++next_symbol) {
      std::string text = next_symbol % 10 == 0
                             ? "func_" + std::to_string(next_symbol) + "#int#int a, char *b}"
                             : "var_" + std::to_string(next_symbol) + "#unsigned long";
      w.rec(next_symbol % 10 == 0 ? 18 : 32, line++, next_symbol, &text);
    }
    // Uses of any symbol declared so far, at ascending lines.
    std::uniform_int_distribution<std::uint32_t> pick(1, next_symbol - 1);
    std::uniform_int_distribution<int> kind(0, 9);
    while (w.records < end) {
      std::uint32_t s = pick(rng);
      int k = kind(rng);
      unsigned rk = s % 10 == 0 ? 20 : (k < 6 ? 80 : k < 8 ? 81 : k < 9 ? 84 : 82);
      w.rec(rk, line, s);
      if (k == 0) ++line;
      if (line > 60000) line = 1;
    }
  }
  bool ok = std::fclose(f) == 0;
  std::fprintf(stderr, "generated %llu records over %u symbols: %lld bytes\n",
               static_cast<unsigned long long>(w.records), next_symbol - 1, plat::file_size(path));
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  std::uint64_t records = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1000000;
  std::uint32_t symbols = argc > 2 ? static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 10)) : 50000;
  int runs = argc > 3 ? std::atoi(argv[3]) : 3;
  std::string self = plat::self_path();
  std::string skern2 = plat::directory_part(self) + plat::program_file_name("skern2");
  if (!plat::file_exists(skern2)) {
    std::fprintf(stderr, "skern2 not found beside the benchmark: %s\n", skern2.c_str());
    return 2;
  }
  if (!generate("bench.xie", records, symbols)) return 2;
  if (!std::freopen("skern2_bench.log", "w", stdout)) return 2;
  double best = 1e30, sum = 0;
  for (int r = 0; r < runs; ++r) {
    std::FILE* p1 = plat::open_file("bench_p1.tmp", plat::OpenMode::WriteText);
    std::FILE* p2 = plat::open_file("bench_p2.tmp", plat::OpenMode::WriteText);
    if (!p1 || !p2) return 2;
    std::fputs("x\n", p1);
    std::fputs("bench_p1.tmp\n-xx\n-obench.lst\n", p2);
    std::fclose(p1);
    std::fclose(p2);
    auto t0 = std::chrono::steady_clock::now();
    plat::SpawnResult s = plat::spawn_program(skern2, {"skern2", "$", "bench.xie", "bench_p2.tmp"});
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (!s.started || s.exit_status != 1) {
      std::fprintf(stderr, "skern2 failed (status %d)\n", s.exit_status);
      return 1;
    }
    best = std::min(best, secs);
    sum += secs;
    std::fprintf(stderr, "run %d: %.3f s (%.0f records/s)\n", r + 1, secs, records / secs);
  }
  std::fprintf(stderr, "skern2 on %llu records over %u symbols: best %.3f s, mean %.3f s, listing %lld bytes\n",
               static_cast<unsigned long long>(records), symbols, best, sum / runs,
               plat::file_size("bench.lst"));
  plat::delete_file("bench.xie");
  return 0;
}

// The hierarchy's root search at scale: writes a usage-record file of
// function definitions and calls without a unique root and without main,
// so that skern2 searches for the head of the deepest call chain, then
// runs the real skern2 on it (hierarchy only) and reports the wall-clock
// time per run.
//
//   hierarchy_bench [functions] [shape] [runs]
//
// shape: "layered" (layers of two functions, each calling both of the
// next layer: the number of call paths doubles with every layer) or
// "chain" (each function calls the next). Two graphs of that shape are
// written, the second one layer deeper. skern2 is taken from the
// benchmark's own directory; its console output goes to
// hierarchy_bench.log, the figures to the error stream.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/file.h"
#include "platform/paths.h"
#include "platform/process.h"

namespace {

constexpr unsigned kFunctionDef = 18, kFunctionEnd = 19, kCall = 20, kModule = 1;

struct Writer {
  std::FILE* f;
  void rec(unsigned kind, std::uint32_t line, std::uint32_t number, const std::string* text = nullptr) {
    std::uint16_t code = static_cast<std::uint16_t>(kind | (text ? 0x8000 : 0));
    line &= 0xFFFF;
    unsigned char h[8] = {static_cast<unsigned char>(code & 0xFF), static_cast<unsigned char>(code >> 8),
                          static_cast<unsigned char>(line & 0xFF), static_cast<unsigned char>(line >> 8),
                          static_cast<unsigned char>(number & 0xFF), static_cast<unsigned char>((number >> 8) & 0xFF),
                          static_cast<unsigned char>((number >> 16) & 0xFF), static_cast<unsigned char>(number >> 24)};
    std::fwrite(h, 1, 8, f);
    if (text) std::fwrite(text->c_str(), 1, text->size() + 1, f);
  }
  void function(std::uint32_t n, const std::uint32_t* callees, int count) {
    std::string text = "f" + std::to_string(n) + "#void#void}";
    rec(kFunctionDef, n, n, &text);
    for (int i = 0; i < count; ++i) {
      std::string callee = "f" + std::to_string(callees[i]) + "#void#void}";
      rec(kCall, n, callees[i], &callee);
    }
    rec(kFunctionEnd, n, n);
  }
};

// One graph of `count` functions numbered from `first`; returns the next number.
std::uint32_t graph(Writer& w, std::uint32_t first, std::uint32_t count, bool layered) {
  std::uint32_t width = layered ? 2 : 1;
  std::uint32_t layers = count / width;
  for (std::uint32_t layer = 0; layer < layers; ++layer)
    for (std::uint32_t i = 0; i < width; ++i) {
      std::uint32_t n = first + layer * width + i;
      std::uint32_t next[2] = {first + (layer + 1) * width, first + (layer + 1) * width + 1};
      w.function(n, next, layer + 1 < layers ? static_cast<int>(width) : 0);
    }
  return first + layers * width;
}

bool generate(const std::string& path, std::uint32_t functions, bool layered) {
  std::FILE* f = plat::open_file(path, plat::OpenMode::WriteBinary);
  if (!f) return false;
  std::fputc(0xC0, f);
  std::fputc(0xFF, f);
  Writer w{f};
  std::string module = "bench.c";
  w.rec(kModule, 1, 0, &module);
  std::uint32_t half = functions / 2;
  std::uint32_t next = graph(w, 1, half - (layered ? 2 : 1), layered);
  graph(w, next, functions - (next - 1), layered);
  return std::fclose(f) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::uint32_t functions = argc > 1 ? static_cast<std::uint32_t>(std::strtoul(argv[1], nullptr, 10)) : 100000;
  std::string shape = argc > 2 ? argv[2] : "layered";
  int runs = argc > 3 ? std::atoi(argv[3]) : 3;
  std::string skern2 = plat::directory_part(plat::self_path()) + plat::program_file_name("skern2");
  if (!plat::file_exists(skern2)) {
    std::fprintf(stderr, "skern2 not found beside the benchmark: %s\n", skern2.c_str());
    return 2;
  }
  if (!generate("hierarchy_bench.xie", functions, shape == "layered")) return 2;
  if (!std::freopen("hierarchy_bench.log", "w", stdout)) return 2;
  double best = 1e30, sum = 0;
  for (int r = 0; r < runs; ++r) {
    std::FILE* p1 = plat::open_file("hbench_p1.tmp", plat::OpenMode::WriteText);
    std::FILE* p2 = plat::open_file("hbench_p2.tmp", plat::OpenMode::WriteText);
    if (!p1 || !p2) return 2;
    std::fputs("x\n", p1);
    std::fputs("hbench_p1.tmp\n-xx\n-th\n-tshierarchy_bench.hie\n", p2);
    std::fclose(p1);
    std::fclose(p2);
    auto t0 = std::chrono::steady_clock::now();
    plat::SpawnResult s =
        plat::spawn_program(skern2, {"skern2", "$", "hierarchy_bench.xie", "hbench_p2.tmp"});
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (!s.started || !plat::file_exists("hierarchy_bench.hie")) {
      std::fprintf(stderr, "skern2 failed (status %d); see hierarchy_bench.log\n", s.exit_status);
      return 1;
    }
    plat::delete_file("hierarchy_bench.hie");
    best = std::min(best, secs);
    sum += secs;
    std::fprintf(stderr, "run %d: %.3f s\n", r + 1, secs);
  }
  std::fprintf(stderr, "skern2 hierarchy over %u %s functions: best %.3f s, mean %.3f s\n", functions,
               shape.c_str(), best, sum / runs);
  if (!std::getenv("KEEP")) plat::delete_file("hierarchy_bench.xie");
  return 0;
}

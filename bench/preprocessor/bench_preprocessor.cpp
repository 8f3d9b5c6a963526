// Preprocessor throughput, side by side with the system C preprocessor:
// reads a C file (generated when none is named: functions with macro
// calls, '#' and '##', conditionals) through skern1's reader and
// preprocessor in preprocess-only mode, then runs `gcc -E -P` on the same
// file, and prints the seconds of the best of several rounds of each and
// their ratio.
//
//   bench_preprocessor [file.c] [rounds]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "file_table.h"
#include "lexer.h"
#include "messages.h"
#include "options.h"
#include "platform/process.h"
#include "preprocessor.h"

namespace {

void generate(const std::string& path, int megabytes) {
  std::ofstream f(path, std::ios::binary);
  // These macros are written once, and every generated function relies on them. They cover nested
  // calls, pasting and stringizing: CAT(table_, 7) becomes table_7, and STR(total) becomes the
  // literal "total".
  f << "#define MAX(a, b) ((a) > (b) ? (a) : (b))\n#define MIN(a, b) ((a) < (b) ? (a) : (b))\n"
       "#define SQR(x) ((x) * (x))\n#define CAT(a, b) a ## b\n#define STR(x) #x\n"
       "#define LIMIT 1000\n#define SCALE(v) ((v) * LIMIT / 3)\n#define FEATURE 2\n";
  long target = static_cast<long>(megabytes) * 1024 * 1024;
  long written = 0;
  for (int i = 0; written < target; ++i) {
    std::string n = std::to_string(i);
    std::string s;
    s += "/* Function number " + n + ": computes a checksum\n * over the table. */\n";
    s += "static unsigned long CAT(table_, " + n + ")[16] = {0x1f, 0755, 42UL, 7};\n";
    // FEATURE is 2 and LIMIT is defined, so this branch is always kept and the short #else version
    // is skipped. Each function thus makes the preprocessor evaluate a condition and pass over a
    // dead group.
    s += "#if FEATURE > 1 && defined(LIMIT)\n";
    s += "int compute_" + n + "(const char *name, int count, double scale)\n{\n";
    s += "    int index, total = 0;\n    char buffer[128];\n";
    s += "    for (index = 0; index < MIN(count, LIMIT) && name[index] != '\\0'; ++index) {\n";
    s += "        total += (name[index] << 3) ^ (int)(scale * 1.5e2) % 17;\n";
    // SCALE(100) needs a second scan to replace LIMIT: it becomes ((100) * 1000 / 3), which is
    // 33333.
    s += "        if (MAX(total, -total) >= SCALE(100)) total /= 2;\n";
    s += "        buffer[index & 127] = (char)(CAT(table_, " + n + ")[index & 15] >> 1);\n    }\n";
    s += "    sprintf(buffer, \"%s: %d items \" STR(total) \"\\n\", name, count, SQR(total));\n";
    s += "    return total > 0 ? total : -total;\n}\n#else\nint compute_" + n +
         "(void) { return 0; }\n#endif\n\n";
    f << s;
    written += static_cast<long>(s.size());
  }
}

double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
  std::string path = argc > 1 ? argv[1] : "pp_bench_input.c";
  int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  if (argc <= 1) generate(path, 40);
  std::ifstream probe(path, std::ios::binary | std::ios::ate);
  if (!probe) {
    std::fprintf(stderr, "bench_preprocessor: cannot read %s\n", path.c_str());
    return 1;
  }
  double megabytes = static_cast<double>(probe.tellg()) / (1024.0 * 1024.0);
  // Both outputs get a suffix added to the input's path, so neither run overwrites the input or
  // the other's result.
  std::string out_path = path + ".skern.i";
  double best = 1e30;
  // Settings, options, file table, lexer and preprocessor are all built anew in each round, so no
  // round profits from files or macros held by an earlier one.
  for (int r = 0; r < rounds; ++r) {
    skern1::Pass1Settings settings;
    skern1::MessageLayer messages;
    skern1::OptionProcessor options(settings, messages);
    skern1::apply_builtin_defaults(options);
    // Set after the built-in defaults, so that applying them cannot undo it.
    settings.preprocess_only = true;
    skern1::FileTable files;
    skern1::FileEntry& module = files.enter(path);
    skern1::Lexer lexer(settings, messages, files, &options);
    skern1::Preprocessor pp(settings, messages, files);
    pp.attach(lexer);
    std::FILE* out = std::fopen(out_path.c_str(), "wb");
    if (!out) return 1;
    skern1::Channel channel{out, nullptr};
    // The timed part runs from opening the module to closing the output, so flushing the result to
    // the file counts, as writing its own output does for gcc.
    auto t0 = std::chrono::steady_clock::now();
    if (!lexer.start_module(module)) return 1;
    pp.start_module(false);
    pp.write_preprocessed(lexer, channel);
    pp.end_module();
    std::fclose(out);
    best = std::min(best, seconds_since(t0));
  }
  // Zero marks gcc as not available. One failed round sets it and ends the loop, discarding the
  // times of earlier rounds.
  double gcc_best = 1e30;
  std::string gcc_out = path + ".gcc.i";
  for (int r = 0; r < rounds; ++r) {
    // This time includes starting the gcc process, whereas skern1's code runs inside the
    // benchmark.
    auto t0 = std::chrono::steady_clock::now();
    plat::SpawnResult s =
        plat::spawn_program("/usr/bin/gcc", {"gcc", "-E", "-P", path, "-o", gcc_out});
    if (!s.started || s.exit_status != 0) {
      gcc_best = 0;
      break;
    }
    gcc_best = std::min(gcc_best, seconds_since(t0));
  }
  std::printf("input %.1f MB\nskern1 preprocessor %.3f s (%.1f MB/s)\n", megabytes, best,
              megabytes / best);
  // At least one round has run, so a positive value is a measured time. A ratio above 1 means that
  // skern1 was faster: 0.6 s against 0.3 s prints 2.00.
  if (gcc_best > 0)
    std::printf("gcc -E -P %.3f s (%.1f MB/s)\nratio gcc/skern1 %.2f\n", gcc_best,
                megabytes / gcc_best, gcc_best / best);
  else
    std::printf("gcc -E -P not available\n");
  // Only the two outputs are deleted; a generated input file stays in the working folder.
  std::remove(out_path.c_str());
  std::remove(gcc_out.c_str());
  return 0;
}

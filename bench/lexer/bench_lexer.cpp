// Tokenizer throughput: reads a C file (generated when none is named)
// through the source reader and tokenizer, as skern1 reads a module, and
// prints the megabytes per second of the best of several rounds.
//
//   bench_lexer [file.c] [rounds]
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

namespace {

// Writes about `megabytes` MB of ordinary C: declarations, functions with
// expressions, string and character literals, numbers and comments.
void generate(const std::string& path, int megabytes) {
  // The stream closes when the function returns, so the whole file is on disk before main opens it
  // to take its size.
  std::ofstream f(path, std::ios::binary);
  // The cast comes before the multiplication so that the product is computed in long: 64 gives
  // 67108864 bytes.
  long target = static_cast<long>(megabytes) * 1024 * 1024;
  long written = 0;
  // The size is tested only between functions, so the file ends with a complete one and may pass
  // the target by less than one function. The index goes into the table and function names, which
  // keeps them distinct.
  for (int i = 0; written < target; ++i) {
    std::string s;
    s += "/* Function number " + std::to_string(i) + ": computes a checksum\n";
    s += " * over the table and reports what it found. */\n";
    s += "static unsigned long table_" + std::to_string(i) + "[16] = {0x1f, 0755, 42UL, 7};\n";
    s += "int compute_" + std::to_string(i) + "(const char *name, int count, double scale)\n{\n";
    s += "    int index, total = 0;\n";
    s += "    char buffer[128];\n";
    s += "    for (index = 0; index < count && name[index] != '\\0'; ++index) {\n";
    s += "        total += (name[index] << 3) ^ (int)(scale * 1.5e2) % 17;\n";
    s += "        if (total >= 100000 || total <= -100000) total /= 2;\n";
    s += "        buffer[index & 127] = (char)(table_" + std::to_string(i) + "[index & 15] >> 1);\n";
    s += "    }\n";
    s += "    sprintf(buffer, \"%s: %d items, total=%d\\n\", name, count, total);\n";
    s += "    return total > 0 ? total : -total;  \n}\n\n";
    f << s;
    written += static_cast<long>(s.size());
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string path = argc > 1 ? argv[1] : "lexer_bench_input.c";
  // Text that is not a number gives 0 from atoi and is raised to 1, so at least one round runs and
  // replaces the starting value of best.
  int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  if (argc <= 1) generate(path, 64);
  // Opening at the end makes tellg return the file's size.
  std::ifstream probe(path, std::ios::binary | std::ios::ate);
  if (!probe) {
    std::fprintf(stderr, "bench_lexer: cannot read %s\n", path.c_str());
    return 1;
  }
  double megabytes = static_cast<double>(probe.tellg()) / (1024.0 * 1024.0);

  skern1::Pass1Settings settings;
  skern1::MessageLayer messages;
  std::string sink;
  // Messages are collected in a string instead of a file. It is not cleared between rounds, so the
  // size printed at the end covers all of them.
  messages.out = skern1::Channel{nullptr, &sink};
  skern1::OptionProcessor options(settings, messages);
  skern1::apply_builtin_defaults(options);
  skern1::FileTable files;

  double best = 1e30;
  long tokens = 0;
  for (int r = 0; r < rounds; ++r) {
    // The file table serves all rounds, while the lexer is built anew in each. The clock starts
    // after both steps, so it covers opening the module and reading its tokens, but not the
    // set-up.
    skern1::FileEntry& module = files.enter(path);
    skern1::Lexer lexer(settings, messages, files, &options);
    auto t0 = std::chrono::steady_clock::now();
    if (!lexer.start_module(module)) {
      std::fprintf(stderr, "bench_lexer: cannot open %s\n", path.c_str());
      return 1;
    }
    // Reset in each round, so the count printed is that of one pass over the file. The End token
    // is not counted.
    tokens = 0;
    while (lexer.next_token().kind != skern1::TokKind::End) ++tokens;
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    best = std::min(best, s);
  }
  std::printf("%s: %.1f MB, %ld tokens, best of %d: %.3f s, %.1f MB/s, %zu message bytes\n",
              path.c_str(), megabytes, tokens, rounds, best, megabytes / best, sink.size());
  return 0;
}

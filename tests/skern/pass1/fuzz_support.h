// What the fuzz targets of skern1's front end share: a message layer whose
// output stays in memory and whose fatal stop ends the input, output files
// that are scratch files, the choice of compiler emulation and language
// from an input's first byte, and the entry point that runs one input
// until the end or a fatal stop.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "fatal_stop.h"
#include "messages.h"
#include "option_reader.h"
#include "options.h"

namespace fuzz_support {

// The messages of a run go to `sink`, which keeps at most a megabyte; a
// fatal message throws FatalStop.
inline void quiet_messages(skern1::MessageLayer& messages, std::string& sink) {
  messages.out = skern1::Channel{nullptr, &sink};
  messages.err = skern1::Channel{nullptr, &sink};
  messages.log = skern1::Channel{nullptr, &sink};
  stop_by_throwing(messages);
}

constexpr std::size_t kSinkLimit = std::size_t{1} << 20;

// Empties `sink` once it holds more than kSinkLimit bytes, so a long run
// does not grow without bound.
inline void bound(std::string& sink) {
  if (sink.size() > kSinkLimit) sink.clear();
}

// The mode byte: bits 0-2 the compiler emulation, bit 3 C++.
constexpr int kCompilers[] = {skern1::kCompilerNone,  skern1::kCompilerMsc,      skern1::kCompilerLattice,
                              skern1::kCompilerTurbo, skern1::kCompilerAztec,    skern1::kCompilerLattice6,
                              skern1::kCompilerIcb,   skern1::kCompilerWh};
inline int compiler_of(unsigned mode) { return kCompilers[mode & 7]; }
inline bool cpp_of(unsigned mode) { return ((mode >> 3) & 1) != 0; }

// The -macros size of the runs: expansions up to 64 KiB.
constexpr int kMacroSize = 1 << 16;

// Output options open an anonymous scratch file, never a name from the
// input.
inline void scratch_output_files(skern1::OptionProcessor& options) {
  options.open_output_file = [](const std::string&, bool) { return std::tmpfile(); };
}

// Runs one input through `run` (returning 0); a fatal message ends the
// input as it would end the run.
template <typename Run>
int run_until_fatal(Run&& run) {
  try {
    return run();
  } catch (const FatalStop&) {
    return 0;
  }
}

}  // namespace fuzz_support

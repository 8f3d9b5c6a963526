// What skern2's fuzz targets share: the coded messages go to the null
// device and the abnormal end throws Escaped, which the target catches
// where the run would have ended.
#pragma once

#include <cstdio>

#include "skern/diagnostics.h"

namespace fuzz_pass2 {

struct Escaped {};

[[noreturn]] inline void escape(int) { throw Escaped{}; }

// Sets up the diagnostics for one input of the second pass.
inline void quiet_second_pass() {
  static std::FILE* sink = std::fopen("/dev/null", "w");
  skern::set_message_streams(sink, sink);
  skern::set_exit_hook(escape);
  skern::set_second_pass(true);
  skern::clear_error_flag();
}

}  // namespace fuzz_pass2

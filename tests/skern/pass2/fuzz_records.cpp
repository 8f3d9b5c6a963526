// Fuzz target: arbitrary bytes as a usage-record file. Loading must end in
// its messages (an abnormal end is caught through the exit hook) and never
// crash, hang or grow without bound; what loads is then sorted and shown
// as the listing would.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "pass2.h"
#include "skern/diagnostics.h"
#include "skern/pools.h"

namespace {
struct Escaped {};
[[noreturn]] void escape(int) { throw Escaped{}; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static std::FILE* sink = std::fopen("/dev/null", "w");
  skern::set_message_streams(sink, sink);
  skern::set_exit_hook(escape);
  skern::set_second_pass(true);
  skern::clear_error_flag();
  std::FILE* in = std::tmpfile();
  if (!in) return 0;
  std::fwrite(data, 1, size, in);
  std::rewind(in);
  auto run = std::make_unique<skern2::Pass2>();
  run->symbols.init(61, 4);
  run->output_selection = static_cast<std::uint8_t>(0x06 | (size & 0x10));
  run->restrictions = size ? static_cast<std::uint8_t>(data[0] & 0x7F) : 0;
  bool loaded = false;
  try {
    skern2::load_record_stream(*run, in, "fuzz.xie");
    loaded = true;
  } catch (const Escaped&) {
  }
  std::fclose(in);
  if (loaded) {
    try {
      for (const skern2::SymbolRecord* s : skern2::sorted_symbols(*run)) {
        if (skern2::symbol_listed(*run, *s)) skern2::display_text(*run, *s);
      }
    } catch (const Escaped&) {
    }
  }
  skern::release_pools();
  return 0;
}

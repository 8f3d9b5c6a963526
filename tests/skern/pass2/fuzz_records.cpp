// Fuzz target: arbitrary bytes as a usage-record file. Loading must end in
// its messages (an abnormal end is caught through the exit hook) and never
// crash, hang or grow without bound; what loads is then sorted and shown
// as the listing would, and, for half of the inputs, streamed as hierarchy
// events and rebuilt into a graph written as a .hie file (in the
// temporary directory, under a fixed name).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

#include <filesystem>
#include <string>

#include "hierarchy.h"
#include "fuzz_pass2.h"
#include "pass2.h"
#include "skern/diagnostics.h"
#include "skern/pools.h"

namespace {
using fuzz_pass2::Escaped;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string tmp = std::filesystem::temp_directory_path().string();
  static bool quiet = [] {
    // The build's progress goes to standard output, and an ambiguous root
    // asks on the console: neither may reach the fuzzer's terminal.
    return std::freopen("/dev/null", "w", stdout) && std::freopen("/dev/null", "r", stdin);
  }();
  (void)quiet;
  fuzz_pass2::quiet_second_pass();
  std::FILE* in = std::tmpfile();
  if (!in) return 0;
  std::fwrite(data, 1, size, in);
  std::rewind(in);
  auto run = std::make_unique<skern2::Pass2>();
  run->symbols.init(61, 4);
  run->OutputSelection = static_cast<std::uint8_t>(0x06 | (size & 0x10));
  run->restrictions = size ? static_cast<std::uint8_t>(data[0] & 0x7F) : 0;
  run->settings.global.tmp_dir = tmp;
  run->opt.hie_file = tmp + "/fuzz_records.hie";
  auto hierarchy = std::make_unique<skern2::HierarchyBuild>(*run);
  bool with_hierarchy = size % 2 == 1;
  bool loaded = false;
  try {
    if (with_hierarchy && hierarchy->open_events()) {
      run->hierarchy = hierarchy.get();
      run->OutputSelection |= 0x10;
    }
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
    if (run->hierarchy && run->symbols.count()) {
      try {
        hierarchy->build();
      } catch (const Escaped&) {
      }
    }
  }
  hierarchy->close_events();
  std::remove(run->opt.hie_file.c_str());
  skern::release_pools();
  return 0;
}

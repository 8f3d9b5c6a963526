// Fuzz target: arbitrary bytes as skern2's option file (its first line the
// pass-1 option file's name, then one option a line). The file is read,
// pre-scanned and scanned, the output selection completed and the PRINTER
// block chosen; every problem must end in a coded message (an abnormal end
// is caught through the exit hook), never a crash or a hang.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "fuzz_pass2.h"
#include "pass2.h"
#include "skern/diagnostics.h"
#include "skern/pools.h"
#include "skern/settings.h"

namespace {
using fuzz_pass2::Escaped;

// Two PRINTER blocks, so that -s has something to find and miss.
constexpr char kSettings[] = "xref = yes\nprinter page\n linepp = 40\nprinter ps\n postscript = yes\n";
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string file =
      (std::filesystem::temp_directory_path() / "fuzz_skern2_options.tmp").string();
  fuzz_pass2::quiet_second_pass();
  std::FILE* out = std::fopen(file.c_str(), "wb");
  if (!out) return 0;
  std::fwrite(data, 1, size, out);
  std::fclose(out);
  auto run = std::make_unique<skern2::Pass2>();
  run->opt.option_file = file;
  try {
    if (skern::parse_settings(kSettings, "fuzz.how", run->settings) && skern2::read_option_file(*run)) {
      skern2::prescan_options(*run);
      run->OutputSelection = run->settings.global.OutputSelection;
      run->restrictions = run->settings.global.XrefRestrictions;
      skern2::scan_options(*run);
      skern2::complete_output_selection(*run);
      skern2::choose_printer(*run);
    }
  } catch (const Escaped&) {
  }
  std::remove(file.c_str());
  skern::release_pools();
  return 0;
}

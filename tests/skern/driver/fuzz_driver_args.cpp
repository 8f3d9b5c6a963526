// Fuzz target for the driver's handling of outside text: each input line is
// one command-line argument (pre-scanned, then routed) and also one line of
// a -f list file. Arguments whose routing ends the run or reads a named file
// (-xx without a name, -f<file>) are left out; the end-to-end tests cover
// them.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "driver.h"
#include "skern/diagnostics.h"
#include "skern/settings.h"

namespace drv = skern::driver;

namespace {

struct NullSink : drv::OptionSink {
  size_t bytes = 0;
  void line(drv::Dest, std::string_view text) override { bytes += text.size(); }
};

bool ends_the_run(const std::string& a, char sw) {
  if (a.size() < 2 || a[0] != sw) return false;
  std::string rest = drv::lower(a.substr(1));
  if (rest == "xx") return true;
  return rest[0] == 'f' && a.substr(2) != "cp";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static std::FILE* sink_file = std::tmpfile();
  static skern::Settings settings = [] {
    skern::Settings s;
    s.printers.resize(1);
    s.printers[0].name = "laser";
    s.environs.resize(1);
    s.environs[0].name = "msdos";
    s.environs[0].compiler = "msc";
    s.environs[0].inc_dir = "a;b,c";
    return s;
  }();
  std::rewind(sink_file);
  skern::set_message_streams(sink_file, sink_file);
  skern::clear_error_flag();

  std::vector<std::string> args;
  std::string cur;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == '\n') {
      args.push_back(cur);
      cur.clear();
    } else {
      cur += static_cast<char>(data[i]);
    }
  }
  args.push_back(cur);

  drv::DriverState st;
  st.settings = &settings;
  if (!args.empty() && args[0].size() == 1) st.sw = args[0][0];  // a one-byte first line
  drv::prescan(args, st);
  NullSink sink;
  std::string item, name;
  for (const std::string& a : args) {
    drv::file_list_item(a, item, name);
    if (ends_the_run(a, st.sw)) continue;
    drv::route_argument(a, st, sink);
  }
  drv::pass1_trailer(st);
  drv::verbose_report(skern::completed_output_selection(st.OutputSelection), st.XrefRestrictions);
  drv::record_file_name(st, "SKERN000.TMP");
  return 0;
}

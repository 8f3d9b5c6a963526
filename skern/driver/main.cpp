// skern: merges the options of SKERN, TALMOND and the command line, reads
// the settings file, sorts every option into the option files of the two
// passes and starts the first pass (or, with -xx, the second).
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "driver.h"
#include "optfiles.h"
#include "platform/console.h"
#include "platform/error.h"
#include "platform/file.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "skern/diagnostics.h"
#include "skern/pools.h"
#include "skern/settings.h"

namespace drv = skern::driver;
using skern::issue;
using skern::Msg;

namespace {

drv::DriverState g_state;
drv::TempFiles g_files;

// The driver's part of an abnormal end.
void cleanup_on_abnormal_end() {
  bool keep_late = (g_state.DiagnosticsMask & drv::kDiagKeepLate) || g_state.save_xref != 0;
  g_files.abnormal_cleanup(keep_late);
}

void print_banner() {
  std::fputs("SKERN cross-reference driver  Version 1.0\n", stdout);
  std::fputs("SKERN C/C++ analysis engine   Version 1.0\n", stdout);
}

[[noreturn]] void usage_and_exit() {
  drv::print_usage(stdout, [] {
    std::string ignored;
    plat::read_console_line(ignored);  // Enter, or the end of the input
  });
  skern::release_pools();
  plat::exit_process(0);
}

// Prints the pass command instead of running it, as a command line:
// "Halted at: %s %s %s" with the record-file word in double quotes for the
// first pass, "Halted at: %s $ %s %s" for the second.
[[noreturn]] void halt_at(const std::vector<std::string>& args) {
  std::string line = "Halted at: " + args[0];
  for (size_t i = 1; i < args.size(); ++i) {
    bool quote = !g_state.skip_pass1 && i == 1;
    line += quote ? " \"" + args[i] + "\"" : " " + args[i];
  }
  std::printf("%s\n", line.c_str());
  plat::exit_process(0);
}

std::string g_record_file;  // the record file the first pass writes

// Starts the pass program and ends with its exit status.
[[noreturn]] void start_pass(const std::string& base, std::vector<std::string> args) {
  std::string own_dir = plat::directory_part(plat::self_path());
  std::optional<std::string> found = drv::find_pass_program(base, own_dir);
  if (!found) skern::abnormal_end();  // U35 was reported
  std::string program = found->empty() ? base : *found;
  args.insert(args.begin(), program);

  bool halt = g_state.skip_pass1 ? (g_state.DiagnosticsMask & drv::kDiagPass1Only) != 0
                                 : (g_state.DiagnosticsMask & drv::kDiagHaltPass1) != 0;
  if (halt) halt_at(args);

  skern::restore_interrupt();
  skern::release_pools();
  plat::SpawnResult r = plat::spawn_program(program, args);
  if (!r.started) {
    plat::set_last_error(r.error);
    issue(Msg::U31, {base});
    // No pass will read and delete the option files now.
    if (!(g_state.DiagnosticsMask & drv::kDiagKeepLate)) {
      plat::delete_file(g_files.pass1.name);
      plat::delete_file(g_files.pass2.name);
    }
    plat::exit_process(1);
  }
  // The preprocessed text needs no second pass: the files it would have
  // read and deleted go now.
  if (g_state.preprocess_only && !(g_state.DiagnosticsMask & drv::kDiagKeepLate)) {
    plat::delete_file(g_record_file);
    plat::delete_file(g_files.pass1.name);
    plat::delete_file(g_files.pass2.name);
  }
  plat::exit_process(r.exit_status);
}

}  // namespace

int main(int argc, char** argv) {
  print_banner();
  skern::install_interrupt();
  if (argc < 2) usage_and_exit();  // checked before the environment words

  std::vector<std::string> args(argv + 1, argv + argc);
  drv::insert_environment_words(args);
  drv::DriverState& st = g_state;
  st.sw = drv::switch_char();
  skern::set_abnormal_end_hook(cleanup_on_abnormal_end);

  drv::PrescanResult pre = drv::prescan(args, st);
  if (pre.show_usage) usage_and_exit();

  static skern::Settings settings;
  settings.global.diagnostics_mask = st.DiagnosticsMask;
  settings.global.override_mask = st.OverrideMask;
  skern::read_settings(pre.settings_name, skern::default_settings_search(), settings);
  drv::apply_settings(settings, st);
  if (skern::error_flag()) skern::abnormal_end();
  skern::clear_location();  // later messages are not about the settings file

  g_files.create(drv::TempFiles::directory(st.temp_dir));
  g_files.line(drv::Dest::P2, g_files.pass1.name);
  for (const std::string& ext : st.cpp_ext) g_files.line(drv::Dest::P1, "+cpp(" + ext + ")");

  for (const std::string& a : args) {
    drv::RouteResult r = drv::route_argument(a, st, g_files);
    if (r == drv::RouteResult::ShowUsage) {
      g_files.discard_all();
      usage_and_exit();
    }
    if (r == drv::RouteResult::Fatal) skern::abnormal_end();
  }

  const std::string sw(1, st.sw);
  if (st.skip_pass1 && st.xs_given) issue(Msg::A17);
  if (st.save_xref == 1 && !st.xs_given && !st.skip_pass1) g_files.line(drv::Dest::P2, sw + "xs");
  if (skern::error_flag()) skern::abnormal_end();
  if (!st.have_source && !st.skip_pass1) {
    g_files.discard_all();
    usage_and_exit();
  }

  if (st.screen_output) g_files.line(drv::Dest::P2, sw + "v");
  g_files.close(g_files.pass2);

  for (const std::string& l : drv::pass1_trailer(st)) g_files.line(drv::Dest::P1, l);
  st.OutputSelection = skern::completed_output_selection(st.OutputSelection);
  if (st.OutputSelection == 0) {
    issue(Msg::U6);
    skern::abnormal_end();
  }
  g_files.append_late_to_pass1();
  g_files.close(g_files.pass1);

  if (st.verbose && !st.preprocess_only)  // -p produces none of these outputs
    std::fputs(drv::verbose_report(st.OutputSelection, st.XrefRestrictions).c_str(), stdout);

  std::string record = drv::record_file_name(st, g_files.late.name);
  if (st.skip_pass1)
    start_pass(plat::program_file_name("skern2"), {"$", record, g_files.pass2.name});
  // On a command line this word is written in double quotes; an argument
  // vector carries it as one argument without them, as the child would
  // have received it.
  g_record_file = record;
  std::string qview = (st.DiagnosticsMask & drv::kDiagPass1Only) || st.preprocess_only
                          ? sw + "qview=" + record
                          : sw + "qview(" + record + "," + g_files.pass2.name + ")";
  start_pass(plat::program_file_name("skern1"), {qview, g_files.pass1.name});
}

// Starting the tree viewer arbro on the .hie file: looked up in the
// current directory, then along PATH, started with an argument vector, and
// its exit status becomes the run's.
#include "hierarchy.h"
#include "platform/env.h"
#include "platform/error.h"
#include "platform/file.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "skern/diagnostics.h"
#include "skern/pools.h"

namespace skern2 {

namespace {

// The first hit wins, so a copy in the current directory hides those on PATH and comes back as the
// bare name. The result is empty when PATH is unset or no directory on it holds the program.
std::string find_viewer(const std::string& program) {
  if (plat::file_exists(program)) return program;
  if (auto p = plat::get_env("PATH"))
    for (const std::string& d : plat::split_path_list(*p)) {
      std::string candidate = plat::with_trailing_separator(d) + program;
      if (plat::file_exists(candidate)) return candidate;
    }
  return {};
}

}  // namespace

int HierarchyBuild::start_viewer(const std::string& hie, bool listing, bool screen,
                                 const std::string& listing_name) {
  std::string program = plat::program_file_name("arbro");
  std::string path = find_viewer(program);
  if (path.empty()) skern::issue(skern::Msg::U7);
  std::string sw = "-";
  // Only the first character of SWITCHAR counts; unset or empty leaves "-". With "/" and a
  // listing, the switch below becomes "/l$+".
  if (auto v = plat::get_env("SWITCHAR"); v && !v->empty()) sw = v->substr(0, 1);
  std::vector<std::string> args = {program, "\"" + hie + "\"", sw + "l$" + (listing ? "+" : "")};
  // The quotes enclose the switch as well as the name, giving "-oname" as one argument.
  if (!screen && !listing_name.empty()) args.push_back("\"" + sw + "o" + listing_name + "\"");
  for (const std::string& o : run_.opt.viewer_options)
    args.push_back(o.find(' ') != std::string::npos ? "\"" + o + "\"" : o);
  skern::restore_interrupt();
  skern::print_memory_report(stdout,
                             (run_.settings.global.diagnostics_mask & skern::kDiagMemoryDetails) != 0);
  // Buffered text must go out before the viewer starts, or it could appear after the viewer's own
  // output.
  std::fflush(stdout);
  plat::SpawnResult r = plat::spawn_program(path, args);
  if (!r.started) {
    plat::set_last_error(r.error);
    skern::issue(skern::Msg::U20);
    // The caller cannot tell this 1 from a viewer that ran and exited with status 1.
    return 1;
  }
  return r.exit_status;
}

}  // namespace skern2

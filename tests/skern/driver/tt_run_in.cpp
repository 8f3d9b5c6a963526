// Runs a program in a given directory with its standard streams redirected
// to files, and exits with the program's status (or 127 when it could not
// be started). Used by the driver tests to capture what skern prints.
//   tt_run_in <dir> <stdin file> <stdout file> <stderr file> <program> [args...]
#include <cstdio>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "platform/process.h"

int main(int argc, char** argv) {
  if (argc < 6) return 126;
  if (!plat::set_current_directory(argv[1])) return 125;
  if (!std::freopen(argv[2], "r", stdin) || !std::freopen(argv[3], "w", stdout) ||
      !std::freopen(argv[4], "w", stderr))
    return 124;
  std::vector<std::string> args(argv + 5, argv + argc);
  plat::SpawnResult r = plat::spawn_program(argv[5], args);
  if (!r.started) return 127;
  return r.exit_status;
}

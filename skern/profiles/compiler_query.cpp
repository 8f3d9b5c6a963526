// Running the compiler for a profile, in a scratch folder of its own.
#include "compiler_query.h"

#include "command_line.h"

#include <filesystem>
#include <fstream>

#include "platform/env.h"
#include "platform/paths.h"
#include "platform/process.h"

namespace profiles {

namespace {

namespace fs = std::filesystem;

// A compiler that takes longer than this for an empty file is stuck.
constexpr unsigned kQueryTimeoutMs = 60000;

// One run of the compiler; its standard output and error are read back.
bool run(const std::string& compiler, std::vector<std::string> args, const fs::path& scratch,
         std::string& out, std::string& err) {
  // The program itself comes first, in the place of argv[0]; args is a copy, so the caller's list
  // stays as it was.
  args.insert(args.begin(), compiler);
  plat::ChildOutput files{(scratch / "stdout.txt").string(), (scratch / "stderr.txt").string()};
  plat::ChildProcess child = plat::start_child(compiler, args, files);
  if (!child.started) {
    err = "cannot start " + compiler;
    return false;
  }
  if (!plat::wait_child(child, kQueryTimeoutMs)) {
    plat::kill_child(child);
    // This second wait gives the killed child time to end before query_compiler deletes the folder
    // with its output files, and the limit keeps it from blocking forever.
    plat::wait_child(child, kQueryTimeoutMs);
    err = compiler + " did not finish";
    return false;
  }
  // query_compiler passes the same two strings to both runs, and read_whole_file leaves its target
  // alone when a file cannot be opened, so old text has to go first.
  out.clear();
  err.clear();
  read_whole_file(files.stdout_path, out);
  read_whole_file(files.stderr_path, err);
  return child.exit_status == 0;
}

}  // namespace

std::string find_compiler(const std::string& cc) {
  if (cc.find('/') != std::string::npos || cc.find(plat::path_separator()) != std::string::npos)
    return plat::file_exists(cc) ? cc : std::string();
  if (auto path = plat::get_env("PATH"))
    for (const std::string& dir : plat::split_path_list(*path)) {
      if (dir.empty()) continue;  // an empty entry would be the current directory
      std::string candidate = plat::with_trailing_separator(dir) + cc;
      if (plat::file_exists(candidate)) return candidate;
    }
  return {};
}

bool query_compiler(const std::string& compiler, const std::vector<std::string>& flags,
                    CompilerFacts& facts, std::string& error) {
  std::error_code ec;
  // The process id keeps the folders of two queries running at the same time apart.
  fs::path scratch = fs::temp_directory_path(ec) /
                     ("skern-profile-" + std::to_string(plat::process_id()));
  fs::create_directories(scratch, ec);
  fs::path empty = scratch / "empty.c";
  std::ofstream(empty).close();
  std::string out, err;
  std::vector<std::string> dump = flags;
  dump.insert(dump.end(), {"-dM", "-E", "-x", "c", empty.string()});
  bool ok = run(compiler, dump, scratch, out, err);
  if (ok) {
    facts.macros = parse_macro_dump(out);
    std::vector<std::string> verbose = flags;
    // With -v the compiler prints its search list on standard error, which is why err is parsed
    // below; -o keeps the preprocessed text out of standard output.
    verbose.insert(verbose.end(),
                   {"-E", "-v", "-x", "c", empty.string(), "-o", (scratch / "empty.i").string()});
    ok = run(compiler, verbose, scratch, out, err);
    // Normalising shortens paths such as /usr/lib/gcc/../../include to /usr/include; it works on
    // the text alone and does not resolve symbolic links.
    if (ok)
      for (const std::string& d : parse_search_list(err))
        facts.include_dirs.push_back(fs::path(d).lexically_normal().string());
  }
  // err holds either the message set by run or what the compiler printed; a compiler that fails
  // silently gets a general message. A run that succeeds but yields no macros counts as a failure
  // too.
  if (!ok) error = err.empty() ? compiler + " failed" : err;
  else if (facts.macros.empty()) ok = false, error = compiler + " listed no predefined macros";
  // There is no early return above, so the scratch folder is removed after a failed run as well.
  fs::remove_all(scratch, ec);
  return ok;
}

}  // namespace profiles

// What the end-to-end tests of the SKERN programs share: whole files read
// and written, a fresh folder per test, the environment of one run, and a
// real program of the build started in a working folder of the test's
// (through tt_run_in) with its output streams read back.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/env.h"
#include "platform/paths.h"
#include "platform/process.h"

namespace skern_e2e {

namespace fs = std::filesystem;

// A file's bytes as they are (record files, .hie files, golden bytes).
inline std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A text file as a text-mode reader sees it: the platform's line ends (CR
// LF on Windows) read as '\n'.
inline std::string read_text(const fs::path& p) {
  std::ifstream in(p);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void write_file(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary);
  out << bytes;
}

// `piece` n times over.
inline std::string repeated(const std::string& piece, int n) {
  std::string out;
  out.reserve(piece.size() * static_cast<std::size_t>(n > 0 ? n : 0));
  for (int i = 0; i < n; ++i) out.append(piece);
  return out;
}

// The names in a folder, sorted.
inline std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// An environment variable's value, "" when it is not set.
inline std::string env_or_empty(const char* name) {
  auto v = plat::get_env(name);
  return v ? *v : "";
}

// Compares an output with its golden file: as text (line ends as a text
// reader sees them) or, with `bytes`, byte for byte. With TT_UPDATE_GOLDEN
// set, writes the golden file instead, for review by hand.
inline void expect_golden(const std::string& actual, const fs::path& golden, bool bytes = false) {
  if (!env_or_empty("TT_UPDATE_GOLDEN").empty()) {
    write_file(golden, actual);
    return;
  }
  ASSERT_TRUE(fs::exists(golden)) << golden;
  EXPECT_EQ(actual, bytes ? read_file(golden) : read_text(golden)) << "output differs from " << golden;
}

// Variables to set for a run; nullopt removes one.
using EnvChanges = std::map<std::string, std::optional<std::string>>;

// Sets the variables while it lives and gives back their earlier values.
class ScopedEnv {
 public:
  explicit ScopedEnv(const EnvChanges& vars) {
    for (const auto& [k, v] : vars) {
      saved_[k] = plat::get_env(k);
      plat::set_env(k, v);
    }
  }
  ~ScopedEnv() {
    for (const auto& [k, v] : saved_) plat::set_env(k, v);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  EnvChanges saved_;
};

// <temp>/<prefix><test name>_<pid>, emptied and made again.
inline fs::path fresh_test_dir(const std::string& prefix) {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  fs::path dir = fs::temp_directory_path() /
                 (prefix + std::string(info->name()) + "_" + std::to_string(plat::process_id()));
  std::error_code ec;
  fs::remove_all(dir, ec);
  fs::create_directories(dir);
  return dir;
}

struct RunResult {
  int status = -1;  // -1 when the program did not start
  std::string out, err;
};

// Starts `program` with `args` in the folder `work` through the build's
// tt_run_in (in `bin`), standard input holding `input`; the streams pass
// through files in `scratch`.
inline RunResult run_in(const fs::path& bin, const fs::path& scratch, const fs::path& work,
                        const fs::path& program, const std::vector<std::string>& args,
                        const std::string& input = "") {
  write_file(scratch / "stdin", input);
  std::vector<std::string> argv = {"tt_run_in", work.string(), (scratch / "stdin").string(),
                                   (scratch / "stdout").string(), (scratch / "stderr").string(),
                                   program.string()};
  argv.insert(argv.end(), args.begin(), args.end());
  plat::SpawnResult r = plat::spawn_program((bin / plat::program_file_name("tt_run_in")).string(), argv);
  return {r.started ? r.exit_status : -1, read_text(scratch / "stdout"), read_text(scratch / "stderr")};
}

// The fixture of a test that runs the chain's programs: a fresh root with
// the working folder work/ and the temporary folder tmp/ (kept when the
// test fails), and runs with the built programs as the only PATH entry,
// the run's own TMP, none of the SKERN words and the date fixed.
class ChainTest : public ::testing::Test {
 protected:
  explicit ChainTest(std::string prefix) : prefix_(std::move(prefix)) {}

  void SetUp() override {
    bin_ = env_or_empty("TT_BIN_DIR");
    ASSERT_FALSE(bin_.empty()) << "TT_BIN_DIR is not set";
    root_ = fresh_test_dir(prefix_);
    fs::create_directories(work());
    fs::create_directories(tmp());
  }
  void TearDown() override {
    std::error_code ec;
    if (!HasFailure()) fs::remove_all(root_, ec);
  }

  fs::path work() const { return root_ / "work"; }
  fs::path tmp() const { return root_ / "tmp"; }
  fs::path program(const std::string& name) const { return fs::path(bin_) / plat::program_file_name(name); }

  // Runs a program (by path) in work/; `env` adds to or overrides the
  // run's environment.
  RunResult run_program(const fs::path& path, const std::vector<std::string>& args, const EnvChanges& env = {},
                        const std::string& input = "") {
    EnvChanges vars = {{"TMP", tmp().string()},  {"TEMP", std::nullopt},     {"SKERN", std::nullopt},
                       {"TALMOND", std::nullopt}, {"SWITCHAR", std::nullopt}, {"PATH", bin_},
                       {"TT_FIXED_TIME", std::string("1996-12-25 21:05")}};
    for (const auto& [k, v] : env) vars[k] = v;
    ScopedEnv scoped(vars);
    return run_in(bin_, root_, work(), path, args, input);
  }

  std::string bin_;
  fs::path root_;

 private:
  std::string prefix_;
};

}  // namespace skern_e2e

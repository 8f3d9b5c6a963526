// Shared pieces of the inter-process service tests: a private object
// namespace per test, and the peer programs of both bitnesses.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/env.h"
#include "platform/object_namespace.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/time.h"

namespace ipc_test {

namespace fs = std::filesystem;

// A fresh namespace directory (mode 0700) for the test, made the process's
// TT_OBJECT_DIR so that children use it too; removed at the end.
struct PrivateNamespace {
  fs::path dir;
  std::optional<std::string> saved;
  PrivateNamespace() {
    static int n = 0;
    dir = fs::temp_directory_path() /
          ("tt_ns_" + std::to_string(plat::process_id()) + "_" + std::to_string(n++));
    fs::remove_all(dir);
    fs::create_directory(dir);
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace);
    saved = plat::get_env("TT_OBJECT_DIR");
    plat::set_env("TT_OBJECT_DIR", dir.string());
    fs::create_directory(dir / "reports");
  }
  ~PrivateNamespace() {
    plat::set_env("TT_OBJECT_DIR", saved);
    fs::remove_all(dir);
  }
  // A file for the test's own use (peer reports), outside the objects.
  std::string file(const std::string& name) const { return (dir / "reports" / name).string(); }
  // True where named objects are files of this directory (POSIX); on
  // Windows they live in the session's namespace and cannot be listed.
  bool lists_objects() const { return !plat::object_namespace_dir().empty(); }
  // The object files left in the namespace (its own dot files excluded).
  std::vector<std::string> objects() const {
    std::vector<std::string> out;
    for (auto& e : fs::directory_iterator(dir)) {
      std::string n = e.path().filename().string();
      if (n[0] != '.' && !e.is_directory()) out.push_back(n);
    }
    return out;
  }
  std::vector<std::string> window_files() const {
    std::vector<std::string> out;
    for (auto& e : fs::directory_iterator(dir)) {
      std::string n = e.path().filename().string();
      if (n.rfind(".w", 0) == 0 || n.rfind(".q", 0) == 0) out.push_back(n);
    }
    return out;
  }
};

inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Waits (up to 10 s) for a peer's report file and answers its first line.
// A report is whole once it ends in its line end; a file that exists but
// cannot be read yet (on Windows while the peer's rename is still under way)
// is tried again.
inline std::string wait_report(const std::string& path) {
  for (int i = 0; i < 1000; ++i) {
    if (plat::file_exists(path)) {
      std::string s = read_file(path);
      if (!s.empty() && s.back() == '\n') {
        s.pop_back();
        return s;
      }
    }
    plat::sleep_ms(10);
  }
  return "";
}

inline void touch(const std::string& path) { std::ofstream(path) << "x"; }

// A peer program: its label and path.
struct Peer {
  std::string label;
  std::string path;
};

inline std::string bin_dir() {
  auto v = plat::get_env("TT_BIN_DIR");
  return v ? *v : plat::directory_part(plat::self_path());
}

inline std::string bin32_dir() {
  if (auto v = plat::get_env("TT_BIN32_DIR"); v && !v->empty()) return *v;
#ifdef TT_BIN32_DIR_DEFAULT
  return TT_BIN32_DIR_DEFAULT;
#else
  return "";
#endif
}

// The peers a test runs against: this tree's own and, beside a 64-bit
// tree, the i386 one.
inline std::vector<Peer> peers(const std::string& base) {
  const std::string program = plat::program_file_name(base);
  std::vector<Peer> out{{"same", plat::with_trailing_separator(bin_dir()) + program}};
#ifdef TT_BIN32_DIR_DEFAULT
  if (std::string(TT_BIN32_DIR_DEFAULT) != "")
    out.push_back({"i386", plat::with_trailing_separator(bin32_dir()) + program});
#endif
  return out;
}

inline std::string peer_name(const testing::TestParamInfo<Peer>& info) { return info.param.label; }

// A started peer that is killed (if still running) and reaped at the end.
struct RunningPeer {
  plat::ChildProcess child;
  RunningPeer(const std::string& program, const std::vector<std::string>& args) {
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    child = plat::start_child(program, argv);
  }
  int wait(unsigned ms = 10000) {
    if (!plat::wait_child(child, ms)) return -1;
    return child.exit_status;
  }
  ~RunningPeer() {
    if (child.started && !child.ended) {
      plat::kill_child(child);
      plat::wait_child(child, 10000);
    }
  }
};

}  // namespace ipc_test

// A stand-in for the pass programs skern starts. It records what it was
// given: its argument vector, one argument per line, in <dir>/argv, and a
// copy of every file an argument names (pieces of an argument split at
// quotes, parentheses, commas and '=' count too) as <dir>/<file's own name>.
// <dir> is $TT_FAKE_PASS_DIR; the exit status is $TT_FAKE_PASS_STATUS
// (default 0).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

static std::vector<std::string> pieces(const std::string& arg) {
  std::vector<std::string> out{arg};
  std::string cur;
  for (char c : arg) {
    if (c == '"' || c == '(' || c == ')' || c == ',' || c == '=') {
      if (!cur.empty()) out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

int main(int argc, char** argv) {
  const char* dir = std::getenv("TT_FAKE_PASS_DIR");
  if (!dir) return 97;
  std::FILE* f = std::fopen((fs::path(dir) / "argv").c_str(), "w");
  if (!f) return 98;
  for (int i = 0; i < argc; ++i) std::fprintf(f, "%s\n", argv[i]);
  std::fclose(f);
  for (int i = 1; i < argc; ++i) {
    for (const std::string& p : pieces(argv[i])) {
      std::error_code ec;
      if (!fs::is_regular_file(p, ec)) continue;
      fs::copy_file(p, fs::path(dir) / fs::path(p).filename(), fs::copy_options::overwrite_existing,
                    ec);
    }
  }
  const char* status = std::getenv("TT_FAKE_PASS_STATUS");
  return status ? std::atoi(status) : 0;
}

// The fixture of the parser tests: skern1 run as the program on small
// modules in a temporary folder, its records read back and its messages
// collected without the verbosity lines, with helpers that show the
// records of a symbol or of a line as short texts.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "platform/process.h"
#include "record_file.h"
#include "skern_e2e.h"

namespace parse_fixture {

using skern_e2e::read_file;
using skern_e2e::read_text;
using skern_e2e::repeated;

class ParseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* bin = std::getenv("TT_BIN_DIR");
    ASSERT_NE(bin, nullptr);
    program = std::string(bin) + "/" + plat::program_file_name("skern1");
    dir = skern_e2e::fresh_test_dir("skern1_parse_").string() + plat::path_separator();
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  void write(const std::string& name, const std::string& text) {
    skern_e2e::write_file(dir + name, text);
  }

  // Runs skern1 on the modules (files already written) with the options;
  // returns the records and leaves the messages in `messages`.
  std::vector<Record> run(std::vector<std::string> modules, std::vector<std::string> options = {}) {
    std::remove((dir + "rec.tmp").c_str());
    std::vector<std::string> args = {"skern1", "-qview=" + dir + "rec.tmp",
                                     "-os(" + dir + "out.txt)", "-width(0)", "-hF1",
                                     "-\"format=%n@%l %m\""};
    args.insert(args.end(), options.begin(), options.end());
    for (const std::string& m : modules) args.push_back(dir + m);
    plat::SpawnResult r = plat::spawn_program(program, args);
    EXPECT_TRUE(r.started);
    status = r.exit_status;
    // The messages, without the verbosity lines.
    std::istringstream all(read_text(dir + "out.txt"));
    messages.clear();
    for (std::string line; std::getline(all, line);)
      if (line.rfind("Module:", 0) != 0) messages.append(line).push_back('\n');
    return read_records(read_file(dir + "rec.tmp"));
  }
  std::vector<Record> run_text(const std::string& source, std::vector<std::string> options = {}) {
    write("m.c", source);
    return run({"m.c"}, std::move(options));
  }

  // The text of the first record whose text begins with name#.
  static std::string text_of(const std::vector<Record>& rs, const std::string& name) {
    for (const Record& r : rs)
      if (r.text.compare(0, name.size() + 1, name + "#") == 0) return r.text;
    return "(none)";
  }

  // The usage records on one line as "kind:name" words, names resolved
  // through the first record of each number.
  static std::string events_on(const std::vector<Record>& rs, int line) {
    std::map<unsigned, std::string> names;
    std::string out;
    for (const Record& r : rs) {
      if (!r.text.empty() && r.kind != 1 && r.kind != 5)
        names.emplace(r.number, r.text.substr(0, r.text.find('#')));
      if (r.line != line || r.kind < 16 || r.kind == 33 || r.kind == 112) continue;
      if (!out.empty()) out.push_back(' ');
      out.append(std::to_string(r.kind));
      if (r.kind == 96) out.append("(").append(std::to_string(r.number)).append(")");
      else if (r.kind != 97) out.append(":").append(names[r.number]);
    }
    return out;
  }

  std::string program, dir, messages;
  int status = 0;
};

}  // namespace parse_fixture

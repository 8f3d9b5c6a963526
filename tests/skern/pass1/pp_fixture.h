// Shared harness of the preprocessor tests: settings, a message layer whose
// shown messages are collected by number, and the expander over a table.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "fatal_stop.h"
#include "macros.h"
#include "messages.h"
#include "options.h"
#include "shown_messages.h"

namespace pp_test {

using namespace skern1;

class PpFixture : public ::testing::Test {
 public:
  PpFixture() {
    messages.out = Channel{nullptr, &out};
    messages.err = Channel{nullptr, &out};
    messages.sink = &shown;
    messages.terminate = [this](int status) {
      terminated = true;
      throw FatalStop{status};
    };
  }
  // Defines a macro from the text after "#define".
  void define(std::string_view text) {
    Macro probe;
    DefineProblems problems;
    ASSERT_TRUE(parse_definition(text, probe, problems, false)) << text;
    Macro& m = table.enter(probe.name);
    std::string name = m.name;
    m = std::move(probe);
    m.name = name;
  }
  std::string expand(std::string_view text) {
    std::string r;
    expander.spent = 0;
    expander.budget_reported = false;
    expander.expand_text(text, r);
    return r;
  }

  Pass1Settings settings;
  MessageLayer messages;
  Shown shown;
  std::string out;
  bool terminated = false;
  MacroTable table;
  MacroExpander expander{table, messages};
};

}  // namespace pp_test

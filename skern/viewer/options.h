// arbro's command line: its own options for direct use, and the argument
// list skern2 starts it with (the quoted .hie name, the switch character
// with "l$" and a '+' when a listing was written, the quoted listing name,
// then the pass-2 options skern2 hands on).
#pragma once

#include <string>
#include <vector>

namespace arbro {

enum class Mode { Auto, Text, Dot, Svg, Html, Help, Version };

struct Options {
  Mode mode = Mode::Auto;  // Auto: interactive on a terminal, else text
  std::string hie_file;
  std::string output;      // --svg / --html file
  std::string root;        // --root NAME
  bool callers = false, callees = false;
  int depth = -1;
  std::string listing;     // the cross-reference listing, when one was written
  bool from_skern2 = false;
  std::vector<std::string> pass2_options;  // handed on by skern2, as given
};

// Parses argv[1..]; false with `error` set on a usage error.
bool parse_options(const std::vector<std::string>& args, Options& o, std::string& error);

// The text of --help.
const char* usage_text();

}  // namespace arbro

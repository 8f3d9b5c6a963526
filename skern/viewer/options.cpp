// Both command-line forms of arbro. skern2's form is recognised by its
// second argument, the switch character followed by "l$"; the options
// after it are only those skern2 hands to the viewer.
#include "options.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace arbro {
namespace {

std::string unquoted(const std::string& a) {
  if (a.size() >= 2 && a.front() == '"' && a.back() == '"') return a.substr(1, a.size() - 2);
  return a;
}

bool is_listing_word(const std::string& a) {
  return (a.size() == 3 || (a.size() == 4 && a[3] == '+')) && a[1] == 'l' && a[2] == '$';
}

// The pass-2 options skern2 hands to the viewer (after the switch
// character): ".<n>", "..<n>", "h<file>", "l!", "l" with one of its output
// letters, "lr1", "lr2", "lra...", "s<name>", "tr...".
bool is_viewer_option(const std::string& body) {
  if (body.empty()) return false;
  char c = static_cast<char>(std::tolower(static_cast<unsigned char>(body[0])));
  std::string rest = body.substr(1);
  switch (c) {
    case '.': return true;
    case 'h': case 's': return !rest.empty();
    case 't': return !rest.empty() && std::tolower(static_cast<unsigned char>(rest[0])) == 'r';
    case 'l': {
      if (rest.empty()) return false;
      char l = static_cast<char>(std::tolower(static_cast<unsigned char>(rest[0])));
      if (rest == "!") return true;
      if (l == 'r')
        return rest.size() >= 2 &&
               (rest[1] == '1' || rest[1] == '2' || std::tolower(static_cast<unsigned char>(rest[1])) == 'a');
      return std::strchr("abcdfghiklsuvz", l) != nullptr;
    }
    default: return false;
  }
}

bool parse_skern2(const std::vector<std::string>& args, Options& o, std::string& error) {
  o.from_skern2 = true;
  o.hie_file = unquoted(args[0]);
  const char sw = args[1][0];
  const bool listing = args[1].size() == 4;
  for (std::size_t i = 2; i < args.size(); ++i) {
    std::string a = unquoted(args[i]);
    if (a.size() < 2 || a[0] != sw) {
      error = "unexpected argument '" + args[i] + "' from skern2";
      return false;
    }
    if (i == 2 && (a[1] == 'o' || a[1] == 'O')) {
      if (listing) o.listing = a.substr(2);
      continue;
    }
    if (!is_viewer_option(a.substr(1))) {
      error = "unexpected option '" + args[i] + "' from skern2";
      return false;
    }
    o.pass2_options.push_back(a);
  }
  return true;
}

bool set_mode(Options& o, Mode m, const std::string& arg, std::string& error) {
  if (o.mode != Mode::Auto && o.mode != m) {
    error = "'" + arg + "' cannot be combined with another output form";
    return false;
  }
  o.mode = m;
  return true;
}

constexpr long kMaxDepth = 1000000;

bool parse_depth(const std::string& v, int& depth, std::string& error) {
  char* end = nullptr;
  long n = std::strtol(v.c_str(), &end, 10);
  if (v.empty() || *end || n < 0 || n > kMaxDepth) {
    error = "--depth takes a whole number from 0 on, not '" + v + "'";
    return false;
  }
  depth = static_cast<int>(n);
  return true;
}

}  // namespace

bool parse_options(const std::vector<std::string>& args, Options& o, std::string& error) {
  o = Options{};
  if (args.size() >= 2 && is_listing_word(args[1])) return parse_skern2(args, o, error);
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string a = args[i], value;
    bool has_value = false;
    if (a.rfind("--", 0) == 0 && a.find('=') != std::string::npos) {
      value = a.substr(a.find('=') + 1);
      a = a.substr(0, a.find('='));
      has_value = true;
    }
    // An option's value: after '=' or as the next argument.
    auto take = [&](std::string& into) {
      if (has_value) {
        into = value;
        return true;
      }
      if (i + 1 >= args.size()) {
        error = "option '" + a + "' needs a value";
        return false;
      }
      into = args[++i];
      return true;
    };
    auto no_value = [&]() {
      if (has_value) error = "option '" + a + "' takes no value";
      return !has_value;
    };
    if (a == "--help" || a == "-h") {
      if (!no_value() || !set_mode(o, Mode::Help, a, error)) return false;
    } else if (a == "--version") {
      if (!no_value() || !set_mode(o, Mode::Version, a, error)) return false;
    } else if (a == "--text") {
      if (!no_value() || !set_mode(o, Mode::Text, a, error)) return false;
    } else if (a == "--dot") {
      if (!no_value() || !set_mode(o, Mode::Dot, a, error)) return false;
    } else if (a == "--svg" || a == "--html") {
      if (!set_mode(o, a == "--svg" ? Mode::Svg : Mode::Html, a, error) || !take(o.output)) return false;
    } else if (a == "--root") {
      if (!take(o.root)) return false;
    } else if (a == "--listing") {
      if (!take(o.listing)) return false;
    } else if (a == "--callers") {
      if (!no_value()) return false;
      o.callers = true;
    } else if (a == "--callees") {
      if (!no_value()) return false;
      o.callees = true;
    } else if (a == "--depth") {
      std::string v;
      if (!take(v) || !parse_depth(v, o.depth, error)) return false;
    } else if (a.size() > 1 && a[0] == '-') {
      error = "unknown option '" + a + "'";
      return false;
    } else if (o.hie_file.empty()) {
      o.hie_file = a;
    } else {
      error = "more than one .hie file given ('" + o.hie_file + "' and '" + a + "')";
      return false;
    }
  }
  if (o.mode == Mode::Help || o.mode == Mode::Version) return true;
  if (o.hie_file.empty()) {
    error = "no .hie file given";
    return false;
  }
  if ((o.mode == Mode::Svg || o.mode == Mode::Html) && o.output.empty()) {
    error = "the output file name is empty";
    return false;
  }
  return true;
}

const char* usage_text() {
  return "Usage: arbro [OPTION]... FILE.hie\n"
         "Shows the call hierarchy that skern2 wrote into FILE.hie: as an interactive\n"
         "tree on a terminal, otherwise as a text tree on standard output.\n"
         "\n"
         "  --text           print the tree as text and exit (the default when\n"
         "                   standard output is not a terminal)\n"
         "  --dot            write the graph in the DOT language to standard output\n"
         "  --svg OUT.svg    draw the graph into OUT.svg (needs Graphviz's dot)\n"
         "  --html OUT.html  write a self-contained web page with the tree\n"
         "  --root NAME      start from NAME (or CLASS::NAME) instead of the root\n"
         "                   symbol of the file\n"
         "  --callers        show who references a symbol instead of what it\n"
         "                   references (with --dot and --svg both may be given\n"
         "                   together with --callees)\n"
         "  --callees        show what a symbol references (the default)\n"
         "  --depth N        show at most N levels below the root\n"
         "  --listing FILE   the cross-reference listing to jump into from the\n"
         "                   interactive tree\n"
         "  --help           show this help and exit\n"
         "  --version        show the version and exit\n"
         "\n"
         "In the text tree a symbol is expanded once; later it is shown with\n"
         "\"(see line N)\", and a symbol that calls itself back with \"(recursive)\".\n"
         "Keys of the interactive tree: Up/Down move, Right or + expands, Left or -\n"
         "collapses, c switches between callees and callers of the selected symbol,\n"
         "/ searches by name and n finds the next match, r returns to the root,\n"
         "l shows the symbol's entry in the listing, q quits.\n"
         "\n"
         "Exit status: 0 on success, 1 when the file cannot be read or is damaged\n"
         "or an output cannot be written, 2 on a usage error.\n";
}

}  // namespace arbro

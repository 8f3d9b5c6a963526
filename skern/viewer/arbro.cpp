// One run of arbro: the options, the .hie file, the starting symbols, and
// the chosen output form. Errors go to standard error, prefixed with the
// program's name.
#include "arbro.h"

#include <cstdio>

#include "graphviz.h"
#include "hie_reader.h"
#include "html.h"
#include "interactive.h"
#include "options.h"
#include "platform/console.h"
#include "platform/env.h"
#include "platform/error.h"
#include "platform/file.h"
#include "tree.h"

namespace arbro {
namespace {

constexpr const char* kVersion = "arbro 1.0\n";

// Hands the status back so that callers can report and return in one statement; the hint about
// --help follows usage errors only.
int complain(const std::string& what, int status) {
  std::fprintf(stderr, "arbro: %s\n", what.c_str());
  if (status == kExitUsage) std::fputs("Try 'arbro --help' for more information.\n", stderr);
  return status;
}

// Colour only on a terminal, and not when NO_COLOR is set. Windows
// consoles do not all take the colour sequences, so the text stays plain
// there.
bool use_colour() {
#ifdef _WIN32
  return false;
#else
  // NO_COLOR counts by being set; its value is not looked at.
  return plat::stdout_is_console() && !plat::get_env("NO_COLOR");
#endif
}

bool write_file(const std::string& name, const std::string& text, std::string& error) {
  std::FILE* f = plat::open_file(name, plat::OpenMode::WriteBinary);
  if (!f) {
    error = "cannot create " + name + ": " + plat::last_error_text();
    return false;
  }
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  // The close comes first in the expression so that it runs even after a short write. Its result
  // matters too, because buffered data may fail to reach the disk only at this point.
  ok = std::fclose(f) == 0 && ok;
  if (!ok) error = "cannot write " + name + ": " + plat::last_error_text();
  return ok;
}

bool starting_symbols(const Hierarchy& h, const Options& o, std::vector<int>& roots, std::string& error) {
  if (o.root.empty()) {
    roots = h.default_roots();
    return true;
  }
  // A name can match several symbols, and each match becomes a root; no match is an error rather
  // than an empty tree.
  roots = h.find(o.root);
  if (roots.empty()) error = "no symbol named '" + o.root + "' in " + o.hie_file;
  return !roots.empty();
}

}  // namespace

int run(const std::vector<std::string>& args) {
  Options o;
  std::string error;
  if (!parse_options(args, o, error)) return complain(error, kExitUsage);
  if (o.mode == Mode::Help) {
    std::fputs(usage_text(), stdout);
    return kExitOk;
  }
  if (o.mode == Mode::Version) {
    std::fputs(kVersion, stdout);
    return kExitOk;
  }
  Hierarchy h;
  if (!read_hie_file(o.hie_file, h, error)) return complain(o.hie_file + ": " + error, kExitFailure);
  std::vector<int> roots;
  if (!starting_symbols(h, o, roots, error)) return complain(error, kExitFailure);
  // Callers are shown only when asked for alone; with both options or neither, the tree and the
  // interactive view follow callees.
  const Direction direction = o.callers && !o.callees ? Direction::Callers : Direction::Callees;
  switch (o.mode) {
    case Mode::Dot:
    case Mode::Svg: {
      GraphOptions g;
      // Left empty when no symbol was named, which makes the graph cover the whole hierarchy;
      // passing the default roots would limit it to what the walk reaches from them.
      if (!o.root.empty()) g.roots = roots;
      g.callers = o.callers;
      // Unlike the tree, a graph can follow both directions at once; callees drop out only when
      // callers alone were asked for.
      g.callees = o.callees || !o.callers;
      g.depth = o.depth;
      if (o.mode == Mode::Dot) {
        write_dot(h, g, stdout);
        // Output is buffered, so a full disk or closed pipe may show up only at the flush.
        return std::fflush(stdout) == 0 ? kExitOk : complain("cannot write the output", kExitFailure);
      }
      if (!write_svg(h, g, o.output, error)) return complain("cannot draw " + o.output + ": " + error, kExitFailure);
      return kExitOk;
    }
    case Mode::Html:
      if (!write_file(o.output, html_page(h, roots, o.hie_file), error)) return complain(error, kExitFailure);
      return kExitOk;
    case Mode::Auto:
      // The tests run left to right, so the interactive view starts only with a console on both
      // ends. If it returns false, control falls through to the plain text tree.
      if (interactive_available() && plat::stdout_is_console() && plat::stdin_is_console() &&
          run_interactive(h, roots, direction, o.hie_file, o.listing))
        return kExitOk;
      [[fallthrough]];
    default: {
      TextTreeOptions t{roots, direction, o.depth, use_colour()};
      print_text_tree(h, t, stdout);
      return std::fflush(stdout) == 0 ? kExitOk : complain("cannot write the output", kExitFailure);
    }
  }
}

}  // namespace arbro

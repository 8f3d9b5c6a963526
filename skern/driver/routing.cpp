// Routing of the command line: every argument goes to the pass-1 option
// file, the pass-2 option file or the late file, or changes the driver state.
#include <cctype>
#include <cstring>

#include "driver.h"
#include "platform/file.h"
#include "skern/diagnostics.h"

namespace skern::driver {

using skern::issue;
using skern::Msg;

namespace {

// The -f list text after the name is cut to this length.
constexpr size_t kListTextMax = 47;

// The cast is needed because tolower is undefined for negative values, which a plain char above
// 127 can have.
char lc(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// The letter at `i` of `s`, lower-cased, or 0 past the end.
char letter(std::string_view s, size_t i) { return i < s.size() ? lc(s[i]) : '\0'; }

// Only `s` is lower-cased, so `prefix` must be given in lower case.
bool starts_with_nocase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && lower(s.substr(0, prefix.size())) == prefix;
}

std::string quoted(std::string_view s) {
  std::string out = "\"";
  out += s;
  out += '"';
  return out;
}

// -ext(a,b,...): replaces the default-extension list.
void route_ext(const std::string& a, std::string_view rest, DriverState& st) {
  // The first ')' must also be the last character. For ext(cpp,c) it is at index 9 of 10
  // characters, and the five characters from index 4 give "cpp,c".
  size_t close = rest.find(')');
  if (close == std::string_view::npos || close + 1 != rest.size()) {
    issue(Msg::U8, {a});
    return;
  }
  std::vector<std::string> items = split_any(rest.substr(4, close - 4), ",");
  // All items are checked before the state changes, so one bad extension leaves the old list in
  // force.
  for (const std::string& e : items) {
    if (e.size() > 3) {  // extensions have at most three characters
      issue(Msg::U8, {a});
      return;
    }
  }
  // Nothing is sent to the sink; pass1_trailer writes the final list, so the last valid -ext wins.
  st.default_ext = std::move(items);
}

// -e<name>: selects an ENVIRON block and writes its options at once.
void route_environ(const std::string& a, std::string_view name, DriverState& st,
                   OptionSink& sink) {
  const skern::EnvironBlock* found =
      name.empty() || !st.settings ? nullptr : skern::find_environ(*st.settings, name);
  if (!found) {
    issue(Msg::U8, {a});
    return;
  }
  // Besides selecting the block, this tells pass1_trailer that the compiler, model and detail
  // lines are already written.
  st.environ_chosen = found;
  std::vector<std::string> lines;
  const skern::EnvironBlock& env = *found;
  // These lines go out at the option's place on the command line, so a -c or -m given later
  // follows them in the pass-1 file.
  environ_compiler_lines(env, st.sw, lines);
  environ_model_lines(env, st.sw, lines);
  environ_detail_lines(env, st.sw, lines);
  for (const std::string& l : lines) sink.line(Dest::P1, l);
}

// -f<file>: each line names a file, optionally followed by a description.
RouteResult route_file_list(const std::string& list, DriverState& st, OptionSink& sink) {
  std::FILE* f = plat::open_file(list, plat::OpenMode::ReadText);
  if (!f) {
    skern::issue_open_failure("open", list);
    return RouteResult::Fatal;
  }
  std::string line, item, name;
  bool failed = false;
  while (read_text_line(f, line, failed)) {
    if (!file_list_item(line, item, name)) continue;
    // Only the first source of the whole run is kept, whether it comes from a list or from the
    // command line, because the output base name falls back to it. The bare name is stored, not
    // the item with its description.
    if (!st.have_source) {
      st.have_source = true;
      st.first_source = name;
    }
    sink.line(Dest::Late, item);
  }
  std::fclose(f);
  if (failed) {  // a list read only in part would lose modules
    skern::issue_open_failure("open", list);
    return RouteResult::Fatal;
  }
  return RouteResult::Ok;
}

// -l...: library options, listing options and tree-viewer options.
void route_l(const std::string& a, std::string_view rest, DriverState& st, OptionSink& sink) {
  char c2 = letter(rest, 1);
  // This must precede the letter tests below: -li with a parenthesis is a library option for the
  // late file, while -li without one is a viewer option for pass 2.
  if ((c2 == 'n' || c2 == 'i') && rest.find('(') != std::string_view::npos) {
    // Keeps pass1_trailer from adding the library classes of the ENVIRON block to the explicit
    // ones.
    if (starts_with_nocase(rest, "libclass(")) st.libclass_given = true;
    sink.line(Dest::Late, a);
    return;
  }
  if (c2 == '!' || c2 == 'x') {
    sink.line(Dest::P2, a);
    return;
  }
  if (c2 == 'o') {
    if (rest.size() == 2)
      issue(Msg::U8, {a});
    else
      sink.line(Dest::P2, a);
    return;
  }
  if (c2 == 'r') {
    // Accepted are exactly "1" or "2", or text that begins with the letter a in either case.
    std::string_view r = rest.substr(2);
    if (r == "1" || r == "2" || letter(r, 0) == 'a')
      sink.line(Dest::P2, a);
    else
      issue(Msg::U17, {a});
    return;
  }
  if (c2 == 't') {
    std::string_view n = rest.substr(2);
    long value = 0;
    // The limit of five digits keeps `value` at 99999 or less, so it cannot overflow. Leading
    // zeros are allowed: "08" counts as 8, while "21" is out of range and gives U18.
    bool ok = !n.empty() && n.size() <= 5;
    for (char ch : n) {
      if (!std::isdigit(static_cast<unsigned char>(ch))) ok = false;
      if (ok) value = value * 10 + (ch - '0');
    }
    if (!ok || value < 2 || value > 20)
      issue(Msg::U18, {a});
    else
      sink.line(Dest::P2, a);
    return;
  }
  // The test for '\0' is needed because strchr also finds the terminator of its string; without it
  // a bare -l would be accepted here.
  if (c2 != '\0' && std::strchr("abcdfghiklsuvz", c2)) {
    // A viewer option implies its output, so the bit is added to the selection and those already
    // set stay.
    st.OutputSelection |= skern::kOutHierarchyViewerData;
    sink.line(Dest::P2, a);
    return;
  }
  issue(Msg::U17, {a});
}

// -t...: hierarchy and tree-viewer choices.
void route_t(const std::string& a, std::string_view rest, DriverState& st, OptionSink& sink) {
  // The call changes `OutputSelection` itself; a letter it refuses is reported and not passed on
  // to pass 2.
  if (!skern::apply_selection_letter('t', letter(rest, 1), st.OutputSelection)) {
    issue(Msg::U17, {a});
    return;
  }
  sink.line(Dest::P2, a);
}

// -xr<letters>: sets XrefRestrictions; an unknown letter is reported and
// the other letters still count.
void route_xr(const std::string& a, std::string_view letters, DriverState& st) {
  if (!skern::apply_xref_restrict_letters(letters, st.XrefRestrictions)) issue(Msg::U17, {a});
}

// -x...: cross-reference choices, saving and skipping the first pass.
RouteResult route_x(const std::string& a, std::string_view rest, DriverState& st,
                    OptionSink& sink) {
  // The cases that break share the line to pass 2 at the end. An unknown letter and an -xx without
  // a file return before it.
  switch (letter(rest, 1)) {
    case 'n': case 'o': case 'y':
      skern::apply_selection_letter('x', letter(rest, 1), st.OutputSelection);
      break;
    case 'r': route_xr(a, rest.substr(2), st); break;
    case 's':
      // The value 2 replaces the 1 that the settings may have set, and record_file_name now takes
      // the output base name instead of the late name.
      st.save_xref = 2;
      st.xs_given = true;
      // A bare -xs keeps a file named by an earlier one.
      if (rest.size() > 2) st.xs_file = std::string(rest.substr(2));
      break;
    case 'x':
      if (rest.size() == 2) {
        issue(Msg::D10, {"xx"});  // ends the run
        return RouteResult::Fatal;
      }
      // From here on no source file is required, and main starts the second pass instead of the
      // first.
      st.skip_pass1 = true;
      st.xx_file = std::string(rest.substr(2));
      break;
    default: issue(Msg::U17, {a}); return RouteResult::Ok;
  }
  sink.line(Dest::P2, a);
  return RouteResult::Ok;
}

// An option that begins with the switch character.
RouteResult route_switch(const std::string& a, DriverState& st, OptionSink& sink) {
  // A lone switch character leaves `rest` empty; its letter is then 0, which no case matches, so
  // it ends in U17. Inside the cases `rest` has at least one character, which makes substr(1)
  // valid.
  std::string_view rest = std::string_view(a).substr(1);
  switch (letter(rest, 0)) {
    case '?':
      if (rest == "?") return RouteResult::ShowUsage;
      break;
    case 'c':
      // Tested before the compiler names, as both begin with c. This comparison respects case,
      // unlike the letter of the switch.
      if (rest.substr(0, 4) == "cpp(") {
        sink.line(Dest::Late, a);
      } else if (skern::is_known_compiler(rest.substr(1))) {
        // Makes pass1_trailer leave out the compiler of a block taken by default.
        st.compiler_given = true;
        sink.line(Dest::P1, a);
      } else {
        issue(Msg::U8, {a});
      }
      return RouteResult::Ok;
    case 'd':
    case 'u': sink.line(Dest::Late, a); return RouteResult::Ok;
    case 'e':
      // Must come before the block lookup, which would otherwise take "xt(...)" as the name of a
      // block.
      if (starts_with_nocase(rest, "ext("))
        route_ext(a, rest, st);
      else
        route_environ(a, rest.substr(1), st, sink);
      return RouteResult::Ok;
    case 'f':
      // The exact word is tested first, so -fcp is never read as a list file called cp.
      if (rest.substr(1) == "cp") {
        st.force_cpp = false;
        return RouteResult::Ok;
      }
      if (rest.size() == 1) {
        issue(Msg::U8, {a});
        return RouteResult::Ok;
      }
      return route_file_list(std::string(rest.substr(1)), st, sink);
    case 'h':
      // The pre-scan has already taken the settings name, so the word is only passed on here.
      if (rest.find('(') != std::string_view::npos)
        sink.line(Dest::Late, quoted(a));
      else
        sink.line(Dest::P2, a);
      return RouteResult::Ok;
    case 'i': {
      // One option may name several directories: -ia;b,c gives three quoted lines, "-ia", "-ib"
      // and "-ic". Empty pieces are dropped, and U8 is given when none remain.
      std::vector<std::string> dirs = split_any(rest.substr(1), ";,");
      if (dirs.empty()) issue(Msg::U8, {a});
      for (const std::string& d : dirs) sink.line(Dest::P1, quoted(std::string(1, st.sw) + "i" + d));
      return RouteResult::Ok;
    }
    case 'l': route_l(a, rest, st, sink); return RouteResult::Ok;
    case 'm':
      // As in route_l, the '\0' test keeps a bare -m from matching the terminator.
      if (char m = letter(rest, 1); m != '\0' && std::strchr("chlms", m)) {
        st.model_given = true;
        sink.line(Dest::P1, a);
      } else {
        issue(Msg::U17, {a});
      }
      return RouteResult::Ok;
    case 'o':
      // The options -o, -s and -v share this flag, so the last of them decides whether main adds
      // its v line for pass 2.
      st.screen_output = false;
      // A bare -o clears the name of an earlier one.
      st.output_name = std::string(rest.substr(1));
      sink.line(Dest::P2, a);
      return RouteResult::Ok;
    case 'p':
      // -p and -p(width): the first pass only, its text to standard output
      // or the -o file (see pass1_trailer).
      if (rest.size() == 1 || (rest.size() > 3 && rest[1] == '(' && rest.back() == ')')) {
        // The width needs at least one character: -p(80) comes here, while -p() falls through to
        // U17. Main then gives pass 1 no pass-2 file name and prints no verbose report.
        st.preprocess_only = true;
        sink.line(Dest::P1, a);
        return RouteResult::Ok;
      }
      break;
    case 'r': sink.line(Dest::P1, a); return RouteResult::Ok;
    case 's': {
      std::string_view name = rest.substr(1);
      // The name must match a printer of the settings file, so without settings each -s is
      // refused.
      if (name.empty() || !st.settings || !skern::find_printer(*st.settings, name)) {
        issue(Msg::U8, {a});
        return RouteResult::Ok;
      }
      st.screen_output = false;
      sink.line(Dest::P2, a);
      return RouteResult::Ok;
    }
    case 't': route_t(a, rest, st, sink); return RouteResult::Ok;
    case '.': sink.line(Dest::P2, a); return RouteResult::Ok;  // taken in the pre-scan
    case 'v':
      st.screen_output = true;
      sink.line(Dest::P2, a);
      return RouteResult::Ok;
    case 'x': return route_x(a, rest, st, sink);
    case 'z': return RouteResult::Ok;  // accepted and ignored
    default: break;
  }
  // Reached by the cases that break without returning. The error is reported, but the result is Ok
  // so that the remaining arguments are checked too.
  issue(Msg::U17, {a});
  return RouteResult::Ok;
}

}  // namespace

void environ_compiler_lines(const skern::EnvironBlock& env, char sw, std::vector<std::string>& out) {
  if (!env.compiler.empty()) out.push_back(std::string(1, sw) + "c" + env.compiler);
}

void environ_model_lines(const skern::EnvironBlock& env, char sw, std::vector<std::string>& out) {
  // Stays null for the small model and for values not listed, and then no line is written.
  const char* m = nullptr;
  switch (env.model) {
    case skern::kModelCompact: m = "mD"; break;
    case skern::kModelMedium: m = "mP"; break;
    case skern::kModelLarge: m = "mL"; break;
    default: break;  // small: nothing
  }
  if (m) out.push_back(std::string(1, sw) + m);
}

// Used both by route_environ and by pass1_trailer, so a change here affects chosen and default
// blocks alike. A variable N with the value 1 gives -dN=1; the equals sign is written even when
// the value is empty.
void environ_detail_lines(const skern::EnvironBlock& env, char sw, std::vector<std::string>& out) {
  const std::string s(1, sw);
  for (const auto& [name, value] : env.prep_vars) out.push_back(s + "d" + name + "=" + value);
  for (const std::string& k : env.keywords) out.push_back("+rw(" + k + ")");
  if (!env.ipath_var.empty()) out.push_back(s + "incvar=" + env.ipath_var);
  for (const std::string& d : split_any(env.inc_dir, ";,")) out.push_back(quoted(s + "i" + d));
  if (!env.stdhdr.empty()) {
    // Works on a copy because the block is constant and may be read again. The list "a.h;b.h"
    // becomes +libdir(a.h,b.h).
    std::string list = env.stdhdr;
    for (char& c : list)
      if (c == ';') c = ',';
    out.push_back("+libdir(" + list + ")");
  }
}

// Zero or a negative value counts as unset; pass1_trailer then writes no line.
std::string libclass_line(int libclass) {
  if (libclass <= 0) return "";
  static constexpr std::pair<int, const char*> kNames[] = {
      {skern::kLibAngle, "angle"},
      {skern::kLibForeign, "foreign"},
      {skern::kLibAnsi, "ansi"},
      {skern::kLibAll, "all"}};
  std::string names;
  // The bits can be combined, and the names follow the order of the table: ansi with angle gives
  // +libclass(angle,ansi).
  for (const auto& [bit, name] : kNames) {
    if (!(libclass & bit)) continue;
    if (!names.empty()) names += ',';
    names += name;
  }
  return "+libclass(" + names + ")";
}

// Use the outputs only when the result is true, since `name` may already be overwritten when it is
// false. The line (my file.c) main part gives the name my file.c and the item my file.c"main
// part".
bool file_list_item(std::string_view line, std::string& item, std::string& name) {
  size_t p = line.find_first_not_of(" \t");
  if (p == std::string_view::npos) return false;
  if (line[p] == '(') {  // a parenthesised name may hold blanks
    size_t close = line.find(')', p + 1);
    // Without a closing parenthesis the rest of the line is the name, and no description is left.
    size_t end = close == std::string_view::npos ? line.size() : close;
    name = std::string(line.substr(p + 1, end - p - 1));
    p = close == std::string_view::npos ? line.size() : close + 1;
  } else {
    size_t end = line.find_first_of(" \t", p);
    if (end == std::string_view::npos) end = line.size();
    name = std::string(line.substr(p, end - p));
    p = end;
  }
  // An empty pair of parentheses ends up here.
  if (name.empty()) return false;
  std::string text;
  size_t t = line.find_first_not_of(" \t", p);
  if (t != std::string_view::npos) {
    text = std::string(line.substr(t));
    // `text` begins with a non-blank character, so the search always finds one and only trailing
    // blanks are removed.
    text.erase(text.find_last_not_of(" \t") + 1);
    if (text.size() > kListTextMax) text.resize(kListTextMax);
  }
  // The quotes are written even without a description, so a line with just a.c gives a.c"".
  item = name + quoted(text);
  return true;
}

RouteResult route_argument(const std::string& a, DriverState& st, OptionSink& sink) {
  if (a.empty()) return RouteResult::Ok;  // an empty word names nothing
  if (a[0] == st.sw) return route_switch(a, st, sink);
  if (a[0] == '+') {
    // Only this exact spelling is taken here; other + words go to the late file, after the lines
    // of pass1_trailer.
    if (a == "+fcp") {
      st.force_cpp = true;
      return RouteResult::Ok;
    }
    if (starts_with_nocase(std::string_view(a).substr(1), "libclass(")) st.libclass_given = true;
    sink.line(Dest::Late, a);
    return RouteResult::Ok;
  }
  // A source file; a name in parentheses may hold blanks.
  std::string name = a;
  if (name.size() >= 2 && name.front() == '(' && name.back() == ')')
    name = name.substr(1, name.size() - 2);
  // A source found in an earlier -f list counts as the first one too.
  if (!st.have_source) {
    st.have_source = true;
    st.first_source = name;
  }
  // The parentheses are gone by now, so the quotes keep a name with blanks together: (a b.c) is
  // written as "a b.c".
  sink.line(Dest::Late, quoted(name));
  return RouteResult::Ok;
}

}  // namespace skern::driver

// The texts the option language writes: the built-in defaults, the option
// snapshot of ++ov(name) and the option summary printed for '?'.
#include <cstdio>

#include "options.h"
#include "platform/console.h"

namespace skern1 {

namespace {

// The messages enabled by default; every other one starts suppressed.
constexpr int kEnabledByDefault[] = {1,  2,  3,  4,  5,   6,   7,   8,   9,   10,  12,  20,
                                     23, 26, 27, 38, 39,  40,  41,  42,  49,  65,  72,  73,
                                     78, 102, 103, 104, 105, 106, 115, 129, 131, 1001};
// Stops the build when an entry is added to or dropped from the list above without the count being
// changed here too.
static_assert(sizeof kEnabledByDefault / sizeof kEnabledByDefault[0] == 34, "34 messages");

// Formats one number and appends it. The text must fit in 31 characters, because n is the length
// snprintf wanted, not the length it stored; "%ld " of a 64-bit long needs at most 21. A negative
// n, snprintf's error result, appends nothing.
void append_format(std::string& o, const char* fmt, long v) {
  char buf[32];
  int n = std::snprintf(buf, sizeof buf, fmt, v);
  o.append(buf, n > 0 ? static_cast<std::size_t>(n) : 0);
}

// Writes one suppression set as hexadecimal bytes, 20 to a line. A null set is written as the
// label and " 0 " with no bytes. For a real set the break at i == 0 ends the label line, so the
// bytes start on a line of their own.
void snapshot_set(std::string& o, const char* label, const MessageSet* set) {
  o.append(label);
  if (!set) {
    o.append(" 0 \n");
    return;
  }
  o.append(" 2000 ");
  for (int i = 0; i < kMessageSetBytes; ++i) {
    if (i % 20 == 0) o.push_back('\n');
    append_format(o, "%02x", set->bits[i]);
  }
  o.push_back('\n');
}

// Each entry becomes a line of the form "pattern" "option", with a trailing comma. END is written
// for an empty list too, so the section is closed either way.
void snapshot_list(std::string& o, const char* label, const std::vector<NamedSuppression>& list) {
  o.append(label).push_back('\n');
  for (const auto& e : list) o.append("\"").append(e.pattern).append("\" \"").append(e.option).append("\",\n");
  o.append("END\n");
}

}  // namespace

// The base set has to be built before the words run. A bit that is set means suppressed, so
// fill(true) turns everything off and clear() turns the listed numbers on; the words then adjust
// that result. Calling fill() later would wipe out what they changed.
void apply_builtin_defaults(OptionProcessor& p) {
  p.messages.main.fill(true);
  for (int n : kEnabledByDefault) p.messages.main.clear(n);
  static const char* const kWords[] = {
      "+e3??", "-e322", "+e49?", "+fmd", "+fie", "+fan", "+fdi", "++ftf",
      "-hb\0363",  // height 3, indicator 0x1E below the line
      "-\"format=U38/%n%(: file %f, line %l%): %m\"", "-strong()",
      "+ppw(import,c_include)"};
  // Mode 0 treats each entry as a complete new option word, so these defaults take the same path
  // as words given by the user.
  for (const char* w : kWords) p.process(w, 0);
}

// Collects the whole snapshot in one string and hands it to the log channel in a single write. The
// name is repeated in the BEGIN and END lines, which bracket the block. Settings and message state
// are only read, so a snapshot can be taken between any two options.
void OptionProcessor::write_snapshot(std::string_view name) {
  std::string o;
  o.append("OPTIONS ").append(name).append(" BEGIN\n");
  o.append("W ");
  append_format(o, "%ld", messages.warning_level);
  o.append(" WLIB ");
  append_format(o, "%ld", messages.library_warning_level);
  o.push_back('\n');
  snapshot_set(o, "E", &messages.main);
  snapshot_set(o, "ELIB", &messages.library);
  // The library symbol set counts only once elibsym_exists is on; until then null is passed and
  // the section reads " 0 ".
  snapshot_set(o, "ELIBSYM", messages.elibsym_exists ? &messages.elibsym : nullptr);
  snapshot_list(o, "ESYM", messages.esym);
  snapshot_list(o, "EMACRO", messages.emacro);
  o.append("S\n");
  // The sizes written, in output order. Size::bo is the one member of the enum left out, and a new
  // size stays out of the snapshot until it is added here.
  static const Size kSnapshotSizes[] = {Size::c,   Size::lc,  Size::s,   Size::i,    Size::l,
                                        Size::ll,  Size::f,   Size::d,   Size::ld,   Size::pND,
                                        Size::pNP, Size::pFD, Size::pFP, Size::mpD,  Size::mpNP,
                                        Size::mpFP, Size::w,  Size::b};
  for (Size s : kSnapshotSizes) {
    o.append(size_code(static_cast<int>(s)));
    // Code and value stand together with a blank after them, so an int size of 4 is written as "i4
    // ".
    append_format(o, "%ld ", settings.size(s));
  }
  o.append("\nEND\n");
  o.append("FLAGS ");
  for (int i = 0; i < kFlagCount; ++i) {
    if (i % 20 == 0) o.push_back('\n');
    o.push_back('f');
    o.append(flag_info(i).name);
    append_format(o, "%ld ", settings.flags[i]);
  }
  o.append("\nEND\n");
  // Rebuilds the verbosity state as an option word. The sign tells whether output also goes to
  // stderr, then come the level letter, the letters of the extra bits and the interval. Header
  // level with the options bit gives "-vfo"; the same bit with an interval of 100 gives "-vo100".
  unsigned v = messages.verbosity;
  o.append(messages.verbosity_stderr ? "+v" : "-v");
  unsigned level = v & kVerbLevelMask;
  // An interval takes the place of the level letter, so the letter is written only when there is
  // no interval. A level that is neither headers nor modules adds nothing.
  if (messages.verbosity_interval <= 0) {
    if (level == kVerbHeaders) o.push_back('f');
    else if (level == kVerbModules) o.push_back('m');
  }
  if (v & kVerbMemory) o.push_back('s');
  if (v & kVerbOptions) o.push_back('o');
  if (v & kVerbIndirect) o.push_back('i');
  if (v & kVerbFileNumbers) o.push_back('#');
  if (v & kVerbHierarchy) o.push_back('h');
  if (messages.verbosity_interval > 0) append_format(o, "%ld", messages.verbosity_interval);
  o.push_back('\n');
  o.append("OPTIONS ").append(name).append(" END\n");
  messages.log.write(o);
  messages.log.flush();
}

// ------------------------------------------------------------ the summary

namespace {

// Summary source: ".n4" keeps the next four lines on one page, ".C" is a
// centred section title, ".c" a centred line; "\f<xx>" is the flag xx
// with its description and state; "\x01<code>" a size with its value; every
// other line is one column entry.
constexpr const char* kSummary[] = {
    ".n4",
    ".C Error Inhibition Options (- inhibits and + enables error messages)",
    ".c (# = message number, may contain ? and *)",
    "-e#  +e#   one message or pattern",
    "-e(#,...)  next expression",
    "--e(#,...) enclosing expression",
    "-e{#,...}  next statement",
    "--e{#,...} enclosing statement",
    "!e#        this line (lint comment)",
    "-esym(#,Symbol...)",
    "-emacro(#,Macro...)",
    "-efile(#,File...)",
    "-efunc(#,Function...)",
    "-elib(#...)  in library headers",
    "-elibsym(#...) library symbols",
    "-etd(TypeDiff...)",
    "-save  -restore  -restore_",
    "-w#  warning level (0-4)",
    "-wlib(#) library warning level",
    "-eai  args differ sub-integer",
    "-ean  args differ nominally",
    "-eas  args same size",
    "-eau  args differ signed-unsigned",
    "-epn  pointers to nominal",
    "-eps  pointers to same size",
    "-epu  pointers to signed-unsigned",
    "-epp  pointers are pointers",
    "-epuc pointers to sgnd-unsgnd chars",
    "-epnc pointers to nominal chars",
    "-u    unit checkout",
    "-zero -zero(#) exit status",
    ".n4",
    ".C Size Options (default value(s))",
    "\x01" "c", "\x01" "lc", "\x01" "s", "\x01" "i", "\x01" "l", "\x01" "ll", "\x01" "f", "\x01" "d", "\x01" "ld", "\x01" "bo",
    "\x01" "pND", "\x01" "pNP", "\x01" "pFD", "\x01" "pFP", "\x01" "mpD", "\x01" "mpNP", "\x01" "mpFP", "\x01" "w", "\x01" "b",
    ".n4",
    ".C Verbosity Options (- output to stdout only, + to stderr and stdout)",
    "-v   off",
    "-vm  module names",
    "-vf  header files",
    "-v<n> every n lines",
    "-vo  options",
    "-vi  indirect files",
    "-vs  memory use",
    "-vh  strong-type hierarchy",
    "-v#  file numbers",
    ".n4",
    ".C Flag Options",
    ".c (+f.. sets, -f.. clears, ++f.. increments, --f.. decrements)",
    "\fab", "\fan", "\fba", "\fbc", "\fbo", "\fbu", "\fcd", "\fce", "\fcp", "\fcu", "\fdc",
    "\fdh", "\fdi", "\fdl", "\fdr", "\feb", "\fem", "\ffd", "\ffo", "\ffn", "\fhd", "\fhg",
    "\fhs", "\fhx", "\fie", "\fiq", "\fis", "\fil", "\fim", "\fkp", "\flb", "\flc", "\flf",
    "\fll", "\fln", "\fmd", "\fna", "\fnc", "\fnt", "\fod", "\fol", "\fpc", "\fpm", "\fpn",
    "\fps", "\frb", "\fsa", "\fsc", "\fsh", "\fsu", "\ftf", "\ful", "\fva", "\fvo", "\fvr",
    "\fwc", "\fwu", "\fxa", "\fxc", "\fxf", "\fxs", "\fzl", "\fzu",
    ".n4",
    ".C Message Formatting Options",
    "-h[abfFrs][m/M/][I]N  height",
    "-width(W,I)  width, indent",
    "-format=...  message format",
    "-format4a=... height-4 heading",
    "-format4b=... height-4 message",
    "-:c  colon replacement",
    "%f %l %c %C %n %t %m",
    "%( %)  when file known",
    "\\n \\t \\s \\a \\q \\\\",
    ".n4",
    ".C Other Options",
    "-d<name>[=val]  define",
    "-u<name>  undefine",
    "-#d -#u  for #include names",
    "-a#pred(tokens)  assert",
    "-i<dir>  include directory",
    "-header(file)",
    "+scope ... -scope  options of some modules",
    "-incvar(name)",
    "-libclass(all,angle,ansi,foreign)",
    "-libdir(dir...) -libh(file...)",
    "-library  -lnt(ext)",
    "-cpp(ext) -ext(ext) -default_ext(ext)",
    "-od[s][i][f][w](file) declarations",
    "-ol(file)  -op(file)",
    "-os(file)  -oe(file)  -ot(file)",
    "-ov(file)  ++ov(name)",
    "-p[(n)]  preprocess only",
    "-printf(n,f...)  -scanf(n,f...)",
    "-function(f0,f1...)",
    "-strong(flags,types...)",
    "-parent(p,c...)  -father(p,c...)",
    "-index(flags,ix,types...)",
    "-ident(chars)  -ident1(chars)",
    "-idlen(n[,xpc])",
    "-overload(X)  -template(X)",
    "-t#  tab size",
    "-plus(c)  -split",
    "-sem(f,...)  -limit(n)",
    "-unreachable",
    "-qview(file[,arg[,prog]])",
    ".n4",
    ".C Compiler-dependency Options",
    "-c<code>  compiler",
    "aztec bc c86 c86p desm dl",
    "ec hc ht ibm32 ibmc2 icb",
    "lc lc3 lc6 msc msc6 mwc",
    "sc tc tc10 tc15 tsc turbo",
    "wc wh",
    "-mS -mD -mL -mP  memory model",
    "-A  -za  ANSI mode",
    "-ze  extensions allowed",
    "-$  $ in identifiers",
    "-macros  +macros",
    "+ppintmax  #if in widest type",
    ".n4",
    ".C Compiler-dependency Keywords",
    "+rw(word...)  -rw(word...)",
    "+rw(*ms)  Microsoft words",
    "+ppw(word...)  -ppw(word...)",
    "_to_semi  _gobble",
    "_to_brackets  _ignore_init",
};

constexpr int kPageLines = 24;
constexpr int kLineWidth = 79;
constexpr int kColumn = 40;

// Lays the summary out in two columns and in pages. Entries pair up through left, finished lines
// gather in lines, and page_break() writes them out. lines never holds more than kPageLines, and
// an empty left means that no entry is waiting.
struct SummaryPrinter {
  Channel& out;
  bool wait;
  std::vector<std::string> lines;  // lines of the current page
  std::string left;                // an entry waiting for its right-hand partner

  // An empty page returns at once, so it neither prints nor waits for a key. The flush comes
  // before the read so that the user sees the page before being asked to press something.
  void page_break() {
    if (lines.empty()) return;
    for (const auto& l : lines) out.write(l), out.write("\n");
    lines.clear();
    out.flush();
    if (wait) {
      std::string dummy;
      plat::read_console_line(dummy);
    }
  }
  // The break comes before the new line is added, so a full page of 24 stays in memory until a
  // 25th line arrives or page_break() is called directly.
  void line(std::string l) {
    if (static_cast<int>(lines.size()) >= kPageLines) page_break();
    lines.push_back(std::move(l));
  }
  // Puts an unpaired entry on a line of its own. The clear() is needed because a moved-from string
  // has no specified content, and left must be empty to mean that nothing is waiting.
  void flush_left() {
    if (!left.empty()) line(std::move(left));
    left.clear();
  }
  void entry(std::string e) {
    if (left.empty()) {
      left = std::move(e);
      // An empty entry is kept as one blank, since an empty left would read as no entry and the
      // next one would take its place.
      if (left.empty()) left = " ";
      return;
    }
    // Pads the left entry to column 40 and joins the right one to it. "-e#  +e#   one message or
    // pattern" has 33 characters and gets 7 blanks; an entry of 40 or more gets a single blank, so
    // the two texts never touch.
    std::string l = left;
    if (static_cast<int>(l.size()) < kColumn) l.append(kColumn - l.size(), ' ');
    else l.push_back(' ');
    l.append(e);
    left.clear();
    line(std::move(l));
  }
  // Centres within 79 columns: "Flag Options" has 12 characters, so (79 - 12) / 2 gives 33 leading
  // blanks. A waiting entry is flushed first, or it would be printed below the title.
  void centred(std::string_view t) {
    flush_left();
    int pad = (kLineWidth - static_cast<int>(t.size())) / 2;
    std::string l(pad > 0 ? static_cast<std::size_t>(pad) : 0, ' ');
    l.append(t);
    line(std::move(l));
  }
  // Starts a new page unless n more lines fit on this one. With n = 5, a page holding 19 lines is
  // kept (24 in all) and one holding 20 is closed. The waiting entry is flushed first so that its
  // line is counted.
  void keep(int n) {
    flush_left();
    if (static_cast<int>(lines.size()) + n > kPageLines) page_break();
  }
};

}  // namespace

// Walks the summary table and picks the treatment of each line by its first characters. The
// current flag and size values are filled in as it goes, so the printout shows the state at the
// moment of the call.
void OptionProcessor::print_summary(bool wait_for_key) {
  SummaryPrinter p{messages.out, wait_for_key, {}, {}};
  for (const char* raw : kSummary) {
    std::string_view s = raw;
    if (s.substr(0, 2) == ".n") {
      int n = s.size() > 2 ? s[2] - '0' : 4;
      // One line more than asked for is reserved, for the blank line that separates the sections.
      // At the top of a page that blank line is left out.
      p.keep(n + 1);
      if (!p.lines.empty()) p.line("");
    } else if (s.substr(0, 3) == ".C ") {
      p.centred(s.substr(3));
    } else if (s.substr(0, 3) == ".c ") {
      p.centred(s.substr(3));
    } else if (s[0] == '\f') {
      // Each flag named in the table must exist in flags.def, because the index found is used
      // directly on the flag table and the settings.
      int i = find_flag(s.substr(1));
      std::string e = "f";
      e.append(flag_info(i).name).append("  ").append(flag_info(i).summary);
      // Any value above zero shows as ON, the same test as Pass1Settings::on(), so a flag raised
      // to 2 by two increments reads the same as one set to 1.
      e.append(settings.flags[i] > 0 ? " (ON)" : " (OFF)");
      p.entry(std::move(e));
    } else if (s[0] == '\x01') {
      // The table writes these entries as two literals, because a hexadecimal escape would swallow
      // a following letter such as c or d. The code is looked up among the size codes and the
      // current value replaces "%s": an int size of 4 prints as "-si#  (4)".
      std::string_view code = s.substr(1);
      std::string e = "-s";
      e.append(code).append("#  (%s)");
      for (int k = 0; k < kSizeCount; ++k) {
        if (code == size_code(k)) {
          std::size_t at = e.find("%s");
          e.replace(at, 2, std::to_string(settings.sizes[k]));
        }
      }
      p.entry(std::move(e));
    } else {
      p.entry(std::string(s));
    }
  }
  // With an odd number of entries the last one is still waiting, so it is flushed before the
  // closing line. The final page_break() is what prints the last, usually partly filled, page.
  p.flush_left();
  p.line("---------------- END OF OPTIONS ---------------------");
  p.page_break();
}

}  // namespace skern1

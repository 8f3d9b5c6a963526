// The cross-reference listing: sorting, the heading, the legend and error
// section of page 1, one entry per listed symbol on the 7-column grid, the
// totals, and the database dump of -lo.
#include <algorithm>
#include <cstring>

#include "pass2.h"
#include "platform/file.h"
#include "platform/interrupt.h"
#include "skern/diagnostics.h"

namespace skern2 {
namespace {

// Indexed by usage code, in the order of the code names in write_dump(): code 0 (function defined)
// prints '!', 3 (address taken) '&', 8 (macro undefined) 'u'. Invoked and plainly used symbols get
// a blank. Callers test for code < 10 before indexing.
const char kMarks[] = "! #& =# u?";

// An #undef counts as a definition here, so it also satisfies the "unless defined" restrictions in
// use_shown() and symbol_listed().
bool is_definition_code(std::uint8_t c) {
  return c == kFunctionDefined || c == kSymbolDeclared || c == kMacroDefined ||
         c == kMacroUndefined || c == kDefinedByUsage;
}

// A file number outside the table counts as not being a library, so its uses stay visible.
bool file_is_library(const Pass2& run, std::uint16_t f) {
  return f < run.files.size() && run.files[f].library;
}

// Seven columns: a blank, the line number right-aligned in five, and the mark. Record line numbers
// are read as 16-bit values, so 65535 is the largest and the cell keeps its width.
std::string cell(std::uint32_t line, std::uint8_t code) {
  char b[32];
  std::snprintf(b, sizeof b, " %5u%c", line, code < 10 ? kMarks[code] : ' ');
  return b;
}

// Lays out the uses of one file (or of the only file) on the grid: digits
// end at columns base + 7k, continuation lines start with `indent` blanks.
void emit_uses(Pass2& run, std::string& cur, const std::vector<std::pair<std::uint32_t, std::uint8_t>>& uses,
               int base, int indent) {
  // Full lines go to the writer, but the last one stays in `cur` for the caller to write.
  int width = run.writer.width();
  bool first = true;
  for (const auto& [line, code] : uses) {
    std::string digits = std::to_string(line);
    char mark = code < 10 ? kMarks[code] : ' ';
    if (first) {
      first = false;
      int c = static_cast<int>(cur.size());
      int len = static_cast<int>(digits.size());
      // `e` is the column, counted from 1, where the last digit lands. It moves right by 7 until
      // at least one blank separates the number from the text. With base 20 and a name of 18
      // characters, "120" would start at column 18, so it goes to 27 after 6 blanks.
      int e = base;
      while (e - len + 1 < c + 2) e += 7;
      // The mark takes column e + 1, so that must fit too. A line no longer than the indent is not
      // broken, since a fresh line would give no more room.
      if (e + 1 > width && c > indent) {
        run.writer.line(cur);
        // Indent plus one cell ends on the same grid: 14 + 6 puts the last digit at column 20, and
        // 21 + 6 at 27, matching the bases write_entry() passes.
        cur.assign(static_cast<std::size_t>(indent), ' ');
        cur += cell(line, code);
        continue;
      }
      cur.append(static_cast<std::size_t>(e - len - c), ' ');
      cur += digits;
      cur += mark;
      continue;
    }
    if (static_cast<int>(cur.size()) + 7 > width) {
      run.writer.line(cur);
      cur.assign(static_cast<std::size_t>(indent), ' ');
    }
    cur += cell(line, code);
  }
}

// Breaks a display text at the last blank (dropped) or after the last comma
// that fits; continuation lines are indented by two blanks. Returns the
// lines; the last one is left for the uses.
std::vector<std::string> break_name(const std::string& text, int width) {
  std::vector<std::string> out;
  std::string rest = text;
  std::string prefix;
  for (;;) {
    std::string l = prefix + rest;
    if (static_cast<int>(l.size()) <= width) {
      out.push_back(l);
      return out;
    }
    int room = width - static_cast<int>(prefix.size());
    std::size_t cut = std::string::npos;
    bool drop = false;
    // The search runs backwards from the limit, so the longest piece that fits wins. At width 10,
    // "int f(a, b)" has its last usable blank at index 8 and becomes "int f(a," and "  b)". A
    // blank at index `room` still counts because it is dropped.
    for (int i = std::min<int>(room, static_cast<int>(rest.size()) - 1); i > 0; --i) {
      if (rest[static_cast<std::size_t>(i)] == ' ' && i <= room) {
        cut = static_cast<std::size_t>(i);
        drop = true;
        break;
      }
      if (rest[static_cast<std::size_t>(i) - 1] == ',' && i <= room) {
        cut = static_cast<std::size_t>(i);
        break;
      }
    }
    // With no blank or comma in reach, the text is cut hard at the limit, taking at least one
    // character so that a very narrow width still advances.
    if (cut == std::string::npos || cut == 0) cut = static_cast<std::size_t>(std::max(1, room));
    out.push_back(prefix + rest.substr(0, cut));
    rest = rest.substr(cut + (drop ? 1 : 0));
    prefix = "  ";
  }
}

// The uses of a listed symbol that are shown, grouped by file in list order.
std::vector<std::pair<std::uint16_t, std::vector<std::pair<std::uint32_t, std::uint8_t>>>>
shown_uses(const Pass2& run, const SymbolRecord& s) {
  std::vector<std::pair<std::uint16_t, std::vector<std::pair<std::uint32_t, std::uint8_t>>>> out;
  for (const UsageNode* n = s.first; n; n = n->next) {
    // The decision depends on the file, so a node's uses are shown or hidden together.
    if (!use_shown(run, s, n->file)) continue;
    // The loader keeps the nodes of one file next to each other, so comparing with the last group
    // is enough to merge a file that fills several nodes.
    if (out.empty() || out.back().first != n->file) out.push_back({n->file, {}});
    for (int i = 0; i < n->count; ++i) out.back().second.push_back({n->line[i], n->code[i]});
  }
  while (!out.empty() && out.back().second.empty()) out.pop_back();
  return out;
}

// The name line a new page repeats when an entry's uses run over onto it.
constexpr const char* kContinued = " (continued)";

void write_entry(Pass2& run, const SymbolRecord& s) {
  int width = run.writer.width();
  // The empty lines between entries; a page's first entry needs none.
  for (int i = 0; i < run.settings.global.skip_lines && !run.writer.at_page_top(); ++i)
    run.writer.line("");
  std::vector<std::string> name = break_name(display_text(run, s), width);
  auto groups = shown_uses(run, s);
  for (std::size_t i = 0; i + 1 < name.size(); ++i) run.writer.line(name[i]);
  std::string cur = name.back();
  // Clears the continuation text on both ways out of the function, so that it cannot carry over
  // into the next entry or the totals.
  struct EndEntry {
    PageWriter& w;
    ~EndEntry() { w.set_continuation({}); }
  } end{run.writer};
  auto continued = [&] { run.writer.set_continuation(name.front() + kContinued); };
  // With a single file its name is not repeated: the uses follow the symbol name on the same line.
  // A symbol whose uses are all hidden still gets its name line.
  if (run.files.size() == 1) {
    if (!groups.empty()) {
      // A name too long to leave room for a first cell gets a line of its own. At width 80 this
      // begins with 65 characters (65 + 15 = 80). The 14 blanks then let even a five-digit number
      // end at column 20.
      if (static_cast<int>(cur.size()) + 1 + 14 >= width) {
        run.writer.line(cur);
        cur.assign(14, ' ');
      }
      run.writer.before_line();  // the line with the name (or the first uses) stays on this page
      continued();
      emit_uses(run, cur, groups.front().second, 20, 14);
    }
    run.writer.line(cur);
    return;
  }
  // The name is written before the continuation is set, so a page that starts with the name itself
  // does not announce it as continued.
  run.writer.line(cur);
  continued();
  for (const auto& [file, uses] : groups) {
    cur = "     " + (file < run.files.size() ? run.files[file].name : std::string());
    emit_uses(run, cur, uses, 27, 21);
    run.writer.line(cur);
  }
}

// Words of a wrapped text line by line at the page width; continuation
// lines start with `indent`.
void write_wrapped(Pass2& run, const std::string& text, const std::string& indent) {
  int width = run.writer.width();
  std::string rest = text;
  bool first = true;
  while (!rest.empty()) {
    std::string prefix = first ? std::string() : indent;
    first = false;
    // The limit is at least 1, so a width smaller than the indent still consumes text.
    int room = width - static_cast<int>(prefix.size());
    if (room < 1) room = 1;
    if (static_cast<int>(rest.size()) <= room) {
      run.writer.line(prefix + rest);
      return;
    }
    // A blank exactly at `room` is accepted because it is not printed: the cut falls before it,
    // and the blanks at the start of the remainder are removed below.
    std::size_t cut = rest.rfind(' ', static_cast<std::size_t>(room));
    if (cut == std::string::npos || cut == 0) cut = static_cast<std::size_t>(room);
    run.writer.line(prefix + rest.substr(0, cut));
    rest = rest.substr(cut);
    while (!rest.empty() && rest.front() == ' ') rest.erase(0, 1);
  }
}

void write_page1(Pass2& run) {
  static const char* const legend[] = {
      "Usage symbols:",
      "   # - a symbol is declared or defined",
      "   & - symbol's address is taken: &abc",
      "   = - symbol takes on a new value: i=1; or i++;",
      "   u - macro is undefined: #undef COUNT",
      "   ? - a function is declared by being used",
      "   ! - a function is defined",
  };
  for (const char* l : legend) run.writer.line(l);
  // The list holds both the first pass's messages and the interchange warnings gathered while
  // loading, so either kind brings up this section.
  if (run.errors.empty()) return;
  run.writer.line("");
  run.writer.line("The following errors were encountered while scanning the");
  run.writer.line("source files. The data in this listing may not be 100% correct.");
  run.writer.line("");
  for (const std::string& e : run.errors) write_wrapped(run, "  Error " + e, "     ");
}

void write_totals(Pass2& run, std::uint32_t total) {
  run.writer.line("");
  run.writer.line(std::to_string(total) + " Total Symbols.");
  // The reasons below are printed from the active restrictions, not from a tally per symbol, and
  // are left out when nothing was suppressed.
  if (run.listed >= total) return;
  std::uint8_t r = run.restrictions;
  run.writer.line(std::to_string(total - run.listed) + " symbols suppressed because they were:");
  if (r & skern::kRestrictLibHeader) {
    std::string l = "  Library header symbols";
    // Builds " not defined, declared, or used in the code" when both exceptions are set, " not
    // defined or declared in the code" or " not used in the code" when one is.
    if (r & (skern::kRestrictUnlessDefined | skern::kRestrictUnlessUsed)) {
      l += " not ";
      if ((r & skern::kRestrictUnlessDefined) && (r & skern::kRestrictUnlessUsed))
        l += "defined, declared, or ";
      else if (r & skern::kRestrictUnlessDefined)
        l += "defined or declared";
      if (r & skern::kRestrictUnlessUsed) l += "used";
      l += " in the code";
    }
    run.writer.line(l);
  }
  // Under these two restrictions the loader creates the symbols but stores no uses for them, and
  // symbol_listed() then rejects them for having none. They still count in `total`.
  if (r & skern::kRestrictLocals) run.writer.line("  Locals");
  if (r & skern::kRestrictMacros) run.writer.line("  Macros");
  if (r & skern::kRestrictHideLibUsages) {
    std::string l = "Usages in standard headers suppressed";
    if (r & skern::kRestrictUnlessDefinedThere) l += " unless a declaration present";
    run.writer.line(l);
  }
}

// A field of the dump in double quotes; a double quote inside becomes two
// apostrophes.
std::string quoted(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"')
      out += "''";
    else
      out += c;
  }
  return out + "\"";
}

}  // namespace

bool use_shown(const Pass2& run, const SymbolRecord& s, std::uint16_t file) {
  if (!(run.restrictions & skern::kRestrictHideLibUsages)) return true;
  if (!file_is_library(run, file)) return true;
  // With this exception, one definition, declaration or #undef of the symbol in the library file
  // makes all its uses in that file visible.
  if (!(run.restrictions & skern::kRestrictUnlessDefinedThere)) return false;
  for (const UsageNode* n = s.first; n; n = n->next)
    if (n->file == file)
      for (int i = 0; i < n->count; ++i)
        if (is_definition_code(n->code[i])) return true;
  return false;
}

bool symbol_listed(const Pass2& run, const SymbolRecord& s) {
  bool any = false;
  bool def_in_code = false, use_in_code = false;
  for (const UsageNode* n = s.first; n; n = n->next) {
    if (!n->count) continue;
    any = true;
    // Library files count for `any` but not for the two flags, which describe the user's own code.
    if (file_is_library(run, n->file)) continue;
    for (int i = 0; i < n->count; ++i) {
      if (is_definition_code(n->code[i]))
        def_in_code = true;
      else
        use_in_code = true;
    }
  }
  if (!any) return false;
  std::uint8_t r = run.restrictions;
  // The loader sets kSymLibrary as soon as one record for the symbol falls in a library file. A
  // function declared in a library header and called in the code is therefore listed under
  // kRestrictUnlessUsed, but not under kRestrictUnlessDefined alone. With both set, either is
  // enough.
  if ((s.flags & kSymLibrary) && (r & skern::kRestrictLibHeader)) {
    if ((r & skern::kRestrictUnlessDefined) && def_in_code) return true;
    if ((r & skern::kRestrictUnlessUsed) && use_in_code) return true;
    return false;
  }
  return true;
}

std::vector<const SymbolRecord*> sorted_symbols(Pass2& run) {
  std::vector<const SymbolRecord*> all;
  all.reserve(run.symbols.count());
  run.symbols.for_each([&](std::uint32_t, const SymbolRecord* r) { all.push_back(r); });
  int style = run.settings.global.name_style;
  std::size_t compares = 0;
  // A stable sort keeps symbols that compare equal in the table's own order.
  std::stable_sort(all.begin(), all.end(), [&](const SymbolRecord* a, const SymbolRecord* b) {
    // Polls for an interrupt once in 4096 comparisons, to keep the cost out of the comparison. The
    // check after the sort covers shorter sorts.
    if ((++compares & 0xFFF) == 0 && plat::interrupt_requested()) skern::abnormal_end();
    return compare_symbols(*a, *b, style) < 0;
  });
  if (plat::interrupt_requested()) skern::abnormal_end();
  return all;
}

void page_heading(Pass2& run) {
  PageWriter& w = run.writer;
  int width = w.width();
  std::string first = "Page        Cross Reference Table";
  std::string number = std::to_string(w.page());
  // The number overwrites blanks instead of being inserted, so the title keeps its column whatever
  // the page number.
  first.replace(5, std::min(number.size(), first.size() - 5), number);
  // The date starts 16 columns before the right edge, after column 64 at width 80. On a narrower
  // page it follows the title directly.
  if (static_cast<int>(first.size()) < width - 16) first.resize(static_cast<std::size_t>(width - 16), ' ');
  first += run.date_text;
  w.line(first);

  // The file names: "a", "a and b", "a, b, and c", wrapped at the width.
  std::vector<std::string> pieces;
  std::size_t n = run.files.size();
  int restriction = run.page.heading_restriction;
  // From page `restriction` on, the heading names just the first file followed by ", et al."; zero
  // or a negative value turns this off.
  bool only_first = restriction > 0 && w.page() >= restriction;
  bool et_al = false;
  if (only_first && n > 1) {
    n = 1;
    et_al = true;
  }
  for (std::size_t i = 0; i < n; ++i) {
    std::string p = run.files[i].name;
    if (n >= 3 && i + 1 < n) p += ",";
    // "and" is a piece of its own, so a line can break on either side of it.
    if (n >= 2 && i + 1 == n) pieces.push_back("and");
    pieces.push_back(p);
  }
  // The pieces on the line being built, so that ", et al." can replace
  // the last ones when it would not fit.
  std::vector<std::string> line;
  auto joined = [&]() {
    std::string out;
    for (const std::string& p : line) out += (out.empty() ? "" : " ") + p;
    return out;
  };
  // The file names may fill at most about half the page, so that a long file list leaves room for
  // entries.
  int half = w.lines() / 2;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    std::string cur = joined();
    std::size_t need = cur.empty() ? pieces[i].size() : cur.size() + 1 + pieces[i].size();
    // A piece wider than the page is still placed when the line is empty, because breaking again
    // would not help.
    if (!cur.empty() && static_cast<int>(need) > width) {
      if (w.line_count() + 1 > half) {
        et_al = true;
        break;
      }
      w.line(cur);
      line.clear();
    }
    line.push_back(pieces[i]);
  }
  std::string cur = joined();
  if (et_al) {
    // Removes the trailing comma before the suffix is added: "a.c, b.c," becomes "a.c, b.c, et
    // al.". The suffix is 8 characters, hence the 8 in the loop below, which drops pieces until it
    // fits but keeps at least one.
    auto trimmed = [&]() {
      std::string t = joined();
      while (!t.empty() && (t.back() == ',' || t.back() == ' ')) t.pop_back();
      if (t.size() >= 4 && t.compare(t.size() - 4, 4, " and") == 0) t.resize(t.size() - 4);
      if (t == "and") t.clear();
      return t;
    };
    while (line.size() > 1 && static_cast<int>(trimmed().size() + 8) > width) line.pop_back();
    cur = trimmed() + ", et al.";
  }
  w.line(cur);
  w.line("");
}

std::uint32_t produce_listing(Pass2& run) {
  std::uint32_t total = run.symbols.count();
  if (!(run.OutputSelection & skern::kOutListing)) return total;
  if (total > 1) std::fputs("Sorting records.\n", stdout);
  std::fputs("Printing cross-reference.\n", stdout);
  std::fflush(stdout);
  std::vector<const SymbolRecord*> sorted = sorted_symbols(run);
  std::vector<const SymbolRecord*> shown;
  for (const SymbolRecord* s : sorted)
    if (symbol_listed(run, *s)) shown.push_back(s);
  // Must be set before write_totals(), which derives the number of suppressed symbols from it.
  run.listed = static_cast<std::uint32_t>(shown.size());
  // A dump replaces the printed listing; it receives the same filtered and sorted symbols.
  if (!run.opt.dump_file.empty()) {
    write_dump(run, shown);
    return total;
  }
  write_page1(run);
  for (const SymbolRecord* s : shown) {
    if (plat::interrupt_requested()) skern::abnormal_end();
    write_entry(run, *s);
  }
  write_totals(run, total);
  if (run.writer.file_output()) run.writer.end_page();
  return total;
}

void write_dump(Pass2& run, const std::vector<const SymbolRecord*>& sorted) {
  std::FILE* f[5] = {};
  for (int i = 0; i < 5; ++i) {
    std::string name = replace_extension(run.opt.dump_file, "xz" + std::to_string(i));
    f[i] = plat::open_file(name, plat::OpenMode::WriteBinary);
    if (!f[i]) {
      // Closes the files opened so far before giving up; those already created remain on disk.
      for (int j = 0; j < i; ++j) std::fclose(f[j]);
      skern::issue_open_failure("create", "output file", name);
      skern::abnormal_end();
    }
  }
  auto out = [&](int i, const std::string& s) {
    if (std::fwrite(s.data(), 1, s.size(), f[i]) != s.size()) skern::issue(skern::Msg::B4);
  };
  std::string date = run.date_text, time;
  // The first blank separates date and time; without one the time field is empty.
  std::size_t blank = date.find(' ');
  if (blank != std::string::npos) {
    time = date.substr(blank + 1);
    date.resize(blank);
  }
  out(0, quoted(date) + ", " + quoted(time));
  for (const SourceFile& sf : run.files)
    out(1, std::to_string(sf.number) + ", " + quoted(sf.name) + ", " +
               (sf.library ? "1" : "0") + "\n");
  static const char* const codes[] = {"Function defined", "Function invoked", "Symbol declared",
                                      "Symbol's address taken", "Symbol used", "Symbol assigned",
                                      "Macro defined", "Macro used", "Macro undefined",
                                      "Function defined by usage"};
  // The names must stay in the numeric order of the usage codes, since the use records below store
  // the bare number.
  for (int i = 0; i < 10; ++i) out(2, std::to_string(i) + ", " + quoted(codes[i]) + "\n");
  for (const SymbolRecord* s : sorted) {
    out(3, std::to_string(s->number) + ", " + quoted(display_text(run, *s)) + ", " +
               ((s->flags & kSymLocal) ? "1" : "0") + ", " +
               ((s->flags & kSymLibrary) ? "1" : "0") + "\n");
    // The same filter as in the listing. Each use refers to its symbol, file and usage code by the
    // numbers written to the other files; function 0 means the use lies outside a function.
    for (const UsageNode* n = s->first; n; n = n->next) {
      if (!use_shown(run, *s, n->file)) continue;
      for (int i = 0; i < n->count; ++i)
        out(4, std::to_string(s->number) + ", " + std::to_string(n->file) + ", " +
                   std::to_string(n->line[i]) + ", " + std::to_string(n->code[i]) + ", " +
                   std::to_string(n->function[i]) + "\n");
    }
  }
  bool bad = false;
  // Buffered data may fail to reach the disk only at closing, so the results are checked. |= does
  // not short-circuit, so all five files are closed even after a failure.
  for (std::FILE* x : f) bad |= std::fclose(x) != 0;
  if (bad) skern::issue(skern::Msg::B4);
}

}  // namespace skern2

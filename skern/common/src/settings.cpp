// The settings file reader. The file is read line by line; each statement
// `key = value` is looked up in one table of keys, whose entry for the
// current section (global, PRINTER block, ENVIRON block) names the routine
// that reads and stores the value. Errors are reported in the located form
// and reading goes on to the end of the file.
#include "skern/settings.h"

#include <cstdio>
#include <iterator>
#include <string>
#include <unordered_map>

#include "platform/env.h"
#include "platform/file.h"
#include "platform/paths.h"
#include "skern/diagnostics.h"

namespace skern {
namespace {

constexpr std::size_t kMaxPhysicalLine = 599;  // longer lines are split
constexpr std::size_t kMaxIdentifier = 48;     // identifier characters kept

// --- Character classes (ASCII only: the file's bytes are not locale text) ---

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ident_start(char c) { return is_alpha(c) || c == '_'; }
bool is_ident_char(char c) { return is_ident_start(c) || is_digit(c); }
char to_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = to_lower(c);
  return out;
}

bool starts_with(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && s.substr(0, prefix.size()) == prefix;
}

// --- Tokens -----------------------------------------------------------------

enum class TokKind { End, Ident, Number, String, Op, Other };

struct Token {
  TokKind kind = TokKind::End;
  std::string text;  // identifiers lower-cased and cut; strings without quotes
};

// Operators of two and three characters; any other punctuation is a token
// of one character.
constexpr const char* kOperators3[] = {"<<=", ">>=", "->*"};
constexpr const char* kOperators2[] = {"##", "#@", "::", "+=", "-=", "*=", "/=", "%=", "^=",
                                       "&=", "|=", "<<", ">>", ">=", "<=", "==", "!=", "&&",
                                       "||", "++", "--", "->", "[]"};

enum Section : int { kGlobal = 0, kPrinter = 1, kEnviron = 2, kSectionCount = 3 };

struct Reader;
using Handler = void (*)(Reader&, int param);

// One row of the key table: a key, the section it belongs to, the routine
// that reads its value and that routine's parameter.
struct KeyDef {
  const char* name;
  Section section;
  Handler handler;
  int param;
};

// --- The reader's state -------------------------------------------------------

struct Reader {
  Settings& s;
  std::string file;  // the name the located form shows

  // The logical line (physical lines joined at a trailing backslash) and
  // where each physical line begins in it.
  std::string line;
  struct Segment {
    std::size_t offset;
    unsigned number;
  };
  std::vector<Segment> segments;
  std::size_t pos = 0;

  int comment_depth = 0;  // open /* comments; carried from line to line
  unsigned line_counter = 0;
  unsigned statements = 0;
  bool errors = false;

  Section section = kGlobal;
  int printer_index = -1;  // index of the open PRINTER block
  int environ_index = -1;  // index of the open ENVIRON block
  std::array<bool, kTreeCharCount> tree_set{};

  explicit Reader(Settings& settings) : s(settings) {}

  GlobalSettings& g() { return s.global; }
  PrinterBlock& pb() { return s.printers[static_cast<std::size_t>(printer_index)]; }
  EnvironBlock& eb() { return s.environs[static_cast<std::size_t>(environ_index)]; }

  bool at_end() const { return pos >= line.size(); }
  char peek() const { return pos < line.size() ? line[pos] : '\0'; }
  void skip_blanks() {
    while (pos < line.size() && is_blank(line[pos])) ++pos;
  }

  // Reports `id` at the current position: the file, the physical line that
  // holds the position, and that line's text.
  void error(Msg id, std::initializer_list<MsgArg> args = {}) {
    std::size_t at = pos;
    unsigned number = line_counter;
    std::string_view text;
    if (!segments.empty()) {
      std::size_t i = 0;
      while (i + 1 < segments.size() && segments[i + 1].offset <= at) ++i;
      std::size_t end = i + 1 < segments.size() ? segments[i + 1].offset : line.size();
      number = segments[i].number;
      text = std::string_view(line).substr(segments[i].offset, end - segments[i].offset);
    }
    set_location(file, number);
    set_current_text(text);
    issue(id, args);
    errors = true;
  }

  // Reports `id` without an offending line (end of file).
  void error_at_end(Msg id) {
    set_location(file, line_counter);
    set_current_text({});
    issue(id);
    errors = true;
  }

  Token next();
  void drain();
};

// Skips blanks and comments; false at the end of the line.
bool skip_space(Reader& r, bool nested) {
  const std::string& l = r.line;
  for (;;) {
    r.skip_blanks();
    if (r.at_end()) return false;
    if (r.comment_depth > 0) {
      // Inside a comment: look for its end (or a nested start).
      while (r.pos < l.size()) {
        if (l[r.pos] == '*' && r.pos + 1 < l.size() && l[r.pos + 1] == '/') {
          r.pos += 2;
          --r.comment_depth;
          break;
        }
        if (nested && l[r.pos] == '/' && r.pos + 1 < l.size() && l[r.pos + 1] == '*') {
          r.pos += 2;
          ++r.comment_depth;
          continue;
        }
        ++r.pos;
      }
      if (r.comment_depth > 0) return false;  // the comment goes on next line
      continue;
    }
    if (l[r.pos] == '/' && r.pos + 1 < l.size()) {
      if (l[r.pos + 1] == '*') {
        r.pos += 2;
        r.comment_depth = 1;
        continue;
      }
      if (l[r.pos + 1] == '/') {
        r.pos = l.size();
        return false;
      }
    }
    return true;
  }
}

// The next C-like token of the line.
Token Reader::next() {
  Token t;
  if (!skip_space(*this, g().nested_comments)) return t;
  char c = line[pos];
  bool wide = c == 'L' && pos + 1 < line.size() && (line[pos + 1] == '"' || line[pos + 1] == '\'');
  if (wide || c == '"' || c == '\'') {
    if (wide) ++pos;
    char quote = line[pos++];
    t.kind = TokKind::String;
    while (pos < line.size() && line[pos] != quote) {
      if (line[pos] == '\\' && pos + 1 < line.size()) ++pos;  // escapes the next character
      t.text.push_back(line[pos++]);
    }
    if (pos < line.size()) ++pos;  // the closing quote
    return t;
  }
  if (is_ident_start(c)) {
    t.kind = TokKind::Ident;
    while (pos < line.size() && is_ident_char(line[pos])) {
      if (t.text.size() < kMaxIdentifier) t.text.push_back(to_lower(line[pos]));
      ++pos;
    }
    return t;
  }
  if (is_digit(c)) {
    t.kind = TokKind::Number;
    while (pos < line.size() && (is_ident_char(line[pos]) || line[pos] == '.')) t.text.push_back(line[pos++]);
    return t;
  }
  t.kind = TokKind::Op;
  std::string_view rest = std::string_view(line).substr(pos);
  for (const char* op : kOperators3)
    if (starts_with(rest, op)) {
      t.text = op;
      pos += 3;
      return t;
    }
  for (const char* op : kOperators2)
    if (starts_with(rest, op)) {
      t.text = op;
      pos += 2;
      return t;
    }
  t.kind = TokKind::Other;
  t.text.assign(1, c);
  ++pos;
  return t;
}

// Reads the rest of the line as tokens, so that a comment opened after a
// value is noticed and carried to the next lines.
void Reader::drain() {
  while (next().kind != TokKind::End) {
  }
}

// --- Value readers -------------------------------------------------------------

bool is_op(const Token& t, const char* text) {
  return (t.kind == TokKind::Op || t.kind == TokKind::Other) && t.text == text;
}

// A keyword value: an identifier (lower case) or a number. Reports A3 at the
// end of the line and A5 for anything else.
bool read_word(Reader& r, std::string& word) {
  Token t = r.next();
  if (t.kind == TokKind::End) {
    r.error(Msg::A3);
    return false;
  }
  if (t.kind != TokKind::Ident && t.kind != TokKind::Number) {
    r.error(Msg::A5);
    return false;
  }
  word = std::move(t.text);
  return true;
}

struct Choice {
  const char* word;
  int value;
};

// A keyword value out of `choices`; A5 when it is none of them.
template <std::size_t N>
bool read_choice(Reader& r, const Choice (&choices)[N], int& value) {
  std::string word;
  if (!read_word(r, word)) return false;
  for (const Choice& c : choices)
    if (word == c.word) {
      value = c.value;
      return true;
    }
  r.error(Msg::A5);
  return false;
}

constexpr Choice kYesNo[] = {{"yes", 1}, {"no", 0}};

bool read_yes_no(Reader& r, bool& flag) {
  int v = 0;
  if (!read_choice(r, kYesNo, v)) return false;
  flag = v != 0;
  return true;
}

// Reads "=" after an inner name (`skip = xref = 2`, `boxes = yes`).
bool expect_equals(Reader& r) {
  Token t = r.next();
  if (t.kind == TokKind::End) {
    r.error(Msg::A3);
    return false;
  }
  if (!is_op(t, "=")) {
    r.error(Msg::A6);
    return false;
  }
  return true;
}

// A number read as the C conversions do: blanks skipped, an optional sign,
// then decimal digits, or hexadecimal digits when the number is written
// with an x. The value is cut to the conversion's width by the caller.
bool scan_number(Reader& r, bool allow_sign, std::int64_t& value) {
  r.skip_blanks();
  std::size_t p = r.pos;
  const std::string& l = r.line;
  bool negative = false;
  if (allow_sign && p < l.size() && (l[p] == '-' || l[p] == '+')) negative = l[p++] == '-';
  // Hexadecimal when the number's word holds an x.
  std::size_t w = p;
  bool hex = false;
  while (w < l.size() && is_ident_char(l[w])) {
    if (l[w] == 'x' || l[w] == 'X') hex = true;
    ++w;
  }
  if (hex && p + 1 < l.size() && l[p] == '0' && (l[p + 1] == 'x' || l[p + 1] == 'X')) p += 2;
  std::uint64_t v = 0;
  std::size_t digits = 0;
  constexpr std::uint64_t kLimit = 0xFFFFFFFFFFFFull;  // saturate far above any width
  while (p < l.size()) {
    char c = l[p];
    int d;
    if (is_digit(c))
      d = c - '0';
    else if (hex && c >= 'a' && c <= 'f')
      d = c - 'a' + 10;
    else if (hex && c >= 'A' && c <= 'F')
      d = c - 'A' + 10;
    else
      break;
    v = v * (hex ? 16 : 10) + static_cast<std::uint64_t>(d);
    if (v > kLimit) v = kLimit;
    ++digits;
    ++p;
  }
  if (digits == 0) return false;
  r.pos = p;
  value = negative ? -static_cast<std::int64_t>(v) : static_cast<std::int64_t>(v);
  return true;
}

// %hd, %hu, %u / %lu, %d.
bool scan_hd(Reader& r, std::int16_t& out) {
  std::int64_t v;
  if (!scan_number(r, true, v)) return false;
  out = static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint64_t>(v) & 0xFFFFu));
  return true;
}
bool scan_hu(Reader& r, std::uint16_t& out) {
  std::int64_t v;
  if (!scan_number(r, true, v)) return false;
  out = static_cast<std::uint16_t>(static_cast<std::uint64_t>(v) & 0xFFFFu);
  return true;
}
bool scan_lu(Reader& r, std::uint32_t& out) {
  std::int64_t v;
  if (!scan_number(r, true, v)) return false;
  out = static_cast<std::uint32_t>(static_cast<std::uint64_t>(v) & 0xFFFFFFFFu);
  return true;
}
bool scan_d(Reader& r, std::int32_t& out) {
  std::int64_t v;
  if (!scan_number(r, true, v)) return false;
  out = static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(v) & 0xFFFFFFFFu));
  return true;
}

// A word of the raw text: blanks skipped, the value ends at the next blank.
std::string raw_word(Reader& r) {
  r.skip_blanks();
  std::size_t start = r.pos;
  while (r.pos < r.line.size() && !is_blank(r.line[r.pos])) ++r.pos;
  return r.line.substr(start, r.pos - start);
}

// The rest of the line, without its leading and trailing blanks.
std::string raw_rest(Reader& r) {
  r.skip_blanks();
  std::size_t end = r.line.size();
  while (end > r.pos && is_blank(r.line[end - 1])) --end;
  std::string text = r.line.substr(r.pos, end - r.pos);
  r.pos = r.line.size();
  return text;
}

// A name of the raw text with its case kept (letters, digits, _).
std::string raw_name(Reader& r) {
  r.skip_blanks();
  std::size_t start = r.pos;
  while (r.pos < r.line.size() && is_ident_char(r.line[r.pos])) ++r.pos;
  return r.line.substr(start, r.pos - start);
}

// A name with its case kept; A3 at the end of the line, A5 for a non-name.
bool read_raw_name(Reader& r, std::string& name) {
  name = raw_name(r);
  if (!name.empty()) return true;
  r.error(r.at_end() ? Msg::A3 : Msg::A5);
  return false;
}

// A raw word that must be there (A3 otherwise).
bool read_raw_word(Reader& r, std::string& word) {
  word = raw_word(r);
  if (!word.empty()) return true;
  r.error(Msg::A3);
  return false;
}

// Named escapes of character sequences.
constexpr Choice kEscapes3[] = {{"dc1", 17}, {"dc2", 18}, {"dc3", 19}, {"dc4", 20}, {"esc", 27}};
constexpr Choice kEscapes2[] = {{"bs", 8}, {"lf", 10}, {"ff", 12}, {"cr", 13}, {"so", 14}, {"si", 15}};

// The byte of the escape after a backslash at r.pos (which is in the line).
unsigned char read_escape(Reader& r) {
  const std::string& l = r.line;
  if (is_digit(l[r.pos])) {
    std::size_t start = r.pos;
    while (r.pos < l.size() && is_digit(l[r.pos])) ++r.pos;
    std::string_view digits = std::string_view(l).substr(start, r.pos - start);
    int base = 10;
    if (r.pos < l.size() && (l[r.pos] == 'o' || l[r.pos] == 'O')) {
      base = 8;
      ++r.pos;
    } else if (r.pos < l.size() && (l[r.pos] == 'd' || l[r.pos] == 'D')) {
      ++r.pos;
    }
    // Converted as strtol would: an octal number stops at an 8 or a 9.
    unsigned value = 0;
    for (char c : digits) {
      int d = c - '0';
      if (d >= base) break;
      value = (value * static_cast<unsigned>(base) + static_cast<unsigned>(d)) & 0xFFFFu;
    }
    return static_cast<unsigned char>(value & 0xFFu);
  }
  std::string_view rest = std::string_view(l).substr(r.pos);
  for (const Choice& e : kEscapes3)
    if (rest.size() >= 3 && lower(rest.substr(0, 3)) == e.word) {
      r.pos += 3;
      return static_cast<unsigned char>(e.value);
    }
  for (const Choice& e : kEscapes2)
    if (rest.size() >= 2 && lower(rest.substr(0, 2)) == e.word) {
      r.pos += 2;
      return static_cast<unsigned char>(e.value);
    }
  return static_cast<unsigned char>(l[r.pos++]);
}

// A quoted character sequence; `counted` keeps NUL bytes, a plain sequence
// ends at the first one. A13 without an opening quote (the value is then
// empty), A14 beyond 256 characters (the value is cut).
bool read_sequence(Reader& r, CharSequence& out, bool counted) {
  r.skip_blanks();
  out.set = true;
  out.bytes.clear();
  if (r.at_end() || (r.peek() != '"' && r.peek() != '\'')) {
    r.error(Msg::A13);
    return false;
  }
  char quote = r.line[r.pos++];
  bool too_long = false;
  std::string bytes;
  while (r.pos < r.line.size() && r.line[r.pos] != quote) {
    unsigned char c = static_cast<unsigned char>(r.line[r.pos++]);
    if (c == '\\') {
      if (r.pos >= r.line.size()) break;  // nothing left to escape
      c = read_escape(r);
    }
    if (bytes.size() >= CharSequence::kMaxLength) {
      too_long = true;
      continue;
    }
    bytes.push_back(static_cast<char>(c));
  }
  if (r.pos < r.line.size()) ++r.pos;  // the closing quote
  if (!counted) {
    std::size_t nul = bytes.find('\0');
    if (nul != std::string::npos) bytes.resize(nul);
  }
  out.bytes = std::move(bytes);
  if (too_long) {
    r.error(Msg::A14);
    return false;
  }
  return true;
}

// A comma-separated list of keyword values.
bool read_word_list(Reader& r, std::vector<std::string>& words) {
  for (;;) {
    std::string w;
    if (!read_word(r, w)) return false;
    words.push_back(std::move(w));
    std::size_t save = r.pos;
    Token t = r.next();
    if (!is_op(t, ",")) {
      r.pos = save;
      return true;
    }
  }
}

// --- Global keys ---------------------------------------------------------------

void h_tab(Reader& r, int) {
  std::int16_t v;
  if (scan_hd(r, v) && v >= 2 && v <= 20) {
    r.g().tab_width = v;
    return;
  }
  r.error(Msg::A7, {"TAB=nn"});
  r.g().tab_width = 4;
}

void h_global_ibm(Reader& r, int) {
  bool yes;
  if (!read_yes_no(r, yes)) return;
  fill_tree_chars(r.g().tree_chars, yes);
  r.tree_set.fill(true);
}

void h_global_counted(Reader& r, int which) {
  read_sequence(r, which == 0 ? r.g().initialize : r.g().cleanup, true);
}

void h_hierarchy(Reader& r, int) {
  static constexpr Choice kWords[] = {{"no", 0}, {"yes", 1}, {"only", 2}};
  int v;
  if (!read_choice(r, kWords, v)) return;
  std::uint8_t& sel = r.g().OutputSelection;
  if (v == 0) sel = static_cast<std::uint8_t>(sel & ~(kOutTreeViewer | kOutHierarchy));
  if (v == 1) sel = static_cast<std::uint8_t>(sel | kOutUsageData | kOutHierarchy);
  if (v == 2) sel = kOutUsageData | kOutHierarchy;
}

void h_io(Reader& r, int) {
  static constexpr Choice kWords[] = {{"video", 1}, {"device", 0}, {"bios", 2}};
  int v;
  if (!read_choice(r, kWords, v)) return;
  if (v != 2) r.g().screen_output = v == 1;
}

void h_mask(Reader& r, int) {
  static constexpr Choice kWords[] = {{"off", 255}, {"on", 127}};
  int v;
  if (read_choice(r, kWords, v)) r.g().mask = static_cast<std::uint8_t>(v);
}

void h_xref(Reader& r, int) {
  static constexpr Choice kWords[] = {{"no", 0}, {"yes", 1}, {"all", 2}, {"limit", 3}};
  int v;
  if (!read_choice(r, kWords, v)) return;
  GlobalSettings& g = r.g();
  if (v == 0) g.OutputSelection = static_cast<std::uint8_t>(g.OutputSelection & ~kOutListingData);
  if (v == 1) g.OutputSelection = static_cast<std::uint8_t>(g.OutputSelection | kOutListingData);
  if (v == 2) g.XrefRestrictions = 0;
  if (v == 3) g.XrefRestrictions = kRestrictUnlessUsed | kRestrictLibHeader;
}

void h_symbols(Reader& r, int) {
  std::uint32_t v;
  if (scan_lu(r, v) && v >= 1500) {
    r.g().symbol_capacity = v;
    return;
  }
  r.error(Msg::A8);
  r.g().symbol_capacity = 40000;
}

void h_nest(Reader& r, int) {
  static constexpr Choice kWords[] = {{"nest", 1}, {"nonest", 0}};
  int v;
  if (read_choice(r, kWords, v)) r.g().nested_comments = v != 0;
}

// The yes/no flags of the global record, by parameter.
constexpr bool GlobalSettings::*kGlobalFlags[] = {
    &GlobalSettings::trigraph,       &GlobalSettings::tri_convert,
    &GlobalSettings::type_data,      &GlobalSettings::treat_proc_addr_as_call,
    &GlobalSettings::flag_locals,    &GlobalSettings::indec_is_use,
    &GlobalSettings::xref_save,      &GlobalSettings::force_cpp,
};
enum GlobalFlag : int {
  kFlagTrigraph, kFlagTriConvert, kFlagTypeData, kFlagProcAddr,
  kFlagLocals, kFlagIndecIsUse, kFlagXrefSave, kFlagForceCpp
};

void h_global_flag(Reader& r, int which) {
  bool yes;
  if (read_yes_no(r, yes)) r.g().*kGlobalFlags[which] = yes;
}

// File and directory names take the platform's separator.
void h_tmp(Reader& r, int) { r.g().tmp_dir = plat::normalize_path(raw_word(r)); }

constexpr Choice kHeadings[] = {{"all", 0}, {"r1", 1}, {"r2", 2}};

void h_global_heading(Reader& r, int) {
  int v;
  if (read_choice(r, kHeadings, v)) r.g().heading = static_cast<std::int16_t>(v);
}

void h_levels(Reader& r, int which) {
  std::int16_t v;
  if (scan_hd(r, v) && v >= 1) return;  // checked only
  r.error(Msg::A15, {which == 0 ? "CALL_LEVELS" : "HIE_LEVELS"});
}

// `<listing> = <number>`: the listing's name, "=" and the number. False
// on any fault in the form.
bool read_listing_number(Reader& r, const char* const* listings, std::size_t count, std::string& listing,
                         std::int16_t& value) {
  Token t = r.next();
  if (t.kind != TokKind::Ident) return false;
  bool known = false;
  for (std::size_t i = 0; i < count; ++i) known = known || t.text == listings[i];
  if (!known) return false;
  listing = t.text;
  if (!is_op(r.next(), "=")) return false;
  return scan_hd(r, value);
}

void h_skip(Reader& r, int) {
  static constexpr const char* kListings[] = {"xref", "summary", "unused", "dictionary", "classdictionary"};
  std::string listing;
  std::int16_t v;
  if (read_listing_number(r, kListings, std::size(kListings), listing, v) && v >= 0) {
    if (listing == "xref") r.g().skip_lines = v;
    return;
  }
  r.error(Msg::A15, {"SKIP"});
}

void h_name_style(Reader& r, int) {
  static constexpr const char* kListings[] = {"xref",   "hierarchy", "indented", "summary",
                                              "unused", "dictionary", "dump",    "classdictionary"};
  std::string listing;
  std::int16_t v;
  if (read_listing_number(r, kListings, std::size(kListings), listing, v) && v >= 1 && v <= 45 &&
      v % 10 >= 1 && v % 10 <= 5) {
    if (listing == "xref") r.g().name_style = v;
    return;
  }
  r.error(Msg::A15, {"NAME_STYLE"});
}

void h_global_output(Reader& r, int) {
  if (read_raw_word(r, r.g().output)) r.g().output = plat::normalize_path(r.g().output);
}

void h_xref_restrict(Reader& r, int) {
  std::string word;
  if (!read_word(r, word)) return;
  if (!apply_xref_restrict_letters(word, r.g().XrefRestrictions)) r.error(Msg::A5);
}

void h_mask32(Reader& r, int which) {
  std::uint32_t v;
  if (scan_lu(r, v)) {
    (which == 0 ? r.g().diagnostics_mask : r.g().override_mask) |= v;
    return;
  }
  r.error(Msg::A15, {which == 0 ? "DIAGNOSTICS" : "OVERRIDE"});
}

void h_verbose(Reader& r, int) {
  static constexpr Choice kPrograms[] = {{"vetch", 0}, {"skern", 1}, {"prenn", 0}, {"glossa", 0}};
  int program;
  bool yes;
  if (!read_choice(r, kPrograms, program) || !expect_equals(r) || !read_yes_no(r, yes)) return;
  if (program == 1) r.g().verbose = yes;
}

void h_buffersize(Reader& r, int) {
  std::array<std::uint16_t, 3> v{};
  bool ok = scan_hu(r, v[0]);
  for (std::size_t i = 1; ok && i < 3; ++i) {
    // As "%hu,%hu,%hu": the comma follows the number at once.
    ok = r.peek() == ',';
    if (ok) {
      ++r.pos;
      ok = scan_hu(r, v[i]);
    }
  }
  if (ok) {
    r.g().buffer_sizes = v;
    return;
  }
  r.g().buffer_sizes = {0, 0, 0};
  r.error(Msg::A7, {"BUFFERSIZE=nn"});
}

void h_hie_trim(Reader& r, int) {
  static constexpr Choice kWords[] = {{"no_macros", 1}, {"no_vars", 2}};
  int v;
  if (read_choice(r, kWords, v)) r.g().hie_trim = static_cast<std::uint16_t>(r.g().hie_trim | v);
}

void h_headers(Reader& r, int) {
  static constexpr Choice kWords[] = {{"variable", 1}, {"invariant", 0}};
  int v;
  if (read_choice(r, kWords, v)) r.g().variable_headers = v != 0;
}

void h_hashtable(Reader& r, int) {
  std::uint32_t slots;
  if (!scan_lu(r, slots) || slots < 11 || slots > 16370) {
    r.error(Msg::A15, {"HASHTABLE"});
    r.g().hash_slots = 4409;
    return;
  }
  r.g().hash_slots = slots;
  r.skip_blanks();
  if (r.peek() != ',') return;
  ++r.pos;
  std::int32_t bucket;
  if (!scan_d(r, bucket) || bucket < 0) {
    r.error(Msg::A15, {"HASHTABLE (bucket size)"});
    r.g().bucket_size = -1;
    return;
  }
  r.g().bucket_size = bucket;
}

// Extension names keep at most 3 characters.
std::string extension_name(std::string name) {
  if (name.size() > 3) name.resize(3);
  return name;
}

void h_cpp_ext(Reader& r, int) {
  std::string word;
  if (read_word(r, word)) r.g().cpp_ext.insert(r.g().cpp_ext.begin(), extension_name(word));
}

void h_default_ext(Reader& r, int) {
  std::vector<std::string> words;
  if (!read_word_list(r, words)) return;
  for (std::string& w : words) w = extension_name(w);
  r.g().default_ext = std::move(words);
}

void h_global_footer(Reader& r, int) { read_sequence(r, r.g().footer, false); }

void h_dateformat(Reader& r, int) {
  std::string word;
  Token t = r.next();
  if (t.kind == TokKind::Ident) word = t.text;
  bool ok = word.size() == 3 && word.find('m') != std::string::npos && word.find('d') != std::string::npos &&
            word.find('y') != std::string::npos;
  if (ok)
    r.g().dateformat = word;
  else
    r.error(Msg::A15, {"DATEFORMAT"});
}

void h_global_options(Reader& r, int) { r.g().skern_options = raw_rest(r); }

void h_tree(Reader& r, int index) {
  CharSequence seq;
  read_sequence(r, seq, false);
  r.g().tree_chars[static_cast<std::size_t>(index)] = seq.bytes;
  r.tree_set[static_cast<std::size_t>(index)] = true;
}

// Keys of the family's other tools: the value is checked for form only.
void h_ignore_token(Reader& r, int) {
  if (r.next().kind == TokKind::End) r.error(Msg::A3);
}
void h_ignore(Reader&, int) {}

// --- PRINTER keys ---------------------------------------------------------------

void h_sk2ab_init(Reader& r, int) {
  bool yes;
  if (read_yes_no(r, yes)) r.pb().sk2ab_init = yes;
}

void h_linepp(Reader& r, int) {
  std::int16_t v;
  if (scan_hd(r, v) && v >= 10) {
    r.pb().lines_per_page = v;
    return;
  }
  r.error(Msg::A10);
  r.pb().lines_per_page = 60;
}

void h_width(Reader& r, int) {
  std::int16_t v;
  if (scan_hd(r, v) && v >= 70 && v <= 16000) {
    r.pb().width = v;
    return;
  }
  r.error(Msg::A11);
  r.pb().width = 78;
}

void h_printer_counted(Reader& r, int which) { read_sequence(r, which == 0 ? r.pb().setup : r.pb().reset, true); }

void h_margin(Reader& r, int which) {
  std::int16_t& margin = which == 0 ? r.pb().left_margin : r.pb().top_margin;
  std::int16_t v;
  if (scan_hd(r, v) && v >= 0) {
    margin = v;
    return;
  }
  r.error(Msg::A12);
  margin = 0;
}

void h_printer_ibm(Reader& r, int) {
  bool yes;
  if (read_yes_no(r, yes)) r.pb().ibm = yes ? 1 : 0;
}

void h_formlength(Reader& r, int) {
  std::int16_t v;
  if (scan_hd(r, v))
    r.pb().form_length = v;
  else
    r.error(Msg::A15, {"FORMLENGTH"});
}

void h_printer_output(Reader& r, int) {
  if (read_raw_word(r, r.pb().output)) r.pb().output = plat::normalize_path(r.pb().output);
}

void h_style(Reader& r, int index) { read_sequence(r, r.pb().styles[static_cast<std::size_t>(index)], true); }

void h_style_kind(Reader& r, int which) {
  std::string word;
  if (!read_word(r, word)) return;
  int v = 0;
  if (starts_with(word, "boldital") || starts_with(word, "style3"))
    v = 3;
  else if (starts_with(word, "ital") || starts_with(word, "style1"))
    v = 1;
  else if (starts_with(word, "bold") || starts_with(word, "style2"))
    v = 2;
  else if (word == "normal")
    v = 32;
  if (v == 0) {
    r.error(Msg::A5);
    return;
  }
  (which == 0 ? r.pb().comment_style : r.pb().keyword_style) = static_cast<std::uint8_t>(v);
}

void h_paper(Reader& r, int) {
  std::string word;
  if (!read_word(r, word)) return;
  for (std::size_t i = 0; i < std::size(kPaperSizes); ++i)
    if (word == kPaperSizes[i].name) {
      r.pb().paper = static_cast<std::int16_t>(i);
      return;
    }
  r.error(Msg::A5);
}

void h_printer_footer(Reader& r, int) { read_sequence(r, r.pb().footer, false); }

void h_printer_heading(Reader& r, int) {
  int v;
  if (read_choice(r, kHeadings, v)) r.pb().heading = static_cast<std::int16_t>(v);
}

// A word of the explicit postscript list: ends at a blank, a quote or `;`.
std::string postscript_word(Reader& r) {
  r.skip_blanks();
  std::size_t start = r.pos;
  while (r.pos < r.line.size()) {
    char c = r.line[r.pos];
    if (is_blank(c) || c == '"' || c == '\'' || c == ';') break;
    ++r.pos;
  }
  return r.line.substr(start, r.pos - start);
}

void h_postscript(Reader& r, int) {
  PrinterBlock& b = r.pb();
  std::size_t value_start = r.pos;
  Token t = r.next();
  if (t.kind == TokKind::End) {
    r.error(Msg::A3);
    return;
  }
  if (t.kind == TokKind::Ident) {
    const std::string& w = t.text;
    if (w == "no") {
      b.postscript.reset();
      return;
    }
    if (w == "yes" || w == "portrait" || w == "boxes" || w == "landscape") {
      if (!b.postscript) b.postscript.emplace();
      if (w == "landscape") b.postscript->landscape = 1;
      if (w == "boxes") {
        bool yes;
        if (expect_equals(r) && read_yes_no(r, yes)) b.postscript->boxes = yes ? 1 : 0;
      }
      return;
    }
  }
  // An explicit list: ytop, x, font size, yo, then an optional trailer.
  r.pos = value_start;
  std::array<std::string, 4> words;
  for (std::string& w : words) {
    w = postscript_word(r);
    if (w.empty()) {
      r.error(Msg::A16, {"Missing"});
      return;
    }
  }
  if (!b.postscript) b.postscript.emplace();
  b.postscript->ytop = words[0];
  b.postscript->x = words[1];
  b.postscript->font_size = words[2];
  b.postscript->yo = words[3];
  r.skip_blanks();
  if (r.peek() == '"' || r.peek() == '\'') {
    CharSequence trailer;
    read_sequence(r, trailer, false);
    b.postscript->trailer = trailer.bytes;
  }
}

// --- ENVIRON keys ---------------------------------------------------------------

void h_prep_var(Reader& r, int) {
  std::string name;
  if (!read_raw_name(r, name)) return;
  std::string value = "1";
  r.skip_blanks();
  if (r.peek() == '=') {
    ++r.pos;
    std::string given = raw_word(r);
    if (!given.empty()) value = given;
  }
  auto& vars = r.eb().prep_vars;
  vars.insert(vars.begin(), {std::move(name), std::move(value)});
}

void h_keyword(Reader& r, int) {
  r.skip_blanks();
  std::string name;
  if (starts_with(std::string_view(r.line).substr(r.pos), "*ms")) {
    name = "*ms";
    raw_word(r);
  } else if (!read_raw_name(r, name)) {
    return;
  }
  auto& words = r.eb().keywords;
  words.insert(words.begin(), std::move(name));
}

void h_ipath_var(Reader& r, int) { read_raw_name(r, r.eb().ipath_var); }

void h_search_pattern(Reader& r, int which) {
  r.skip_blanks();
  CharSequence seq;
  bool ok = (r.peek() == '"' || r.peek() == '\'') && read_sequence(r, seq, false) && seq.bytes.size() <= 3;
  std::string pattern = lower(seq.bytes);
  for (char c : pattern) ok = ok && (c == 'c' || c == 'p' || c == 'v');
  if (!ok) {
    r.error(Msg::A1);
    return;
  }
  (which == 0 ? r.eb().qpath : r.eb().abpath) = pattern;
}

void h_stdhdr(Reader& r, int) { read_raw_word(r, r.eb().stdhdr); }
void h_inc_dir(Reader& r, int) { read_raw_word(r, r.eb().inc_dir); }

// A word beginning with y or n; its first letter.
bool read_y_or_n(Reader& r, std::string& word) {
  if (!read_word(r, word)) return false;
  if (word[0] == 'y' || word[0] == 'n') return true;
  r.error(Msg::A5);
  return false;
}

void h_environ_comments(Reader& r, int) {
  std::string word;
  if (read_y_or_n(r, word)) r.eb().comments = (word[0] == 'n' && word.size() > 1 && word[1] == 'o') ? 'n' : 'y';
}

void h_environ_letter(Reader& r, int which) {
  std::string word;
  if (!read_y_or_n(r, word)) return;
  char& field = which == 0 ? r.eb().prep : which == 1 ? r.eb().list_fcond : r.eb().list_include;
  field = word[0];
}

void h_compiler(Reader& r, int) {
  std::string word;
  if (!read_word(r, word)) return;
  if (is_known_compiler(word))
    r.eb().compiler = word;
  else
    r.error(Msg::A5);
}

void h_model(Reader& r, int) {
  static constexpr Choice kModels[] = {{"small", kModelSmall}, {"compact", kModelCompact},
                                       {"medium", kModelMedium}, {"large", kModelLarge},
                                       {"huge", kModelLarge}};
  int v;
  if (read_choice(r, kModels, v)) r.eb().model = static_cast<std::int16_t>(v);
}

void h_libclass(Reader& r, int) {
  static constexpr Choice kClasses[] = {{"angle", kLibAngle}, {"foreign", kLibForeign}, {"ansi", kLibAnsi},
                                        {"all", kLibAll}};
  std::vector<std::string> words;
  if (!read_word_list(r, words)) return;
  int bits = 0;
  for (const std::string& w : words) {
    int found = 0;
    for (const Choice& c : kClasses)
      if (w == c.word) found = c.value;
    if (found == 0) {
      r.error(Msg::A5);
      return;
    }
    bits |= found;
  }
  r.eb().libclass = static_cast<std::int16_t>(bits);
}

void h_environ_options(Reader& r, int) { r.eb().skern_options = raw_rest(r); }

// --- The key table ---------------------------------------------------------------

void h_header(Reader& r, int kind);

constexpr KeyDef kKeys[] = {
    // Block headers (no "=").
    {"printer", kGlobal, h_header, kPrinter},
    {"option", kGlobal, h_header, kPrinter},
    {"environ", kGlobal, h_header, kEnviron},
    // Global keys.
    {"tab", kGlobal, h_tab, 0},
    {"ibm", kGlobal, h_global_ibm, 0},
    {"initialize", kGlobal, h_global_counted, 0},
    {"cleanup", kGlobal, h_global_counted, 1},
    {"hierarchy", kGlobal, h_hierarchy, 0},
    {"hie_file", kGlobal, h_hierarchy, 0},
    {"io", kGlobal, h_io, 0},
    {"mask", kGlobal, h_mask, 0},
    {"xref", kGlobal, h_xref, 0},
    {"symbols", kGlobal, h_symbols, 0},
    {"comments", kGlobal, h_nest, 0},
    {"comment", kGlobal, h_nest, 0},
    {"trigraph", kGlobal, h_global_flag, kFlagTrigraph},
    {"tmp", kGlobal, h_tmp, 0},
    {"tri_convert", kGlobal, h_global_flag, kFlagTriConvert},
    {"header", kGlobal, h_global_heading, 0},
    {"heading", kGlobal, h_global_heading, 0},
    {"call_levels", kGlobal, h_levels, 0},
    {"hie_levels", kGlobal, h_levels, 1},
    {"skip", kGlobal, h_skip, 0},
    {"name_style", kGlobal, h_name_style, 0},
    {"namestyle", kGlobal, h_name_style, 0},
    {"output", kGlobal, h_global_output, 0},
    {"xref_restrict", kGlobal, h_xref_restrict, 0},
    {"type_data", kGlobal, h_global_flag, kFlagTypeData},
    {"treat_proc_addr_as_call", kGlobal, h_global_flag, kFlagProcAddr},
    {"flag_locals", kGlobal, h_global_flag, kFlagLocals},
    {"indec_is_use", kGlobal, h_global_flag, kFlagIndecIsUse},
    {"diagnostics", kGlobal, h_mask32, 0},
    {"override", kGlobal, h_mask32, 1},
    {"verbose", kGlobal, h_verbose, 0},
    {"buffersize", kGlobal, h_buffersize, 0},
    {"hie_trim", kGlobal, h_hie_trim, 0},
    {"headers", kGlobal, h_headers, 0},
    {"hashtable", kGlobal, h_hashtable, 0},
    {"xref_save", kGlobal, h_global_flag, kFlagXrefSave},
    {"force_cpp", kGlobal, h_global_flag, kFlagForceCpp},
    {"cpp_ext", kGlobal, h_cpp_ext, 0},
    {"default_ext", kGlobal, h_default_ext, 0},
    {"footer", kGlobal, h_global_footer, 0},
    {"dateformat", kGlobal, h_dateformat, 0},
    {"skern_options", kGlobal, h_global_options, 0},
    // Tree characters.
    {"ul", kGlobal, h_tree, kTreeUl},
    {"ll", kGlobal, h_tree, kTreeLl},
    {"horiz", kGlobal, h_tree, kTreeHoriz},
    {"vert", kGlobal, h_tree, kTreeVert},
    {"mid", kGlobal, h_tree, kTreeMid},
    {"dul", kGlobal, h_tree, kTreeDul},
    {"dll", kGlobal, h_tree, kTreeDll},
    {"dhoriz", kGlobal, h_tree, kTreeDhoriz},
    {"dvert", kGlobal, h_tree, kTreeDvert},
    {"dmid", kGlobal, h_tree, kTreeDmid},
    {"collision", kGlobal, h_tree, kTreeCollision},
    {"tmark1", kGlobal, h_tree, kTreeTmark1},
    {"tmark2", kGlobal, h_tree, kTreeTmark2},
    {"tmid", kGlobal, h_tree, kTreeTmid},
    {"tll", kGlobal, h_tree, kTreeTll},
    {"tvert", kGlobal, h_tree, kTreeTvert},
    {"thoriz", kGlobal, h_tree, kTreeThoriz},
    {"omid", kGlobal, h_tree, kTreeOmid},
    {"oll", kGlobal, h_tree, kTreeOll},
    {"overt", kGlobal, h_tree, kTreeOvert},
    {"ohoriz", kGlobal, h_tree, kTreeOhoriz},
    // Keys of the family's other tools that need a token after "=".
    {"index", kGlobal, h_ignore_token, 0},
    {"prep", kGlobal, h_ignore_token, 0},
    {"list_fcond", kGlobal, h_ignore_token, 0},
    {"list_include", kGlobal, h_ignore_token, 0},
    {"show_hidden", kGlobal, h_ignore_token, 0},
    {"delete_bak", kGlobal, h_ignore_token, 0},
    {"listing", kGlobal, h_ignore_token, 0},
    {"tree_style", kGlobal, h_ignore_token, 0},
    {"braces", kGlobal, h_ignore_token, 0},
    {"semi_colon", kGlobal, h_ignore_token, 0},
    {"colon", kGlobal, h_ignore_token, 0},
    {"prep_align", kGlobal, h_ignore_token, 0},
    {"cfout", kGlobal, h_ignore_token, 0},
    {"hie_compress", kGlobal, h_ignore_token, 0},
    {"indented_compress", kGlobal, h_ignore_token, 0},
    {"local_block", kGlobal, h_ignore_token, 0},
    {"block_by", kGlobal, h_ignore_token, 0},
    {"block_start", kGlobal, h_ignore_token, 0},
    {"vmm", kGlobal, h_ignore_token, 0},
    {"call_glossa", kGlobal, h_ignore_token, 0},
    {"skern1", kGlobal, h_ignore_token, 0},
    {"skern", kGlobal, h_ignore_token, 0},
    {"convert_cpp_comments", kGlobal, h_ignore_token, 0},
    {"break_on_left_brace", kGlobal, h_ignore_token, 0},
    {"break_on_right_brace", kGlobal, h_ignore_token, 0},
    {"vetch", kGlobal, h_ignore_token, 0},
    {"tree_restrict", kGlobal, h_ignore_token, 0},
    {"adjust_operator_spacing", kGlobal, h_ignore_token, 0},
    {"break_after_lcb", kGlobal, h_ignore_token, 0},
    {"indent_freestanding", kGlobal, h_ignore_token, 0},
    {"print_talmond_pragmas", kGlobal, h_ignore_token, 0},
    {"strip_trailing_whitespace", kGlobal, h_ignore_token, 0},
    {"drag_within_paren", kGlobal, h_ignore_token, 0},
    {"break_before_rcb", kGlobal, h_ignore_token, 0},
    // A value beginning with a letter (edge, followers) or a digit
    // (com_w_code, com_wo_code) is a token itself, so these need one too.
    {"edge", kGlobal, h_ignore_token, 0},
    {"followers", kGlobal, h_ignore_token, 0},
    {"com_w_code", kGlobal, h_ignore_token, 0},
    {"com_wo_code", kGlobal, h_ignore_token, 0},
    // Keys of the family's other tools that need nothing after "=".
    {"dictionary_sort", kGlobal, h_ignore, 0},
    {"brace_shift", kGlobal, h_ignore, 0},
    {"comment_offset", kGlobal, h_ignore, 0},
    {"max_cmnt_lines", kGlobal, h_ignore, 0},
    {"switch_indent", kGlobal, h_ignore, 0},
    {"label_adjust", kGlobal, h_ignore, 0},
    {"step_by", kGlobal, h_ignore, 0},
    {"procedure_start", kGlobal, h_ignore, 0},
    {"function_start", kGlobal, h_ignore, 0},
    {"tmark3", kGlobal, h_ignore, 0},
    {"nested_prep_step", kGlobal, h_ignore, 0},
    {"classdictionary_sort", kGlobal, h_ignore, 0},
    {"operator_file", kGlobal, h_ignore, 0},
    // PRINTER block keys.
    {"sk2ab_init", kPrinter, h_sk2ab_init, 0},
    {"linepp", kPrinter, h_linepp, 0},
    {"width", kPrinter, h_width, 0},
    {"setup", kPrinter, h_printer_counted, 0},
    {"reset", kPrinter, h_printer_counted, 1},
    {"left_margin", kPrinter, h_margin, 0},
    {"top_margin", kPrinter, h_margin, 1},
    {"ibm", kPrinter, h_printer_ibm, 0},
    {"formlength", kPrinter, h_formlength, 0},
    {"output", kPrinter, h_printer_output, 0},
    {"postscript", kPrinter, h_postscript, 0},
    {"paper", kPrinter, h_paper, 0},
    {"italics_on", kPrinter, h_style, kStyle1On},
    {"style1_on", kPrinter, h_style, kStyle1On},
    {"bold_on", kPrinter, h_style, kStyle2On},
    {"style2_on", kPrinter, h_style, kStyle2On},
    {"bolditalics_on", kPrinter, h_style, kStyle3On},
    {"style3_on", kPrinter, h_style, kStyle3On},
    {"italics_off", kPrinter, h_style, kStyle1Off},
    {"style1_off", kPrinter, h_style, kStyle1Off},
    {"bold_off", kPrinter, h_style, kStyle2Off},
    {"style2_off", kPrinter, h_style, kStyle2Off},
    {"bolditalics_off", kPrinter, h_style, kStyle3Off},
    {"style3_off", kPrinter, h_style, kStyle3Off},
    {"comments_style", kPrinter, h_style_kind, 0},
    {"comment_style", kPrinter, h_style_kind, 0},
    {"keyword_style", kPrinter, h_style_kind, 1},
    {"spool", kPrinter, h_ignore_token, 0},
    {"footer", kPrinter, h_printer_footer, 0},
    {"header", kPrinter, h_printer_heading, 0},
    {"heading", kPrinter, h_printer_heading, 0},
    // ENVIRON block keys.
    {"prep_var", kEnviron, h_prep_var, 0},
    {"keyword", kEnviron, h_keyword, 0},
    {"ipath_var", kEnviron, h_ipath_var, 0},
    {"inc_var", kEnviron, h_ipath_var, 0},
    {"qpath", kEnviron, h_search_pattern, 0},
    {"abpath", kEnviron, h_search_pattern, 1},
    {"stdhdr", kEnviron, h_stdhdr, 0},
    {"libdir", kEnviron, h_stdhdr, 0},
    {"comments", kEnviron, h_environ_comments, 0},
    {"comment", kEnviron, h_environ_comments, 0},
    {"prep", kEnviron, h_environ_letter, 0},
    {"list_fcond", kEnviron, h_environ_letter, 1},
    {"list_include", kEnviron, h_environ_letter, 2},
    {"compiler", kEnviron, h_compiler, 0},
    {"model", kEnviron, h_model, 0},
    {"inc_dir", kEnviron, h_inc_dir, 0},
    {"libclass", kEnviron, h_libclass, 0},
    {"skern_options", kEnviron, h_environ_options, 0},
};

// The table indexed by key: one entry per section.
struct KeyEntry {
  const KeyDef* in[kSectionCount] = {nullptr, nullptr, nullptr};
};

const std::unordered_map<std::string_view, KeyEntry>& key_index() {
  static const std::unordered_map<std::string_view, KeyEntry> index = [] {
    std::unordered_map<std::string_view, KeyEntry> m;
    for (const KeyDef& k : kKeys) m[k.name].in[k.section] = &k;
    return m;
  }();
  return index;
}

bool is_header(const KeyDef* k) { return k && k->handler == h_header; }

// --- Blocks -----------------------------------------------------------------------

// The end of a PRINTER block: the margins come off the page, and a page
// left too small is reset.
void finish_printer(Reader& r) {
  if (r.printer_index < 0) return;
  PrinterBlock& b = r.pb();
  b.width = static_cast<std::int16_t>(b.width - b.left_margin);
  b.lines_per_page = static_cast<std::int16_t>(b.lines_per_page - b.top_margin);
  if (b.width <= 69 || b.lines_per_page <= 9) {
    r.error(Msg::A12);
    b.width = 70;
    b.left_margin = 0;
    b.lines_per_page = 60;
    b.top_margin = 0;
  }
  r.printer_index = -1;
}

void h_header(Reader& r, int kind) {
  Token t = r.next();
  std::string name;
  if (t.kind == TokKind::End)
    r.error(Msg::A9);
  else
    name = lower(t.text);
  finish_printer(r);
  r.environ_index = -1;
  if (kind == kPrinter) {
    r.s.printers.emplace_back();
    r.s.printers.back().name = std::move(name);
    r.printer_index = static_cast<int>(r.s.printers.size() - 1);
  } else {
    r.s.environs.emplace_back();
    r.s.environs.back().name = std::move(name);
    r.environ_index = static_cast<int>(r.s.environs.size() - 1);
  }
  r.section = static_cast<Section>(kind);
}

// One statement of the logical line.
void statement(Reader& r) {
  Token key = r.next();
  if (key.kind == TokKind::End) return;  // a comment only
  ++r.statements;
  if (key.kind != TokKind::Ident) {
    r.error(Msg::A4);
    return;
  }
  const auto& index = key_index();
  auto found = index.find(key.text);
  const KeyDef* def = nullptr;
  if (found != index.end()) {
    const KeyEntry& e = found->second;
    def = is_header(e.in[kGlobal]) ? e.in[kGlobal] : e.in[r.section];
    if (def == nullptr) {
      // Known, but not here: a global key in a block, or a block key in the
      // global section, is in the wrong section; a key of the other block
      // kind is unexpected.
      bool wrong_section = r.section == kGlobal || e.in[kGlobal] != nullptr;
      r.error(wrong_section ? Msg::A18 : Msg::A5);
      return;
    }
  }
  if (def == nullptr) {
    r.error(Msg::A5);
    return;
  }
  if (!is_header(def)) {
    Token eq = r.next();
    if (eq.kind == TokKind::End) {
      r.error(Msg::A3);
      return;
    }
    if (!is_op(eq, "=")) {
      r.error(Msg::A6);
      return;
    }
  }
  def->handler(r, def->param);
}

// The end of the file: unset tree characters are completed.
void complete_tree_chars(Reader& r) {
  auto& chars = r.g().tree_chars;
  auto& set = r.tree_set;
  for (int i = kTreeUl; i <= kTreeMid; ++i) {
    int d = i + (kTreeDul - kTreeUl);
    if (!set[i] && set[d]) {
      chars[i] = chars[d];
      set[i] = true;
    }
  }
  for (int d = kTreeDul; d <= kTreeDmid; ++d) {
    int i = d - (kTreeDul - kTreeUl);
    if (!set[d] && set[i]) {
      chars[d] = chars[i];
      set[d] = true;
    }
  }
  if (!set[kTreeCollision]) {
    chars[kTreeCollision] = "&";
    set[kTreeCollision] = true;
  }
  for (int i = 0; i < kTreeCharCount; ++i)
    if (!set[i]) chars[i] = " ";
}

// Reads one physical line (at most 599 characters, through its newline)
// from `text` at `offset`, cleaned: masked, without its line end, control
// characters other than tab turned into blanks.
bool physical_line(std::string_view text, std::size_t& offset, std::uint8_t mask, std::string& out) {
  if (offset >= text.size()) return false;
  std::size_t start = offset;
  std::size_t end = start;
  bool newline = false;
  while (end < text.size() && end - start < kMaxPhysicalLine) {
    if (text[end++] == '\n') {
      newline = true;
      break;
    }
  }
  offset = end;
  out.assign(text.substr(start, end - start));
  for (char& c : out) c = static_cast<char>(static_cast<unsigned char>(c) & mask);
  if (newline && !out.empty() && out.back() == '\n') {
    out.pop_back();
    if (!out.empty() && out.back() == '\r') out.pop_back();
  }
  // A form feed followed only by blanks is a page break, not text.
  if (!out.empty() && out[0] == '\f') {
    std::size_t i = 1;
    while (i < out.size() && is_blank(out[i])) ++i;
    if (i == out.size()) out.erase(0, 1);
  }
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 32 && c != '\t') c = ' ';
  return true;
}

bool is_absolute(std::string_view path) {
  if (path.empty()) return false;
  if (path[0] == '/' || path[0] == '\\') return true;
  return path.size() > 1 && path[1] == ':';
}

}  // namespace

// --- Public entry points ---------------------------------------------------------

bool parse_settings(std::string_view text, std::string_view file_name, Settings& settings) {
  Reader r(settings);
  r.file.assign(file_name);
  std::size_t offset = 0;
  std::string physical;
  while (physical_line(text, offset, r.g().mask, physical)) {
    ++r.line_counter;
    std::size_t lead = 0;
    while (lead < physical.size() && is_blank(physical[lead])) ++lead;
    std::string_view content = std::string_view(physical).substr(lead);
    if (content.empty() || content[0] == ';' || starts_with(content, "//")) continue;
    r.line.assign(content);
    r.segments.assign(1, {0, r.line_counter});
    // A line ending in a backslash goes on with the next line.
    while (!r.line.empty() && r.line.back() == '\\') {
      r.line.pop_back();
      if (!physical_line(text, offset, r.g().mask, physical)) break;
      ++r.line_counter;
      r.segments.push_back({r.line.size(), r.line_counter});
      r.line += physical;
    }
    r.pos = 0;
    statement(r);
    if (r.pos > r.line.size()) {
      issue(Msg::BadOutbuf);  // the value readers never step past the text
      r.pos = r.line.size();
    }
    r.drain();
  }
  r.line.clear();
  r.segments.clear();
  r.pos = 0;
  finish_printer(r);
  if (r.statements == 0) r.error_at_end(Msg::A2);
  complete_tree_chars(r);
  clear_location();
  return !r.errors;
}

std::string settings_file_name(std::string_view name) {
  std::string n = plat::normalize_path(name.empty() ? std::string_view("talmond.how") : name);
  // The extension is looked for in the last component only.
  std::size_t slash = n.find_last_of("/\\:");
  std::size_t dot = n.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) n += ".how";
  return n;
}

SettingsSearch default_settings_search(std::string_view program_path) {
  SettingsSearch search;
  search.dirs.push_back("");  // the current directory
  if (auto path = plat::get_env("PATH"))
    for (const std::string& dir : plat::split_path_list(*path)) search.dirs.push_back(dir);
  std::string program = program_path.empty() ? plat::self_path() : plat::normalize_path(program_path);
  std::string own = plat::directory_part(program);
  if (!own.empty()) search.dirs.push_back(own);
  return search;
}

std::string find_settings_file(std::string_view name, const SettingsSearch& search) {
  std::string n(name);
  if (n.empty()) return "";
  bool has_dir = n.find_first_of("/\\") != std::string::npos || is_absolute(n);
  if (has_dir) return plat::file_exists(n) ? n : "";
  for (const std::string& dir : search.dirs) {
    std::string candidate = dir.empty() ? n : plat::with_trailing_separator(dir) + n;
    if (plat::file_exists(candidate)) return candidate;
  }
  return "";
}

bool read_settings(std::string_view name, const SettingsSearch& search, Settings& settings) {
  std::string file = settings_file_name(name);
  std::string found = find_settings_file(file, search);
  std::FILE* f = found.empty() ? nullptr : plat::open_file(found, plat::OpenMode::ReadBinary);
  if (f == nullptr) {
    issue_open_failure("open", file);
    return false;
  }
  std::string text;
  char buf[8192];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  bool read_error = std::ferror(f) != 0;
  std::fclose(f);
  if (read_error) {
    issue(Msg::U4, {found});  // a file read only in part is not used
    return false;
  }
  // The full path of the file actually read.
  settings.path = is_absolute(found) ? found : plat::with_trailing_separator(plat::current_directory()) + found;
  bool ok = parse_settings(text, found, settings);
  if (settings.global.diagnostics_mask & kDiagSettingsUse) report_settings_use(settings);
  return ok;
}

void report_settings_use(const Settings& settings) {
  std::string text = format_text("Using: diagnostics = 0x%lx, override = 0x%lx\n",
                                 {settings.global.diagnostics_mask, settings.global.override_mask});
  text += "Using: ";
  text += settings.path;
  text += '\n';
  std::fwrite(text.data(), 1, text.size(), message_out());
}

const PrinterBlock* find_printer(const Settings& settings, std::string_view prefix) {
  std::string p = lower(prefix);
  for (const PrinterBlock& b : settings.printers)
    if (starts_with(b.name, p)) return &b;
  return nullptr;
}

const EnvironBlock* find_environ(const Settings& settings, std::string_view prefix) {
  std::string p = lower(prefix);
  for (const EnvironBlock& b : settings.environs)
    if (starts_with(b.name, p)) return &b;
  return nullptr;
}

void fill_tree_chars(std::array<std::string, kTreeCharCount>& chars, bool ibm) {
  static constexpr unsigned char kLineDrawing[kTreeCharCount] = {
      0xDA, 0xC0, 0xC4, 0xB3, 0xC3, 0xC9, 0xC8, 0xCD, 0xBA, 0xCC, 0x26,
      0xCD, 0x3E, 0xC6, 0xD4, 0xB3, 0xC4, 0xC3, 0xC0, 0xB3, 0xC4};
  static constexpr char kPlain[] = "/\\-||/\\=!!&=>|\\|-|\\|-";
  static_assert(sizeof(kPlain) - 1 == kTreeCharCount);
  for (int i = 0; i < kTreeCharCount; ++i)
    chars[static_cast<std::size_t>(i)] = std::string(1, ibm ? static_cast<char>(kLineDrawing[i]) : kPlain[i]);
}

bool is_known_compiler(std::string_view name) {
  static constexpr const char* kCompilers[] = {"aztec", "bc", "c86", "desm", "dl",    "ec",
                                               "hc",    "ht", "icb", "lc",   "lc6",   "msc",
                                               "ibmc2", "mwc", "sc", "tc",   "tsc",   "wc"};
  for (const char* c : kCompilers)
    if (name == c) return true;
  return false;
}

bool apply_xref_restrict_letters(std::string_view letters, std::uint8_t& restrictions) {
  static constexpr Choice kLetters[] = {
      {"c", kRestrictUnlessUsed | kRestrictLibHeader},
      {"d", kRestrictUnlessDefined | kRestrictLibHeader},
      {"h", kRestrictLibHeader},
      {"l", kRestrictLocals},
      {"m", kRestrictMacros},
      {"s", kRestrictHideLibUsages},
      {"u", kRestrictHideLibUsages | kRestrictUnlessDefinedThere}};
  restrictions = 0;
  if (!letters.empty() && to_lower(letters[0]) == 'n') return true;
  bool ok = true;
  for (char c : letters) {
    char l = to_lower(c);
    int bits = -1;
    for (const Choice& k : kLetters)
      if (k.word[0] == l) bits = k.value;
    if (bits < 0)
      ok = false;
    else
      restrictions = static_cast<std::uint8_t>(restrictions | bits);
  }
  return ok;
}

bool apply_selection_letter(char option, char letter, std::uint8_t& selection) {
  auto set = [&](std::uint8_t bits) { selection = static_cast<std::uint8_t>(selection | bits); };
  auto clear = [&](std::uint8_t bits) { selection = static_cast<std::uint8_t>(selection & ~bits); };
  if (option == 't') {
    switch (letter) {
      case 'b': case 'f': set(kOutHierarchyData); return true;
      case 'h': selection = kOutHierarchyData; return true;
      case 'n': clear(kOutHierarchyAndViewer); return true;
      case 'o': selection = kOutHierarchyViewerData; return true;
      case 'r': case 'y': set(kOutHierarchyViewerData); return true;
      case 's': set(kOutHierarchy); return true;
      default: return false;
    }
  }
  if (option == 'x') {
    switch (letter) {
      case 'n': clear(kOutListingData); return true;
      case 'o': selection = kOutListingData; return true;
      case 'y': set(kOutListing); return true;
      default: return false;
    }
  }
  return false;
}

std::uint8_t completed_output_selection(std::uint8_t sel) {
  if (sel & kOutTreeViewer) sel |= kOutHierarchy;
  if (sel & (kOutListing | kOutHierarchy)) sel |= kOutUsageData;
  return sel;
}

}  // namespace skern

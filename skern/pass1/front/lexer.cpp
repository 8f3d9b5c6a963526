// The source reader and tokenizer: line reader, character layer, tokens,
// comments, literals and numeric constants.
#include "lexer.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include <platform/file.h>

#include "option_reader.h"

namespace skern1 {

// ------------------------------------------------------------ character table

namespace {

// Case-insensitive: does `s` begin with the lower-case word `w`?
bool starts_with_word(std::string_view s, std::string_view w) {
  if (s.size() < w.size()) return false;
  for (std::size_t i = 0; i < w.size(); ++i)
    if ((s[i] | 0x20) != w[i]) return false;
  return true;
}

// A comment text (up to the end of its line) that says the flow falls
// through: blanks and '.', '!', '-' first, then an optional "else" or
// "intentional(ly)", then "fall" with an optional "s", an optional blank or
// '-', and "through" or "thru", ending there as a word.
bool says_fall_through(std::string_view s) {
  auto skip = [&s](std::string_view set) {
    while (!s.empty() && set.find(s.front()) != std::string_view::npos) s.remove_prefix(1);
  };
  skip(" \t.!-");
  for (std::string_view lead : {"else,", "else", "intentionally", "intentional"}) {
    if (starts_with_word(s, lead)) {
      s.remove_prefix(lead.size());
      skip(" \t");
      break;
    }
  }
  if (!starts_with_word(s, "fall")) return false;
  s.remove_prefix(4);
  if (!s.empty() && (s.front() | 0x20) == 's') s.remove_prefix(1);
  if (!s.empty() && (s.front() == ' ' || s.front() == '-')) s.remove_prefix(1);
  if (starts_with_word(s, "through")) s.remove_prefix(7);
  else if (starts_with_word(s, "thru")) s.remove_prefix(4);
  else return false;
  return s.empty() || !(std::isalnum(static_cast<unsigned char>(s.front())) || s.front() == '_');
}

constexpr std::array<std::uint8_t, 256> make_base_classes() {
  std::array<std::uint8_t, 256> t{};
  for (auto& c : t) c = kClsIllegal;
  for (unsigned char c : {'\t', '\r', '\n', '\f', '\v', ' '}) t[c] = kClsWhite;
  for (int c = '0'; c <= '9'; ++c) t[c] = kClsDigit;
  for (int c = 'A'; c <= 'Z'; ++c) t[c] = kClsIdent;
  for (int c = 'a'; c <= 'z'; ++c) t[c] = kClsIdent;
  t['_'] = kClsIdent;
  struct P { char c; std::uint8_t cls; };
  constexpr P punct[] = {
      {'!', 0x53}, {'"', 0x3A}, {'#', 0x20}, {'%', 0x2A}, {'&', 0x48}, {'\'', 0x39},
      {'(', 0x21}, {')', 0x22}, {'*', 0x49}, {'+', 0x43}, {',', 0x24}, {'-', 0x4B},
      {'.', 0x07}, {'/', 0x45}, {':', 0x46}, {';', 0x27}, {'<', 0x4C}, {'=', 0x4D},
      {'>', 0x4E}, {'?', 0x58}, {'[', 0x2F}, {'\\', 0x50}, {']', 0x31}, {'^', 0x32},
      {'{', 0x34}, {'|', 0x55}, {'}', 0x36}, {'~', 0x37},
  };
  for (const P& p : punct) t[static_cast<unsigned char>(p.c)] = p.cls;
  return t;
}

constexpr std::array<std::uint8_t, 256> kBaseClasses = make_base_classes();

constexpr const char* kStandardHeaders[] = {
    "assert.h", "ctype.h",  "errno.h",  "float.h",  "fstream.h", "iostream.h",
    "limits.h", "locale.h", "math.h",   "setjmp.h", "signal.h",  "stdarg.h",
    "stddef.h", "stdio.h",  "stdlib.h", "string.h", "strstream.h", "time.h",
};

constexpr std::size_t kChunk = 64 * 1024;  // bytes read from a file at a time

bool is_hex(int c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
int hex_value(int c) {
  return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
}

// Directories compare without their trailing separators.
std::string_view strip_separators(std::string_view d) {
  while (d.size() > 1 && (d.back() == '/' || d.back() == '\\')) d.remove_suffix(1);
  return d;
}

// The final state of `item` in an ordered list of +/- changes: 1 added,
// -1 removed, 0 never named.
int list_state(const std::vector<ListChange>& list, std::string_view item, bool directory) {
  int state = 0;
  for (const ListChange& c : list) {
    bool same = directory ? strip_separators(c.item) == strip_separators(item) : c.item == item;
    if (same) state = c.add ? 1 : -1;
  }
  return state;
}

}  // namespace

const std::array<std::uint8_t, 256>& base_char_classes() { return kBaseClasses; }

bool is_standard_header_name(std::string_view name) {
  for (const char* h : kStandardHeaders)
    if (name == h) return true;
  return false;
}

bool is_library_header(const Pass1Settings& s, const HeaderOrigin& o) {
  if (int st = list_state(s.libheaders, o.name_as_written, false)) return st > 0;
  if (!o.directory.empty())
    if (int st = list_state(s.libdirs, o.directory, true)) return st > 0;
  if (o.from_library_header || s.on(Flag::flb)) return true;
  if (s.libclass.empty()) return o.angle || !o.directory.empty();  // angle + foreign
  for (const std::string& c : s.libclass) {
    if (c == "all") return true;
    if (c == "angle" && o.angle) return true;
    if (c == "foreign" && !o.directory.empty()) return true;
    if (c == "ansi" && is_standard_header_name(o.name_as_written)) return true;
  }
  return false;
}

// ------------------------------------------------------------- open files

struct Lexer::Source {
  FileEntry* entry = nullptr;   // the current file name (#line can change it)
  FileEntry* file = nullptr;    // the file being read
  std::FILE* stream = nullptr;
  std::unique_ptr<char[]> buf;  // read buffer of a file
  const char* data = nullptr;   // the bytes not yet copied into lines
  std::size_t len = 0, pos = 0;
  bool eof = false;
  long line = 0;                // the line number of the line in the buffer
  bool continued = false;       // the next chunk continues a long physical line
  std::size_t physical = 0;     // length of the physical line so far
  bool limit_reported = false;  // 793 already given for this physical line
  bool module = false;
  int saved_flb = -1;           // flb before a LINTLIBRARY in this file
  std::string line_text;        // the current line while an included file is read

  // Makes more bytes available; false at the end of the file.
  bool fill() {
    if (pos < len) return true;
    if (!stream || eof) return false;
    if (!buf) buf.reset(new char[kChunk]);
    std::size_t n = std::fread(buf.get(), 1, kChunk, stream);
    if (n == 0) {
      eof = true;
      return false;
    }
    data = buf.get();
    len = n;
    pos = 0;
    return true;
  }
  void close() {
    if (stream) std::fclose(stream);
    stream = nullptr;
  }
};

Lexer::Lexer(Pass1Settings& settings, MessageLayer& messages, FileTable& files,
             OptionProcessor* options, LexerHooks* hooks_in)
    : hooks(hooks_in), settings_(settings), messages_(messages), options_(options) {
  (void)files;  // entries come in through start_module and push_file
  static LexerHooks none;
  if (!hooks) hooks = &none;
  cls_ = kBaseClasses;
  messages_.source = &position_;
  pushed_.reserve(300);
  spelling_.reserve(256);
  value_.reserve(256);
}

Lexer::~Lexer() {
  for (Source& s : files_) s.close();
  // The message layer must not keep a position that goes away.
  if (messages_.source == &position_) messages_.source = &SourcePosition::nowhere();
}

void Lexer::apply_char_options() {
  cls_ = kBaseClasses;
  if (settings_.dollar_identifiers) cls_['$'] = kClsIdent;
  for (char c : settings_.ident_chars) cls_[static_cast<unsigned char>(c)] = kClsIdent;
  for (char c : settings_.ident1_chars) cls_[static_cast<unsigned char>(c)] = kClsIdent1;
  cls_[0] = kClsIllegal;  // NUL always stays an illegal character
  if (in_directive_) cls_['\n'] = kClsEndDirective;
}

// -------------------------------------------------------------- files

void Lexer::open_source(Source s, bool module) {
  s.module = module;
  if (module) {
    for (Source& f : files_) f.close();
    files_.clear();
    pushed_.clear();
    in_directive_ = in_comment_ = comment_cut_ = skipped_comment_ = false;
    argsused_mark = nostrict_mark = false;
    cpp_ = (s.entry->flags & kFileCpp) != 0;
    apply_char_options();
  } else {
    // The including file's position is its current line until the
    // included file ends.
    if (!files_.empty()) files_.back().line_text.assign(position_.source_line);
    if (preprocess_out && settings_.preprocess_only && s.entry->library_header) {
      if (before_preprocess_text) before_preprocess_text(kOwnLine);
      preprocess_out->write("/*lint ++flb*/\n");
    }
  }
  s.file = s.entry;
  s.entry->lines_current.clear();
  position_.source_line = {};
  files_.push_back(std::move(s));
  sync_position();
  // Reading goes on at the start of the new file's first line.
  line_[0] = 0;
  line_end_ = line_;
  p_ = line_;
  at_end_ = false;
  if (module) ch_ = kNotFetched;  // the first token fetches the first character
}

bool Lexer::start_module(FileEntry& module) {
  std::string name = module.path.empty() ? module.name : module.path;
  std::FILE* f = plat::open_file(name, plat::OpenMode::ReadBinary);
  if (!f) return false;
  if (module.path.empty()) module.path = name;
  Source s;
  s.entry = &module;
  s.stream = f;
  open_source(std::move(s), true);
  return true;
}

void Lexer::start_module_text(FileEntry& module, std::string_view text) {
  Source s;
  s.entry = &module;
  s.data = text.data();
  s.len = text.size();
  open_source(std::move(s), true);
}

bool Lexer::push_file(FileEntry& file, std::FILE* stream) {
  if (files_.empty()) {  // the module has ended (input ran out inside the directive)
    if (stream) std::fclose(stream);
    return false;
  }
  Source s;
  s.entry = &file;
  s.stream = stream;
  open_source(std::move(s), false);
  return true;
}

bool Lexer::push_file_text(FileEntry& file, std::string_view text) {
  if (files_.empty()) return false;
  Source s;
  s.entry = &file;
  s.data = text.data();
  s.len = text.size();
  open_source(std::move(s), false);
  return true;
}

void Lexer::classify_header(FileEntry& file, const HeaderOrigin& origin) {
  if (file.classified) return;
  HeaderOrigin o = origin;
  if (FileEntry* cur = current_file()) o.from_library_header = cur->library_header;
  file.classified = true;
  file.library_header = is_library_header(settings_, o);
  file.other_header = !file.library_header;
  file.found_in_directory = !o.directory.empty();
  if (file.directory.empty()) file.directory = std::string(o.directory);
}

int Lexer::depth() const { return static_cast<int>(files_.size()); }

FileEntry* Lexer::current_file() const {
  return files_.empty() ? nullptr : files_.back().entry;
}

long Lexer::current_line() const { return files_.empty() ? 0 : files_.back().line; }

void Lexer::set_line(long n, FileEntry* file) {
  if (files_.empty()) return;
  files_.back().line = n - 1;
  if (file) {
    files_.back().entry = file;
    sync_position();
  }
}

void Lexer::queue_line(std::string line) { queued_.push_back(std::move(line)); }

void Lexer::push_text(const char* text) {
  pushed_.emplace_back(p_, ch_);
  p_ = text;
  next();
}

// Keeps the position's file up to date with the innermost open file.
void Lexer::sync_position() {
  if (files_.empty()) {
    position_.entry = nullptr;
    position_.file.clear();
    position_.line = 0;
    return;
  }
  Source& s = files_.back();
  position_.entry = s.entry;
  position_.file = FileTable::printed_name(*s.entry, settings_.on(Flag::ffn));
  position_.file_as_written = s.entry->name;
  position_.line = s.line;
  position_.in_library = s.entry->library_header || messages_.library_flag;
}

// The position's line text: the first `length` characters of the buffer,
// without the line end.
void Lexer::set_source_line(std::size_t length) {
  while (length > 0 && (line_[length - 1] == '\n' || line_[length - 1] == '\r')) --length;
  position_.source_line = std::string_view(line_, length);
}

// The buffer is about to be reused: the position keeps a copy of its line.
void Lexer::keep_source_line() {
  const char* text = position_.source_line.data();
  if (text < line_ || text >= line_ + sizeof line_) return;
  kept_line_.assign(position_.source_line);
  position_.source_line = kept_line_;
}

// A message about the character at `c`: the position's column is its column
// in the line (in a pushed text the column stays that of the token).
void Lexer::point_at(const char* c) {
  if (pushed_.empty() && c >= line_ && c < line_end_) position_.column = static_cast<int>(c - line_);
}

void Lexer::locate(const FileEntry* file, long line, int column) {
  position_.column = column;
  if (file == position_.entry && line == position_.line) return;
  if (!located_) {
    located_ = true;
    reader_line_ = position_.line;
    reader_text_ = position_.source_line;
  }
  if (file && file != position_.entry) {
    position_.entry = file;
    position_.file = FileTable::printed_name(*file, settings_.on(Flag::ffn));
    position_.file_as_written = file->name;
  }
  position_.line = line;
  bool previous = !files_.empty() && file == files_.back().entry && line == previous_line_number_;
  position_.source_line = previous ? std::string_view(previous_line_) : std::string_view();
}

void Lexer::show_line(long line, int column, std::string_view text) {
  shown_from_ = position_;
  shown_text_.assign(text);
  position_.line = line;
  position_.column = column;
  position_.source_line = shown_text_;
}

void Lexer::restore_line() {
  position_.line = shown_from_.line;
  position_.column = shown_from_.column;
  position_.source_line = shown_from_.source_line;
}

void Lexer::end_module() {
  keep_source_line();
  position_ = SourcePosition{};
  kept_line_.clear();
}

// ------------------------------------------------------------ line reader

// Copies the next chunk of a physical line (at most 599 bytes, up to and
// including its newline) into the line buffer. `continued` tells that the
// chunk goes on a physical line whose start was the previous chunk. False
// at the end of the file.
bool Lexer::read_chunk(Source& s, bool& continued) {
  continued = s.continued;
  if (!continued && position_.line > 0) {  // the line about to be replaced stays readable
    previous_line_.assign(position_.source_line);
    previous_line_number_ = position_.line;
  }
  std::size_t n = 0;
  bool newline = false;
  while (n < kMaxLineText) {
    if (!s.fill()) break;
    const char* from = s.data + s.pos;
    std::size_t avail = std::min(s.len - s.pos, kMaxLineText - n);
    const void* nl = std::memchr(from, '\n', avail);
    std::size_t take = nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - from) + 1 : avail;
    std::memcpy(line_ + n, from, take);
    n += take;
    s.pos += take;
    if (nl) {
      newline = true;
      break;
    }
  }
  if (n == 0) return false;
  if (!continued) {
    s.physical = 0;
    s.limit_reported = false;
  }
  s.continued = false;
  s.physical += newline ? n - 1 : n;
  // Messages about the line name the line being read.
  line_end_ = line_ + n;
  position_.line = continued ? s.line : s.line + 1;
  set_source_line(n);
  if (!newline) {
    if (n < kMaxLineText) {  // the file ends without a newline
      line_[n++] = '\n';
      messages_.issue(Msg::LineDoesNotEndNewLine);
    } else {
      // The rest of the physical line comes as the next chunk; it is read
      // on as the same line, so tokens and line numbers run on unbroken.
      if (!continued) messages_.issue(Msg::LineExceedsCharacters, {static_cast<int>(kLineBuffer)});
      s.continued = true;
    }
  }
  line_[n] = 0;
  line_end_ = line_ + n;
  p_ = line_;
  if (settings_.on(Flag::fzh))
    for (std::size_t i = 0; i < n; ++i) line_[i] = static_cast<char>(line_[i] & 0x7F);
  if (!cpp_ && !s.limit_reported && s.physical > 509) {
    s.limit_reported = true;
    messages_.issue(Msg::AnsiLimitExceeded, {"509", "", "characters in logical source line"});
  }
  return true;
}

// A fresh line: counts it, measures its indentation, hands directives to
// the preprocessor and skips the lines of inactive regions. True when the
// line goes to the character layer.
bool Lexer::prepare_line(Source& s, bool fresh, bool counted) {
  if (counted) ++s.line;
  position_.line = s.line;
  set_source_line(static_cast<std::size_t>(line_end_ - line_));
  if (!s.module && counted) s.entry->lines_current.set(s.line);
  messages_.verbose_line_number(s.line);
  if (!fresh) return true;

  int col = 0;
  const char* q = line_;
  for (;; ++q) {
    if (*q == ' ') ++col;
    else if (*q == '\t') col = (col / settings_.tab_size + 1) * settings_.tab_size;
    else if (*q == '\f') col = 0;
    else if (*q == '\v' || *q == '\r') ++col;
    else break;
  }
  first_column_ = col;
  if (skipped_comment_) {  // a '#' inside a skipped region's comment is no directive
    skipped_line_comments(line_);
    return false;
  }
  if (q[0] == '\\' && (q[1] == '\n' || (q[1] == '\r' && q[2] == '\n'))) {
    messages_.issue(Msg::RedundantCharacter, {'\\'});
    return false;
  }
  bool hash = q[0] == '#';
  if (!hash && q[0] == '?' && q[1] == '?' && q[2] == '=') {
    hash = true;
    q += 2;
  }
  if (hash) {
    if (q != line_ && settings_.on(Flag::fkp)) messages_.issue(Msg::IndentedHash);
    p_ = q + 1;
    in_directive_ = true;
    cls_['\n'] = kClsEndDirective;
    next();
    hooks->directive(*this);
    drain_directive();
    cls_['\n'] = kClsWhite;
    in_directive_ = false;
    // The directive line is done with. A pushed text in which the rest of
    // the line ended (at a newline of its own) is read on, then the next
    // line.
    keep_source_line();
    line_[0] = 0;
    line_end_ = line_;
    if (pushed_.empty()) return false;
    pushed_.front() = {line_, '\n'};  // after the text: the end of this line
    return true;
  }
  if (!hooks->region_active()) {
    skipped_line_comments(line_);
    return false;
  }
  if (options_) {
    if (std::memchr(line_, '!', static_cast<std::size_t>(line_end_ - line_)))
      options_->scan_line_suppressions(
          std::string_view(line_, static_cast<std::size_t>(line_end_ - line_)));
    else
      messages_.clear_line_set();
  }
  return true;
}

// Follows the comments of a line of a skipped region, so that a line
// inside one that begins with '#' is not taken for a directive. Literals
// are passed over; a quote without its partner on the line stands alone.
void Lexer::skipped_line_comments(const char* from) {
  const char* q = from;
  while (q < line_end_) {
    if (skipped_comment_) {
      const char* end = static_cast<const char*>(std::memchr(q, '*', static_cast<std::size_t>(line_end_ - q)));
      if (!end) return;
      q = end + 1;
      if (q < line_end_ && *q == '/') {
        skipped_comment_ = false;
        ++q;
      }
      continue;
    }
    char c = *q++;
    if (c == '"' || c == '\'') {
      const char* r = q;
      while (r < line_end_ && *r != c && *r != '\n') r += *r == '\\' && r + 1 < line_end_ ? 2 : 1;
      if (r < line_end_ && *r == c) q = r + 1;
    } else if (c == '/' && q < line_end_ && *q == '/') {
      return;
    } else if (c == '/' && q < line_end_ && *q == '*') {
      skipped_comment_ = true;
      ++q;
    }
  }
}

// Drops what the directive handler left of its line, following splices
// and skipping comments quietly, so that the lines a directive continues
// on are not read as lines of their own.
void Lexer::drain_directive() {
  while (ch_ >= 0 && ch_ != '\n') {
    if (ch_ == '/' && *p_ == '*') {
      next();
      next();
      in_comment_ = true;
      while (ch_ >= 0 && !(ch_ == '*' && *p_ == '/')) {
        next();
        if (comment_cut_) {  // the file ended inside it (406 was given)
          comment_cut_ = false;
          in_comment_ = false;
          return;
        }
      }
      in_comment_ = false;
      if (ch_ >= 0) {
        next();
        next();
      }
      continue;
    }
    next();
  }
}

// Reads the next line. `Raw` lines (after a splice, or
// inside a comment) are neither directives nor skipped. False at the end of
// input.
bool Lexer::refill(Refill how) {
  for (;;) {
    if (files_.empty()) return false;
    Source& s = files_.back();
    if (!queued_.empty() && !in_comment_) {
      // A queued line stands before the next line of the file, uncounted.
      std::size_t n = std::min(queued_.front().size(), kMaxLineText - 1);
      std::memcpy(line_, queued_.front().data(), n);
      if (n == 0 || line_[n - 1] != '\n') line_[n++] = '\n';
      line_[n] = 0;
      line_end_ = line_ + n;
      p_ = line_;
      queued_.erase(queued_.begin());
      if (prepare_line(s, true, false)) return true;
      continue;
    }
    bool continued = false;
    if (!read_chunk(s, continued)) {
      if (files_.size() == 1) {
        s.file->read_to_end = true;
        s.entry->read_to_end = true;
        s.close();
        files_.clear();
        queued_.clear();
        keep_source_line();  // messages at the module's end still name its last line
        line_[0] = 0;
        p_ = line_end_ = line_;
        at_end_ = true;
        return false;
      }
      leave_file();
      if (comment_cut_) return true;  // the comment loop sees the cut first
      how = Refill::Fresh;
      continue;
    }
    if (continued) return true;
    if (prepare_line(s, how == Refill::Fresh && !in_comment_, true)) return true;
    how = Refill::Fresh;
  }
}

// The end of an included file: the end-of-file checks, the include-end
// record, and back to the including file.
void Lexer::leave_file() {
  Source& s = files_.back();
  FileEntry& f = *s.file;
  std::string name = FileTable::printed_name(*s.entry, settings_.on(Flag::ffn));
  if (hooks->conditionals_open_in(f)) messages_.issue(Msg::IfNotClosedOffWithinFile, {name});
  if (in_comment_) {
    messages_.issue(Msg::CommentNotClosedOffWithinFile, {name});
    in_comment_ = false;
    comment_cut_ = true;
  }
  if (skipped_comment_) {
    messages_.issue(Msg::CommentNotClosedOffWithinFile, {name});
    skipped_comment_ = false;
  }
  if (hooks->struct_open()) messages_.issue(Msg::StructNotCompletedWithinFile, {name});
  hooks->file_ended(f);
  f.read_to_end = true;
  f.end_inclusion();
  if (s.entry != &f) {  // renamed by #line: that name's lines are done with too
    s.entry->read_to_end = true;
    s.entry->end_inclusion();
  }
  if (s.saved_flb >= 0) {
    settings_.flags[static_cast<int>(Flag::flb)] = s.saved_flb;
    messages_.library_flag = s.saved_flb > 0;
  }
  if (preprocess_out && settings_.preprocess_only && f.library_header) {
    if (before_preprocess_text) before_preprocess_text(kOwnLine);
    preprocess_out->write("/*lint --flb*/\n");
  }
  s.close();
  files_.pop_back();
  sync_position();
  Source& back = files_.back();
  position_.source_line = back.line_text;
  messages_.verbose_include(1, position_.file, back.entry->number, back.entry->library_header,
                            false);
  line_[0] = 0;
  p_ = line_end_ = line_;
}

// ---------------------------------------------------------- character layer

// The uncommon characters: a backslash (line splice) and NUL (end of the
// buffer, or a NUL byte in the source).
int Lexer::slow_char(unsigned char c) {
  for (;;) {
    if (c == '\\') {
      if (!pushed_.empty()) return c;
      if (p_[0] == '\n' || (p_[0] == '\r' && p_[1] == '\n')) {
        // Line splice: the next line continues this one.
        if (!refill(Refill::Raw)) return -1;
        if (comment_cut_) return '\n';
      } else {
        return c;
      }
    } else if (!pushed_.empty()) {
      // The end of a pushed text: back to where it was pushed, with the
      // character that was current then.
      auto [resume, current] = pushed_.back();
      pushed_.pop_back();
      p_ = resume;
      return current;
    } else if (p_ - 1 < line_end_) {
      return 0;  // a NUL byte inside the line
    } else if (at_end_) {
      --p_;  // stay on the terminator
      return -1;
    } else if (in_directive_ && !in_comment_ && !(files_.size() && files_.back().continued)) {
      --p_;  // the directive line is over: it ends for good
      return '\n';
    } else if (!refill(Refill::Fresh)) {
      return -1;
    } else if (comment_cut_) {
      return '\n';
    }
    c = static_cast<unsigned char>(*p_++);
    if (c != '\\' && c != 0) return c;
  }
}

// ----------------------------------------------------------------- tokens

void Lexer::begin_token() {
  if (located_) {  // back on the reader
    located_ = false;
    sync_position();
    position_.line = reader_line_;
    position_.source_line = reader_text_;
  }
  tok_.position = p_ - 1;
  tok_.line = current_line();
  tok_.first_column = first_column_;
  const char* pos = tok_.position;
  tok_.column = (pushed_.empty() && pos >= line_ && pos < line_end_)
                    ? static_cast<int>(pos - line_) : 0;
  position_.column = tok_.column;
  position_.in_macro = !pushed_.empty();
  tok_.value = {};
  tok_.op = Op::None;
}

Token& Lexer::finish(TokKind kind, std::uint8_t white, Op op) {
  tok_.kind = kind;
  tok_.white = white;
  tok_.op = op;
  return tok_;
}

Token& Lexer::op_token(std::uint8_t white, Op op, TokKind k) {
  return finish(k, white, op);
}

// The trigraph table: the character a '??x' stands for, or 0.
int Lexer::trigraph(int x) const {
  switch (x) {
    case '(': return '[';
    case ')': return ']';
    case '/': return '\\';
    case '-': return '~';
    case '<': return '{';
    case '=': return '#';
    case '>': return '}';
    case '!': return '|';
    case '\'': return '^';
    default: return 0;
  }
}

Token& Lexer::next_token() {
  // A -restore from a lint comment read with the previous token takes
  // effect now, after the construct before it has been analysed.
  if (messages_.restore_pending) messages_.restore_saved();
  bool expanded = false;  // a macro name read from the text as written was expanded
  long name_line = 0;
  int name_indent = 0;
  std::uint8_t name_white = 0;
  for (;;) {
    Token& t = next_raw();
    bool in_expansion = position_.in_macro;
    if (t.kind == TokKind::Identifier && !in_expansion && !expanded) {
      name_line = t.line;  // expand() reads on and overwrites the token
      name_indent = t.first_column;
      name_white = t.white;
    }
    if (t.kind != TokKind::Identifier || !hooks->expand(*this, t)) {
      t.in_expansion = in_expansion && !expanded;
      t.written_line = expanded ? name_line : t.line;
      t.written_indent = expanded ? name_indent : t.first_column;
      if (expanded) t.white |= name_white & kWsFallThrough;
      return t;
    }
    expanded = expanded || !in_expansion;
  }
}

// The encoding prefix of a literal that starts at the current character
// `c` (p_ is the character after it), or None for an identifier.
Lexer::LiteralPrefix Lexer::literal_prefix(int c) const {
  auto quote = [](char q) { return q == '"' || q == '\''; };
  if (c == 'L' && quote(*p_)) return LiteralPrefix::Wide;
  if (c == 'U' && quote(*p_)) return LiteralPrefix::Utf32;
  if (c == 'u' && quote(*p_)) return LiteralPrefix::Utf16;
  if (c == 'u' && p_[0] == '8' && p_[1] == '"') return LiteralPrefix::Utf8;
  return LiteralPrefix::None;
}

Token& Lexer::next_raw() {
  std::uint8_t white = 0;
  for (;;) {
    int c = ch_;
    if (c < 0) {
      if (c == kNotFetched) {
        next();
        continue;
      }
      begin_token();
      tok_.text = {};
      return finish(TokKind::End, white);
    }
    std::uint8_t cls = cls_[c];
    if (cls & kClsIdentBit) {
      begin_token();
      if (cls == kClsDigit) return number(white, false);
      if (LiteralPrefix prefix = literal_prefix(c); prefix != LiteralPrefix::None) {
        // L"..", u"..", U"..", u8"..": the prefix letters, then the quote.
        for (std::size_t n = prefix == LiteralPrefix::Utf8 ? 2 : 1; n > 0; --n) next();
        int quote = ch_;
        next();
        return literal(white, quote, prefix);
      }
      return identifier(white);
    }
    switch (cls) {
      case kClsWhite:
        white |= c == '\n' ? kWsNewline : kWsBlank;
        next();
        continue;
      case kClsEndDirective:
        begin_token();
        tok_.text = {};
        return finish(TokKind::EndOfDirective, white);  // the newline stays current
      case kClsIdent1:
        begin_token();
        text_len_ = 0;
        save_and_next();
        tok_.text = std::string_view(text_, text_len_);
        return finish(TokKind::Identifier, white);
      case kClsIllegal:
        point_at(p_ - 1);
        if (!quiet_illegal) messages_.issue(Msg::IllegalCharacter, {static_cast<unsigned>(c)});
        next();
        white |= kWsBlank;  // the dropped character still parts its neighbours
        continue;
      default: break;
    }
    begin_token();
    const char* start = p_ - 1;
    next();
    // Operator tokens: the text is the source spelling when it lies in one
    // piece, else the canonical spelling.
    auto spelled = [&](std::string_view canon) {
      std::size_t n = canon.size();
      tok_.text = (pushed_.empty() && start >= line_ && start + n <= line_end_ &&
                   std::string_view(start, n) == canon)
                      ? std::string_view(start, n) : canon;
    };
    switch (c) {
      case '(': spelled("("); return finish(TokKind::LParen, white);
      case ')': spelled(")"); return finish(TokKind::RParen, white);
      case '[': spelled("["); return finish(TokKind::LBracket, white);
      case ']': spelled("]"); return finish(TokKind::RBracket, white);
      case '{': spelled("{"); return finish(TokKind::LBrace, white);
      case '}': spelled("}"); return finish(TokKind::RBrace, white);
      case ',': spelled(","); return finish(TokKind::Comma, white);
      case ';': spelled(";"); return finish(TokKind::Semicolon, white);
      case '~': spelled("~"); return finish(TokKind::Tilde, white);
      case '#':
        if (in_directive_ && check_next('#')) { spelled("##"); return finish(TokKind::HashHash, white); }
        spelled("#");
        return finish(TokKind::Hash, white);
      case '\\': spelled("\\"); return finish(TokKind::Backslash, white);
      case '"': case '\'':
        return literal(white, c, LiteralPrefix::None);
      case '%':
        if (check_next('=')) { spelled("%="); return op_token(white, Op::Mod, TokKind::Assign); }
        spelled("%"); return op_token(white, Op::Mod);
      case '^':
        if (check_next('=')) { spelled("^="); return op_token(white, Op::Xor, TokKind::Assign); }
        spelled("^"); return op_token(white, Op::Xor);
      case '!':
        if (check_next('=')) { spelled("!="); return op_token(white, Op::Ne); }
        spelled("!"); return finish(TokKind::Not, white);
      case '=':
        if (check_next('=')) { spelled("=="); return op_token(white, Op::Eq); }
        spelled("="); return finish(TokKind::Assign, white);
      case '<':
        if (check_next('<')) {
          if (check_next('=')) { spelled("<<="); return op_token(white, Op::Shl, TokKind::Assign); }
          spelled("<<"); return op_token(white, Op::Shl);
        }
        if (check_next('=')) { spelled("<="); return op_token(white, Op::Le); }
        spelled("<"); return op_token(white, Op::Lt);
      case '>':
        if (check_next('>')) {
          if (check_next('=')) { spelled(">>="); return op_token(white, Op::Shr, TokKind::Assign); }
          spelled(">>"); return op_token(white, Op::Shr);
        }
        if (check_next('=')) { spelled(">="); return op_token(white, Op::Ge); }
        spelled(">"); return op_token(white, Op::Gt);
      case '&':
        if (check_next('&')) { spelled("&&"); return op_token(white, Op::AndAnd); }
        if (check_next('=')) { spelled("&="); return op_token(white, Op::And, TokKind::Assign); }
        spelled("&"); return op_token(white, Op::And);
      case '|':
        if (check_next('|')) { spelled("||"); return op_token(white, Op::OrOr); }
        if (ch_ == '?' && p_[0] == '?' && p_[1] == '!') {  // | followed by the trigraph of |
          next(); next(); next();
          spelled("||"); return op_token(white, Op::OrOr);
        }
        if (check_next('=')) { spelled("|="); return op_token(white, Op::Or, TokKind::Assign); }
        spelled("|"); return op_token(white, Op::Or);
      case '+':
        if (check_next('+')) { spelled("++"); return finish(TokKind::Inc, white); }
        if (check_next('=')) { spelled("+="); return op_token(white, Op::Add, TokKind::Assign); }
        spelled("+"); return op_token(white, Op::Add);
      case '-':
        if (check_next('-')) { spelled("--"); return finish(TokKind::Dec, white); }
        if (check_next('=')) { spelled("-="); return op_token(white, Op::Sub, TokKind::Assign); }
        if (check_next('>')) {
          if (cpp_ && check_next('*')) { spelled("->*"); return finish(TokKind::ArrowStar, white); }
          spelled("->"); return finish(TokKind::Arrow, white);
        }
        spelled("-"); return op_token(white, Op::Sub);
      case '*':
        if (check_next('=')) { spelled("*="); return op_token(white, Op::Mul, TokKind::Assign); }
        spelled("*"); return op_token(white, Op::Mul);
      case '/':
        if (ch_ == '*') {
          next();
          white |= kWsComment | comment_mark();
          block_comment();
          continue;
        }
        if (ch_ == '/') {
          next();
          white |= kWsComment | comment_mark();
          line_comment();
          continue;
        }
        if (check_next('=')) { spelled("/="); return op_token(white, Op::Div, TokKind::Assign); }
        spelled("/"); return op_token(white, Op::Div);
      case ':':
        if (check_next(':')) { spelled("::"); return finish(TokKind::ColonColon, white); }
        if (check_next('>')) { spelled(":>"); return finish(TokKind::ColonGt, white); }
        spelled(":"); return finish(TokKind::Colon, white);
      case '.':
        if (cls_[ch_ < 0 ? 0 : ch_] == kClsDigit) return number(white, true);
        if (ch_ == '.' && p_[0] == '.') {
          next(); next();
          spelled("..."); return finish(TokKind::Ellipsis, white);
        }
        if (cpp_ && check_next('*')) { spelled(".*"); return finish(TokKind::DotStar, white); }
        spelled("."); return finish(TokKind::Dot, white);
      case '?':
        if (ch_ == '?') {
          int x = static_cast<unsigned char>(p_[0]);
          if (x == '/' && pushed_.empty() &&
              (p_[1] == '\n' || (p_[1] == '\r' && p_[2] == '\n'))) {
            // '??/' before the newline: a line splice.
            if (!refill(Refill::Raw)) ch_ = -1;
            else next();
            continue;
          }
          if (int m = trigraph(x)) {
            // The trigraph stands for its character: consume it and
            // dispatch again on the character it maps to.
            next();
            ch_ = m;
            continue;
          }
          messages_.issue(Msg::IllegalCharacter, {static_cast<unsigned>('?')});
        }
        spelled("?");
        return finish(TokKind::Question, white);
      default:
        break;
    }
    // A character whose class an option changed to a punctuation slot it
    // does not have: drop it as illegal.
    if (!quiet_illegal) messages_.issue(Msg::IllegalCharacter, {static_cast<unsigned>(c)});
  }
}

Token& Lexer::identifier(std::uint8_t white) {
  text_len_ = 0;
  do {
    save(ch_);  // characters past the 79th are dropped silently
    // The run of identifier characters in the buffer is taken in one go:
    // NUL and backslash are no identifier characters, so the run stops
    // where next() has work to do.
    const char* q = p_;
    while (cls_[static_cast<unsigned char>(*q)] & kClsIdentBit) ++q;
    std::size_t n = std::min(static_cast<std::size_t>(q - p_), kMaxIdent - text_len_);
    std::memcpy(text_ + text_len_, p_, n);
    text_len_ += n;
    p_ = q;
    next();
  } while (ch_ >= 0 && (cls_[ch_] & kClsIdentBit));
  text_[text_len_] = 0;
  tok_.text = std::string_view(text_, text_len_);
  return finish(TokKind::Identifier, white);
}

// ----------------------------------------------------------------- literals

// One escape sequence after its backslash: the value it stands for, or -1
// when the input ends.
int Lexer::escape(bool wide) {
  int c = ch_;
  switch (c) {
    case 'a': spell_and_next(); return 7;
    case 'b': spell_and_next(); return 8;
    case 'f': spell_and_next(); return 12;
    case 'n': spell_and_next(); return 10;
    case 'r': spell_and_next(); return 13;
    case 't': spell_and_next(); return 9;
    case 'v': spell_and_next(); return 11;
    case '\\': case '\'': case '"': case '?':
      spell_and_next();
      return c;
    case 'x': {
      spell_and_next();
      if (ch_ < 0 || !is_hex(ch_)) {
        messages_.issue(Msg::NonANSIEscapeSequence, {"x"});
        return 'x';
      }
      int v = 0;
      for (int i = 0; i < 3 && ch_ >= 0 && is_hex(ch_); ++i) {
        v = v * 16 + hex_value(ch_);
        spell_and_next();
      }
      return v;
    }
    default: break;
  }
  if (c >= '0' && c <= '7') {
    int v = 0;
    for (int i = 0; i < 3 && ch_ >= '0' && ch_ <= '7'; ++i) {
      v = v * 8 + (ch_ - '0');
      spell_and_next();
    }
    return v;
  }
  if (c < 0 || c == '\n') return -1;  // the caller reports the open literal
  char text[2] = {static_cast<char>(c), 0};
  messages_.issue(Msg::NonANSIEscapeSequence, {std::string_view(text, 1)});
  (void)wide;
  spell_and_next();
  return c;
}

// A string or character literal; the current character is the one after
// its opening quote. The token carries the spelling and the bytes after escapes (wide
// literals: each unit as wchar_t-sized little-endian bytes).
Token& Lexer::literal(std::uint8_t white, int quote, LiteralPrefix prefix) {
  spelling_.clear();
  value_.clear();
  // u8 strings hold plain bytes; L, u and U literals wide units (wchar_t,
  // 16 and 32 bits).
  bool wide = prefix != LiteralPrefix::None && prefix != LiteralPrefix::Utf8;
  switch (prefix) {
    case LiteralPrefix::None: break;
    case LiteralPrefix::Wide: spell('L'); break;
    case LiteralPrefix::Utf16: spell('u'); break;
    case LiteralPrefix::Utf32: spell('U'); break;
    case LiteralPrefix::Utf8: spell('u'); spell('8'); break;
  }
  spell(quote);  // already consumed
  int byte_bits = settings_.size(Size::b) > 0 ? settings_.size(Size::b) : 8;
  int unit_bytes = prefix == LiteralPrefix::Utf16   ? 2
                   : prefix == LiteralPrefix::Utf32 ? 4
                   : wide                           ? std::max(1, settings_.size(Size::w))
                                                    : 1;
  int bits = std::min(byte_bits * unit_bytes, 32);
  std::uint64_t limit = (std::uint64_t(1) << bits) - 1;
  std::uint64_t cval = 0;
  int units = 0;
  for (;;) {
    int c = ch_;
    long v;
    if (c == quote) {
      spell_and_next();
      break;
    }
    if (c < 0 || c == '\n') {  // the newline stays for the next token
      messages_.issue(Msg::UnclosedQuote);
      break;
    }
    if (c == '?' && settings_.on(Flag::ftg) && p_[0] == '?' && trigraph(static_cast<unsigned char>(p_[1]))) {
      char x[2] = {p_[1], 0};
      messages_.issue(Msg::TrigraphSequenceLiteralQuietChange, {std::string_view(x, 1)});
      c = trigraph(static_cast<unsigned char>(p_[1]));
      spell_and_next();
      spell_and_next();
      spell_and_next();
      if (c == '\\') goto escaped;
      v = c;
    } else if (c == '\\') {
      spell_and_next();
    escaped:
      v = escape(wide);
      if (v < 0) continue;  // end of input or line: reported above on the next round
      if (static_cast<std::uint64_t>(v) > limit) messages_.issue(Msg::ExcessiveSize541);
    } else {
      spell_and_next();
      v = c;
    }
    std::uint64_t u = static_cast<std::uint64_t>(v) & limit;
    for (int i = 0; i < unit_bytes; ++i) value_.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
    cval = (cval << (wide ? bits : 8)) | u;
    ++units;
  }
  tok_.text = spelling_;
  tok_.value = value_;
  tok_.int_value = cval;
  TokKind k = quote == '"' ? (wide ? TokKind::WideString : TokKind::String)
                           : (wide ? TokKind::WideChar : TokKind::Char);
  (void)units;
  return finish(k, white);
}

// ----------------------------------------------------------------- numbers

// A numeric constant; the current character is its first digit (or the
// digit after a leading '.').
Token& Lexer::number(std::uint8_t white, bool leading_dot) {
  spelling_.clear();
  bool floating = leading_dot;
  std::uint64_t v = 0;
  auto digit = [&](int c) { return c >= '0' && c <= '9'; };
  if (leading_dot) {
    spell('.');
  } else if (ch_ == '0') {
    spell_and_next();
    if (ch_ == 'x' || ch_ == 'X') {
      spell_and_next();
      while (ch_ >= 0 && is_hex(ch_)) {
        v = v * 16 + static_cast<unsigned>(hex_value(ch_));
        spell_and_next();
      }
    } else if ((ch_ == 'b' || ch_ == 'B') && settings_.on(Flag::fbc)) {
      spell_and_next();
      while (ch_ == '0' || ch_ == '1') {
        v = v * 2 + static_cast<unsigned>(ch_ - '0');
        spell_and_next();
      }
    } else {
      while (digit(ch_)) {
        v = v * 8 + static_cast<unsigned>(ch_ - '0');
        spell_and_next();
      }
      floating = ch_ == '.' || ch_ == 'e' || ch_ == 'E';
    }
  } else {
    while (digit(ch_)) {
      v = v * 10 + static_cast<unsigned>(ch_ - '0');
      spell_and_next();
    }
    floating = ch_ == '.' || ch_ == 'e' || ch_ == 'E';
  }

  if (floating) {
    if (ch_ == '.') spell_and_next();
    while (digit(ch_)) spell_and_next();
    if (ch_ == 'e' || ch_ == 'E') {
      spell_and_next();
      if (ch_ == '+' || ch_ == '-') spell_and_next();
      while (digit(ch_)) spell_and_next();
    }
    tok_.float_value = std::strtod(spelling_.c_str(), nullptr);
    tok_.num_type = NumType::Double;
    if (ch_ == 'f' || ch_ == 'F') {
      tok_.num_type = NumType::Float;
      spell_and_next();
    } else if (ch_ == 'l' || ch_ == 'L') {
      if (ch_ == 'l') messages_.issue(Msg::SuspiciousConstantLOne);
      tok_.num_type = NumType::LongDouble;
      spell_and_next();
    }
    tok_.int_value = 0;
  } else {
    bool u = false;
    int longs = 0;
    bool lower_l = false;
    for (;;) {
      if ((ch_ == 'u' || ch_ == 'U') && !u) u = true;
      else if ((ch_ == 'l' || ch_ == 'L') && longs < 2) lower_l |= ch_ == 'l', ++longs;
      else break;
      spell_and_next();
    }
    if (lower_l) messages_.issue(Msg::SuspiciousConstantLOne);
    int byte_bits = settings_.size(Size::b) > 0 ? settings_.size(Size::b) : 8;
    auto max_of = [&](Size sz, bool is_unsigned) -> std::uint64_t {
      int bits = std::clamp(settings_.size(sz) * byte_bits, 8, 64);
      if (!is_unsigned) --bits;
      return bits >= 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << bits) - 1;
    };
    bool signed_big = settings_.on(Flag::fis);  // without fis, too big for long is unsigned
    NumType t;
    if (longs == 2) {
      t = u ? NumType::UnsignedLongLong : NumType::LongLong;
      if (!settings_.on(Flag::fll)) messages_.issue(Msg::ConstantLargerThanUnsignedLong, {std::string_view(spelling_)});
    } else if (longs == 1) {
      t = u ? NumType::UnsignedLong
            : (v <= max_of(Size::l, false) || signed_big ? NumType::Long : NumType::UnsignedLong);
    } else if (u) {
      t = v <= max_of(Size::i, true) ? NumType::Unsigned : NumType::UnsignedLong;
    } else if (v <= max_of(Size::i, false)) {
      t = NumType::Int;
    } else {
      t = v <= max_of(Size::l, false) || signed_big ? NumType::Long : NumType::UnsignedLong;
    }
    tok_.num_type = t;
    tok_.int_value = v;
    tok_.float_value = 0;
  }
  // Letters and digits run on after the suffix: they stay with the constant.
  while (ch_ >= 0 && (cls_[ch_] & kClsIdentBit)) spell_and_next();
  tok_.text = spelling_;
  return finish(TokKind::Number, white);
}

// ----------------------------------------------------------------- comments

// The rest of a comment up to its end (block: '*/', with nesting under
// fnc; line: the newline, which stays). With `keep`, the text is collected.
void Lexer::comment_body(bool block, std::string* keep) {
  if (!block) {
    while (ch_ >= 0 && ch_ != '\n') {
      if (keep) keep->push_back(static_cast<char>(ch_));
      next();
    }
    return;
  }
  FileEntry* start_file = current_file();
  long start_line = current_line();
  in_comment_ = true;
  int depth = 1;
  for (;;) {
    int c = ch_;
    switch (c) {
      case '*':
        next();
        if (ch_ == '/') {
          next();
          if (--depth == 0) {
            in_comment_ = false;
            return;
          }
          if (keep) keep->append("*/");
          continue;
        }
        break;
      case '/':
        next();
        if (ch_ == '*') {
          if (settings_.on(Flag::fnc)) {
            ++depth;
          } else {
            point_at(p_ - 2);  // the '/' of the inner "/*"
            messages_.issue(Msg::CommentWithinComment);
          }
          next();
          if (keep) keep->append("/*");
          continue;
        }
        break;
      case '\n':
        next();
        if (comment_cut_) {  // the file ended inside the comment (406)
          comment_cut_ = false;
          in_comment_ = false;
          return;
        }
        break;
      case -1: {
        in_comment_ = false;
        std::string w = start_file ? FileTable::printed_name(*start_file, settings_.on(Flag::ffn))
                                   : std::string();
        w += " line ";
        w += std::to_string(start_line);
        // The file ended: the position is past the end of its last line.
        position_.column = static_cast<int>(position_.source_line.size());
        messages_.issue(Msg::UnclosedComment, {w});
        return;
      }
      default:
        next();
        break;
    }
    if (keep) keep->push_back(static_cast<char>(c));
  }
}

// After '/*'.
// The mark of a comment that begins at the current character: a text that
// says the flow falls through to the next case ("fall through", "falls
// through", "fall-thru", "FALLTHROUGH", also after "else" or
// "intentionally"), read in place from the line buffer.
std::uint8_t Lexer::comment_mark() const {
  if (!pushed_.empty() || p_ <= line_ || p_ > line_end_) return 0;
  return says_fall_through(std::string_view(p_ - 1, static_cast<std::size_t>(line_end_ - (p_ - 1))))
             ? kWsFallThrough : 0;
}

void Lexer::block_comment() {
  if (cpp_) messages_.issue(Msg::OldStyleCComment);
  if (ch_ == 'l' && p_[0] == 'i' && p_[1] == 'n' && p_[2] == 't' &&
      cls_[static_cast<unsigned char>(p_[3])] == kClsWhite) {
    lint_comment(true);
    return;
  }
  while (ch_ == ' ' || ch_ == '\t') next();
  if (ch_ >= 'A' && ch_ <= 'Z') traditional_keyword();
  comment_body(true, nullptr);
}

// After '//'.
void Lexer::line_comment() {
  if (!cpp_) messages_.issue(Msg::NonAnsiReservedWord, {"//"});
  if (ch_ == 'l' && p_[0] == 'i' && p_[1] == 'n' && p_[2] == 't' &&
      (p_[3] == ' ' || p_[3] == '\t' || p_[3] == '\f' || p_[3] == '\v' || p_[3] == '\r')) {
    lint_comment(false);
    return;
  }
  comment_body(false, nullptr);
}

// A lint comment: its option words go to the option processor, up to the
// first word that is not an option.
void Lexer::lint_comment(bool block) {
  long line = current_line();
  for (int i = 0; i < 4; ++i) next();  // "lint"
  lint_.clear();
  comment_body(block, &lint_);
  // A // comment of a CR LF line ends before the CR.
  if (!block && !lint_.empty() && lint_.back() == '\r') lint_.pop_back();
  if (preprocess_out && settings_.preprocess_only) {
    if (before_preprocess_text) before_preprocess_text(line);
    preprocess_out->write(block ? "/*lint" : "//lint");
    preprocess_out->write(lint_);
    preprocess_out->write(block ? "*/" : "\n");
  }
  if (!options_ || !hooks->region_active() || hooks->reading_macro_definition()) return;
  OptionSource src;
  src.text = lint_;
  src.file = false;
  std::string word;
  options_->begin_comment();
  while (split_next_word(src, word, messages_)) {
    char c = word[0];
    if (c != '-' && c != '+' && c != '!' && c != settings_.alternate_option) break;
    options_->process_from_comment(word);
  }
  apply_char_options();  // -$, -ident and -ident1 take effect at once
}

// An upper-case word at the start of a comment: the traditional keywords.
void Lexer::traditional_keyword() {
  char word[15];
  int n = 0;
  while (n < 14 && ((ch_ >= 'A' && ch_ <= 'Z') || ch_ == '_')) {
    word[n++] = static_cast<char>(ch_);
    next();
  }
  std::string_view w(word, static_cast<std::size_t>(n));
  if (w == "ARGSUSED") {
    argsused_mark = true;
  } else if (w == "LINTLIBRARY") {
    Source& s = files_.back();
    int& flb = settings_.flags[static_cast<int>(Flag::flb)];
    if (s.saved_flb < 0) s.saved_flb = flb;
    flb = 1;
    messages_.library_flag = true;
    position_.in_library = true;
  } else if (w == "NOSTRICT") {
    nostrict_mark = true;
  } else if (w == "NOTREACHED") {
    settings_.unreachable = true;
  } else if (w == "VARARGS") {
    long count = -1;
    if (ch_ >= '0' && ch_ <= '9') {
      count = 0;
      while (ch_ >= '0' && ch_ <= '9') {
        if (count < 100000) count = count * 10 + (ch_ - '0');
        next();
      }
    }
    settings_.flags[static_cast<int>(Flag::fva)] = 1;
    if (count >= 0) settings_.vararg_count = static_cast<int>(count);
  } else if (w == "LINTED") {
    // Every message, for the rest of this line only: the per-line set.
    messages_.line.fill(true);
    messages_.line_active = true;
  } else if (w == "LINTORIGIN") {
    // Accepted; it carries nothing this pass uses.
  } else {
    return;
  }
  messages_.verbose_option(w);
}

}  // namespace skern1

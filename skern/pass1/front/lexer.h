// The source reader and tokenizer of skern1.
//
// The line reader fetches one physical line at a time from the innermost
// open file into a 600-byte NUL-terminated buffer, keeps line numbers, hands
// directive lines to the preprocessor and ordinary lines to the character
// layer. The tokenizer walks the buffer in place (or a pushed text), looks
// every character up once in the character-class table and produces one
// token at a time. Comments are consumed here; lint comments go to the
// option processor.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "file_table.h"
#include "messages.h"
#include "options.h"

namespace skern1 {

// ---------------------------------------------------------- character classes

enum CharClass : std::uint8_t {
  kClsIllegal = 1,
  kClsIdent1 = 4,       // -ident1: a one-character identifier on its own
  kClsWhite = 6,
  kClsEndDirective = 59,// newline while a directive line is scanned
  kClsIdent = 0x82,
  kClsDigit = 0x83,
  kClsIdentBit = 0x80,  // identifier characters
};

// The class table as it is before any option changes it.
const std::array<std::uint8_t, 256>& base_char_classes();

// ------------------------------------------------------------------- tokens

enum class TokKind : std::uint8_t {
  End,            // end of input
  EndOfDirective, // the newline that ends a directive line
  Identifier,
  Number,         // integer or floating constant: see num_type
  Char, WideChar, // character constants
  String, WideString,
  LParen, RParen, LBracket, RBracket, LBrace, RBrace,
  Comma, Semicolon, Colon, ColonColon, ColonGt, Question,
  Dot, Ellipsis, DotStar, Arrow, ArrowStar,
  Tilde, Not, Inc, Dec,
  Assign,         // '=' (op None) or a compound assignment (op says which)
  Operator,       // a binary operator (op says which); also unary * & + -
  Hash, HashHash, Backslash,
};

enum class Op : std::uint8_t {
  None, Mul, Div, Mod, Add, Sub, Shl, Shr, Lt, Gt, Le, Ge, Eq, Ne,
  And, Xor, Or, AndAnd, OrOr,
};

enum class NumType : std::uint8_t {
  Int, Unsigned, Long, UnsignedLong, LongLong, UnsignedLongLong, Float, Double, LongDouble,
};

// White-space mark bits of a token; kWsFallThrough: a comment before it
// says that the flow falls through ("fall through", "FALLTHROUGH", ...).
enum : std::uint8_t { kWsBlank = 1, kWsNewline = 2, kWsComment = 4, kWsFallThrough = 8 };

constexpr std::size_t kLineBuffer = 600;   // one physical line and its NUL
constexpr std::size_t kMaxLineText = kLineBuffer - 1;
constexpr std::size_t kMaxIdent = 79;      // identifier characters kept

struct Token {
  TokKind kind = TokKind::End;
  Op op = Op::None;
  NumType num_type = NumType::Int;
  std::uint8_t white = 0;     // kWs* bits: what came before the token
  std::string_view text;      // identifier (at most 79 characters), number spelling,
                              // literal spelling with its quotes, or operator text
  std::string_view value;     // literals: the bytes after escape processing
  std::uint64_t int_value = 0;// integers and character constants
  double float_value = 0;     // floating constants
  const char* position = nullptr; // first character, in the line buffer or a pushed text
  int column = 0;             // column of the first character (0 in pushed text)
  int first_column = 0;       // column of the first non-blank character of the line
  long line = 0;              // line of the token's first character
  // Where the token stands in the text as written: for the first token of
  // a macro expansion the line and indentation of the macro's name, for a
  // later token of an expansion `in_expansion`.
  long written_line = 0;
  int written_indent = 0;
  bool in_expansion = false;
};

// ---------------------------------------------------------- preprocessor hooks

class Lexer;

// What the reader asks of the preprocessor. The defaults stand for a
// preprocessor that does nothing: directive lines are dropped, every region
// is active, no identifier is a macro.
class LexerHooks {
 public:
  virtual ~LexerHooks() = default;
  // A directive line: the current character is the one after the '#'; the handler
  // reads the line with Lexer::next_raw() up to EndOfDirective (texts it
  // pushes meanwhile are read as part of the line). Whatever it leaves
  // unread is dropped.
  virtual void directive(Lexer&) {}
  // An identifier from the expanded token stream: true when it was a macro
  // whose expansion the handler pushed (Lexer::push_text), so that the
  // reader fetches the next token again.
  virtual bool expand(Lexer&, Token&) { return false; }
  // False while the lines belong to a skipped conditional region.
  virtual bool region_active() { return true; }
  // True while a macro definition is being read (lint comments are not
  // processed then).
  virtual bool reading_macro_definition() { return false; }
  // Leaving a file: are conditionals opened in it still open (405), is a
  // structure still open (404)? file_ended writes the include-end record.
  virtual bool conditionals_open_in(const FileEntry&) { return false; }
  virtual bool struct_open() { return false; }
  virtual void file_ended(FileEntry&) {}
};

// -------------------------------------------------------- library headers

// How a header was found, for the library-header rule.
struct HeaderOrigin {
  std::string_view name_as_written; // the name in the directive
  std::string_view directory;       // the -i or INCLUDE directory it was found in ("" none)
  bool angle = false;               // included with <...>
  bool from_library_header = false; // the including file is a library header
};

// Applies the library-header rule: +libh/-libh, then +libdir/-libdir, then
// the libclass setting (a header included from a library header, or while
// flb is on, is a library header under that last rule).
bool is_library_header(const Pass1Settings& settings, const HeaderOrigin& origin);

// True for the 18 standard header names of libclass(ansi).
bool is_standard_header_name(std::string_view name);

// ------------------------------------------------------------------- lexer

class Lexer {
 public:
  Lexer(Pass1Settings& settings, MessageLayer& messages, FileTable& files,
        OptionProcessor* options = nullptr, LexerHooks* hooks = nullptr);
  ~Lexer();
  Lexer(const Lexer&) = delete;
  Lexer& operator=(const Lexer&) = delete;

  // --- files
  // Starts a module: resets the reader state, applies the character-class
  // options and opens the module file (false when it does not open).
  // Nothing is read yet: the first next_token() fetches the first character
  // (so the preprocessor can set up the module in between).
  bool start_module(FileEntry& module);
  // The same for a module whose text is in memory (the text must outlive
  // the reading of the module).
  void start_module_text(FileEntry& module, std::string_view text);
  // Opens an included file (its library classification is done by the
  // caller through classify_header); reading continues in it at the next
  // line. Takes over `stream`. False (and the stream is closed) when the
  // module has already ended.
  bool push_file(FileEntry& file, std::FILE* stream);
  bool push_file_text(FileEntry& file, std::string_view text);
  // Classifies a header once per run and keeps the result in its entry.
  void classify_header(FileEntry& file, const HeaderOrigin& origin);
  int depth() const;
  FileEntry* current_file() const;
  long current_line() const;
  // #line: the next line read is line n; with a file entry, the current
  // file is named by it from now on.
  void set_line(long n, FileEntry* file = nullptr);

  // Queues a line (a directive such as the include of -header) that the
  // reader takes before the next line of the current file, without counting
  // it. Queued before start_module, it comes before the module's first line.
  void queue_line(std::string line);

  // The reader's position: the current file, line, column and line text.
  // The message layer refers to it from the lexer's construction on; the
  // record writer and the symbol table are given it by the run.
  const SourcePosition& position() const { return position_; }
  // The module is over: there is no current position until the next one.
  void end_module();
  // Puts the position back on an earlier token that a parser reading ahead
  // still holds (its file, line and column; the line's text when it is the
  // current or the previous line). The next token read puts it back on the
  // reader.
  void locate(const FileEntry* file, long line, int column);
  // Puts the position on an earlier line of the current file (the first
  // line of a directive that splices continued) with its column and text,
  // until restore_line() puts it back where the reader is.
  void show_line(long line, int column, std::string_view text);
  void restore_line();

  // --- pushed texts
  // Makes `text` (NUL-terminated, owned by the caller until it has been
  // read) the next characters: its first character becomes the current one,
  // and after its end the character that was current comes back.
  void push_text(const char* text);
  std::size_t pushed_depth() const { return pushed_.size(); }

  // --- tokens
  // The raw tokenizer (inside directives).
  Token& next_raw();
  // The tokenizer followed by macro expansion (the parser's stream).
  Token& next_token();
  Token& token() { return tok_; }
  int current_char() const { return ch_; }

  // --- options
  // Rebuilds the character-class table from -$, -ident and -ident1.
  void apply_char_options();
  std::uint8_t char_class(unsigned char c) const { return cls_[c]; }

  // --- marks read by the semantic passes
  bool argsused_mark = false;  // ARGSUSED
  bool nostrict_mark = false;  // NOSTRICT
  bool quiet_illegal = false;  // set while a directive is being skipped: no 27
  // Lint comments (and the flb texts) are written here in preprocess-only
  // mode.
  Channel* preprocess_out = nullptr;
  // Called before each such text with the line it stands on (kOwnLine for
  // the flb marks, which take a line of their own), so that the writer of
  // the preprocessed text can keep the source's line structure.
  static constexpr long kOwnLine = -1;
  std::function<void(long line)> before_preprocess_text;
  LexerHooks* hooks;

 private:
  struct Source;  // one open file

  // --- the character layer
  void next() {
    unsigned char c = static_cast<unsigned char>(*p_++);
    ch_ = (c == '\\' || c == 0) ? slow_char(c) : c;
  }
  int slow_char(unsigned char c);
  bool check_next(int c) {
    if (ch_ != c) return false;
    next();
    return true;
  }
  void save(int c) {
    if (text_len_ < kMaxIdent) text_[text_len_++] = static_cast<char>(c);
  }
  void save_and_next() {
    save(ch_);
    next();
  }
  void spell(int c) { spelling_.push_back(static_cast<char>(c)); }
  void spell_and_next() {
    spell(ch_);
    next();
  }

  // --- the line reader
  enum class Refill { Fresh, Raw };
  bool refill(Refill how);
  bool read_chunk(Source& s, bool& continued);
  bool prepare_line(Source& s, bool fresh, bool counted);
  void leave_file();
  void drain_directive();
  void skipped_line_comments(const char* from);
  void sync_position();
  void set_source_line(std::size_t length);
  void keep_source_line();
  void point_at(const char* c);
  void open_source(Source s, bool module);

  // --- the tokenizer
  Token& finish(TokKind kind, std::uint8_t white, Op op = Op::None);
  Token& op_token(std::uint8_t white, Op op, TokKind k = TokKind::Operator);
  void begin_token();
  Token& identifier(std::uint8_t white);
  Token& number(std::uint8_t white, bool leading_dot);
  enum class LiteralPrefix : std::uint8_t { None, Wide, Utf16, Utf32, Utf8 };
  LiteralPrefix literal_prefix(int c) const;
  Token& literal(std::uint8_t white, int quote, LiteralPrefix prefix);
  int escape(bool wide);
  std::uint8_t comment_mark() const;
  void block_comment();
  void line_comment();
  void lint_comment(bool block);
  void traditional_keyword();
  void comment_body(bool block, std::string* keep);
  int trigraph(int x) const;

  Pass1Settings& settings_;
  MessageLayer& messages_;
  OptionProcessor* options_;

  std::array<std::uint8_t, 256> cls_{};
  char line_[kLineBuffer + 8]{};   // the line buffer, NUL-terminated
  const char* line_end_ = line_;   // one past the last character read into it
  const char* p_ = line_;          // the next character
  static constexpr int kNotFetched = -2;
  int ch_ = -1;                    // the current character, -1 at end of input,
                                   // kNotFetched before a module's first character
  // Resume points of pushed texts: the position and the current character.
  std::vector<std::pair<const char*, int>> pushed_;
  std::vector<Source> files_;      // the open files, innermost last
  bool cpp_ = false;               // the module is C++
  bool in_directive_ = false;
  bool in_comment_ = false;
  bool comment_cut_ = false;       // a comment was cut off at the end of a file
  bool skipped_comment_ = false;   // a comment open in the lines of a skipped region
  bool at_end_ = true;
  int first_column_ = 0;

  Token tok_;
  char text_[kMaxIdent + 1]{};
  std::size_t text_len_ = 0;
  std::string spelling_;           // literal spelling and number text (reused)
  std::string value_;              // literal bytes (reused)
  std::string lint_;               // lint comment text (reused)
  std::vector<std::string> queued_;// lines to read before the next line of the file
  SourcePosition position_;        // where the reader is (the run's one position)
  std::string kept_line_;          // the position's line text once the buffer is reused
  std::string previous_line_;      // the text of the line before the current one
  long previous_line_number_ = 0;
  bool located_ = false;           // the position was put back on an earlier token
  long reader_line_ = 0;           // where the reader was then
  std::string_view reader_text_;
  SourcePosition shown_from_;      // the position show_line() moved away from
  std::string shown_text_;         // the text of the line show_line() shows
};

}  // namespace skern1

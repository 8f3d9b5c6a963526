// The preprocessor of skern1: it sits between the line reader and the
// parser. It executes directive lines, keeps the conditional and include
// stacks, stores macro definitions, expands macros in the token stream,
// evaluates #if lines, applies the compiler emulation (-c) and the
// traditional non-keywords, and writes the macro and include records.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "file_table.h"
#include "lexer.h"
#include "macro_identity.h"
#include "macros.h"
#include "messages.h"
#include "options.h"
#include "pp_expr.h"
#include "pp_tables.h"

namespace skern1 {

class RecordWriter;

// Bits of a conditional level.
enum : std::uint8_t {
  kCondActive = 0x01,  // the current region is read
  kCondTaken = 0x02,   // some branch has been taken
  kCondElse = 0x04,    // #else seen
  kCondGuard = 0x08,   // bottom guard
};

struct CondLevel {
  std::uint8_t bits = 0;
  long line = 0;
  FileEntry* file = nullptr;
  std::size_t inclusion = 0;  // open headers when it began: which reading of `file`
};

class Preprocessor final : public LexerHooks {
 public:
  Preprocessor(Pass1Settings& settings, MessageLayer& messages, FileTable& files,
               RecordWriter* records = nullptr);

  // Makes this the lexer's preprocessor.
  void attach(Lexer& lexer);

  // --- module bracket
  // Resets the per-module state and defines the built-in, compiler and
  // option macros, applies the reserved-word and directive options. Call
  // after Lexer::start_module.
  void start_module(bool cpp);
  // Open conditionals give 8.
  void end_module();
  // The line that -header(file) puts before a module's first line: an
  // include directive followed by a comment naming the option.
  static std::string header_line(std::string_view file);
  // Queues the -header lines; call before Lexer::start_module.
  void queue_headers(Lexer& lexer);

  // --- options applied while a module is active
  void apply_macro_option(const MacroOption& m);
  void apply_compiler();

  // --- LexerHooks
  void directive(Lexer& lexer) override;
  bool expand(Lexer& lexer, Token& tok) override;
  bool region_active() override;
  bool reading_macro_definition() override { return reading_definition_; }
  bool conditionals_open_in(const FileEntry& file) override;
  void file_ended(FileEntry& file) override;

  // Reads the whole module through the expanded token stream and writes
  // it as text, one output line per source line that has tokens
  // (preprocess-only mode, -p).
  void write_preprocessed(Lexer& lexer, Channel& out);

  // --- state, for the module wrap-up and for tests
  MacroTable& macros() { return macros_; }
  MacroTable& include_macros() { return include_macros_; }
  ReservedWordTable& words() { return words_; }
  DirectiveTable& directives() { return directives_; }
  const std::vector<CondLevel>& conditionals() const { return conds_; }
  const std::vector<FileEntry*>& include_stack() const { return include_stack_; }
  bool has_answer(std::string_view pred, std::string_view answer) const;

  // Gives a macro its symbol number for the records (the symbol table's
  // counter in skern1; a counter of its own when unset).
  std::function<std::uint32_t()> new_symbol_number;
  // Longest open include chain accepted; deeper includes are refused
  // with 322 and 7 like a missing file.
  int include_depth_limit = 256;
  // Expansions read within one outermost expansion; beyond, the rest stays
  // as written and message 11 is issued once.
  void set_expansion_budget(long expansions) { expander_.budget = expansions; }

 private:
  // Directive lines.
  std::string read_line(Lexer& lx);
  void do_define(std::string_view text, bool from_option, bool protect);
  void do_undef(std::string_view name, bool keep_undefined);
  void do_include(Lexer& lx, std::string_view text, Directive kind);
  void do_line(Lexer& lx, std::string_view text, bool marker);
  void do_if(Lexer& lx, std::string_view text, bool elif);
  void do_ifdef(std::string_view text, bool want_defined);
  void do_else(std::string_view rest);
  void do_endif(std::string_view rest);
  void do_error(std::string_view text, bool spliced);
  void do_warning(std::string_view text, bool spliced);
  bool pragma_operator(Lexer& lx);
  // #if lines.
  std::string replace_predicates(std::string_view text) const;
  std::string replace_if_operators(std::string_view text);
  bool is_defined(std::string_view name);
  bool header_exists(std::string_view operand, bool next);
  void do_assert(std::string_view text, bool add);
  void do_pragma(std::string_view text);
  void push_level(bool cond, Lexer& lx);
  bool parent_active() const;
  std::string location(const CondLevel& c) const;
  bool evaluate(std::string_view text, Lexer& lx);
  // Include search: the first candidate that opens.
  // `next` (#include_next): only the directories after the current file's.
  std::FILE* open_include(std::string_view name, bool angle, bool next, std::string& found,
                          std::string& dir);
  void read_include_environment();
  // Traditional non-keywords.
  bool special_word(Lexer& lx, Token& tok);
  // Records.
  void record_define(Macro& m);
  void record_undef(Macro& m);
  void record_use(Macro& m);
  std::uint32_t number_for(Macro& m);
  MacroIdentities::Identity& identity_of(const Macro& m);
  // Writes a macro record at the reader's place (its file and line), the
  // macro's text only in its first record.
  void write_macro_record(int kind, Macro& m, std::string_view text_after_name);
  void define_builtin(std::string_view name, unsigned char marker);
  void define_text(std::string_view name, std::string_view value, bool predefined);
  void define_into(MacroTable& table, std::string_view text);
  bool in_pushed_text(const char* position, Lexer& lx);

  Pass1Settings& settings_;
  MessageLayer& messages_;
  FileTable& files_;
  RecordWriter* records_;
  Lexer* lexer_ = nullptr;

  MacroTable macros_;
  MacroTable include_macros_;   // -#d: only while an include name is read
  bool include_macros_built_ = false;
  MacroExpander expander_;
  DirectiveTable directives_;
  ReservedWordTable words_;
  std::unordered_map<std::string, std::vector<std::string>> predicates_;

  std::vector<CondLevel> conds_;
  std::vector<FileEntry*> include_stack_;
  // For each open header, the -i or INCLUDE directory this inclusion found
  // it in ("" none): #include_next goes on after it. A header read twice
  // (gnulib's wrappers) may be found in a different directory each time.
  std::vector<std::string> found_in_;
  std::unordered_set<const FileEntry*> included_;  // headers read in this module
  std::unordered_set<const FileEntry*> once_;      // #pragma once headers of this module
  std::vector<std::string> env_dirs_;
  bool env_read_ = false;

  bool cpp_ = false;
  bool reading_definition_ = false;
  bool scan_off_ = false;        // #pragma talmond_scan off
  bool asm_region_ = false;      // #asm
  bool macro_limit_reported_ = false;
  std::uint32_t own_numbers_ = 0;
  MacroIdentities identities_;   // for the whole run

  // Expansion texts pushed to the reader: their tokens are final.
  struct Pushed {
    std::string text;
    std::size_t depth;
  };
  std::deque<Pushed> pushed_;
  int visible_ = 0;
  unsigned file_changes_ = 0;    // include starts and ends, for the -p line breaks              // visible macros of the module
  std::string scratch_;
  std::string line_;
  // Preprocess-only output in progress.
  Channel* pp_out_ = nullptr;
  std::string pp_buf_;
  long pp_line_ = -1;
};

}  // namespace skern1

// The option language of skern1: the settings record that the rest of the
// first pass reads, the element cutter, and the processing of one option
// word (named options, single-letter options, flags, message suppression).
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "messages.h"

namespace skern1 {

constexpr std::size_t kMaxWord = 139;      // longest option word kept
constexpr std::size_t kMaxElements = 29;   // option name and 28 arguments

// ------------------------------------------------------------------ flags

enum class Flag : int {
#define SK_FLAG(name, def, text) f##name,
#include "flags.def"
#undef SK_FLAG
  Count
};
constexpr int kFlagCount = static_cast<int>(Flag::Count);

struct FlagInfo {
  const char* name;   // two letters, without the 'f'
  int default_value;
  const char* summary;
};
const FlagInfo& flag_info(int index);
// The index of a flag by its two letters, or -1.
int find_flag(std::string_view two_letters);

// ------------------------------------------------------------------ sizes

enum class Size : int {
  c, lc, s, i, l, ll, f, d, ld, bo, pND, pNP, pFD, pFP, mpD, mpNP, mpFP, w, b, Count
};
constexpr int kSizeCount = static_cast<int>(Size::Count);
const char* size_code(int index);

// ------------------------------------------------------ option list items

// An item added (+) or removed (-) in option order, for lists that later
// parts apply in that order (reserved words, preprocessor words, library
// directories and headers).
struct ListChange {
  bool add;
  std::string item;
};

// A -d, -u, -#d or -#u option, in the order given.
struct MacroOption {
  bool define = true;         // false: undefine
  bool include_names = false; // -#d / -#u: only for #include names
  std::string name;
  bool has_params = false;
  std::string params;         // the text between the parentheses
  bool has_value = false;
  std::string value;
};

struct FormatFunction {       // -printf / -scanf
  int argument = 0;
  bool wide = false;
  std::string name;
};

struct StrongOption {         // -strong(flags,types...)
  std::string flags;
  std::vector<std::string> types;
};

struct ParentOption {         // -parent / -father
  bool strict = false;        // father
  std::string parent;
  std::vector<std::string> children;
};

struct IndexOption {          // -index(flags,ixtype,types...)
  std::string flags;
  std::string index_type;
  std::vector<std::string> types;
};

struct FunctionOption {       // -function(f0,f1...)
  std::string model;
  std::vector<std::string> functions;
  bool remove = false;        // '-function' without followers: f0 loses its semantics
};

struct OutputFile {           // -od -ol -op -os -oe -ot -ov
  bool given = false;
  bool append = false;
  std::string name;
  std::string letters;        // od[s][i][f]
  int width = 0;
};

// Type-difference tolerances (-eai, -ean/-eal, -eas, -eau, -epn, -eps,
// -epu, -epp, -epuc, -epnc).
enum TypeDiff : unsigned {
  kTdArgsSubInteger = 1, kTdArgsNominal = 2, kTdArgsSameSize = 4, kTdArgsSignedUnsigned = 8,
  kTdPtrNominal = 16, kTdPtrSameSize = 32, kTdPtrSignedUnsigned = 64,
  kTdPtrSignedUnsignedChars = 128, kTdPtrNominalChars = 256,
};

// The compiler emulations by number (compilers.def): kCompilerMsc, ...
enum CompilerNumber : int {
#define SK_COMPILER(number, name) kCompiler##name = number,
#include "compilers.def"
};

// Everything the options set that later parts of the first pass read.
struct Pass1Settings {
  std::array<int, kFlagCount> flags{};
  std::array<int, kSizeCount> sizes{};

  int flag(Flag f) const { return flags[static_cast<int>(f)]; }
  bool on(Flag f) const { return flag(f) > 0; }
  int size(Size s) const { return sizes[static_cast<int>(s)]; }

  // Compiler emulation and the language.
  int compiler = kCompilerNone;     // the emulation of -c<code>
  std::string compiler_code;
  char memory_model = 0;            // 0, 'S', 'D', 'L', 'P'
  bool ansi = false;                // -A, -za, -zA
  bool extensions = false;          // -ze
  bool dollar_identifiers = false;  // -$
  long io_buffer_size = 0;          // -$iobuf=<n> from the driver; 0: not given
  int tab_size = 8;                 // -t#
  unsigned type_differences = 0;    // TypeDiff bits
  std::vector<std::string> etd;     // -etd(...)
  unsigned overload_flags = 0;      // -overload(X)
  unsigned template_flags = 0;      // -template(X)
  int max_macro_size = 4096;        // -macros / +macros
  bool pp_intmax = false;           // +ppintmax: #if works in the widest integer type
  int vararg_count = -1;            // +fva<n>
  bool sizeof_type_stale = false;   // fzl/fzu changed: size_t to recompute
  bool ptrdiff_type_stale = false;  // fdl changed
  bool char_type_stale = false;     // fcu/fdc/fsu changed
  bool wchar_reserved = false;      // fwc: wchar_t is a reserved word
  bool unreachable = false;         // -unreachable, until the parser takes it
  std::string strong_default_flags; // -strong(flags) without types: flags of every typedef

  // Preprocessor.
  std::vector<MacroOption> macros;
  std::vector<std::string> include_dirs;
  std::vector<std::string> headers;
  std::vector<ListChange> ppw;
  std::vector<ListChange> reserved_words;
  std::vector<std::string> assertions;  // -a#pred(tokens)
  // +scope ... -scope: the -d/-u, -i and -header options given in between
  // hold for the modules named there only (one file's flags of a build).
  struct OptionScope {
    std::vector<MacroOption> macros;
    std::vector<std::string> include_dirs;
    std::vector<std::string> headers;
  };
  std::vector<OptionScope> scopes;
  std::string incvar = "INCLUDE";
  std::string ident_chars, ident1_chars;
  int idlen = 0;
  std::string idlen_options;

  // Library headers.
  std::vector<ListChange> libdirs;
  std::vector<ListChange> libheaders;
  std::vector<std::string> libclass;

  // Semantics lists.
  std::vector<FormatFunction> printf_functions;
  std::vector<FormatFunction> scanf_functions;
  std::vector<StrongOption> strong;
  std::vector<ParentOption> parents;
  std::vector<IndexOption> index_types;
  std::vector<FunctionOption> functions;

  // Module names and files.
  std::vector<std::string> cpp_extensions = {".cpp", ".cxx"};
  std::vector<std::string> default_extensions = {".lnt", ".cpp", ".cxx", ".c"};
  std::vector<std::string> lnt_extensions;
  bool unit_checkout = false;
  int unit_checkout_limit = 20000;
  bool preprocess_only = false;
  int preprocess_width = 0;

  // Output files.
  OutputFile od, ol, op, os, oe, ov, ot;

  // Pass-2 hand-over and records.
  bool record_output = false;
  std::string record_file = "kud.tmp";
  bool has_pass2_argument = false;
  std::string pass2_argument;
  std::string pass2_program;

  // Word handling.
  bool split = false;
  char alternate_option = '+';
  bool module_seen = false;         // a module has started: sizes and models are fixed
  int source_depth = 0;             // depth of the option source stack (for --u)

  Pass1Settings();
};

// ------------------------------------------------------------------ words

// One cut option: the name and its arguments.
struct OptionElements {
  std::string name;
  std::vector<std::string> args;
  char bracket = 0;        // '(' or '{' when arguments were given in brackets, '=' after '='
  bool unbalanced = false; // a bracket was not closed
  std::string trailing;    // text after the closing bracket
  bool too_many = false;   // more than 29 elements (141)
};

// Cuts the text after the prefix into the name and its arguments.
// `comma_bang`: '!' separates arguments like ','.
OptionElements cut_elements(std::string_view text, bool comma_bang = true);

// Applies the quote rule of words (a double quote toggles quoting and is
// dropped, except once an '=' has been seen) and the 139-character limit.
std::string unquote_option(std::string_view word);

// Folds the option name to lower case up to the first '=', '(' or '[',
// except for options whose second character is '#', 'd', 'h', 'i', 'I' or 'u'.
void fold_option_case(std::string& word);

// ------------------------------------------------------- option processor

class OptionProcessor {
 public:
  OptionProcessor(Pass1Settings& settings, MessageLayer& messages);

  // Processes one option word. mode 0: a new word; 1 and 2: the
  // continuation of a split option (appended directly or in parentheses).
  // Returns 0, or 1 or 2 to ask for the next word in that mode (only while
  // `split` is on).
  int process(std::string_view word, int mode = 0);
  // Issues 72 for an option left waiting for its argument under split when
  // no word follows.
  void abandon_split();
  // Lint comments: begin_comment() before the first word of a comment, then
  // each word through process_from_comment (`!e` allowed, 791 after
  // another option word).
  void begin_comment();
  int process_from_comment(std::string_view word);
  // Scans a source line for lint comments with `!e` words (skipping string
  // and character literals) and fills the per-line suppression set.
  void scan_line_suppressions(std::string_view line);

  // The text of the option being processed (for messages and -split).
  const std::string& current() const { return current_; }

  // Writes the option snapshot of ++ov(name) on the error-log channel.
  void write_snapshot(std::string_view name);
  // Prints the option summary (for '?'); `wait_for_key` pauses after each
  // 24-line page.
  void print_summary(bool wait_for_key);

  Pass1Settings& settings;
  MessageLayer& messages;
  // Called for a -d/-u option, and after a -c option, given while a module
  // is active: the preprocessor applies it at once.
  std::function<void(const MacroOption&)> apply_macro_now;
  std::function<void()> apply_compiler_now;
  // Opens the file of an output option (-os, -oe, -ov): set, it stands for
  // the console names and the file system (the fuzz target writes nowhere).
  std::function<std::FILE*(const std::string& path, bool append)> open_output_file;

 private:
  int dispatch(std::string_view text, int prefix);
  bool named(const OptionElements& el, std::string_view text, int prefix);
  void letter(std::string_view text, int prefix);
  void bad();
  void ansi_mode();
  void flag_option(std::string_view text, int prefix);
  void suppression(std::string_view text, int prefix);
  bool number_list(const std::string& pattern, MessageSet& set, bool on);
  bool named_suppression(const OptionElements& el, int prefix, NamedSuppression::Kind kind);
  void height_option(std::string_view text);
  void verbosity_option(std::string_view text, int prefix);
  void size_option(std::string_view text);
  void output_option(std::string_view text, int prefix);
  void macro_option(std::string_view text, bool define, bool include_names);
  void include_option(std::string_view text);
  bool format_functions(const OptionElements& el, int prefix, bool printf_like);
  void list_change(std::vector<ListChange>& list, const std::vector<std::string>& args, int prefix);
  void extension_list(std::vector<std::string>& list, const std::vector<std::string>& args, int prefix);
  bool open_output(OutputFile& f, std::string_view name, bool append, Channel* channel);
  void flag_side_effects(int index, int old_value);

  std::string current_;
  std::string pending_;  // option text waiting for its argument under split
  bool in_comment_ = false;
  bool comment_had_option_ = false;
};

// Sets up the suppression set and processes the built-in option words with
// which every run starts.
void apply_builtin_defaults(OptionProcessor& processor);

}  // namespace skern1

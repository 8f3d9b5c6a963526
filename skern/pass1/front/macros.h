// The macro tables of skern1 and the expansion algorithm.
//
// A definition is stored as its replacement list with embedded markers: a
// byte 1, a code byte and, for parameters, a 0-based parameter index byte.
// Expansion builds the text of one call (parameters substituted, '#' and
// '##' applied, built-in texts filled in); the reader pushes that text and
// reads it again, with the macro hidden until the text is used up. The
// same algorithm runs over held texts (arguments, #if lines, include
// names) through MacroExpander.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "messages.h"

namespace skern1 {

// Entry flags.
enum MacroFlag : std::uint8_t {
  kMacroFunction = 0x04,       // function-like (also on the built-in marker macros)
  kMacroProtected = 0x08,      // defined under -emacro, or by -d with '('
  kMacroHidden = 0x10,         // undefined, or its expansion is being read
  kMacroKeptUndefined = 0x40,  // -u: stays undefined in this module
};

// Marker codes of the replacement list.
enum MacroMarker : unsigned char {
  kMarkByte = 1,
  kMarkParamInString = 243,  // a parameter inside a string literal (fps)
  kMarkParam = 244,          // a parameter: its expanded argument
  kMarkParamRaw = 245,       // an operand of '##': its raw argument
  kMarkPlaceholder = 246,    // an empty operand of '##'
  kMarkPaste = 247,          // '##'
  kMarkStringize = 248,      // '#param'
  kMarkTime = 249,           // __TIME__
  kMarkDate = 250,           // __DATE__
  kMarkFile = 251,           // __FILE__
  kMarkLine = 252,           // __LINE__
  kMarkFunc = 253,           // __FUNC__
  kMarkCounter = 254,        // __COUNTER__
};

// The fixed texts of the date and time built-ins: records and listings do
// not depend on the day of the run.
constexpr std::string_view kFixedTime = "\"hh:mm:ss\"";
constexpr std::string_view kFixedDate = "\"Mmm dd yyyy\"";

constexpr int kMaxMacroParams = 255;  // the index byte of a marker

struct Macro {
  std::string name;
  std::string body;                    // replacement list with markers
  int param_count = 0;
  bool variadic = false;               // the last parameter is '...' (__VA_ARGS__)
  std::vector<std::string> params;     // parameter names, for messages
  std::vector<std::uint8_t> uses;      // occurrences of each parameter outside '#'/'##'
  std::vector<bool> bare;              // a parameter occurs without parentheses round it
  std::uint8_t flags = 0;
  bool undefined = false;              // #undef or -u
  int expanding = 0;                   // its expansion is being read
  bool predefined = false;             // built-in, compiler or option macro
  bool builtin = false;                // a built-in text marker macro (__FILE__ ...)
  bool defined_in_source = false;      // a #define has been read for it
  bool published = false;              // its first record (with the text) went out
  bool used = false;                   // a kind 112 record went out for it
  long line = 0;                       // where it was defined
  std::string file;
  std::uint32_t number = 0;            // its symbol number for the records (0: none yet)

  bool function_like() const { return (flags & kMacroFunction) != 0 && !builtin; }
  bool hidden() const { return undefined || expanding > 0; }
  std::uint8_t listed_flags() const {
    return static_cast<std::uint8_t>(flags | (hidden() ? kMacroHidden : 0));
  }
};

// Hash lookup by string_view, without building a string per lookup.
struct MacroNameHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const noexcept {
    return std::hash<std::string_view>{}(s);
  }
};
struct MacroNameEq {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const noexcept { return a == b; }
};

class MacroTable {
 public:
  // The visible entry of `name`, or nullptr.
  Macro* find(std::string_view name) {
    auto it = index_.find(name);
    if (it == index_.end() || it->second->hidden()) return nullptr;
    return it->second;
  }
  // The entry whatever its state, or nullptr.
  Macro* entry(std::string_view name) {
    auto it = index_.find(name);
    return it == index_.end() ? nullptr : it->second;
  }
  // The entry of `name`, created when new (entries never move).
  Macro& enter(std::string_view name);
  // The number of visible macros.
  int visible_count() const;
  std::size_t size() const { return entries_.size(); }
  void clear();
  template <class F> void for_each(F f) {
    for (Macro& m : entries_) f(m);
  }

 private:
  std::deque<Macro> entries_;
  std::unordered_map<std::string, Macro*, MacroNameHash, MacroNameEq> index_;
};

// What parsing a definition found wrong, in the order met.
struct DefineProblems {
  bool no_name = false;            // no identifier after #define
  bool illegal_name = false;       // 136: the name is `defined`
  bool bad_params = false;         // the parameter list is malformed
  std::vector<std::string> params_in_strings;  // 607, one per parameter met
};

// Parses the text after `#define`: name, parameter list (a '(' right after
// the name), replacement list. White space around the replacement is
// dropped and interior white space becomes one blank. With `substitute_in_strings`
// (flag fps) parameters inside string literals are marked for substitution.
// Returns false when there is no usable definition.
bool parse_definition(std::string_view text, Macro& out, DefineProblems& problems,
                      bool substitute_in_strings);

// Appends the stringized form of a raw argument: double quotes round it,
// a backslash before each double quote and backslash.
void stringize_argument(std::string& out, std::string_view raw);

// The expansion of macros over held texts, and the building of one call's
// text, shared with the reader's token stream.
class MacroExpander {
 public:
  MacroExpander(MacroTable& macros, MessageLayer& messages) : macros_(macros), messages_(messages) {}

  // Where the expansion is, for __FILE__ and __LINE__ and for messages.
  std::string file_name;  // as printed (backslashes are doubled in the text)
  long line = 0;
  bool c_module = true;   // the 31-argument limit (793) applies
  // The next value of __COUNTER__ (0 at module start, one more per use).
  long counter = 0;
  // The largest expansion text of one call (-macros): longer issues 303.
  std::size_t max_text = 4096;
  // Expansions allowed while one outermost expansion is read; beyond, the
  // rest is left unexpanded and message 11 is issued once.
  long budget = 1L << 20;
  // The -emacro wrapping of a body (called with the macro and its text).
  std::function<void(const Macro&, std::string&)> wrap;
  // Called once per expansion (the kind 112 record).
  std::function<void(Macro&)> on_use;
  // While set, the `include` table is looked up first (include names).
  MacroTable* first_table = nullptr;
  // While set (#if lines), `defined` and the __has_ tests keep their
  // operands unexpanded, also where a macro's expansion produced them.
  bool if_operators = false;

  // Gives the next token of the reader (its text and whether white space
  // came before it); false at the end of input.
  using TokenSource = std::function<bool(std::string& text, bool& space)>;

  // Fully expands `in` into `out`. `warn_no_call` issues 123 for a
  // function-like name without '('. With `source`, a call whose '(' or
  // arguments lie beyond `in` takes the following tokens from the reader.
  void expand_text(std::string_view in, std::string& out, bool warn_no_call = false,
                   const TokenSource* source = nullptr);

  // Builds the text of one call of `m` with the raw arguments `args` into
  // `out` (steps: arguments expanded, parameters substituted, '#', '##',
  // built-ins). False after 303 (the text is too long).
  bool build(Macro& m, const std::vector<std::string_view>& args, std::string& out);

  // Splits the text between the parentheses of a call into arguments at
  // the commas of bracket depth 0 (each trimmed, white space one blank).
  static void split_arguments(std::string_view inside, std::vector<std::string>& args);

  // Checks the argument count of a call: false (after 131) when it is
  // wrong. Also issues 793 for more than 31 arguments in a C module.
  bool check_count(const Macro& m, std::vector<std::string>& args, std::string_view where);

  // The budget counter of the outermost expansion.
  long spent = 0;
  bool budget_reported = false;

  MacroTable& macros() { return macros_; }

 private:
  Macro* lookup(std::string_view name);

  MacroTable& macros_;
  MessageLayer& messages_;
  int depth_ = 0;  // nesting of expand_text (arguments inside arguments)
};

// The operators of a #if line that take a name or a header name as their
// operand: `defined`, __has_include, __has_include_next, and the
// __has_attribute family of tests.
bool is_if_operator(std::string_view name);

// True when `arg` holds an operator at bracket depth 0 (an expression, for
// 665), or an operator with side effects (++, --, an assignment or a call,
// for 666).
bool argument_is_expression(std::string_view arg);
bool argument_has_side_effects(std::string_view arg);

}  // namespace skern1

// The message layer of skern1: the numbered catalogue, the suppression sets,
// the enabled test, issuing a message (layout, counter, record, fatal stop),
// the '$' format for internal texts, the verbosity lines and the strong-type
// hierarchy printer. Every diagnostic of the first pass goes through here.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "position.h"

namespace skern1 {

// ---------------------------------------------------------------- catalogue

constexpr int kMessageBits = 2000;   // numbers 0..1999 have suppression bits
constexpr int kMessageSetBytes = kMessageBits / 8;

// Range flags.
enum : unsigned { kRangeLast = 1, kRangeFatal = 2, kRangeInternal = 4 };

struct MessageRange {
  int first;
  const char* category;  // "Error", "Warning", "Info", "Note", "#"
  unsigned flags;
};

struct CatalogueEntry {
  int number;
  const char* text;
};

// The message names: Msg::name is the message's number.
enum class Msg : int {
#define SK_MSG(number, name, text) name = number,
#define SK_INTERNAL(number, name) name = number,
#include "messages.def"
#undef SK_MSG
};

constexpr int msg_number(Msg m) { return static_cast<int>(m); }

// What issuing a message does afterwards: it returns; it ends the run; or it
// ends the run when it is shown and returns when it is suppressed (6, and
// 306, 309, 314 and 322, the fatal messages the sets can suppress; 309 also
// returns under the icb emulation).
enum class MsgOutcome : std::uint8_t { Returns, Ends, EndsWhenShown };

constexpr MsgOutcome message_outcome(int n) {
  if (n == 6 || n == 306 || n == 309 || n == 314 || n == 322) return MsgOutcome::EndsWhenShown;
  if (n >= 300 && n <= 399) return MsgOutcome::Ends;
  return MsgOutcome::Returns;
}

// A message number checked at compile time against the entry point it is
// given to: MessageLayer::issue takes the messages that return, `fatal` the
// ones that end the run, `issue_or_stop` the ones that end it when shown.
template <MsgOutcome kOutcome>
struct MsgOf {
  consteval MsgOf(Msg m) : number(static_cast<int>(m)) {
    if (message_outcome(number) != kOutcome) throw "message given to the wrong entry point";
  }
  int number;
};
using OrdinaryMsg = MsgOf<MsgOutcome::Returns>;
using FatalMsg = MsgOf<MsgOutcome::Ends>;
using StoppingMsg = MsgOf<MsgOutcome::EndsWhenShown>;

// The text of message `n`: its catalogue text, or "Internal Error" for an
// internal range and for numbers without a text.
std::string_view message_text(int n);
// The range that holds `n` (the last range whose first number is <= n).
const MessageRange& message_range(int n);
std::string_view message_category(int n);
// True for the messages that end the run when shown (300..399 and 6).
constexpr bool message_is_fatal(int n) { return message_outcome(n) != MsgOutcome::Returns; }
// The catalogue entries in number order.
const CatalogueEntry* catalogue_begin();
const CatalogueEntry* catalogue_end();

// ----------------------------------------------------------- suppression sets

// One bit per message number 0..1999; a set bit means suppressed. Bit n is
// bit (n % 8) of byte n / 8.
struct MessageSet {
  std::array<std::uint8_t, kMessageSetBytes> bits{};

  bool test(int n) const {
    return n >= 0 && n < kMessageBits && (bits[n >> 3] >> (n & 7)) & 1;
  }
  void set(int n) {
    if (n >= 0 && n < kMessageBits) bits[n >> 3] |= std::uint8_t(1u << (n & 7));
  }
  void clear(int n) {
    if (n >= 0 && n < kMessageBits) bits[n >> 3] &= std::uint8_t(~(1u << (n & 7)));
  }
  void assign(int n, bool on) { on ? set(n) : clear(n); }
  void fill(bool on) { bits.fill(on ? 0xFF : 0x00); }
  bool empty() const;
};

// True when the decimal text of `n` matches `pattern`, where '?' stands for
// one digit and '*' for any run of digits.
bool number_pattern_matches(std::string_view pattern, int n);
// True when `name` matches `pattern`, where '?' stands for one character and
// '*' for any run of characters.
bool name_pattern_matches(std::string_view pattern, std::string_view name);

// One entry of the -esym/-efile/-efunc/-emacro lists: the messages it covers
// and the name pattern they are suppressed for.
struct NamedSuppression {
  enum class Kind : std::uint8_t { Symbol, File, Function, Macro };
  Kind kind = Kind::Symbol;
  std::string pattern;      // symbol, file, function or macro name pattern
  std::string option;       // the option text that made the entry
  MessageSet numbers;       // the message numbers it suppresses
  int macro_form = 0;       // -emacro only: 0 plain, 1 "(#)" expression, 2 "{#}" statement
};

// The four stacks of temporary suppressions.
enum class TempStack : int { Expression = 0, Statement = 1, OuterExpression = 2, OuterStatement = 3 };

// ------------------------------------------------------------- text output

// An output channel: a C stream, or a string (tests, string slots).
struct Channel {
  std::FILE* file = nullptr;
  std::string* text = nullptr;
  bool owned = false;  // the stream was opened by an option and is ours to close

  void write(std::string_view s) const;
  void put(char c) const { write(std::string_view(&c, 1)); }
  void flush() const;
  bool active() const { return file || text; }
};

// A text argument of a message or a '$' format: a string or an integer.
struct MsgArg {
  enum class Kind : std::uint8_t { Str, Int };
  Kind kind;
  std::string_view s;
  long long i = 0;

  MsgArg(std::string_view v) : kind(Kind::Str), s(v) {}
  MsgArg(const char* v) : kind(Kind::Str), s(v ? v : "(null)") {}
  MsgArg(const std::string& v) : kind(Kind::Str), s(v) {}
  MsgArg(int v) : kind(Kind::Int), i(v) {}
  MsgArg(long v) : kind(Kind::Int), i(v) {}
  MsgArg(long long v) : kind(Kind::Int), i(v) {}
  MsgArg(unsigned v) : kind(Kind::Int), i(v) {}
  MsgArg(unsigned long v) : kind(Kind::Int), i(static_cast<long long>(v)) {}
  MsgArg(char v) : kind(Kind::Int), i(static_cast<unsigned char>(v)) {}
};
using MsgArgs = std::initializer_list<MsgArg>;

// Fills the %s %d %c %x placeholders of a catalogue text with `args`, in
// order, into `out`. Any other '%' sequence, and a placeholder without an
// argument, is copied as it stands.
void fill_message_text(std::string& out, std::string_view text, MsgArgs args);

// ------------------------------------------------------------------ context

// What a message about a named symbol knows of the symbol.
struct MessageSymbol {
  enum class Name : std::uint8_t { Named, Null, Untagged, Unknown };
  Name kind = Name::Named;
  std::string_view name;       // printed name, Class::name for members
  bool in_library = false;     // declared in a library header
  std::string_view file;       // where it was declared ("" unknown)
  long line = 0;

  // The printed name: the name, "(null)", "(untagged)" or "unknown-name".
  std::string_view printed_name() const;
};

enum class WrapUpContext : std::uint8_t { None, TemplateFunction, Module, Global };

// Receives each message that is shown, for the usage-record file (kind 5),
// and is told to close record output before a fatal stop.
class MessageRecordSink {
 public:
  virtual ~MessageRecordSink() = default;
  virtual void message_record(int number, std::string_view text) = 0;
  virtual void close_for_fatal() = 0;
};

// Verbosity bits.
enum : unsigned {
  kVerbModules = 1, kVerbHeaders = 3, kVerbLines = 7, kVerbLevelMask = 7,
  kVerbOptions = 8, kVerbIndirect = 16, kVerbMemory = 32, kVerbFileNumbers = 64,
  kVerbHierarchy = 128,
};

// The strong types as a tree, as their owner hands it to the printer.
struct StrongTypeTree {
  struct Node {
    std::string name;
    std::vector<std::size_t> children;  // indices into `nodes`
  };
  std::vector<Node> nodes;
  std::vector<std::size_t> roots;
};

// ------------------------------------------------------------ message layer

class MessageLayer {
 public:
  MessageLayer();
  ~MessageLayer();
  MessageLayer(const MessageLayer&) = delete;
  MessageLayer& operator=(const MessageLayer&) = delete;

  // --- suppression state (the option processor edits it directly)
  MessageSet main;                          // -e / +e
  MessageSet library;                       // inside library headers (-wlib, -elib)
  MessageSet line;                          // !e of the current line
  bool line_active = false;
  std::array<std::vector<MessageSet>, 4> temp;  // -e( -e{ --e( --e{
  std::vector<NamedSuppression> esym;       // -esym and -efile entries
  std::vector<NamedSuppression> emacro;     // -emacro entries
  std::vector<NamedSuppression> efunc;      // -efunc entries
  MessageSet elibsym;                       // -elibsym
  bool elibsym_exists = false;
  std::vector<MessageSet> saved;            // -save / -restore
  bool restore_pending = false;             // -restore inside a module: the tokenizer
                                            // calls restore_saved() at the next token
  bool library_flag = false;                // flag flb: messages count as library messages
  int warning_level = 3;                    // -w
  int library_warning_level = 3;            // -wlib

  // Pushes a temporary set; subsystem 4 pops it when the construct ends.
  void push_temporary(TempStack which, const MessageSet& set);
  void pop_temporary(TempStack which);
  void clear_line_set();
  // Pops the suppressions saved by -save into the main set (-restore).
  void restore_saved();
  // Module bracket: suppressions changed by lint comments inside a module
  // last until the module ends. begin_module() keeps the sets and lists as
  // the options between modules left them; end_module() puts them back and
  // drops the per-line set and any temporary sets still pushed.
  void begin_module();
  void end_module();
  // Raises or lowers a warning level one step at a time, setting or
  // clearing the bits of each category passed in `set`.
  static void apply_warning_level(MessageSet& set, int& level, int target);
  // The -emacro entries for a macro name (the preprocessor pushes them).
  std::vector<const NamedSuppression*> emacro_entries(std::string_view macro) const;

  // --- layout settings
  int height = 3;
  bool indicator_above = false;
  std::string indicator = "_";
  std::string macro_indicator;
  bool macro_capital = false;
  bool always_file = false;     // F
  bool more_file = false;       // f
  bool repeat_line = false;     // r
  bool blank_after = false;     // s
  int width = 79;
  int indent = 4;
  std::string format_normal = "%(%f  %l  %)%t %n: %m";
  std::string format_heading = "%(File %f, Line %l\n%)";
  std::string format_message4 = "%(    %)%t %n: %m";
  char colon = ':';
  bool flush_each = true;       // flag ffo
  bool graphic_hierarchy = false;// flag fhg
  bool fatal_309 = true;        // false under the icb emulation (#error)

  // --- counters and exit
  int counter = 0;
  bool zero = false;            // -zero without argument: exit status 0
  int zero_limit = 0;           // -zero(n): count only numbers (mod 1000) below n
  WrapUpContext context = WrapUpContext::None;
  std::string context_name;     // template or module name of the pending header
  int context_depth = 0;

  // --- channels and hooks
  Channel out;                  // the message channel (standard output, -os)
  Channel err;                  // standard error (-oe)
  Channel log;                  // the error log / option snapshot file (-ov)

  // --- where the parse is
  // The reader's position, which messages are located at (the lexer
  // attaches its own; unattached there is no current position).
  const SourcePosition* source = &SourcePosition::nowhere();
  std::string current_function; // the function whose body is being read ("" outside)
  std::string current_module;   // the current module's file name
  bool module_active = false;
  MessageRecordSink* sink = nullptr;
  // Ends the process with a status (the default calls std::exit). It must
  // not return: tests that observe the fatal stop throw from it.
  std::function<void(int)> terminate;
  // Bytes of working memory in use, for the verbosity letter 's'.
  std::function<long()> memory_in_use;

  // --- verbosity
  unsigned verbosity = kVerbModules;
  bool verbosity_stderr = false;  // +v: also to standard error
  int verbosity_interval = 0;     // line interval (level 7)

  // --- the tests
  bool enabled(int n) const;
  bool enabled_for(int n, const MessageSymbol* sym) const;

  // --- issuing
  // A message that never ends the run: shown unless suppressed.
  void issue(OrdinaryMsg n, MsgArgs args = {});
  void issue_about(OrdinaryMsg n, const MessageSymbol& sym, MsgArgs args = {});
  // A fatal message: shown whatever the sets say, then the run ends.
  [[noreturn]] void fatal(FatalMsg n, MsgArgs args = {});
  // A fatal message the sets can suppress: ends the run when it is shown
  // (309 not under the icb emulation); returns when it is suppressed.
  void issue_or_stop(StoppingMsg n, MsgArgs args = {});
  // The exit status as the run would end now (counter capped at 255, 0
  // under -zero without argument), and after a fatal message (+1).
  int exit_status() const;
  int fatal_status() const;
  // Forgets the previous location (module start).
  void reset_location();
  void set_wrap_up(WrapUpContext c, std::string_view name = {});

  // --- internal texts
  // Formats `fmt` with $s $i $h $l $c $t $T codes into `out`; an unknown code
  // issues internal error 246.
  void dollar_format(std::string& out, std::string_view fmt, MsgArgs args);
  // Writes a verbosity text to the verbosity channel(s), with the memory
  // figure appended under 's' and a newline.
  void verbosity_line(std::string_view text);
  void verbose_module(std::string_view file, int file_number);
  void verbose_indirect(std::string_view file);
  // kind: 0 include start, 1 include end, 2 #line switch.
  void verbose_include(int kind, std::string_view file, int file_number, bool library, bool hdr);
  void verbose_line_number(long line);
  void verbose_option(std::string_view option);
  // Prints the strong-type hierarchy on the verbosity channel.
  void print_hierarchy(const StrongTypeTree& tree);

 private:
  void show(int n, std::string_view text, const MessageSymbol* sym);
  void write_wrapped(std::string_view text);
  void expand_format(std::string& out, std::string_view fmt, int n, std::string_view text,
                     std::string_view file, long line);
  [[noreturn]] void fatal_stop(int n, std::string_view text);
  void write_verbose(std::string_view s);

  struct ModuleSuppressions {
    MessageSet main, library, elibsym;
    bool elibsym_exists = false;
    std::vector<NamedSuppression> esym, emacro, efunc;
    std::vector<MessageSet> saved;
    int warning_level = 3, library_warning_level = 3;
  };
  ModuleSuppressions module_keep_;
  bool in_module_ = false;

  std::string prev_file_;
  long prev_line_ = -1;
  bool new_context_ = true;
  std::string text_;    // reused buffers: no heap churn per message
  std::string line_;
  std::string out_;
};

}  // namespace skern1

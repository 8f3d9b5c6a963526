// Coded diagnostics shared by skern and skern2: the message catalogue, the
// located, plain, system-error and open/create forms, the error flag, the
// current location, the abnormal end with its per-program clean-up hook and
// the Ctrl-C / Ctrl-Break flag.
//
// Every message begins with its family letter and number (A settings file,
// B buffers and tables, C source structure, D hierarchy, U use and system
// errors). Issuing a message is one call with its id and its arguments; what
// the message does afterwards (set the error flag, end the run, nothing) is
// part of the catalogue, not of the caller.
#pragma once

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>

namespace skern {

// How a message is printed.
enum class MsgForm : std::uint8_t {
  Located,      // "%s at %hu: %s" / "Error: %s", then the current text; stdout
  Plain,        // the text as it stands; stdout
  SystemError,  // the text, ": ", the system's text for the last error, "\n"; stderr
  OpenCreate,   // "U14:can't %s %s" [" (%s)"] "\n"; stdout
  TextOnly,     // never printed by issue(): only formatted (error-list lines)
};

// What issuing a message does after printing it.
enum class MsgOutcome : std::uint8_t {
  ErrorFlag,    // sets the error flag
  AbnormalEnd,  // sets the error flag and ends the run through abnormal_end()
  Warning,      // leaves the error flag unchanged
  Report,       // the caller decides (the located form still sets the flag)
  Exit1,        // exits at once with status 1, without the abnormal end
};

enum class Msg : std::uint16_t {
#define SKERN_MSG(id, form, outcome, prefix, text) id,
#include "skern/messages.def"
#undef SKERN_MSG
  Count_
};

struct MsgInfo {
  Msg id;
  const char* code;   // "A7", "U14", ...
  MsgForm form;
  MsgOutcome outcome;
  bool internal_prefix;  // the leading %s receives "INTERNAL ERROR - "
  const char* text;
};

// The catalogue entry of a message.
const MsgInfo& msg_info(Msg id);

// One argument of a message: a text or a number. Numbers are converted by
// the conversion the text names (%hd cuts to 16 bits, %lx prints hex, ...).
class MsgArg {
 public:
  MsgArg(const char* s) : text_(s ? s : ""), is_text_(true) {}
  MsgArg(std::string_view s) : text_(s), is_text_(true) {}
  MsgArg(const std::string& s) : text_(s), is_text_(true) {}
  template <class T, class = std::enable_if_t<std::is_integral_v<T>>>
  MsgArg(T v)
      : number_(static_cast<std::int64_t>(v)), is_text_(false) {}

  bool is_text() const { return is_text_; }
  std::string_view text() const { return text_; }
  std::int64_t number() const { return number_; }

 private:
  std::string_view text_;
  std::int64_t number_ = 0;
  bool is_text_ = false;
};

// Formats a printf-style text with typed arguments. A conversion without a
// matching argument prints nothing; a text where a number is expected
// prints 0, a number where a text is expected prints its decimal value.
std::string format_text(std::string_view fmt, std::initializer_list<MsgArg> args);

// The message's text with its arguments filled in (and "INTERNAL ERROR - "
// for messages with the internal prefix). No location, no newline added.
std::string format_message(Msg id, std::initializer_list<MsgArg> args = {});

// Prints the message in its catalogue form and applies its outcome.
void issue(Msg id, std::initializer_list<MsgArg> args = {});

// The open/create form of U14: "U14:can't <verb> <object>", then " (<name>)"
// when a name accompanies a description, then a newline. `verb` is "open",
// "create" or "seek after reopening". Sets the error flag; callers then end.
void issue_open_failure(std::string_view verb, std::string_view object,
                        std::string_view name = {});

// Prints `message` in the located form (used for texts composed elsewhere).
// Sets the error flag.
void issue_located(std::string_view message);

// Prints `message`, ": ", the system's text for the last error and a newline
// on the error stream.
void issue_system_error(std::string_view message);

// --- Error flag -------------------------------------------------------------

bool error_flag();
void set_error_flag();
void clear_error_flag();

// --- Location of the located form -------------------------------------------

// The current file name (empty: none, the located form then reads
// "Error: %s"), the current line and the current text (the settings line
// being read, or the text of the record being loaded).
void set_location(std::string_view file, unsigned line);
void set_location_line(unsigned line);
void set_current_text(std::string_view text);
void clear_location();  // no file, line 0, no text
const std::string& location_file();
unsigned location_line();

// A progress text ("Merging usage records") is on the console without its
// line end: the next message, or end_progress_line(), starts a new line.
void set_progress_line_open(bool open);
void end_progress_line();

// In the second pass the located form begins with a newline.
void set_second_pass(bool on);
bool second_pass();

// --- Output streams ---------------------------------------------------------

// Messages go to standard output (system-error form: standard error).
// Tests and the fuzz target may point them elsewhere; nullptr restores the
// standard streams.
void set_message_streams(std::FILE* out, std::FILE* err);
std::FILE* message_out();
std::FILE* message_err();

// --- Abnormal end -----------------------------------------------------------

// Each program installs the clean-up of its abnormal end: closing and
// deleting its temporary files, the second pass's closing messages and
// memory report. The hook runs once; a message issued from inside it that
// would end the run again only prints and returns to the hook, while a
// direct call of abnormal_end() from the hook exits at once.
using CleanupHook = void (*)();
void set_abnormal_end_hook(CleanupHook hook);

// Lets a driver that runs a phase inside its own process (a fuzz target, a
// test) regain control where the process would end: the abnormal end and
// the messages that exit at once call the hook with the exit status after
// their clean-up, instead of ending the process. The hook must not return
// (it throws or jumps back to its driver); the next abnormal end runs the
// clean-up hook again. nullptr (the default) restores the process exit.
using ExitHook = void (*)(int status);
void set_exit_hook(ExitHook hook);

// Flushes standard output, runs the program's hook, releases both pools,
// restores the default interrupt handling and exits with status 1.
[[noreturn]] void abnormal_end();

// --- Interrupt flag ---------------------------------------------------------

// Installs the Ctrl-C / Ctrl-Break handlers (they only set the flag).
void install_interrupt();
// Restores the default handling (before a child program is started).
void restore_interrupt();
bool interrupted();
void clear_interrupted();

}  // namespace skern

// Coded diagnostics: the catalogue, the printing forms, the error flag, the
// location of the located form, the abnormal end and the interrupt flag.
#include "skern/diagnostics.h"

#include <cstring>
#include <string>

#include "platform/error.h"
#include "platform/interrupt.h"
#include "platform/process.h"
#include "skern/pools.h"

namespace skern {
namespace {

constexpr MsgInfo kCatalogue[] = {
#define SKERN_MSG(id, form, outcome, prefix, text) \
  {Msg::id, #id, MsgForm::form, MsgOutcome::outcome, (prefix) != 0, text},
#include "skern/messages.def"
#undef SKERN_MSG
};
static_assert(sizeof(kCatalogue) / sizeof(kCatalogue[0]) == static_cast<size_t>(Msg::Count_));

constexpr const char kInternalPrefix[] = "INTERNAL ERROR - ";

// The state of the running program's diagnostics.
struct DiagState {
  bool error = false;
  std::string file;
  unsigned line = 0;
  std::string text;
  bool second_pass = false;
  std::FILE* out = nullptr;  // nullptr: stdout
  std::FILE* err = nullptr;  // nullptr: stderr
  CleanupHook hook = nullptr;
  ExitHook exit_hook = nullptr;
  bool ending = false;       // an abnormal end is under way
  bool progress_open = false;  // a progress text waits for its line end
};


DiagState& state() {
  static DiagState s;
  return s;
}

// Ends the process, or hands control to the exit hook of an in-process
// driver (which does not return).
[[noreturn]] void finish_process(int status) {
  DiagState& s = state();
  if (s.exit_hook) {
    s.ending = false;
    s.exit_hook(status);
  }
  plat::exit_process(status);
}

// Appends `v` in base 10 or 16.
void append_unsigned(std::string& out, std::uint64_t v, int base, bool upper) {
  char buf[24];
  int n = 0;
  const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  do {
    buf[n++] = digits[v % base];
    v /= base;
  } while (v != 0);
  while (n > 0) out.push_back(buf[--n]);
}

void append_signed(std::string& out, std::int64_t v) {
  if (v < 0) {
    out.push_back('-');
    append_unsigned(out, static_cast<std::uint64_t>(-(v + 1)) + 1, 10, false);
  } else {
    append_unsigned(out, static_cast<std::uint64_t>(v), 10, false);
  }
}

// Converts one numeric argument as the conversion asks: `h` cuts to 16
// bits, no modifier and `l` to 32 bits (long is 32 bits in these programs).
void append_number(std::string& out, std::int64_t v, char length, char conv) {
  bool is_signed = conv == 'd' || conv == 'i';
  std::uint64_t bits = static_cast<std::uint64_t>(v);
  if (length == 'h') {
    bits &= 0xFFFFu;
    if (is_signed) {
      append_signed(out, static_cast<std::int16_t>(static_cast<std::uint16_t>(bits)));
      return;
    }
  } else if (length != 'L') {
    bits &= 0xFFFFFFFFu;
    if (is_signed) {
      append_signed(out, static_cast<std::int32_t>(static_cast<std::uint32_t>(bits)));
      return;
    }
  } else if (is_signed) {
    append_signed(out, v);
    return;
  }
  if (conv == 'x' || conv == 'X')
    append_unsigned(out, bits, 16, conv == 'X');
  else
    append_unsigned(out, bits, 10, false);
}

std::FILE* out_stream() { return state().out ? state().out : stdout; }
std::FILE* err_stream() { return state().err ? state().err : stderr; }

void write(std::FILE* f, std::string_view s) {
  if (s.empty()) return;
  if (state().progress_open && s[0] != '\n') end_progress_line();
  state().progress_open = false;
  std::fwrite(s.data(), 1, s.size(), f);
}

// The formatted message, with "INTERNAL ERROR - " for the leading %s of
// messages that have one.
std::string compose(const MsgInfo& info, std::initializer_list<MsgArg> args) {
  if (!info.internal_prefix) return format_text(info.text, args);
  // The prefix takes the first %s; the caller's arguments fill the rest.
  std::string_view text = info.text;
  size_t at = text.find("%s");
  if (at == std::string_view::npos) return format_text(text, args);
  std::string head(text.substr(0, at));
  head += kInternalPrefix;
  return head + format_text(text.substr(at + 2), args);
}

void apply_outcome(const MsgInfo& info) {
  switch (info.outcome) {
    case MsgOutcome::ErrorFlag:
      set_error_flag();
      break;
    case MsgOutcome::AbnormalEnd:
      set_error_flag();
      // Inside the abnormal end's own clean-up the end is already under way.
      if (!state().ending) abnormal_end();
      break;
    case MsgOutcome::Exit1:
      std::fflush(out_stream());
      finish_process(1);
    case MsgOutcome::Warning:
    case MsgOutcome::Report:
      break;
  }
}

}  // namespace

const MsgInfo& msg_info(Msg id) {
  size_t i = static_cast<size_t>(id);
  if (i >= static_cast<size_t>(Msg::Count_)) i = 0;
  return kCatalogue[i];
}

std::string format_text(std::string_view fmt, std::initializer_list<MsgArg> args) {
  std::string out;
  out.reserve(fmt.size() + 32);
  const MsgArg* next = args.begin();
  for (size_t i = 0; i < fmt.size(); ++i) {
    char c = fmt[i];
    if (c != '%' || i + 1 >= fmt.size()) {
      out.push_back(c);
      continue;
    }
    size_t j = i + 1;
    if (fmt[j] == '%') {
      out.push_back('%');
      i = j;
      continue;
    }
    char length = 0;
    if (fmt[j] == 'h' || fmt[j] == 'l') {
      length = fmt[j++];
      if (length == 'l' && j < fmt.size() && fmt[j] == 'l') {
        length = 'L';
        ++j;
      }
    }
    if (j >= fmt.size()) {  // a lone modifier at the end: print it as it stands
      out.append(fmt.substr(i));
      break;
    }
    char conv = fmt[j];
    if (std::strchr("sdiuxX", conv) == nullptr) {
      out.append(fmt.substr(i, j - i + 1));
      i = j;
      continue;
    }
    i = j;
    if (next == args.end()) continue;  // missing argument: nothing printed
    const MsgArg& arg = *next++;
    if (conv == 's') {
      if (arg.is_text())
        out.append(arg.text());
      else
        append_signed(out, arg.number());
    } else {
      append_number(out, arg.is_text() ? 0 : arg.number(), length, conv);
    }
  }
  return out;
}

std::string format_message(Msg id, std::initializer_list<MsgArg> args) {
  return compose(msg_info(id), args);
}

void issue(Msg id, std::initializer_list<MsgArg> args) {
  const MsgInfo& info = msg_info(id);
  switch (info.form) {
    case MsgForm::Located:
      issue_located(compose(info, args));
      break;
    case MsgForm::Plain:
      write(out_stream(), compose(info, args));
      break;
    case MsgForm::SystemError:
      issue_system_error(compose(info, args));
      break;
    case MsgForm::OpenCreate: {
      // "U14:can't %s %s" takes the verb and the object; a third argument
      // is the name that accompanies a description.
      const MsgArg* a = args.begin();
      std::string_view verb, object, name;
      if (args.size() > 0 && a[0].is_text()) verb = a[0].text();
      if (args.size() > 1 && a[1].is_text()) object = a[1].text();
      if (args.size() > 2 && a[2].is_text()) name = a[2].text();
      issue_open_failure(verb, object, name);
      return;
    }
    case MsgForm::TextOnly:
      return;
  }
  apply_outcome(info);
}

void issue_open_failure(std::string_view verb, std::string_view object, std::string_view name) {
  std::string line = format_text(msg_info(Msg::U14).text, {verb, object});
  if (!name.empty()) {
    line += " (";
    line += name;
    line += ')';
  }
  line += '\n';
  write(out_stream(), line);
  set_error_flag();
}

void set_progress_line_open(bool open) { state().progress_open = open; }

void end_progress_line() {
  if (!state().progress_open) return;
  state().progress_open = false;
  std::fputc('\n', out_stream());
}

void issue_located(std::string_view message) {
  DiagState& s = state();
  std::string line;
  if (s.second_pass) line += '\n';
  if (!s.file.empty())
    line += format_text("%s at %hu: %s", {s.file, s.line, message});
  else
    line += format_text("Error: %s", {message});
  // The offending text, cut at its first control character.
  size_t n = 0;
  while (n < s.text.size() && static_cast<unsigned char>(s.text[n]) >= 32) ++n;
  if (n > 0) {
    line += "\n  ";
    line.append(s.text, 0, n);
  }
  line += '\n';
  write(out_stream(), line);
  set_error_flag();
}

void issue_system_error(std::string_view message) {
  // Take the system's text first: writing may change the last error.
  std::string reason = plat::last_error_text();
  std::string line(message);
  line += ": ";
  line += reason;
  line += '\n';
  std::fflush(out_stream());
  write(err_stream(), line);
}

bool error_flag() { return state().error; }
void set_error_flag() { state().error = true; }
void clear_error_flag() { state().error = false; }

void set_location(std::string_view file, unsigned line) {
  state().file.assign(file);
  state().line = line;
}
void set_location_line(unsigned line) { state().line = line; }
void set_current_text(std::string_view text) { state().text.assign(text); }
void clear_location() {
  state().file.clear();
  state().line = 0;
  state().text.clear();
}
const std::string& location_file() { return state().file; }
unsigned location_line() { return state().line; }

void set_second_pass(bool on) { state().second_pass = on; }
bool second_pass() { return state().second_pass; }

void set_message_streams(std::FILE* out, std::FILE* err) {
  state().out = out;
  state().err = err;
}
std::FILE* message_out() { return out_stream(); }
std::FILE* message_err() { return err_stream(); }

void set_abnormal_end_hook(CleanupHook hook) { state().hook = hook; }

void abnormal_end() {
  DiagState& s = state();
  std::fflush(stdout);
  std::fflush(out_stream());
  if (!s.ending) {
    s.ending = true;
    if (s.hook) s.hook();
  }
  std::fflush(stdout);
  release_pools();
  plat::remove_interrupt_handler();
  finish_process(1);
}

void set_exit_hook(ExitHook hook) { state().exit_hook = hook; }

void install_interrupt() { plat::install_interrupt_handler(); }
void restore_interrupt() { plat::remove_interrupt_handler(); }
bool interrupted() { return plat::interrupt_requested(); }
void clear_interrupted() { plat::clear_interrupt(); }

}  // namespace skern

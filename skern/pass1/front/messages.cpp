// The message layer: catalogue lookup, the enabled test, message layout and
// the fatal stop.
#include "messages.h"

#include <algorithm>
#include <cstdlib>

#include "platform/memory_use.h"

namespace skern1 {

namespace {

// The table is generated by including messages.def with SK_MSG defined to keep just the number and
// the text; the name argument is dropped here. The macro is undefined right after, so that another
// include of the list can give it a different meaning.
constexpr CatalogueEntry kCatalogue[] = {
#define SK_MSG(number, name, text) {number, text},
#include "messages.def"
#undef SK_MSG
};

// Rows must stay in ascending order of `first`, because message_range takes the last row that
// starts at or below the number. A row has no end of its own: it runs up to the next row's start,
// and the 2000 row takes everything from there on.
constexpr MessageRange kRanges[] = {
    {0, "Error", 0},       {100, "Error", 0},    {200, "Error", kRangeInternal},
    {300, "Error", kRangeFatal},                 {400, "Warning", 0},
    {700, "Info", 0},      {900, "Note", 0},     {1000, "Error", 0},
    {1200, "Error", kRangeInternal},             {1400, "Warning", 0},
    {1700, "Info", 0},     {1900, "Note", 0},    {2000, "#", kRangeLast | kRangeInternal},
};

// Texts indexed by number, built once from the catalogue.
struct TextIndex {
  // The empty braces set all pointers to null, which message_text relies on to recognise a number
  // that has no catalogue entry.
  std::array<const char*, kMessageBits> text{};
  TextIndex() {
    // Entries outside the array are skipped rather than written past its end. If a number occurred
    // twice, the later entry would win.
    for (const auto& e : kCatalogue)
      if (e.number >= 0 && e.number < kMessageBits) text[e.number] = e.text;
  }
};

// The index is built on the first call and kept for the rest of the run, so later lookups are
// plain array reads.
const TextIndex& text_index() {
  static const TextIndex index;
  return index;
}

constexpr std::string_view kInternalError = "Internal Error";

// The longest 64-bit value takes 20 characters with its sign, so the buffer cannot overflow. If
// snprintf failed, nothing would be appended.
void append_number(std::string& out, long long v) {
  char buf[32];
  int n = std::snprintf(buf, sizeof buf, "%lld", v);
  out.append(buf, n > 0 ? static_cast<std::size_t>(n) : 0);
}

}  // namespace

const CatalogueEntry* catalogue_begin() { return std::begin(kCatalogue); }
const CatalogueEntry* catalogue_end() { return std::end(kCatalogue); }

// Scans all rows and keeps the last one whose start is not above `n`. For 1250 the rows up to 1200
// match and 1400 does not, so the 1200 row is returned. A negative number falls back to the first
// row, so there is always a result.
const MessageRange& message_range(int n) {
  const MessageRange* r = &kRanges[0];
  for (const auto& range : kRanges)
    if (range.first <= n) r = &range;
  return *r;
}

std::string_view message_text(int n) {
  // The bounds are tested first because `n` indexes the text array below. Numbers in internal
  // ranges, such as 250, give the generic text even when the catalogue holds an entry for them.
  if (n < 0 || n >= kMessageBits || (message_range(n).flags & kRangeInternal)) return kInternalError;
  const char* t = text_index().text[n];
  return t ? std::string_view(t) : kInternalError;
}

std::string_view message_category(int n) { return message_range(n).category; }

bool MessageSet::empty() const {
  return std::all_of(bits.begin(), bits.end(), [](std::uint8_t b) { return b == 0; });
}

// Glob matching with '?' and '*'; `one` tells which characters '?' and '*'
// may stand for.
template <typename Pred>
static bool glob_match(std::string_view p, std::string_view s, Pred one) {
  // `star` remembers the latest '*' and `mark` the position in `s` where its match currently ends.
  // On a mismatch the loop goes back there and lets the star take one more character. Going back
  // to the latest star alone is enough, so there is no recursion.
  std::size_t pi = 0, si = 0, star = std::string_view::npos, mark = 0;
  while (si < s.size()) {
    if (pi < p.size() && p[pi] == '*') {
      star = pi++;
      mark = si;
    } else if (pi < p.size() && (p[pi] == s[si] ? true : (p[pi] == '?' && one(s[si])))) {
      ++pi;
      ++si;
    } else if (star != std::string_view::npos && one(s[mark])) {
      pi = star + 1;
      si = ++mark;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  return pi == p.size();
}

bool number_pattern_matches(std::string_view pattern, int n) {
  char buf[16];
  int len = std::snprintf(buf, sizeof buf, "%d", n);
  return glob_match(pattern, std::string_view(buf, len > 0 ? len : 0),
                    [](char c) { return c >= '0' && c <= '9'; });
}

bool name_pattern_matches(std::string_view pattern, std::string_view name) {
  return glob_match(pattern, name, [](char) { return true; });
}

// ---------------------------------------------------------------- channels

void Channel::write(std::string_view s) const {
  // A capture string takes precedence over the file, so setting `text` diverts the output
  // completely. With neither set, the text is dropped silently.
  if (text) text->append(s);
  else if (file && !s.empty()) std::fwrite(s.data(), 1, s.size(), file);
}

void Channel::flush() const {
  if (file) std::fflush(file);
}

// The special kinds yield fixed texts, and these are what the symbol name patterns in enabled_for
// are matched against. A pattern such as "(untagged)" can therefore select symbols without a name
// of their own.
std::string_view MessageSymbol::printed_name() const {
  switch (kind) {
    case Name::Null: return "(null)";
    case Name::Untagged: return "(untagged)";
    case Name::Unknown: return "unknown-name";
    case Name::Named: break;
  }
  return name;
}

void fill_message_text(std::string& out, std::string_view text, MsgArgs args) {
  out.clear();
  auto arg = args.begin();
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c != '%' || i + 1 >= text.size()) {
      out.push_back(c);
      continue;
    }
    char code = text[i + 1];
    // A '%' that starts no known code, or that comes after the arguments have run out, is copied
    // as it stands and uses up no argument. Scanning resumes at the character after it, so the
    // code letter is copied too.
    if ((code != 's' && code != 'd' && code != 'c' && code != 'x') || arg == args.end()) {
      out.push_back(c);
      continue;
    }
    // The kind of the argument is tested before the code, so a string is inserted whole even for
    // %d or %c. Inserted text is not scanned again, and a '%' in a symbol name stays literal.
    const MsgArg& a = *arg++;
    ++i;
    if (a.kind == MsgArg::Kind::Str) {
      out.append(a.s);
    } else if (code == 'c') {
      out.push_back(static_cast<char>(a.i));
    } else if (code == 'x') {
      char buf[32];
      int n = std::snprintf(buf, sizeof buf, "%llx", static_cast<unsigned long long>(a.i));
      out.append(buf, n > 0 ? static_cast<std::size_t>(n) : 0);
    } else {
      append_number(out, a.i);
    }
  }
}

// ------------------------------------------------------------ message layer

MessageLayer::MessageLayer() {
  out.file = stdout;
  err.file = stderr;
  // The stop is a replaceable hook, but a replacement must not return: fatal_stop aborts if it
  // does.
  terminate = [](int status) { std::exit(status); };
  memory_in_use = [] { return static_cast<long>(plat::memory_in_use()); };
  text_.reserve(256);
  line_.reserve(512);
  out_.reserve(512);
}

// Closes the files that -os, -oe and -ov opened.
MessageLayer::~MessageLayer() {
  // Only channels marked as owned are closed, so a stream that was merely borrowed, such as the
  // stdout and stderr set in the constructor, stays open.
  for (Channel* c : {&out, &err, &log})
    if (c->owned && c->file) std::fclose(c->file);
}

// Sets on a stack add up: enabled() looks through every level, so a pushed set can suppress
// further messages but cannot bring back one that a lower level suppresses.
void MessageLayer::push_temporary(TempStack which, const MessageSet& set) {
  temp[static_cast<int>(which)].push_back(set);
}

void MessageLayer::pop_temporary(TempStack which) {
  auto& stack = temp[static_cast<int>(which)];
  if (!stack.empty()) stack.pop_back();  // the bottom guard: popping an empty stack does nothing
}

void MessageLayer::begin_module() {
  // Saves the option state that end_module puts back, so that suppressions and warning levels
  // changed inside a module do not carry over to the next. A second call without end_module
  // between would overwrite the saved state with the changed one.
  module_keep_ = {main, library, elibsym, elibsym_exists, esym, emacro, efunc,
                  saved, warning_level, library_warning_level};
  in_module_ = true;
  reset_location();
}

void MessageLayer::end_module() {
  // Without a matching begin_module the saved state is empty, and restoring it would wipe the
  // current options. The line set and the temporary stacks are cleared in either case.
  if (in_module_) {
    main = module_keep_.main;
    library = module_keep_.library;
    elibsym = module_keep_.elibsym;
    elibsym_exists = module_keep_.elibsym_exists;
    esym = std::move(module_keep_.esym);
    emacro = std::move(module_keep_.emacro);
    efunc = std::move(module_keep_.efunc);
    saved = std::move(module_keep_.saved);
    warning_level = module_keep_.warning_level;
    library_warning_level = module_keep_.library_warning_level;
    module_keep_ = {};
  }
  in_module_ = false;
  restore_pending = false;
  clear_line_set();
  for (auto& stack : temp) stack.clear();
}

void MessageLayer::clear_line_set() {
  // The fill is skipped when the set is not active, so code that sets bits in `line` must also set
  // `line_active`; otherwise the bits are neither tested by enabled() nor cleared here.
  if (line_active) line.fill(false);
  line_active = false;
}

// The messages a warning level step adds or removes: level 1 errors,
// 2 warnings, 3 informational messages, 4 notes (C and C++ ranges).
static void category_bits(MessageSet& set, int level, bool suppress) {
  // Rows are indexed by level and columns by half, C first and C++ second; row 0 is filler. Level
  // 2 covers 400 to 699 and 1400 to 1699, with the end numbers excluded.
  static const int kFirst[5][2] = {{0, 0}, {0, 1000}, {400, 1400}, {700, 1700}, {900, 1900}};
  static const int kEnd[5][2] = {{0, 0}, {400, 1400}, {700, 1700}, {900, 1900}, {1000, 2000}};
  for (int half = 0; half < 2; ++half)
    for (int n = kFirst[level][half]; n < kEnd[level][half]; ++n) set.assign(n, suppress);
}

void MessageLayer::apply_warning_level(MessageSet& set, int& level, int target) {
  // The clamp keeps the level within the rows of the range tables. Each step then touches just one
  // category: going from 3 to 1 suppresses level 3, then level 2, and leaves the bits of levels 1
  // and 4 as they were.
  target = std::clamp(target, 0, 4);
  while (level < target) category_bits(set, ++level, false);
  while (level > target) category_bits(set, level--, true);
}

// The result points into `emacro`, so it must not be kept across a change of that list, such as
// the restore in end_module.
std::vector<const NamedSuppression*> MessageLayer::emacro_entries(std::string_view macro) const {
  std::vector<const NamedSuppression*> found;
  for (const auto& e : emacro)
    if (name_pattern_matches(e.pattern, macro)) found.push_back(&e);
  return found;
}

// A message is shown only if no set suppresses it; the order of the tests affects speed, not the
// result. The name patterns come last because they cost most, and the number is tested before the
// pattern for the same reason.
bool MessageLayer::enabled(int n) const {
  if (main.test(n)) return false;
  // The library set applies only while the position is in library code or `library_flag` is set.
  if ((source->in_library || library_flag) && library.test(n)) return false;
  if (line_active && line.test(n)) return false;
  for (const auto& stack : temp)
    for (auto it = stack.rbegin(); it != stack.rend(); ++it)
      if (it->test(n)) return false;
  if (!efunc.empty() && !current_function.empty())
    for (const auto& e : efunc)
      if (e.numbers.test(n) && name_pattern_matches(e.pattern, current_function)) return false;
  return true;
}

bool MessageLayer::enabled_for(int n, const MessageSymbol* sym) const {
  if (!enabled(n)) return false;
  if (elibsym_exists && sym && sym->in_library && elibsym.test(n)) return false;
  if (esym.empty()) return true;
  // Without a symbol the patterns are matched against "(null)", so a pattern of "*" also
  // suppresses messages that have no symbol.
  std::string_view name = sym ? sym->printed_name() : std::string_view("(null)");
  for (const auto& e : esym) {
    if (!e.numbers.test(n)) continue;
    if (e.kind == NamedSuppression::Kind::File) {
      // A file pattern may match either the name as written or the name in `file`, and it is
      // compared with the current position, not with the file of the symbol.
      if (!source->file.empty() && (name_pattern_matches(e.pattern, source->file_as_written) ||
                                    name_pattern_matches(e.pattern, source->file)))
        return false;
    } else if (name_pattern_matches(e.pattern, name)) {
      return false;
    }
  }
  return true;
}

void MessageLayer::issue(OrdinaryMsg n, MsgArgs args) {
  if (!enabled(n.number)) return;
  fill_message_text(text_, message_text(n.number), args);
  show(n.number, text_, nullptr);
}

void MessageLayer::issue_about(OrdinaryMsg n, const MessageSymbol& sym, MsgArgs args) {
  if (!enabled_for(n.number, &sym)) return;
  fill_message_text(text_, message_text(n.number), args);
  show(n.number, text_, &sym);
}

// There is no enabled() test here: a fatal message is shown and ends the run whatever the options
// suppress.
void MessageLayer::fatal(FatalMsg n, MsgArgs args) {
  fill_message_text(text_, message_text(n.number), args);
  show(n.number, text_, nullptr);
  fatal_stop(n.number, text_);
}

void MessageLayer::issue_or_stop(StoppingMsg n, MsgArgs args) {
  // Suppressing the message also suppresses the stop, and processing goes on.
  if (!enabled(n.number)) return;
  fill_message_text(text_, message_text(n.number), args);
  show(n.number, text_, nullptr);
  if (n.number != static_cast<int>(Msg::ErrorDirective) || fatal_309) fatal_stop(n.number, text_);
}

// The status is capped at 255 because many systems keep only the low 8 bits, where a count of 256
// would look like success. With `zero` set the result is always 0.
int MessageLayer::exit_status() const { return zero ? 0 : std::min(counter, 255); }
// One is added so that a fatal end gives a nonzero status even if the counter is still 0: three
// counted messages give 4.
int MessageLayer::fatal_status() const { return zero ? 0 : std::min(counter + 1, 255); }

void MessageLayer::reset_location() {
  prev_file_.clear();
  prev_line_ = -1;
  // Forces the next message to show its source line, even if it falls on the same line as the last
  // one.
  new_context_ = true;
}

void MessageLayer::set_wrap_up(WrapUpContext c, std::string_view name) {
  // Only remembers the context. show() writes the header before the next message and then clears
  // it, so a context that produces no messages leaves no header.
  context = c;
  context_name.assign(name);
}

// Writes `text` on the message channel, breaking before a word that would
// pass the width and indenting the continuation.
void MessageLayer::write_wrapped(std::string_view text) {
  if (width <= 0) {
    out.write(text);
    return;
  }
  out_.clear();
  int col = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '\n') {
      out_.push_back('\n');
      col = 0;
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && text[end] != ' ' && text[end] != '\n') ++end;
    if (end == i) {  // a blank
      out_.push_back(' ');
      ++col;
      ++i;
      continue;
    }
    int len = static_cast<int>(end - i);
    // With width 20 and indent 4, a 6-character word at column 15 would reach 21 and moves to a
    // new line, ending at column 10. The first test prevents a break at the indent itself, so a
    // word longer than the width is written whole instead of causing empty lines.
    if (col > indent && col + len > width) {
      while (!out_.empty() && out_.back() == ' ') out_.pop_back();
      out_.push_back('\n');
      out_.append(static_cast<std::size_t>(std::max(indent, 0)), ' ');
      col = std::max(indent, 0);
    }
    out_.append(text.substr(i, end - i));
    col += len;
    i = end;
  }
  out.write(out_);
}

// Expands a message format string.
void MessageLayer::expand_format(std::string& o, std::string_view fmt, int n,
                                 std::string_view text, std::string_view file, long line) {
  bool skipping = false;  // inside %( ... %) without a file name
  for (std::size_t i = 0; i < fmt.size(); ++i) {
    char c = fmt[i];
    if (c == '%' && i + 1 < fmt.size()) {
      char code = fmt[++i];
      // Capital letters mean the same as small ones except 'C', which prints the column plus one
      // where 'c' prints it unchanged.
      char lower = (code >= 'A' && code <= 'Z' && code != 'C') ? char(code - 'A' + 'a') : code;
      if (lower == '(') {
        skipping = file.empty();
        continue;
      }
      if (lower == ')') {
        skipping = false;
        continue;
      }
      if (skipping) continue;
      switch (lower) {
        case 'f': case 'a': o.append(file); break;
        case 'l': if (line > 0) append_number(o, line); break;
        case 'c': append_number(o, source->column); break;
        case 'C': append_number(o, source->column + 1); break;
        case 'n': append_number(o, n); break;
        case 't': o.append(message_category(n)); break;
        case 'm':
          // Colons are replaced only in the message text, not in the file name or the format, so
          // tools that split the output at colons can still find the fields.
          for (char t : text) o.push_back(t == ':' ? colon : t);
          break;
        // An unknown code is copied with its '%' and in its original case.
        default: o.push_back('%'); o.push_back(code); break;
      }
      continue;
    }
    if (skipping) continue;
    if (c == '\\' && i + 1 < fmt.size()) {
      char e = fmt[++i];
      switch (e) {
        case 'n': o.push_back('\n'); break;
        case 't': o.push_back('\t'); break;
        case 's': o.push_back(' '); break;
        case 'a': o.push_back('\a'); break;
        case 'q': o.push_back('"'); break;
        case '\\': o.push_back('\\'); break;
        default: o.push_back('\\'); o.push_back(e); break;
      }
      continue;
    }
    o.push_back(c);
  }
}

// Builds its output in `line_` and `out_` and leaves `text_` alone, because `text` is usually a
// view of that buffer and is still needed for the sink and by fatal_stop.
void MessageLayer::show(int n, std::string_view text, const MessageSymbol* sym) {
  // The pending wrap-up context header.
  if (context != WrapUpContext::None) {
    line_.assign("\n");
    // Every context except the global one is indented one level further, at four blanks a level: a
    // module at depth 1 gets eight.
    int levels = context_depth + (context == WrapUpContext::Global ? 0 : 1);
    line_.append(static_cast<std::size_t>(4 * std::max(levels, 0)), ' ');
    line_.append("--- ");
    if (context == WrapUpContext::TemplateFunction) {
      line_.append("Compiling template function: ").append(context_name).append("\n");
    } else if (context == WrapUpContext::Module) {
      line_.append("Wrap-up for Module: ").append(context_name).append("\n\n");
    } else {
      line_.append("Global Wrap-up\n\n");
    }
    out.write(line_);
    context = WrapUpContext::None;
    new_context_ = true;
  }

  if (zero_limit > 0) {
    // Brings C++ numbers down to their C counterparts, so one limit serves both: with a limit of
    // 400, message 1036 counts as 36 and raises the counter, while 1401 becomes 401 and does not.
    int reduced = n;
    while (reduced > 1000) reduced -= 1000;
    if (reduced < zero_limit) ++counter;
  } else {
    ++counter;
  }

  // The location: the parse position; without one, under -hf or -hF, the
  // symbol's location or "location unknown". A position in a file but on
  // no line of it (the include of -header, read before the module's first
  // line) is no location: a file name without its line names no place.
  const SourcePosition& pos = *source;
  bool here = !pos.file.empty() && pos.line > 0;
  std::string_view file = here ? std::string_view(pos.file) : std::string_view();
  long line = here ? pos.line : 0;
  if (!here && (more_file || always_file)) {
    if (sym && !sym->file.empty()) {
      file = sym->file;
      line = sym->line;
    } else {
      file = "location unknown";
      line = 0;
    }
  }

  // The source line (and the indicator under the position's column) when
  // the reader is on a line.
  if (height > 1 && here) {
    // Several messages on one line show the source line once, unless an option asks for it each
    // time or a new context has begun.
    bool moved = always_file || repeat_line || new_context_ || prev_file_ != pos.file ||
                 prev_line_ != pos.line;
    if (moved) {
      if (height == 4) {
        line_.clear();
        expand_format(line_, format_heading, n, text, file, line);
        out.write(line_);
      }
      bool indicator_line = height >= 3 && pos.column <= 256;
      auto write_indicator = [&] {
        // As many blanks as the column number put the indicator under that column, counted from 0.
        // The largest column that gets an indicator line is 256.
        line_.assign(static_cast<std::size_t>(std::max(pos.column, 0)), ' ');
        line_.append(indicator).push_back('\n');
        out.write(line_);
      };
      if (indicator_line && indicator_above) write_indicator();
      line_.assign(pos.source_line);
      if (height == 2 && pos.in_macro) line_.append(macro_indicator);
      line_.push_back('\n');
      out.write(line_);
      if (indicator_line && !indicator_above) write_indicator();
    }
    prev_file_ = pos.file;
    prev_line_ = pos.line;
    new_context_ = false;
  }

  line_.clear();
  expand_format(line_, height < 4 ? format_normal : format_message4, n, text, file, line);
  line_.push_back('\n');
  write_wrapped(line_);
  if (flush_each) out.flush();

  // The sink receives the filled-in text alone, without location, wrapping or colon replacement.
  if (sink) sink->message_record(n, text);
  if (blank_after) out.write("\n");
}

void MessageLayer::fatal_stop(int n, std::string_view text) {
  if (log.active()) {
    line_.assign("ERROR ");
    append_number(line_, n);
    line_.push_back(' ');
    line_.append(text).push_back('\n');
    log.write(line_);
    log.flush();
  }
  // Output is flushed and the sink closed before `terminate`, since a replacement hook might not
  // flush the streams itself.
  out.flush();
  err.flush();
  if (sink) sink->close_for_fatal();
  if (terminate) terminate(fatal_status());
  std::abort();  // `terminate` returned, which it must not do
}

// ----------------------------------------------------------- internal texts

void MessageLayer::dollar_format(std::string& o, std::string_view fmt, MsgArgs args) {
  o.clear();
  auto arg = args.begin();
  for (std::size_t i = 0; i < fmt.size(); ++i) {
    if (fmt[i] != '$' || i + 1 >= fmt.size()) {
      o.push_back(fmt[i]);
      continue;
    }
    char code = fmt[++i];
    // A missing argument acts as an empty string: $s writes nothing and the numeric codes write 0.
    // Each code takes one argument, even an unknown one.
    MsgArg a = arg != args.end() ? *arg++ : MsgArg("");
    long long v = a.kind == MsgArg::Kind::Int ? a.i : 0;
    switch (code) {
      case 's':
        if (a.kind == MsgArg::Kind::Str) o.append(a.s);
        else append_number(o, a.i);
        break;
      case 'i': append_number(o, static_cast<int>(v)); break;
      // The casts cut the value to the width of the code: 70000 prints as 4464 under $h, and 300
      // prints as 44 under $t.
      case 'h': append_number(o, static_cast<short>(v)); break;
      case 'l': append_number(o, static_cast<long>(v)); break;
      case 'c': o.push_back(static_cast<char>(v)); break;
      case 't': append_number(o, static_cast<unsigned char>(v)); break;
      case 'T': append_number(o, static_cast<unsigned short>(v)); break;
      default: {
        std::string keep = o;  // issuing reuses the layer's buffers, not `o`
        issue(Msg::BadDollarCode);
        o = std::move(keep);
        break;
      }
    }
  }
}

void MessageLayer::write_verbose(std::string_view s) {
  out.write(s);
  if (verbosity_stderr) err.write(s);
  if (flush_each) {
    out.flush();
    if (verbosity_stderr) err.flush();
  }
}

void MessageLayer::verbosity_line(std::string_view text) {
  std::string s(text);
  if (verbosity & kVerbMemory) {
    s.append(", consumed ");
    append_number(s, memory_in_use ? memory_in_use() : 0);
    s.append(" bytes");
  }
  s.push_back('\n');
  write_verbose(s);
}

static void append_file_number(std::string& s, unsigned verbosity, int file_number) {
  if (verbosity & kVerbFileNumbers) {
    char buf[24];
    // Pads to three digits without cutting: 7 gives "#007 " and 1234 gives "#1234 ".
    int n = std::snprintf(buf, sizeof buf, "#%03d ", file_number);
    s.append(buf, n > 0 ? static_cast<std::size_t>(n) : 0);
  }
}

void MessageLayer::verbose_module(std::string_view file, int file_number) {
  if ((verbosity & kVerbLevelMask) == 0) return;
  std::string s = "Module:  ";
  append_file_number(s, verbosity, file_number);
  s.append(file);
  verbosity_line(s);
}

void MessageLayer::verbose_indirect(std::string_view file) {
  if (!(verbosity & kVerbIndirect)) return;
  verbosity_line(std::string("=== Indirect: ").append(file));
}

void MessageLayer::verbose_include(int kind, std::string_view file, int file_number, bool lib,
                                   bool hdr) {
  unsigned level = verbosity & kVerbLevelMask;
  if (level != kVerbHeaders && level != kVerbLines) return;
  if (kind == 1 && verbosity_interval <= 0) return;  // "Resuming" only with a line interval
  std::string s = kind == 2 ? "#line" : kind == 1 ? "Resuming" : "Including";
  s.append(" file ");
  append_file_number(s, verbosity, file_number);
  s.append(file);
  if (lib) s.append(" (library)");
  else if (hdr) s.append(" (hdr)");
  verbosity_line(s);
}

void MessageLayer::verbose_line_number(long line_no) {
  if ((verbosity & kVerbLevelMask) != kVerbLines || verbosity_interval <= 0) return;
  if (line_no % verbosity_interval != 0) return;
  std::string s = "Line no. ";
  append_number(s, line_no);
  verbosity_line(s);
}

void MessageLayer::verbose_option(std::string_view option) {
  if (!(verbosity & kVerbOptions)) return;
  std::string s, part;
  if (module_active) {
    std::string no;
    append_number(no, source->line);
    dollar_format(part, "Line $s: ", {no});
    s.append(part);
  }
  dollar_format(part, "Option: $s\n", {option});
  s.append(part);
  // The text already ends in a newline and goes straight to write_verbose, so option lines do not
  // get the memory figure that verbosity_line adds.
  write_verbose(s);
}

// Prints one node's children, each parent before its own children.
static void hierarchy_children(std::string& o, const StrongTypeTree& tree, std::size_t node,
                               std::string& prefix, const char ch[4], int depth) {
  const auto& kids = tree.nodes[node].children;
  // The depth limit ends the recursion if child links form a loop.
  if (kids.empty() || depth > 256) return;
  o.append(prefix).append("  ").push_back(ch[0]);
  o.push_back('\n');
  for (std::size_t k = 0; k < kids.size(); ++k) {
    std::size_t child = kids[k];
    if (child >= tree.nodes.size()) continue;
    bool last = k + 1 == kids.size();
    o.append(prefix).append("  ");
    // The entries of `ch` are the vertical bar, the corner for the last child, the horizontal
    // stroke and the branch for the other children.
    o.push_back(last ? ch[1] : ch[3]);
    o.push_back(ch[2]);
    o.push_back(' ');
    o.append(tree.nodes[child].name).push_back('\n');
    std::size_t keep = prefix.size();
    // Both forms add three characters, so columns line up. Below a last child there are blanks, as
    // no sibling follows; otherwise the bar continues down to the next one. The shared prefix is
    // cut back after the recursion for the next sibling.
    if (last) prefix.append("   ");
    else prefix.append("  ").push_back(ch[0]);
    hierarchy_children(o, tree, child, prefix, ch, depth + 1);
    prefix.resize(keep);
  }
}

void MessageLayer::print_hierarchy(const StrongTypeTree& tree) {
  const char plain[4] = {'|', '+', '-', '|'};
  const char graphic[4] = {char(179), char(192), char(196), char(195)};
  const char* ch = graphic_hierarchy ? graphic : plain;
  std::string o, prefix;
  for (std::size_t root : tree.roots) {
    // Indices outside the node list are skipped, here and for children, so a bad link loses only
    // its own branch.
    if (root >= tree.nodes.size()) continue;
    o.append(tree.nodes[root].name).push_back('\n');
    hierarchy_children(o, tree, root, prefix, ch, 0);
  }
  write_verbose(o);
}

}  // namespace skern1

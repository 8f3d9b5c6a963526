// The option-source stack, the word splitter and the handling of one word.
#include "option_reader.h"

#include <algorithm>
#include <cctype>

#include "platform/console.h"
#include "platform/dir.h"
#include "platform/env.h"
#include "platform/file.h"
#include "platform/paths.h"

namespace skern1 {

namespace {

// Environment words may name variables whose values name variables again.
// Expansion stops at a depth of 8, and after 256 expansions that stem from
// one word of a file or the command line, so that a value that refers to
// itself (even several times) cannot make reading endless.
constexpr int kMaxExpansionLevel = 8;
constexpr int kExpansionBudget = 256;
// Slots added when the source stack is full. push_text and push_file both grow it by this step
// before they append, instead of leaving the growth to the vector.
constexpr std::size_t kStackStep = 40;

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string lower(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return r;
}

// The extension of a file name, with its dot, lower case ("" when none).
std::string extension_of(std::string_view name) {
  std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return "";
  // A separator after the last dot means that the dot belongs to a directory: `v1.2/main` has no
  // extension, while `v1/main.C` gives `.c`.
  for (std::size_t i = dot + 1; i < name.size(); ++i)
    if (plat::is_directory_end(name[i])) return "";
  return lower(name.substr(dot));
}

}  // namespace

// Skips a comment in a file source starting at `/*` or `//`; the position is
// left after it.
static void skip_comment(OptionSource& s, MessageLayer& messages) {
  // The caller has checked that a second character exists. A line comment stops in front of its
  // newline, so that the caller's loop counts the line and sees the newline as a blank.
  if (s.text[s.pos + 1] == '/') {
    while (s.pos < s.text.size() && s.text[s.pos] != '\n') ++s.pos;
    return;
  }
  long start_line = s.line;
  s.pos += 2;
  while (s.pos < s.text.size()) {
    char c = s.text[s.pos];
    if (c == '*' && s.pos + 1 < s.text.size() && s.text[s.pos + 1] == '/') {
      s.pos += 2;
      return;
    }
    if (c == '/' && s.pos + 1 < s.text.size() && s.text[s.pos + 1] == '*') {
      messages.issue(Msg::CommentWithinComment);
      s.pos += 2;
      continue;
    }
    if (c == '\n') ++s.line;
    ++s.pos;
  }
  std::string where = s.name + " line " + std::to_string(start_line);
  messages.issue(Msg::UnclosedComment, {where});
}

// The blank or comment that ends a word stays unread, so a newline there is counted by the next
// call. The result can be true with an empty word, as for `""`; handle_word ignores such a word.
bool split_next_word(OptionSource& s, std::string& word, MessageLayer& messages) {
  word.clear();
  auto at_comment = [&] {
    return s.file && s.text[s.pos] == '/' && s.pos + 1 < s.text.size() &&
           (s.text[s.pos + 1] == '/' || s.text[s.pos + 1] == '*');
  };
  // Leading blanks and comments.
  while (s.pos < s.text.size()) {
    char c = s.text[s.pos];
    if (c == '\n') ++s.line;
    if (is_blank(c) || (s.file && c == '\x1a')) {
      ++s.pos;
    } else if (at_comment()) {
      skip_comment(s, messages);
    } else {
      break;
    }
  }
  if (s.pos >= s.text.size()) return false;
  bool quoted = false, after_equals = false;
  int depth = 0;
  // Characters beyond kMaxWord are dropped but still consumed, so the tail of a long word does not
  // come back as a word of its own.
  auto keep = [&](char c) {
    if (word.size() < kMaxWord) word.push_back(c);
  };
  while (s.pos < s.text.size()) {
    char c = s.text[s.pos];
    if (s.file && (c == '\r' || c == '\x1a')) {
      ++s.pos;
      continue;
    }
    if (!quoted && at_comment()) {  // a comment counts as one blank
      if (depth == 0) break;
      skip_comment(s, messages);
      keep(' ');
      continue;
    }
    // Quotes protect blanks. Before an '=' they are dropped, so `-i"a b"` yields `-ia b`; after it
    // they stay in the word as part of the value.
    if (c == '"') {
      quoted = !quoted;
      if (after_equals) keep(c);
      ++s.pos;
      continue;
    }
    if (!quoted && is_blank(c) && depth == 0) break;
    if (c == '\n') ++s.line;
    if (!quoted) {
      if (c == '(') ++depth;
      else if (c == ')' && depth > 0) --depth;
    }
    if (c == '=') after_equals = true;
    keep(c);
    ++s.pos;
  }
  return true;
}

std::optional<std::string> expand_environment(
    std::string_view word,
    const std::function<std::optional<std::string>(const std::string&)>& lookup) {
  if (word.find('%') == std::string_view::npos) return std::nullopt;
  std::string out;
  bool any = false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (word[i] != '%') {
      out.push_back(word[i]);
      continue;
    }
    std::size_t close = word.find('%', i + 1);
    // An unpaired '%' or an empty `%%` gives up the whole expansion, so the caller keeps the word
    // as written and no half-expanded text is returned.
    if (close == std::string_view::npos || close == i + 1) return std::nullopt;
    std::string name(word.substr(i + 1, close - i - 1));
    std::optional<std::string> value = lookup ? lookup(name) : plat::get_env(name);
    if (!value) return std::nullopt;
    out.append(*value);
    any = true;
    i = close;
  }
  if (!any) return std::nullopt;
  if (out.size() > kMaxWord) out.resize(kMaxWord);
  return out;
}

// `"a.c"note"` yields the name `a.c` and the annotation `note`. Without a quote after the name the
// annotation stays empty.
FileWord parse_file_word(std::string_view w) {
  FileWord f;
  std::size_t i = 0;
  while (i < w.size() && w[i] == '"') ++i;
  std::size_t end = w.find('"', i);
  f.name = std::string(w.substr(i, end == std::string_view::npos ? w.size() - i : end - i));
  if (end != std::string_view::npos) {
    std::size_t close = w.find('"', end + 1);
    f.annotation = std::string(w.substr(end + 1, close == std::string_view::npos
                                                      ? std::string_view::npos
                                                      : close - end - 1));
  }
  // The parentheses go before the cut at '[': `(a.c[1])` becomes `a.c[1]` and then `a.c`. In the
  // other order the cut would take the closing parenthesis and leave the opening one in the name.
  if (f.name.size() >= 2 && f.name.front() == '(' && f.name.back() == ')')
    f.name = f.name.substr(1, f.name.size() - 2);
  std::size_t bracket = f.name.find('[');
  if (bracket != std::string::npos) f.name.resize(bracket);
  f.name = plat::normalize_path(f.name);
  return f;
}

OptionReader::OptionReader(OptionProcessor& p, std::vector<std::string> command_line)
    : processor(p), command_line_(std::move(command_line)) {
  stack_.reserve(kStackStep);
}

// The newest source is read first, and the one below it resumes at its own position afterwards.
// `settings.source_depth` mirrors the stack size and has to be updated at each push and pop.
void OptionReader::push_text(std::string text, int expansion_level) {
  if (stack_.size() == stack_.capacity()) stack_.reserve(stack_.size() + kStackStep);
  OptionSource s;
  s.text = std::move(text);
  s.expansion_level = expansion_level;
  stack_.push_back(std::move(s));
  processor.settings.source_depth = depth();
}

// An indirect file's bytes; nothing when it does not open.
static std::optional<std::string> read_whole_file(const std::string& name) {
  std::FILE* f = plat::open_file(name, plat::OpenMode::ReadBinary);
  if (!f) return std::nullopt;
  std::string text;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  std::fclose(f);
  return text;
}

bool OptionReader::push_file(const std::string& name) {
  MessageLayer& m = processor.messages;
  // Names are compared as written. A name is recorded before the file's words are read, so a file
  // that names itself is refused instead of looping.
  if (std::find(used_indirect.begin(), used_indirect.end(), name) != used_indirect.end()) {
    m.issue_or_stop(Msg::PreviouslyUsedLntFile, {name});
    return false;
  }
  std::optional<std::string> read = world.read_file ? world.read_file(name) : read_whole_file(name);
  // The next line takes the text out of `read`, so this relies on fatal() not returning.
  if (!read) m.fatal(Msg::CantOpenIndirectFile, {name});
  std::string text = std::move(*read);
  used_indirect.push_back(name);
  if (stack_.size() == stack_.capacity()) stack_.reserve(stack_.size() + kStackStep);
  OptionSource s;
  s.text = std::move(text);
  s.name = name;
  s.file = true;
  stack_.push_back(std::move(s));
  processor.settings.source_depth = depth();
  m.verbose_indirect(name);
  return true;
}

// A command-line argument is taken only when the stack is empty, so an option file named on the
// command line is read to its end before the next argument. Arguments are not split at blanks, but
// the text of an expansion is, because it is pushed as a source.
bool OptionReader::next_word(std::string& word) {
  for (;;) {
    int level = 0;
    bool got = false;
    while (!stack_.empty()) {
      if (split_next_word(stack_.back(), word, processor.messages)) {
        level = stack_.back().expansion_level;
        got = true;
        break;
      }
      stack_.pop_back();
      processor.settings.source_depth = depth();
    }
    if (!got) {
      if (!command_line_open || next_arg_ >= command_line_.size()) return false;
      const std::string& arg = command_line_[next_arg_++];
      // The driver's -qview word is kept whole (see unquote_option).
      bool keep = arg.compare(0, 6, "-qview") == 0;
      word = arg.size() > kMaxWord && !keep ? arg.substr(0, kMaxWord) : arg;
    }
    // Words that come out of an expansion have a level above 0 and share what is left of the
    // budget. A value that names itself three times could reach 1+3+9+...+2187 = 3280 expansions
    // by depth alone; the budget ends it at 256. After that, words are returned with their '%'
    // signs.
    if (level == 0) expansion_budget_ = kExpansionBudget;
    if (level < kMaxExpansionLevel && expansion_budget_ > 0) {
      if (auto expanded = expand_environment(word, world.environment)) {
        --expansion_budget_;
        push_text(std::move(*expanded), level + 1);
        continue;
      }
    }
    return true;
  }
}

bool OptionReader::is_indirect_name(std::string_view name) const {
  std::string ext = extension_of(name);
  if (ext == ".lnt" || ext == ".tmp") return true;
  const auto& l = processor.settings.lnt_extensions;
  return std::any_of(l.begin(), l.end(), [&](const std::string& e) { return lower(e) == ext; });
}

// A nonzero mode means that the option, under split, needs the next word. That word may come from
// another source, even from the command line. When nothing is left, the half option is reported.
void OptionReader::handle_option(const std::string& word) {
  int mode = processor.process(word, 0);
  while (mode != 0) {
    std::string next;
    if (!next_word(next)) {
      processor.abandon_split();
      return;
    }
    mode = processor.process(next, mode);
  }
}

void OptionReader::handle_word(const std::string& word) {
  if (word.empty()) return;
  char alt = processor.settings.alternate_option;
  auto option_char = [&](char c) { return c == '-' || c == '+' || c == alt; };
  processor.messages.current_module.clear();
  if (option_char(word[0])) return handle_option(word);
  if (word == "?") {
    if (on_summary) on_summary();
    else processor.print_summary(processor.messages.out.file == stdout &&
                                 plat::stdout_is_console() && plat::stdin_is_console());
    return;
  }
  // The splitter drops quotes ahead of an '=', so a leading quote is found on words that did not
  // pass through it, such as command-line arguments.
  if (word.size() > 1 && word[0] == '"' && option_char(word[1])) return handle_option(word);
  FileWord f = parse_file_word(word);
  if (f.name.empty()) return;
  if (plat::has_wildcard(f.name)) {
    if (world.find_files) {
      for (const std::string& match : world.find_files(f.name)) handle_file_name(match, f.annotation);
      return;
    }
    // The platform search returns bare names, so the directory is put back; `world.find_files`
    // returns it included.
    std::string dir = plat::directory_part(f.name);
    for (const auto& e : plat::find_files(f.name))
      if (!e.is_directory) handle_file_name(dir + e.name, f.annotation);
  } else {
    handle_file_name(f.name, f.annotation);
  }
}

void OptionReader::handle_file_name(const std::string& given, const std::string& annotation) {
  std::string name = given;
  if (extension_of(given).empty()) {
    // Try the default extensions, then the plain name; the first that exists wins.
    std::string found;
    // With the list `.cpp`, `.c` and just `a.c` present, `a` becomes `a.c`. When nothing matches,
    // the name stays as given.
    for (const auto& ext : processor.settings.default_extensions) {
      if (world.file_exists ? world.file_exists(given + ext) : plat::file_exists(given + ext)) {
        found = given + ext;
        break;
      }
    }
    if (!found.empty()) name = found;
  }
  if (is_indirect_name(name)) {
    push_file(name);
  } else {
    modules_named.push_back(name);
    if (on_module) on_module(name, annotation);
  }
  // The library flag applies to the next name only.
  processor.settings.flags[static_cast<int>(Flag::flb)] = 0;
  // The flag and its copy in the message layer are cleared together. This also happens after an
  // option file was pushed, before its words are read, so the flag does not reach the modules
  // named in it.
  processor.messages.library_flag = false;
}

void OptionReader::run() {
  std::string word;
  while (next_word(word)) handle_word(word);
}

}  // namespace skern1

// The preprocessor: directives, conditional and include stacks, macro
// expansion in the token stream, compiler emulation and records.
#include "preprocessor.h"

#include <cstdio>
#include <filesystem>

#include "platform/env.h"
#include "platform/file.h"
#include "platform/paths.h"
#include "pp_scan.h"
#include "records.h"

namespace skern1 {

namespace {

// The result is a view into the caller's text and nothing is copied, so it must not outlive the
// string it was cut from. A text of blanks alone comes back empty.
std::string_view trim(std::string_view s) {
  while (!s.empty() && pp_space(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && pp_space(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// The first identifier of a text and what follows it.
std::string_view first_word(std::string_view text, std::string_view* rest = nullptr) {
  // pp_scan moves p past the token it returns, so rest begins right behind the first token even
  // when that token is not an identifier. For "once x" the word is "once" and rest is " x"; for
  // "12 x" the word is empty and rest is " x". Callers therefore test the word for emptiness
  // before they trust the rest.
  const char* p = text.data();
  const char* end = p + text.size();
  PpTok t = pp_scan(p, end);
  if (rest) *rest = std::string_view(p, static_cast<std::size_t>(end - p));
  return t.kind == PpTokKind::Ident ? t.text : std::string_view();
}

// A dot counts only when it lies behind the last separator. "inc.d/list" has its dot in the
// directory part and no extension, so under fdh do_include makes it "inc.d/list.h", while
// "list.hpp" stays as it is.
bool has_extension(std::string_view name) {
  std::size_t slash = name.find_last_of("/\\:");
  std::size_t dot = name.rfind('.');
  return dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash);
}

// The name of a header operand written "name" or <name> (the blanks that
// tokenizing put between the pieces of an angle name go).
bool header_name(std::string_view text, std::string& name, bool& angle) {
  // An operand without its closing quote or '>' leaves name empty, and the empty name is what
  // makes the function return false. The angle flag is set from the first character alone, so it
  // can be true on a failed call too.
  std::string_view t = trim(text);
  name.clear();
  angle = !t.empty() && t[0] == '<';
  if (!t.empty() && t[0] == '"') {
    std::size_t close = t.find('"', 1);
    if (close != std::string_view::npos) name = std::string(t.substr(1, close - 1));
  } else if (angle) {
    std::size_t close = t.find('>');
    if (close != std::string_view::npos)
      for (char ch : t.substr(1, close - 1))
        if (ch != ' ') name += ch;
  }
  return !name.empty();
}

// The text of a _Pragma operand: the string without its quotes (and
// prefix), with \" and \\ undone.
std::string destringize(std::string_view literal) {
  std::size_t open = literal.find('"');
  std::size_t close = literal.rfind('"');
  std::string out;
  // A literal with no quote, or with a single one where both searches meet, gives an empty text
  // instead of a range that runs backwards.
  if (open == std::string_view::npos || close <= open) return out;
  for (std::size_t i = open + 1; i < close; ++i) {
    if (literal[i] == '\\' && i + 1 < close && (literal[i + 1] == '"' || literal[i + 1] == '\\')) ++i;
    out += literal[i];
  }
  return out;
}

// Pragmas that act on macros or on the reading of headers: they have had
// their effect once the text is preprocessed, and the preprocessed text no
// longer holds what they name, so preprocess-only output leaves them out.
bool acts_on_macros(std::string_view word, std::string_view rest) {
  static constexpr std::string_view kOwnWords[] = {"once", "push_macro", "pop_macro"};
  static constexpr std::string_view kCompilerWords[] = {"deprecated", "restrict_expansion",
                                                        "final", "poison", "system_header"};
  for (std::string_view w : kOwnWords)
    if (word == w) return true;
  if (word != "GCC" && word != "clang") return false;
  std::string_view second = first_word(rest);
  for (std::string_view w : kCompilerWords)
    if (second == w) return true;
  return false;
}

// A drive prefix counts as absolute even without a separator behind it, so "c:list.h" is tried as
// written and is not joined to an include directory.
bool is_absolute(std::string_view name) {
  return !name.empty() && (name[0] == '/' || name[0] == '\\' ||
                           (name.size() > 1 && name[1] == ':'));
}

}  // namespace

// The settings, messages and file table are held by reference and must outlive this object. The
// records pointer may be null, in which case the macro and file records are skipped.
Preprocessor::Preprocessor(Pass1Settings& settings, MessageLayer& messages, FileTable& files,
                           RecordWriter* records)
    : settings_(settings), messages_(messages), files_(files), records_(records),
      expander_(macros_, messages) {
  // The expander reports a macro it uses through this hook, so names met deep inside an expansion
  // are marked and recorded as well as the one that started it.
  expander_.on_use = [this](Macro& m) { record_use(m); };
}

// The link goes both ways: the lexer calls back through hooks, and this class asks the lexer for
// lines and files. Code that can run before this call, such as option macros, tests lexer_ for
// null.
void Preprocessor::attach(Lexer& lexer) {
  lexer_ = &lexer;
  lexer.hooks = this;
}

// ------------------------------------------------------------ module bracket

void Preprocessor::define_builtin(std::string_view name, unsigned char marker) {
  Macro& m = macros_.enter(name);
  // The test must come before the body is filled in: an entry without a body is taken as new and
  // counted in visible_, the total that do_define compares with the limit of 1024.
  if (m.undefined || m.body.empty()) ++visible_;
  // The body is a two-byte marker rather than text, since values such as the current line are
  // known only when the macro is used.
  m.body = std::string{static_cast<char>(kMarkByte), static_cast<char>(marker)};
  m.builtin = true;
  m.predefined = true;
  m.undefined = false;
  m.flags = kMacroFunction;  // the marker macros carry the function-like mark
}

void Preprocessor::define_text(std::string_view name, std::string_view value, bool predefined) {
  if (!name.empty() && !pp_ident_start(static_cast<unsigned char>(name[0]))) {
    // A one-character identifier of -ident1: an object-like macro of its own.
    Macro& m = macros_.enter(name);
    if (m.undefined || m.body.empty()) ++visible_;
    m.body = std::string(value);
    m.flags = 0;
    m.undefined = false;
    m.predefined = predefined;
    return;
  }
  // The text is put in the form of a #define line without its directive, so "N" and "1" become "N
  // 1" and go through the same parser as source definitions.
  std::string text(name);
  text += ' ';
  text += value;
  do_define(text, predefined, false);
}

// Definitions made here stay in the given table: they do not count towards visible_, write no
// record and issue no message. A text that does not parse is dropped.
void Preprocessor::define_into(MacroTable& table, std::string_view text) {
  Macro probe;
  DefineProblems problems;
  if (!parse_definition(text, probe, problems, false)) return;
  Macro& m = table.enter(probe.name);
  std::string name = m.name;
  m = std::move(probe);
  m.name = std::move(name);
  m.predefined = true;
}

// Brings the per-module state back to its start and then rebuilds it in layers, where a later
// layer can override an earlier one: language, compiler, options. The include directories from the
// environment and the macros for include names are built once and kept across modules.
void Preprocessor::start_module(bool cpp) {
  cpp_ = cpp;
  macros_.clear();
  visible_ = 0;
  conds_.clear();
  include_stack_.clear();
  found_in_.clear();
  included_.clear();
  once_.clear();
  pushed_.clear();
  scan_off_ = asm_region_ = macro_limit_reported_ = false;
  if (!env_read_) read_include_environment();

  int compiler = settings_.compiler;
  // The compiler's settings come before the lexer's character options, because they can change
  // which characters form an identifier, such as '$' or '@'.
  apply_compiler_settings(compiler, settings_);
  if (lexer_) lexer_->apply_char_options();
  // Reserved words: the language, the compiler's groups, then +rw/-rw.
  words_.set_language(cpp, settings_.on(Flag::fbo));
  apply_compiler_words(compiler, words_);
  // The list is applied in the order given, so for one word named twice the later entry decides.
  for (const ListChange& c : settings_.reserved_words) {
    if (c.add) words_.enter(c.item);
    else words_.remove(c.item);
  }
  // Directive words.
  directives_.reset();
  apply_compiler_directives(compiler, directives_);
  for (const ListChange& c : settings_.ppw) {
    if (c.add) directives_.enable(c.item);
    else directives_.disable(c.item);
  }
  // Macros: language, built-ins, compiler, options in order.
  if (cpp) define_text("__cplusplus", "1", true);
  define_text("_talmond", "1", true);
  define_builtin("__FILE__", kMarkFile);
  define_builtin("__LINE__", kMarkLine);
  define_builtin("__DATE__", kMarkDate);
  define_builtin("__TIME__", kMarkTime);
  define_builtin("__COUNTER__", kMarkCounter);  // as gcc and clang: 0, 1, 2 ... per module
  expander_.counter = 0;
  apply_compiler();
  // Options come after the compiler's macros so that they can replace or undefine them. Entries
  // meant for include names are kept out of the module's own table and are handled below.
  for (const MacroOption& m : settings_.macros)
    if (!m.include_names) apply_macro_option(m);
  // This table does not depend on the module, so it is filled for the first module and reused.
  // do_include puts it in front of the normal macros while it expands a header operand.
  if (!include_macros_built_) {
    include_macros_built_ = true;
    for (const MacroOption& m : settings_.macros) {
      if (!m.include_names) continue;
      if (!m.define) {
        // An undefine here marks a name only if an earlier option entered it. An unknown name
        // needs no entry, because nothing in this table would define it.
        if (Macro* e = include_macros_.entry(m.name)) e->undefined = true;
        continue;
      }
      std::string text = m.name;
      if (m.has_params) text += "(" + m.params + ")";
      text += ' ';
      text += m.has_value ? m.value : "1";
      define_into(include_macros_, text);
    }
  }
  predicates_.clear();
  for (const std::string& a : settings_.assertions) do_assert(a, true);
}

void Preprocessor::apply_compiler() {
  // A memory model of zero means none was chosen and counts as small, which gives index 0 and
  // neither large data nor large code.
  MemoryModel model{settings_.memory_model ? settings_.memory_model : 'S'};
  for (const PredefinedMacro& p :
       compiler_macros(settings_.compiler, model, settings_.ansi, cpp_)) {
    if (p.builtin) define_builtin(p.name, static_cast<unsigned char>(p.builtin));
    else define_text(p.name, p.value, true);
  }
  apply_compiler_words(settings_.compiler, words_);
  apply_compiler_directives(settings_.compiler, directives_);
}

void Preprocessor::apply_macro_option(const MacroOption& m) {
  if (m.include_names) return;
  if (!m.define) {
    do_undef(m.name, true);
    return;
  }
  // The parameter list must touch the name, since a blank between them would make it part of the
  // body. Name F with params "a" and value "a+1" gives "F(a) a+1"; a name X without a value gives
  // "X 1".
  std::string text = m.name;
  if (m.has_params) text += "(" + m.params + ")";
  text += ' ';
  text += m.has_value ? m.value : "1";
  // The last argument protects a macro with parameters: do_define then ignores a #define of the
  // same name in the source as long as the option's macro is still defined.
  do_define(text, true, m.has_params);
}

std::string Preprocessor::header_line(std::string_view file) {
  std::string line = "#include \"";
  line += file;
  line += "\" /* generated from -header(";
  line += file;
  line += ") */\n";
  return line;
}

void Preprocessor::queue_headers(Lexer& lexer) {
  // The headers are queued as ordinary #include lines in option order, so they pass through
  // do_include with the same search, records and depth limit as those in the source.
  for (const std::string& h : settings_.headers) lexer.queue_line(header_line(h));
}

void Preprocessor::end_module() {
  // A level still on the stack at the end of the module has had no #endif. Each is reported with
  // the place of its opening directive, outermost first.
  for (const CondLevel& c : conds_) messages_.issue(Msg::UnclosedIf, {location(c)});
  conds_.clear();
}

// ---------------------------------------------------------------- records

// A predefined or option macro has no place of its own: every module's
// definition of it is the same one.
MacroIdentities::Identity& Preprocessor::identity_of(const Macro& m) {
  bool placed = !m.predefined && m.defined_in_source;
  return identities_.at(placed ? std::string_view(m.file) : std::string_view(), placed ? m.line : 0, m.name);
}

// A number is given at first need and stored both in the macro and in its identity. The macro
// table is cleared for each module, so the identity is what carries the number, and the mark that
// its text is already written, into the next one.
std::uint32_t Preprocessor::number_for(Macro& m) {
  if (m.number) return m.number;
  MacroIdentities::Identity& id = identity_of(m);
  if (!id.number) id.number = new_symbol_number ? new_symbol_number() : ++own_numbers_;
  m.number = id.number;
  m.published = m.published || id.published;
  return m.number;
}

void Preprocessor::write_macro_record(int kind, Macro& m, std::string_view text_after_name) {
  if (!records_) return;
  std::uint32_t number = number_for(m);
  long line = lexer_ ? lexer_->current_line() : kNoLine;
  // Once a record with the name and text has been written, later ones carry just the number and
  // the line. A macro M with body 5 is written first as "M#5" and after that by number.
  if (m.published) {
    records_->write_record(kind, number, std::nullopt, line);
    return;
  }
  scratch_ = m.name;
  scratch_ += '#';
  scratch_ += text_after_name;
  // The published mark is set only when the write reports success, in the macro and in its
  // identity. Setting it earlier could leave records that refer to a number whose name never went
  // out.
  if (records_->write_record(kind, number, std::string_view(scratch_), line))
    m.published = identity_of(m).published = true;
}

void Preprocessor::record_define(Macro& m) {
  std::string body;
  append_replacement_text(body, m.body);
  write_macro_record(kRecMacroDef, m, body);
}

void Preprocessor::record_undef(Macro& m) {
  write_macro_record(kRecMacroUndef, m, m.predefined ? "pre-defined" : "");
}

void Preprocessor::record_use(Macro& m) {
  // The mark is set before the test for a lexer, so a use counts even when there is no reading
  // position to record.
  m.used = true;
  if (!lexer_) return;
  // This text is written only for a macro not yet published. One defined in the source has had its
  // body offered by record_define, so this is mainly the path of built-in and option macros.
  write_macro_record(kRecMacroUsed, m, "pre-defined");
}

// ------------------------------------------------------------- directives

std::string Preprocessor::read_line(Lexer& lx) {
  // Rebuilds the rest of the directive from raw tokens, with a run of white space reduced to one
  // blank and leading white space dropped. The token's text is copied at once because the next
  // next_raw call may reuse the token.
  std::string s;
  for (;;) {
    Token& t = lx.next_raw();
    if (t.kind == TokKind::End || t.kind == TokKind::EndOfDirective) break;
    if (!s.empty() && t.white) s += ' ';
    // For a wide literal whose text starts at the quote, the prefix is known only from the token
    // kind. It is put back so that scanning the line again sees L"x" and not "x".
    if ((t.kind == TokKind::WideString || t.kind == TokKind::WideChar) &&
        (t.text.empty() || t.text[0] == '"' || t.text[0] == '\''))
      s += 'L';
    s.append(t.text);
  }
  return s;
}

// Only the innermost level needs a look, because push_level gives a level opened inside a skipped
// region no active bit and marks it taken, so that no later branch of it can become active.
bool Preprocessor::region_active() {
  return !scan_off_ && !asm_region_ && (conds_.empty() || (conds_.back().bits & kCondActive));
}

bool Preprocessor::parent_active() const {
  // The loop leaves out the last level on purpose: #elif and #else ask whether the surroundings
  // are read, whatever the state of the level they belong to. With one level or none the answer is
  // true.
  for (std::size_t i = 0; i + 1 < conds_.size(); ++i)
    if (!(conds_[i].bits & kCondActive)) return false;
  return true;
}

std::string Preprocessor::location(const CondLevel& c) const {
  std::string s = c.file ? FileTable::printed_name(*c.file, settings_.on(Flag::ffn)) : "";
  s += " line ";
  s += std::to_string(c.line);
  return s;
}

void Preprocessor::directive(Lexer& lx) {
  // The state is taken before the directive's name is read, and complaints about illegal
  // characters are silenced for skipped text. The guard object below ends the silence on each way
  // out, including the returns inside the switch.
  bool active = region_active();
  lx.quiet_illegal = !active;
  Token& t = lx.next_raw();
  struct Quiet {
    Lexer& lx;
    ~Quiet() { lx.quiet_illegal = false; }
  } quiet{lx};
  if (t.kind == TokKind::End || t.kind == TokKind::EndOfDirective) return;  // a lone '#'
  // This test stands before the lookup so that assembler lines starting with '#' are not taken for
  // directives. The line that ends the region is itself consumed and has no other effect.
  if (asm_region_) {
    // The #asm lines end at a directive whose first token is not a name
    // (or at #endasm).
    if (t.kind != TokKind::Identifier || t.text == "endasm") asm_region_ = false;
    return;
  }
  if (t.kind == TokKind::Number) {
    if (!active) return;
    // This is the form "# 12 "file.c"" that preprocessed text uses. It is obeyed from fln level 2
    // on; below that the number is reported like any other unknown word. The number's text is
    // copied first, because reading the rest of the line moves the lexer on.
    if (settings_.flag(Flag::fln) >= 2) {
      std::string text(t.text);
      std::string rest = read_line(lx);
      do_line(lx, text + " " + rest, true);
    } else {
      messages_.issue(Msg::UnrecognizedName);
    }
    return;
  }
  if (t.kind != TokKind::Identifier) {
    if (active) messages_.issue(Msg::UnrecognizedName);
    return;
  }
  Directive d = directives_.find(t.text);
  // In skipped text the conditional directives must still be followed to keep the nesting right.
  // Other words, unknown ones included, are passed over without a message.
  if (!active && !is_conditional_directive(d)) {
    if (scan_off_ && !asm_region_ && d == Directive::Pragma && parent_active() &&
        (conds_.empty() || (conds_.back().bits & kCondActive))) {
      std::string rest = read_line(lx);
      std::string_view after;
      if (first_word(rest, &after) == "talmond_scan" && first_word(after) == "on") scan_off_ = false;
    }
    return;
  }
  switch (d) {
    case Directive::Define: {
      reading_definition_ = true;
      std::string text = read_line(lx);
      reading_definition_ = false;
      do_define(text, false, false);
      return;
    }
    case Directive::Undef: {
      std::string text = read_line(lx);
      std::string_view name = first_word(text);
      if (name.empty()) messages_.issue(Msg::IllegalMacroName);
      else do_undef(name, false);
      return;
    }
    case Directive::Include:
    case Directive::Import:
    case Directive::CInclude:
    case Directive::Dictionary:
    case Directive::IncludeNext: {
      std::string text = read_line(lx);
      do_include(lx, text, d);
      return;
    }
    case Directive::Line:
      if (settings_.on(Flag::fln)) do_line(lx, read_line(lx), false);
      return;
    case Directive::If:
      // The level is pushed without evaluating the expression, so an ill-formed condition in
      // skipped text issues nothing and its #endif still finds a partner.
      if (!active) return push_level(false, lx);
      return do_if(lx, read_line(lx), false);
    case Directive::Elif:
      // An #elif goes on even from an inactive region, since it may be the branch that starts
      // reading again. do_if decides whether the expression is evaluated at all.
      return do_if(lx, read_line(lx), true);
    case Directive::Ifdef:
    case Directive::Ifndef:
      if (!active) return push_level(false, lx);
      do_ifdef(read_line(lx), d == Directive::Ifdef);
      return;
    case Directive::Else: return do_else(read_line(lx));
    case Directive::Endif: return do_endif(read_line(lx));
    case Directive::Error:
    case Directive::Warning: {
      // Splices may carry the text on to further lines: the directive is
      // reported on the line it starts on.
      long first_line = t.line;
      int column = t.column;
      std::string first_text(messages_.source->source_line);
      std::string text = read_line(lx);
      bool spliced = lx.current_line() != first_line;
      if (spliced) lx.show_line(first_line, column, first_text);
      if (d == Directive::Error) do_error(text, spliced);
      else do_warning(text, spliced);
      if (spliced) lx.restore_line();
      return;
    }
    case Directive::Assert: return do_assert(read_line(lx), true);
    case Directive::Unassert: return do_assert(read_line(lx), false);
    case Directive::Pragma: return do_pragma(read_line(lx));
    case Directive::Asm: asm_region_ = true; return;
    case Directive::Ignored: return;
    case Directive::None: messages_.issue(Msg::UnrecognizedName); return;
  }
}

// Parses a definition and stores it. The options from_option and protect come from the
// command-line path: the first makes the macro predefined and keeps it out of the records, the
// second shields it from a later #define in the source.
void Preprocessor::do_define(std::string_view text, bool from_option, bool protect) {
  Macro probe;
  DefineProblems problems;
  bool ok = parse_definition(text, probe, problems, settings_.on(Flag::fps));
  for (const std::string& p : problems.params_in_strings) messages_.issue(Msg::ParameterSubstitutionWithinString, {p});
  if (problems.illegal_name || problems.no_name) {
    messages_.issue(Msg::IllegalMacroName);
    return;
  }
  if (problems.bad_params || !ok) {
    messages_.issue(Msg::Expecting, {"')'"});
    return;
  }
  // The lookup uses entry and not find, so that a name that is known but undefined is seen too.
  // The test below needs the flags of such a name.
  Macro* existing = macros_.entry(probe.name);
  // -u keeps a name undefined; a function-like -d definition stands
  // against the module's own.
  if (existing && !from_option &&
      ((existing->flags & kMacroKeptUndefined) ||
       ((existing->flags & kMacroProtected) && existing->predefined && !existing->undefined)))
    return;
  if (!cpp_ && probe.param_count > 31) messages_.issue(Msg::AnsiLimitExceeded, {"31", "", "macro parameters"});
  bool was_visible = existing && !existing->undefined;
  Macro& m = macros_.enter(probe.name);
  // These two flags belong to the name rather than to one definition, so they are carried over to
  // the new one. The function mark comes from the new definition, so F can change from a
  // function-like macro to an object-like one.
  std::uint8_t keep = static_cast<std::uint8_t>(m.flags & (kMacroProtected | kMacroKeptUndefined));
  // The parts are moved over one by one instead of assigning the whole probe, so the table entry
  // keeps its symbol number and its record state.
  m.body = std::move(probe.body);
  m.params = std::move(probe.params);
  m.uses = std::move(probe.uses);
  m.bare = std::move(probe.bare);
  m.param_count = probe.param_count;
  m.variadic = probe.variadic;
  m.flags = static_cast<std::uint8_t>((probe.flags & kMacroFunction) | keep);
  if (protect || (!messages_.emacro.empty() && !messages_.emacro_entries(m.name).empty()))
    m.flags |= kMacroProtected;
  m.undefined = false;
  m.builtin = false;
  m.predefined = from_option;
  if (!from_option) m.defined_in_source = true;
  m.line = lexer_ ? lexer_->current_line() : 0;
  m.file = messages_.source->file;
  // Only a name that was not visible before raises the count, so defining the same macro again
  // does not. In a C module the message comes when the count reaches 1025, and once per module.
  if (!was_visible) {
    ++visible_;
    if (!cpp_ && visible_ > 1024 && !macro_limit_reported_) {
      macro_limit_reported_ = true;
      messages_.issue(Msg::AnsiLimitExceeded, {"1024", "", "macros in module"});
    }
  }
  if (!from_option) record_define(m);
}

void Preprocessor::do_undef(std::string_view name, bool keep_undefined) {
  Macro* m = macros_.entry(name);
  if (!m) {
    // Never defined: the name still gets its symbol and its undefine
    // record (a -u name counts as predefined).
    m = &macros_.enter(name);
    m->undefined = true;
    m->predefined = keep_undefined;
  } else if (!m->undefined) {
    // The entry stays in the table and is only marked, because its number and flags are still
    // needed: record_undef below uses the number, and a kept-undefined name must turn away later
    // definitions.
    m->undefined = true;
    --visible_;
  }
  if (keep_undefined) m->flags |= kMacroKeptUndefined;
  record_undef(*m);
}

// --------------------------------------------------------------- #include

void Preprocessor::read_include_environment() {
  // The flag is set even when the variable is missing, so the environment is asked once per
  // object. Empty parts of the list are dropped; as directories they would stand for the current
  // one.
  env_read_ = true;
  env_dirs_.clear();
  if (auto v = plat::get_env(settings_.incvar))
    for (std::string& d : plat::split_path_list(*v))
      if (!d.empty()) env_dirs_.push_back(std::move(d));
}

// Finds and opens a header. On success found is the path that was opened and dir the search
// directory it came from, empty when it came from the includer's or the current directory;
// #include_next relies on that difference. The caller owns the returned file and must close it or
// hand it on.
std::FILE* Preprocessor::open_include(std::string_view name, bool angle, bool next,
                                      std::string& found, std::string& dir) {
  std::string written(name);
  std::string includer_dir;
  if (lexer_ && lexer_->current_file()) {
    const FileEntry& cur = *lexer_->current_file();
    includer_dir = plat::directory_part(cur.path.empty() ? cur.name : cur.path);
  }
  auto join = [](const std::string& d, const std::string& n) {
    return d.empty() ? n : plat::with_trailing_separator(d) + n;
  };
  plat::OpenMode mode = settings_.on(Flag::frb) ? plat::OpenMode::ReadBinary : plat::OpenMode::ReadText;
  auto try_open = [&](const std::string& path, const std::string& from_dir) -> std::FILE* {
    // On some systems a directory can be opened for reading like a file, so it is ruled out first.
    // Otherwise a directory named like a header would end the search too early.
    if (path.empty() || plat::is_directory(path)) return nullptr;
    std::FILE* f = plat::open_file(path, mode);
    if (f) {
      found = path;
      dir = from_dir;
    }
    return f;
  };
  if (next && !is_absolute(written)) {
    // #include_next: the -i and INCLUDE directories after the one the
    // current file was found in (all of them for a file found otherwise).
    std::vector<const std::string*> chain;
    for (const std::string& d : settings_.include_dirs) chain.push_back(&d);
    for (const std::string& d : env_dirs_) chain.push_back(&d);
    std::size_t from = 0;
    const std::string& here = found_in_.empty() ? std::string() : found_in_.back();
    if (!here.empty())
      for (std::size_t i = 0; i < chain.size(); ++i)
        if (*chain[i] == here) from = i + 1;
    for (std::size_t i = from; i < chain.size(); ++i)
      if (std::FILE* f = try_open(join(*chain[i], written), *chain[i])) return f;
    return nullptr;
  }
  if (!is_absolute(written)) {
    std::optional<std::string> order = plat::get_env(angle ? "ABPATH" : "QPATH");
    // Each letter is one step of the search: c the name as written, p beside the including file, v
    // the include directories and then those of the environment. "pv" looks beside the includer
    // first. An environment variable replaces the default order, and an unknown letter is passed
    // over.
    std::string steps = order ? *order : (angle ? "v" : (settings_.on(Flag::fdi) ? "pv" : "cv"));
    for (char step : steps) {
      std::FILE* f = nullptr;
      switch (step) {
        case 'c': case 'C': f = try_open(written, ""); break;
        case 'p': case 'P': f = try_open(join(includer_dir, written), ""); break;
        case 'v': case 'V':
          for (const std::string& d : settings_.include_dirs)
            if ((f = try_open(join(d, written), d))) break;
          if (!f)
            for (const std::string& d : env_dirs_)
              if ((f = try_open(join(d, written), d))) break;
          break;
        default: break;
      }
      if (f) return f;
    }
  }
  // This is the only attempt for an absolute name and the last resort for a relative one, which is
  // then looked up from the current directory whatever the step letters were.
  return try_open(written, "");
}

void Preprocessor::do_include(Lexer& lx, std::string_view text, Directive kind) {
  std::string expanded;
  // The view points into text or, after an expansion, into expanded, so both strings have to stay
  // alive and unchanged until the name has been copied out.
  std::string_view t = trim(text);
  if (!t.empty() && t[0] != '"' && t[0] != '<') {
    // A macro that expands to one of the two forms; the -#d macros come first.
    expander_.first_table = &include_macros_;
    expander_.spent = 0;
    expander_.budget_reported = false;
    expander_.file_name = messages_.source->file;
    expander_.line = lx.current_line();
    expander_.expand_text(t, expanded);
    // The table applies to this one expansion. Left in place, it would let the macros for include
    // names take effect in ordinary code as well.
    expander_.first_table = nullptr;
    t = trim(expanded);
  }
  std::string name;
  bool angle = false;
  if (!t.empty() && t[0] == '"') {
    std::size_t close = t.find('"', 1);
    if (close != std::string_view::npos) name = std::string(t.substr(1, close - 1));
  } else if (!t.empty() && t[0] == '<') {
    angle = true;
    // The name as written on the line when it lies there, else the tokens.
    std::string_view src = messages_.source->source_line;
    std::size_t open = src.find('<'), close = src.find('>', open == std::string_view::npos ? 0 : open);
    // The source line is used only when nothing was expanded, since after an expansion a '<' on
    // that line need not belong to the name. It keeps blanks that are part of the file name,
    // whereas tokens "< sys / types.h >" are joined to "sys/types.h".
    if (expanded.empty() && open != std::string_view::npos && close != std::string_view::npos)
      name = std::string(src.substr(open + 1, close - open - 1));
    else if (std::size_t c = t.find('>'); c != std::string_view::npos) {
      // From tokens: the blanks the expansion put between them go.
      for (char ch : t.substr(1, c - 1))
        if (ch != ' ') name += ch;
    }
  }
  if (name.empty()) {
    messages_.issue(Msg::NeedAngleOrQuote);
    return;
  }
  if (name.size() > kMaxWord) {
    messages_.issue(Msg::ExcessiveSize);
    return;
  }
  if (settings_.on(Flag::fdh) && !has_extension(name)) name += ".h";
  name = plat::normalize_path(name);
  // The limit is tested before the file is opened, so a header that includes itself without a
  // guard stops here instead of using up file handles.
  if (static_cast<int>(include_stack_.size()) >= include_depth_limit) {
    messages_.issue_or_stop(Msg::UnableOpenIncludeFatal, {name});
    messages_.issue(Msg::UnableOpenInclude, {name});
    return;
  }
  std::string found, dir;
  std::FILE* f = open_include(name, angle, kind == Directive::IncludeNext, found, dir);
  if (!f) {
    messages_.issue_or_stop(Msg::UnableOpenIncludeFatal, {name});
    messages_.issue(Msg::UnableOpenInclude, {name});
    return;
  }
  // One entry per file however the search spelled its path ("./a.h", "a.h").
  found = std::filesystem::path(found).lexically_normal().string();
  FileEntry& fe = files_.enter(found);
  if (fe.path.empty()) fe.path = found;
  // The sets hold addresses of table entries, so two spellings of a path match only because the
  // path was normalised before files_.enter. On these early returns the file is already open and
  // has to be closed here.
  if (once_.count(&fe)) {  // #pragma once: read once per module
    std::fclose(f);
    return;
  }
  if (included_.count(&fe)) {
    // #import and #c_include skip a file that was read before, whichever directive read it first.
    // A plain #include reads it again after the message about the repetition.
    if (kind == Directive::Import || kind == Directive::CInclude) {
      std::fclose(f);
      return;
    }
    messages_.issue(Msg::RepeatedIncludeFile, {name});
  }
  included_.insert(&fe);
  HeaderOrigin origin;
  origin.name_as_written = name;
  origin.directory = dir;
  origin.angle = angle;
  lx.classify_header(fe, origin);
  // The includer and its search directory are pushed together, and before push_file makes the new
  // file the current one. file_ended pops both, so the two stacks keep the same depth.
  include_stack_.push_back(lx.current_file());
  found_in_.push_back(dir);
  // write_preprocessed compares this counter to notice a change of file, even when the same file
  // is entered again and the pointer alone would look unchanged.
  ++file_changes_;
  if (!cpp_ && include_stack_.size() == 9) messages_.issue(Msg::AnsiLimitExceeded, {"8", "", "#include levels"});
  // The record is written before push_file so that its line is that of the #include in the
  // including file.
  if (records_) records_->write_file_record(fe, FileRecord::Include, lx.current_line());
  lx.push_file(fe, f);
  messages_.verbose_include(0, FileTable::printed_name(fe, settings_.on(Flag::ffn)), fe.number,
                            fe.library_header, false);
}

void Preprocessor::file_ended(FileEntry& file) {
  if (records_) records_->write_file_record(file, FileRecord::IncludeEnd);
  if (!include_stack_.empty()) include_stack_.pop_back();
  if (!found_in_.empty()) found_in_.pop_back();
  ++file_changes_;
}

bool Preprocessor::conditionals_open_in(const FileEntry& file) {
  // Only the levels of the reading that ends: a header that includes
  // itself (through #include_next) is inside its own open #if.
  for (const CondLevel& c : conds_)
    if (c.file == &file && c.inclusion == include_stack_.size()) return true;
  return false;
}

// ------------------------------------------------------------------ #line

void Preprocessor::do_line(Lexer& lx, std::string_view text, bool marker) {
  const char* p = text.data();
  const char* end = p + text.size();
  PpTok n = pp_scan(p, end);
  // The value is checked before the multiplication, so the largest one accepted is 1000000009,
  // which fits a 32-bit long. One more, 1000000010, is refused because 100000001 already exceeds
  // the bound when its last digit is reached.
  long value = 0;
  bool ok = n.kind == PpTokKind::Number && !n.text.empty();
  for (char c : n.text) {
    if (c < '0' || c > '9' || value > 100000000) {
      ok = false;
      break;
    }
    value = value * 10 + (c - '0');
  }
  if (!ok) {
    // A marker line without a usable number is passed over in silence, while a #line directive
    // gets a message.
    if (!marker) messages_.issue(Msg::UnrecognizedName);
    return;
  }
  PpTok f = pp_scan(p, end);
  if (f.kind == PpTokKind::String && f.text.size() >= 2 && f.text[0] == '"') {
    // The quotes are cut off and the path is normalised like that of an included file, so both
    // forms use the same table entry. No file is opened here; only the reported position changes.
    std::string name = plat::normalize_path(f.text.substr(1, f.text.size() - 2));
    FileEntry& fe = files_.enter(name);
    lx.set_line(value, &fe);
    if (records_) records_->write_file_record(fe, FileRecord::LineSwitch, lx.current_line());
    messages_.verbose_include(2, FileTable::printed_name(fe, settings_.on(Flag::ffn)), fe.number,
                              fe.library_header, false);
  } else {
    lx.set_line(value);
  }
}

// ----------------------------------------------------------- conditionals

void Preprocessor::push_level(bool cond, Lexer& lx) {
  CondLevel c;
  c.line = lx.current_line();
  c.file = lx.current_file();
  c.inclusion = include_stack_.size();
  // The region is judged before the new level is pushed, so the answer concerns the surroundings.
  // Taken without active means that no branch may be read, whereas 0 means that a later #elif or
  // #else still can be.
  if (!region_active()) c.bits = kCondTaken;  // nothing inside a skipped region is read
  else c.bits = cond ? (kCondActive | kCondTaken) : 0;
  conds_.push_back(c);
  // The test for exactly 9 issues the message when the limit is passed and not again for levels 10
  // and deeper.
  if (!cpp_ && conds_.size() == 9) messages_.issue(Msg::AnsiLimitExceeded, {"8", "", "conditional inclusion levels"});
}

// #pred(answer) tests become 1 or 0; the rest of the line is kept as written.
std::string Preprocessor::replace_predicates(std::string_view text) const {
  std::string s;
  const char* p = text.data();
  const char* end = p + text.size();
  for (PpTok t = pp_scan(p, end); t.kind != PpTokKind::End; t = pp_scan(p, end)) {
    if (t.kind == PpTokKind::Punct && t.text == "#") {
      // A second pointer looks ahead, and p is moved only when the form is complete. A '#' that
      // does not start a predicate test is therefore copied and scanning goes on right behind it.
      const char* q = p;
      PpTok pred = pp_scan(q, end);
      PpTok open = pp_scan(q, end);
      if (pred.kind == PpTokKind::Ident && open.kind == PpTokKind::Punct && open.text == "(") {
        std::string answer;
        int depth = 0;
        for (PpTok a = pp_scan(q, end); a.kind != PpTokKind::End; a = pp_scan(q, end)) {
          if (a.kind == PpTokKind::Punct && a.text == "(") ++depth;
          // The opening parenthesis was read before the loop, so depth 0 is the inside of the
          // answer. For "(a(b))" the first ')' brings depth from 1 to 0 and is kept, the second
          // meets 0 and ends it. The pieces are joined by single blanks as in do_assert, since
          // has_answer compares plain strings.
          if (a.kind == PpTokKind::Punct && a.text == ")" && depth-- == 0) break;
          if (!answer.empty()) answer += ' ';
          answer.append(a.text);
        }
        p = q;
        if (!s.empty()) s += ' ';
        s += has_answer(pred.text, answer) ? "1" : "0";
        continue;
      }
    }
    if (t.space_before && !s.empty()) s += ' ';
    pp_append_separated(s, t.text);
  }
  return s;
}

bool Preprocessor::is_defined(std::string_view name) {
  // The __has_ tests count as defined, as they do for the compilers that
  // have them; `#ifndef __has_feature` then keeps a header's fallback out.
  return macros_.find(name) != nullptr || (name != "defined" && is_if_operator(name));
}

bool Preprocessor::header_exists(std::string_view operand, bool next) {
  std::string name;
  bool angle = false;
  if (!header_name(operand, name, angle)) return false;
  std::string found, dir;
  // Opening the file is the test, so the answer follows the same search order as a real #include.
  // The file is closed at once and neither the include stack nor the records change.
  std::FILE* f = open_include(plat::normalize_path(name), angle, next, found, dir);
  if (!f) return false;
  std::fclose(f);
  return true;
}

// `defined X`, `defined(X)` and the __has_ tests of an expanded #if line
// become 1 or 0. __has_include and __has_include_next look for the header;
// the attribute, builtin and feature tests answer 0, so headers take their
// portable branches.
std::string Preprocessor::replace_if_operators(std::string_view text) {
  std::string s;
  const char* p = text.data();
  const char* end = p + text.size();
  auto put = [&](std::string_view piece, bool space) {
    if (space && !s.empty()) s += ' ';
    pp_append_separated(s, piece);
  };
  for (PpTok t = pp_scan(p, end); t.kind != PpTokKind::End; t = pp_scan(p, end)) {
    // A macro with the name of an operator takes precedence, so the name is then copied as plain
    // text.
    bool op = t.kind == PpTokKind::Ident && is_if_operator(t.text) && !macros_.find(t.text);
    if (op && t.text == "defined") {
      if (settings_.on(Flag::fkp)) messages_.issue(Msg::DefinedNotKR);
      PpTok n = pp_scan(p, end);
      bool paren = n.kind == PpTokKind::Punct && n.text == "(";
      if (paren) n = pp_scan(p, end);
      if (paren) {
        // A missing ')' is tolerated: p moves on only if the parenthesis is there, and the token
        // found instead is left for the main loop.
        const char* q = p;
        PpTok c = pp_scan(q, end);
        if (c.kind == PpTokKind::Punct && c.text == ")") p = q;
      }
      if (n.kind != PpTokKind::Ident) {
        put("(", true);  // leaves a malformed expression for the evaluator to report
        continue;
      }
      put(is_defined(n.text) ? "1" : "0", true);
      continue;
    }
    const char* q = p;
    PpTok open = pp_scan(q, end);
    if (!op || !(open.kind == PpTokKind::Punct && open.text == "(")) {
      put(t.text, t.space_before);
      continue;
    }
    // The operand runs to the matching ')'.
    const char* from = q;
    // The end pointer follows the last token before the matching ')', so the operand excludes that
    // parenthesis. For __has_include(<a.h>) the operand is "<a.h>", and for empty parentheses it
    // is an empty view.
    const char* to = q;
    int depth = 0;
    for (PpTok a = pp_scan(q, end); a.kind != PpTokKind::End; a = pp_scan(q, end)) {
      if (a.kind == PpTokKind::Punct && a.text == "(") ++depth;
      if (a.kind == PpTokKind::Punct && a.text == ")" && depth-- == 0) break;
      to = q;
    }
    p = q;
    std::string_view operand(from, static_cast<std::size_t>(to - from));
    bool yes = false;
    if (t.text == "__has_include") yes = header_exists(operand, false);
    else if (t.text == "__has_include_next") yes = header_exists(operand, true);
    put(yes ? "1" : "0", true);
  }
  return s;
}

bool Preprocessor::evaluate(std::string_view text, Lexer& lx) {
  // Predicates first; then the line is expanded with the operands of
  // `defined` and of the __has_ tests kept as written, also where a
  // macro's expansion produced the operator (as gcc takes it); then those
  // become 1 or 0.
  std::string s = replace_predicates(text);
  std::string out;
  expander_.spent = 0;
  expander_.budget_reported = false;
  expander_.file_name = messages_.source->file;
  expander_.line = lx.current_line();
  expander_.c_module = !cpp_;
  // The switch concerns #if lines only and is taken back right after the expansion. Without it,
  // "defined X" with X defined as 1 would turn into "defined 1" before the test on the name could
  // be made.
  expander_.if_operators = true;
  expander_.expand_text(s, out);
  expander_.if_operators = false;
  std::string line = replace_if_operators(out);
  return evaluate_pp_expression(line, pp_int_widths(settings_, cpp_), messages_).value.nonzero();
}

void Preprocessor::do_if(Lexer& lx, std::string_view text, bool elif) {
  if (!elif) {
    // The expression is evaluated before the level is pushed, so push_level still sees the
    // surroundings, and the new level does not count as open during evaluation.
    push_level(evaluate(text, lx), lx);
    return;
  }
  if (conds_.empty()) {
    messages_.issue(Msg::ElseWithoutIf);
    return;
  }
  if (settings_.on(Flag::fkp)) messages_.issue(Msg::ElifNotKR);
  CondLevel& c = conds_.back();
  if (c.bits & kCondElse) {
    messages_.issue(Msg::TooManyElseIf, {location(c)});
    c.bits &= static_cast<std::uint8_t>(~kCondActive);
    return;
  }
  // Once a branch has been taken, or when the surroundings are skipped, the expression is not
  // evaluated. After "#if 1", an "#elif 1/0" therefore causes no division and no message from the
  // evaluator.
  if ((c.bits & kCondTaken) || !parent_active()) {
    c.bits &= static_cast<std::uint8_t>(~kCondActive);
    return;
  }
  // A true condition sets both bits. For "#if 0, #elif 1, #else" the bits go from 0 to active and
  // taken here, and #else then clears the active one.
  if (evaluate(text, lx)) conds_.back().bits |= kCondActive | kCondTaken;
}

// The caller handles skipped regions, so this one is entered with an active region and pushes its
// level without asking again. Text after the name is reported, but the test on the name still
// counts.
void Preprocessor::do_ifdef(std::string_view text, bool want_defined) {
  std::string_view rest;
  std::string_view name = first_word(text, &rest);
  bool defined = false;
  if (name.empty() || !trim(rest).empty()) messages_.issue(Msg::IfdefExpressionTooComplicated);
  if (!name.empty()) defined = is_defined(name);
  CondLevel c;
  c.line = lexer_ ? lexer_->current_line() : 0;
  c.file = lexer_ ? lexer_->current_file() : nullptr;
  c.inclusion = include_stack_.size();
  // Without a name the condition is false for #ifdef and for #ifndef alike. The level is pushed
  // all the same, so that the matching #endif has something to close, and a following #else is
  // read.
  bool cond = !name.empty() && defined == want_defined;
  c.bits = cond ? (kCondActive | kCondTaken) : 0;
  conds_.push_back(c);
  if (!cpp_ && conds_.size() == 9) messages_.issue(Msg::AnsiLimitExceeded, {"8", "", "conditional inclusion levels"});
}

void Preprocessor::do_else(std::string_view rest) {
  if (conds_.empty()) {
    messages_.issue(Msg::ElseWithoutIf);
    return;
  }
  CondLevel& c = conds_.back();
  if (!trim(rest).empty() && parent_active()) messages_.issue(Msg::EndifElseNotFollowedEOL);
  if (c.bits & kCondElse) {
    messages_.issue(Msg::TooManyElseIf, {location(c)});
    c.bits &= static_cast<std::uint8_t>(~kCondActive);
    return;
  }
  // The mark stays on the level so that a further #else or #elif is recognised as one too many.
  // The branch is read only if no earlier one was and the surroundings are active.
  c.bits |= kCondElse;
  if (!(c.bits & kCondTaken) && parent_active()) c.bits |= kCondActive | kCondTaken;
  else c.bits &= static_cast<std::uint8_t>(~kCondActive);
}

void Preprocessor::do_endif(std::string_view rest) {
  if (conds_.empty()) {
    messages_.issue(Msg::TooManyEndif);
    return;
  }
  // The message depends on the surroundings and not on the branch just ended, so trailing text is
  // reported even if that last branch was skipped. The test has to come before the pop, since
  // parent_active leaves out the top level.
  if (!trim(rest).empty() && parent_active()) messages_.issue(Msg::EndifElseNotFollowedEOL);
  conds_.pop_back();
}

// ---------------------------------------------------- #error #assert #pragma

// The message is the directive's line as written; a line continued by
// splices is given whole, from its tokens.
void Preprocessor::do_error(std::string_view text, bool spliced) {
  std::string line(spliced ? std::string_view() : trim(messages_.source->source_line));
  if (line.empty()) line = "#error " + std::string(text);
  // With the message switched off, the line still goes to the output and reading continues. With
  // it on, issue_or_stop decides what follows.
  if (messages_.enabled(msg_number(Msg::ErrorDirective))) {
    messages_.issue_or_stop(Msg::ErrorDirective, {line});
  } else {
    line += '\n';
    messages_.out.write(line);
  }
}

void Preprocessor::do_warning(std::string_view text, bool spliced) {
  // The line is shown as it stands (a spliced one whole, from its tokens),
  // as #error's is without 309; reading goes on.
  std::string line(spliced ? std::string_view() : trim(messages_.source->source_line));
  if (line.empty()) line = "#warning " + std::string(text);
  line += '\n';
  messages_.out.write(line);
}

bool Preprocessor::has_answer(std::string_view pred, std::string_view answer) const {
  auto it = predicates_.find(std::string(pred));
  if (it == predicates_.end()) return false;
  for (const std::string& a : it->second)
    if (a == answer) return true;
  return false;
}

void Preprocessor::do_assert(std::string_view text, bool add) {
  const char* p = text.data();
  const char* end = p + text.size();
  PpTok pred = pp_scan(p, end);
  if (pred.kind != PpTokKind::Ident) return;
  PpTok open = pp_scan(p, end);
  std::string key(pred.text);
  // A predicate without parentheses is meaningful only for #unassert, where it removes all
  // answers. In #assert it adds nothing.
  if (open.kind == PpTokKind::End) {
    if (!add) predicates_.erase(key);  // #unassert pred: every answer
    return;
  }
  if (!(open.kind == PpTokKind::Punct && open.text == "(")) return;
  std::string answer;
  int depth = 0;
  for (PpTok a = pp_scan(p, end); a.kind != PpTokKind::End; a = pp_scan(p, end)) {
    if (a.kind == PpTokKind::Punct && a.text == "(") ++depth;
    if (a.kind == PpTokKind::Punct && a.text == ")" && depth-- == 0) break;
    if (!answer.empty()) answer += ' ';
    answer.append(a.text);
  }
  std::vector<std::string>& answers = predicates_[key];
  // An answer is held once per predicate, so asserting it again changes nothing. The return
  // straight after erase matters, because the iterator is no longer valid then.
  for (auto it = answers.begin(); it != answers.end(); ++it) {
    if (*it == answer) {
      if (!add) answers.erase(it);
      return;
    }
  }
  if (add) answers.push_back(std::move(answer));
}

void Preprocessor::do_pragma(std::string_view text) {
  std::string_view rest;
  std::string_view word = first_word(text, &rest);
  if (word == "talmond_comments") {
    std::string_view arg = first_word(rest);
    // The flag is changed in the settings, and start_module does not set it back directly, so the
    // choice is not tied to the include file that made it.
    if (arg == "nest") settings_.flags[static_cast<int>(Flag::fnc)] = 1;
    else if (arg == "nonest") settings_.flags[static_cast<int>(Flag::fnc)] = 0;
    else messages_.issue(Msg::ExpectedNestNonest);
  } else if (word == "once") {
    if (lexer_ && lexer_->current_file()) once_.insert(lexer_->current_file());
  } else if (word == "talmond_scan") {
    std::string_view arg = first_word(rest);
    if (arg == "off") scan_off_ = true;
    else if (arg == "on") scan_off_ = false;
    else messages_.issue(Msg::ExpectedOnOrOff);
  }
  if (pp_out_ && settings_.preprocess_only && !acts_on_macros(word, rest)) {
    if (pp_line_ >= 0) pp_buf_ += '\n';
    pp_buf_ += "#pragma ";
    pp_buf_.append(text);
    pp_buf_ += '\n';
    pp_line_ = -1;
  }
}

// ---------------------------------------------------------- token stream

bool Preprocessor::in_pushed_text(const char* position, Lexer& lx) {
  auto inside = [position](const Pushed& p) {
    // The extra 1 covers the terminating zero, so a position at the very end still belongs to the
    // text. The comparison works because tokens read from a pushed text point into the string held
    // here, which must therefore not move or change while it is being read.
    return position >= p.text.data() && position < p.text.data() + p.text.size() + 1;
  };
  // A text that the lexer has finished may still hold the token now being looked at. An entry is
  // dropped only when the lexer has gone below its depth and the position lies outside it.
  while (!pushed_.empty() && pushed_.back().depth > lx.pushed_depth() && !inside(pushed_.back()))
    pushed_.pop_back();
  for (const Pushed& p : pushed_)
    if (inside(p)) return true;
  return false;
}

bool Preprocessor::expand(Lexer& lx, Token& tok) {
  // A -restore read just before this name (the end of an -emacro
  // expansion) holds from here on.
  if (messages_.restore_pending) messages_.restore_saved();
  // The result true means that the token has been dealt with and the caller should read on; false
  // leaves it to be used as it is. A macro named _Pragma takes precedence over the operator.
  if (tok.text == "_Pragma" && !macros_.find(tok.text)) return pragma_operator(lx);
  // A name of an expansion text is not expanded again; the traditional
  // non-keywords still apply to it.
  if (!pushed_.empty() && in_pushed_text(tok.position, lx)) return special_word(lx, tok);
  Macro* m = macros_.find(tok.text);
  if (!m) return special_word(lx, tok);
  // The name and the blank before it are copied because collecting the arguments of a call reads
  // further tokens, which may overwrite tok.
  std::string name(tok.text);
  bool space = tok.white != 0;
  if (!pp_ident_start(static_cast<unsigned char>(name[0]))) {
    // A one-character identifier of -ident1 (the '@' of compiler 23): its
    // text is read as it stands.
    record_use(*m);
    pushed_.push_back(Pushed{" " + m->body + " ", 0});
    lx.push_text(pushed_.back().text.c_str());
    pushed_.back().depth = lx.pushed_depth();
    return true;
  }
  expander_.spent = 0;
  expander_.budget_reported = false;
  expander_.file_name = messages_.source->file;
  expander_.line = lx.current_line();
  expander_.c_module = !cpp_;
  expander_.max_text = static_cast<std::size_t>(settings_.max_macro_size > 0 ? settings_.max_macro_size : 4096);
  // The expander pulls tokens through this function when a call's arguments go on in the source
  // beyond the name. It returns false at the end of the input or of a directive, so an unclosed
  // call inside a directive does not run into the following lines.
  MacroExpander::TokenSource source = [&lx](std::string& text, bool& sp) {
    Token& n = lx.next_raw();
    if (n.kind == TokKind::End || n.kind == TokKind::EndOfDirective) return false;
    sp = n.white != 0;
    text.clear();
    if ((n.kind == TokKind::WideString || n.kind == TokKind::WideChar) &&
        (n.text.empty() || n.text[0] == '"' || n.text[0] == '\''))
      text += 'L';
    text.append(n.text);
    return true;
  };
  std::string out;
  expander_.expand_text(name, out, true, &source);
  if (out.empty()) return true;  // nothing to read: the next token follows
  auto entries = messages_.emacro.empty() ? std::vector<const NamedSuppression*>()
                                           : messages_.emacro_entries(name);
  if (!entries.empty()) {
    // The expansion reads under the listed suppressions, which end with it.
    std::string wrapped = "/*lint -save";
    for (const NamedSuppression* e : entries)
      for (int n = 0; n < kMessageBits; ++n)
        if (e->numbers.test(n)) wrapped += " -e" + std::to_string(n);
    wrapped += " */ ";
    wrapped += out;
    wrapped += " /*lint -restore */";
    out = std::move(wrapped);
  }
  // The blank carries over the white space that stood before the macro's name, which the text
  // pushed here would otherwise lose.
  if (space) out.insert(out.begin(), ' ');
  // The text's last token must not run into the character after the call
  // ("PLUS+" is two tokens, not "++").
  int after = lx.current_char();
  // The range test keeps values that stand for no character, such as an end of input, away from
  // the cast. out.back() is valid because an empty expansion has returned above.
  if (after > 0 && after < 256 && pp_would_paste(out.back(), static_cast<char>(after))) out.push_back(' ');
  // The text is stored in pushed_ first and handed to the lexer from there, because the lexer
  // reads it in place. The depth is known only after the push, so the entry starts with 0 and is
  // corrected on the next line.
  pushed_.push_back(Pushed{std::move(out), 0});
  lx.push_text(pushed_.back().text.c_str());
  pushed_.back().depth = lx.pushed_depth();
  return true;
}

// _Pragma("text") acts as the line #pragma text and leaves no token. A
// _Pragma without its parenthesized string is dropped alone.
bool Preprocessor::pragma_operator(Lexer& lx) {
  Token* n = &lx.next_raw();
  if (n->kind != TokKind::LParen) {
    if (n->kind == TokKind::End) return true;
    pushed_.push_back(Pushed{" " + std::string(n->text), 0});
    lx.push_text(pushed_.back().text.c_str());
    pushed_.back().depth = lx.pushed_depth();
    return true;
  }
  std::string text;
  n = &lx.next_raw();
  if (n->kind == TokKind::String || n->kind == TokKind::WideString) {
    text = destringize(n->text);
    n = &lx.next_raw();
  }
  while (n->kind != TokKind::RParen && n->kind != TokKind::End) n = &lx.next_raw();
  do_pragma(text);
  return true;
}

bool Preprocessor::special_word(Lexer& lx, Token& tok) {
  // Applies the codes that remove source text and returns true for them. Other reserved words give
  // false, so the token goes on to the parser, even when the message about a non-ANSI word has
  // been issued.
  std::uint16_t code = words_.find(tok.text);
  if (code == kRwNone || code == kRwKeyword) return false;
  if (code & kRwNonAnsi) messages_.issue(Msg::NonAnsiReservedWord, {std::string(tok.text)});
  auto opening = [](TokKind k) {
    return k == TokKind::LParen || k == TokKind::LBracket || k == TokKind::LBrace;
  };
  auto closing = [](TokKind k) {
    return k == TokKind::RParen || k == TokKind::RBracket || k == TokKind::RBrace;
  };
  // The mask removes the non-ANSI bit, so a word carrying it reaches the same case as one without
  // it.
  switch (code & kRwCodeMask) {
    case kRwIgnore: return true;
    case kRwGobble: lx.next_raw(); return true;
    case kRwToSemi: {
      // Semicolons inside brackets do not end the skip: in "( a ; b ) ;" the first is met at depth
      // 1 and the second, at depth 0, ends it. The test for 0 or less lets a stray closing bracket
      // pass without hiding the end.
      int depth = 0;
      for (;;) {
        Token& n = lx.next_raw();
        if (n.kind == TokKind::End) break;
        if (opening(n.kind)) ++depth;
        else if (closing(n.kind)) --depth;
        else if (n.kind == TokKind::Semicolon && depth <= 0) break;
      }
      return true;
    }
    case kRwToBrackets: {
      Token& n = lx.next_raw();
      if (n.kind == TokKind::End) return true;
      if (!opening(n.kind)) {
        // Not a bracket: only the word goes; the token is read again.
        pushed_.push_back(Pushed{" " + std::string(n.text), 0});
        lx.push_text(pushed_.back().text.c_str());
        pushed_.back().depth = lx.pushed_depth();
        return true;
      }
      // The opening bracket has been read already, so the count starts at 1. The three kinds of
      // bracket share one count and are not matched against each other.
      int depth = 1;
      while (depth > 0) {
        Token& b = lx.next_raw();
        if (b.kind == TokKind::End) break;
        if (opening(b.kind)) ++depth;
        else if (closing(b.kind)) --depth;
      }
      return true;
    }
    default: return false;
  }
}

// --------------------------------------------------------- preprocess only

void Preprocessor::write_preprocessed(Lexer& lx, Channel& out) {
  pp_out_ = &out;
  pp_buf_.clear();
  pp_line_ = -1;
  // Lint comments and library marks the reader writes go into the same
  // buffer, so they stay in order with the tokens around them.
  Channel* reader_out = lx.preprocess_out;
  // The channel is a local object and the hook below refers to local variables. Both must be taken
  // out of the lexer before this function returns, or the lexer would go on using them after their
  // end.
  Channel into_buffer{nullptr, &pp_buf_};
  if (reader_out) lx.preprocess_out = &into_buffer;
  const FileEntry* file = nullptr;
  unsigned changes = file_changes_;
  char last = 0;  // the last character written (the buffer may just have gone out)
  auto line_start = [&] { return pp_buf_.empty() ? last == '\n' || pp_line_ < 0 : pp_buf_.back() == '\n'; };
  // A lint comment goes on the line it stood on; the flb marks on a line
  // of their own.
  lx.before_preprocess_text = [&](long line) {
    if (pp_line_ >= 0 && !line_start())
      pp_buf_ += line == Lexer::kOwnLine || line != pp_line_ ? '\n' : ' ';
    if (line != Lexer::kOwnLine) pp_line_ = line;
  };
  for (;;) {
    Token& t = lx.next_token();
    if (t.kind == TokKind::End) break;
    const FileEntry* f = lx.current_file();
    if (changes != file_changes_) {
      changes = file_changes_;
      file = nullptr;  // another file (or the same one again): a new line
    }
    long line = lx.current_line();
    bool wide = (t.kind == TokKind::WideString || t.kind == TokKind::WideChar) &&
                (t.text.empty() || t.text[0] == '"' || t.text[0] == '\'');
    char first = wide ? 'L' : (t.text.empty() ? ' ' : t.text[0]);
    if (pp_line_ >= 0 && (line != pp_line_ || f != file)) {
      if (!line_start()) pp_buf_ += '\n';
    } else if (line_start()) {
    } else if (pp_line_ >= 0 && (t.white || pp_would_paste(last, first))) {
      pp_buf_ += ' ';
    }
    pp_line_ = line;
    file = f;
    if (wide) pp_buf_ += 'L';
    pp_buf_.append(t.text);
    if (!pp_buf_.empty()) last = pp_buf_.back();
    // The buffer goes out in pieces of a little over 65536 characters. After that it is empty, so
    // line_start and the paste test rely on last for the character written before.
    if (pp_buf_.size() > (1u << 16)) {
      out.write(pp_buf_);
      pp_buf_.clear();
    }
  }
  if (pp_line_ >= 0 && !line_start()) pp_buf_ += '\n';
  out.write(pp_buf_);
  pp_buf_.clear();
  pp_out_ = nullptr;
  lx.preprocess_out = reader_out;
  lx.before_preprocess_text = nullptr;
}

}  // namespace skern1

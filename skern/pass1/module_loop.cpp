// The run of skern1: start-up, the two sweeps over the words, the module
// bracket, the global wrap-up, the hand-over to skern2 and the exit.
#include "module_loop.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/console.h"
#include "platform/env.h"
#include "platform/file.h"
#include "platform/interrupt.h"
#include "platform/paths.h"
#include "platform/process.h"

namespace skern1 {

namespace {

constexpr std::size_t kMaxProgramPath = 139;

std::string lower_extension(std::string_view name) {
  std::size_t slash = name.find_last_of("/\\");
  std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
  std::string ext(name.substr(dot));
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

bool in_list(const std::vector<std::string>& list, const std::string& ext) {
  return std::any_of(list.begin(), list.end(), [&](const std::string& e) {
    return lower_extension("x" + e) == ext;
  });
}

// The -d/-u options in effect, as the -ol head lists them.
void append_macro_options(std::string& out, const std::vector<MacroOption>& macros) {
  for (const MacroOption& m : macros) {
    if (m.include_names) continue;
    out.append(m.define ? " -d" : " -u").append(m.name);
    if (m.has_params) out.append("(").append(m.params).append(")");
    if (m.has_value) out.append("=").append(m.value);
  }
}

// Opens an output file named by an option: the console names give
// standard output; 76 when it does not open.
std::FILE* open_named_output(const OutputFile& spec, MessageLayer& messages) {
  if (spec.name.empty() || plat::is_console_name(spec.name)) return stdout;
  std::FILE* f = plat::open_file(spec.name, spec.append ? plat::OpenMode::AppendText
                                                        : plat::OpenMode::WriteText);
  if (!f) messages.issue(Msg::CantOpenFile, {spec.name});
  return f;
}

// The pass-2 program along PATH. A bare name is not looked for in the
// current directory, so a project folder cannot slip a program of its own
// in for skern2; a name with a directory part is taken as it stands.
std::string find_pass2_program(const std::string& name) {
  if (name.empty()) return {};
  if (name.find('/') != std::string::npos || name.find(plat::path_separator()) != std::string::npos)
    return plat::file_exists(name) ? name : std::string();
  if (auto path = plat::get_env("PATH")) {
    for (const std::string& dir : plat::split_path_list(*path)) {
      std::string candidate = plat::with_trailing_separator(dir) + name;
      if (plat::file_exists(candidate)) return candidate;
    }
  }
  return {};
}

}  // namespace

Pass1Run::Pass1Run()
    : options_(settings_, messages_),
      symbols_(messages_),
      records_(settings_, messages_),
      types_(settings_, messages_),
      type_text_(types_, symbols_, messages_),
      parser_(settings_, messages_, symbols_, symbol_records_, types_, type_text_),
      lexer_(settings_, messages_, files_, &options_),
      pp_(settings_, messages_, files_, &records_) {
  pp_.attach(lexer_);
  // The lexer's position is the run's one source position.
  records_.position = &lexer_.position();
  symbols_.position = &lexer_.position();
  pp_.new_symbol_number = [this] { return symbols_.numbers.take(); };
  // -d, -u and -c given inside a module (a lint comment) act at once.
  options_.apply_macro_now = [this](const MacroOption& m) { pp_.apply_macro_option(m); };
  options_.apply_compiler_now = [this] { pp_.apply_compiler(); };
  messages_.terminate = [this](int status) { finish(status); };
  // Every shown message is also a kind 5 usage record; a fatal message
  // closes the record file and deletes the driver's temporary files.
  messages_.sink = &records_;
  parser_.files = &files_;
  parser_.reserved_words = &pp_.words();
  parser_.tick = [](void* run) { static_cast<Pass1Run*>(run)->check_interrupt(); };
  parser_.tick_data = this;
  parser_.on_token = [](void* run, const Token& t) {
    static_cast<Pass1Run*>(run)->temporary_scopes_.token(t);
  };
  install_text_hooks();
}

void Pass1Run::install_text_hooks() {
  symbol_records_.hooks.type_text = [this](std::string& out, std::int32_t type) {
    out.append(type_text_.type_text(type));
  };
  symbol_records_.hooks.anonymous_type = [this](std::int32_t type) {
    const Scope* s = symbols_.class_scope(types_.member_scope_slot(type));
    return s && (s->flags & kScopeAnonymous);
  };
  symbol_records_.hooks.return_text = [this](std::string& out, const Symbol& fn) {
    out.append(type_text_.type_text(types_.target(types_.strip(fn.type))));
  };
  symbol_records_.hooks.parameter_text = [this](std::string& out, const Symbol& fn) {
    out.append(type_text_.parameter_list_text(fn.type));
  };
}

void Pass1Run::finish(int status) {
  std::fflush(stdout);
  if (settings_.on(Flag::fpa)) {
    std::fputs("Type any key to terminate:", stdout);
    std::fflush(stdout);
    std::string line;
    plat::read_console_line(line);
  }
  std::fflush(nullptr);
  std::exit(status);
}

int Pass1Run::run(const std::vector<std::string>& args) {
  // The suppression set with its 34 default messages, then the built-in
  // option words, exactly as if the user had given them.
  apply_builtin_defaults(options_);
  records_.set_output(true);

  if (args.empty() || args[0].compare(0, 6, "-qview") != 0) {
    std::fputs("\nskern1 should only be run through skern\n", stdout);
    finish(messages_.exit_status());
  }

  // Ctrl-C and Ctrl-Break only raise the flag; the word and token loops
  // test it and end the run with 317, which deletes the driver's files.
  plat::install_interrupt_handler();

  OptionReader reader(options_, args);
  reader_ = &reader;
  reader.on_module = [this](const std::string& name, const std::string& annotation) {
    module_name(name, annotation);
  };

  // First sweep: only the built-in "+fhg", with the command line closed.
  reader.push_text("+fhg");
  reader.run();

  // Second sweep: the command line word by word (-qview first, as an
  // ordinary option), each indirect file read where it is named.
  reader.command_line_open = true;
  reader.run();
  reader_ = nullptr;

  global_wrap_up();
  hand_over();

  // No pass 2 (or -qview=file): report and end with the counter.
  int produced = messages_.counter;
  messages_.issue(Msg::SuccessfulCompletion, {produced});
  messages_.counter = produced;
  return messages_.exit_status();
}

// One module name: file table entry, repeated names, classification and,
// below the unit-checkout limit, the module itself.
void Pass1Run::module_name(const std::string& name, const std::string& annotation) {
  std::string ext = lower_extension(name);
  if (ext == ".lob") {
    std::fputs("Please do not use an extension of '.lob'\n", stdout);
    finish(messages_.exit_status());
  }
  // At or past the unit-checkout limit the name is passed over untouched.
  if (reader_ && reader_->depth() >= settings_.unit_checkout_limit) return;
  FileEntry* known = files_.find(name);
  if (known && (known->flags & kFileModule)) return;  // named twice: skipped
  FileEntry& m = known ? *known : files_.enter(name);
  // An entry that exists without the module mark came from an #include.
  if (known) messages_.issue(Msg::IsBothModuleIncludeFile, {name});

  m.flags |= kFileModule;
  if (!annotation.empty()) m.annotation = annotation;
  if (settings_.on(Flag::fcp) || in_list(settings_.cpp_extensions, ext)) m.flags |= kFileCpp;
  if (settings_.on(Flag::flb)) {
    m.flags |= kFileLibraryModule;
    m.library_module = true;
  }
  process_module(m);
}

void Pass1Run::check_interrupt() {
  if (plat::interrupt_requested()) messages_.fatal(Msg::ProgramInterrupt);
}

void Pass1Run::process_module(FileEntry& m) {
  if (on_module_start) on_module_start();
  check_interrupt();
  bool cpp = (m.flags & kFileCpp) != 0;
  messages_.current_module = m.name;
  if (!lexer_.start_module(m)) messages_.fatal(Msg::UnableOpenModule, {m.name});
  messages_.verbose_module(FileTable::printed_name(m, settings_.on(Flag::ffn)), m.number);
  settings_.module_seen = true;
  symbols_.cpp = cpp;
  symbols_.begin_module(cpp);
  records_.write_file_record(m, FileRecord::Module, 0);
  messages_.begin_module();
  messages_.module_active = true;
  pp_.start_module(cpp);
  // -header(file): an include of the file stands before the module's first line.
  pp_.queue_headers(lexer_);

  if (settings_.preprocess_only) {
    preprocess_module();
    check_interrupt();
  } else {
    // The parser reads the module through the preprocessor to its end:
    // directives, includes, macro expansions and lint comments take effect
    // on the way; every token also goes to the temporary suppressions.
    temporary_scopes_.reset();
    parser_.parse_module(lexer_, cpp);
  }

  pp_.end_module();
  // Reading is over: the wrap-up's messages have no source position.
  lexer_.end_module();
  messages_.module_active = false;
  WrapUpContext before = messages_.context;
  std::string before_name = messages_.context_name;
  if (messages_.height >= 2) messages_.set_wrap_up(WrapUpContext::Module, m.name);
  if (settings_.od.given || settings_.ol.given)
    declarations_.collect_module(symbols_, settings_.ol.given ? settings_.ol : settings_.od,
                                 settings_.ol.given);
  // The module's symbol tables are dropped; the linker scope, the external
  // tag scope and the types stay for the run.
  symbols_.end_module();
  messages_.set_wrap_up(before, before_name);
  messages_.end_module();
  messages_.reset_location();  // the next message prints its location again
  lexer_.preprocess_out = nullptr;
}

void Pass1Run::preprocess_module() {
  // -ot(file) sends the text to a file, opened at the first module.
  if (!pp_channel_.file) {
    pp_channel_.file = settings_.ot.given ? open_named_output(settings_.ot, messages_) : stdout;
    if (!pp_channel_.file) pp_channel_.file = stdout;
    pp_channel_.owned = pp_channel_.file != stdout;
  }
  int width = settings_.preprocess_width;
  std::string text;
  Channel buffered{nullptr, &text};
  Channel& out = width > 0 ? buffered : pp_channel_;
  pp_channel_.write("/*lint -e725*/\n");
  lexer_.preprocess_out = &out;
  pp_.write_preprocessed(lexer_, out);
  if (width > 0) pp_channel_.write(wrap_preprocessed(text, width));
  pp_channel_.flush();
}

void Pass1Run::global_wrap_up() {
  int processed = 0, outside_library = 0;
  for (std::size_t i = 0; i < files_.size(); ++i) {
    const FileEntry* f = files_.at(static_cast<int>(i));
    if (!f || !(f->flags & kFileModule)) continue;
    ++processed;
    if (!(f->flags & kFileLibraryModule)) ++outside_library;
  }
  if (processed > 1) messages_.current_module.clear();
  if (outside_library == 0) settings_.flags[static_cast<int>(Flag::fol)] = 1;
  messages_.set_wrap_up(WrapUpContext::Global);
  if (processed > 0) declaration_output();
  // A run without records still hands skern2 a record file: the head alone.
  if (settings_.has_pass2_argument && !records_.is_open() &&
      !plat::file_exists(settings_.record_file)) {
    std::FILE* f = plat::create_file_nofollow(settings_.record_file, plat::OpenMode::WriteBinary);
    if (f) records_.use_stream(f, settings_.record_file);
    else messages_.fatal(Msg::CantOpenFileOutput, {settings_.record_file});
  }
  records_.set_output(false);
  records_.close();
  if (pp_channel_.owned && pp_channel_.file) std::fclose(pp_channel_.file);
  pp_channel_ = {};
}

void Pass1Run::declaration_output() {
  const OutputFile& spec = settings_.ol.given ? settings_.ol : settings_.od;
  if (!settings_.od.given && !settings_.ol.given) return;
  std::FILE* f = open_named_output(spec, messages_);
  if (!f) return;
  bool own = f != stdout;
  if (settings_.ol.given) {
    std::string head = "/*lint -library";
    append_macro_options(head, settings_.macros);
    head.append(" */\n");
    std::fwrite(head.data(), 1, head.size(), f);
  }
  std::vector<TypedefTagName> named;
  std::string text = declarations_.tag_definitions(symbols_, spec, named);
  for (const TypedefTagName& n : named)
    records_.write_record(kRecTagTypedefName, n.tag_number, n.name, n.line);
  text.append(declarations_.text(symbols_, spec, settings_.ol.given));
  std::fwrite(text.data(), 1, text.size(), f);
  if (own) std::fclose(f);
  else std::fflush(f);
}

void Pass1Run::hand_over() {
  if (!settings_.has_pass2_argument) return;
  messages_.counter = 0;
  const std::string& program = settings_.pass2_program;
  std::vector<std::string> args = {program, "$", settings_.record_file, settings_.pass2_argument};
  std::fflush(nullptr);
  plat::remove_interrupt_handler();  // skern2 installs its own
  int error = ENOENT;
  // First through the executable search path, then beside this program.
  std::string path = find_pass2_program(program);
  if (!path.empty()) {
    plat::SpawnResult r = plat::spawn_program(path, args);
    if (r.started) plat::exit_process(r.exit_status);
    error = r.error;
  }
  std::string self = plat::self_path();
  if (!self.empty() && self.size() <= kMaxProgramPath) {
    std::string beside = plat::directory_part(self) + program;
    if (beside != path && plat::file_exists(beside)) {
      plat::SpawnResult r = plat::spawn_program(beside, args);
      if (r.started) plat::exit_process(r.exit_status);
      error = r.error;
    }
  }
  messages_.fatal(Msg::CantExec, {error});
}

std::string wrap_preprocessed(std::string_view text, int width) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  std::size_t i = 0;
  while (i < text.size()) {
    // One output line.
    std::size_t end = text.find('\n', i);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(i, end - i);
    int column = 0;
    std::size_t j = 0;
    while (j < line.size()) {
      // The next piece runs to a blank outside a literal.
      std::size_t k = j;
      char quote = 0;
      while (k < line.size()) {
        char c = line[k];
        if (quote) {
          if (c == '\\' && k + 1 < line.size()) ++k;
          else if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
          quote = c;
        } else if (c == ' ') {
          break;
        }
        ++k;
      }
      int len = static_cast<int>(k - j);
      if (column > 0) {
        if (column + 1 + len > width) {
          out.push_back('\n');
          column = 0;
        } else {
          out.push_back(' ');
          ++column;
        }
      }
      out.append(line.substr(j, k - j));
      column += len;
      j = k < line.size() ? k + 1 : k;
    }
    if (end < text.size()) out.push_back('\n');
    i = end + 1;
  }
  return out;
}

}  // namespace skern1

// Fuzzes the parser on one module: the source text runs through the lexer,
// the preprocessor, the parser and the record writer as in skern1 (the
// first byte picks C or C++, the compiler emulation and a few flags).
// Include directives are refused; the records go to the null device.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "file_table.h"
#include "fuzz_support.h"
#include "lexer.h"
#include "messages.h"
#include "options.h"
#include "parser.h"
#include "preprocessor.h"
#include "records.h"
#include "symbol_records.h"
#include "symbols.h"
#include "type_text.h"
#include "types.h"

namespace {

// A fatal stop closes the record file and deletes the driver's temporary
// files: they are looked for in a directory of no files.
const char kNoTemporaries[] = "/nonexistent/skern-fuzz";

// The record writer's text hooks as skern1 installs them.
void install_text_hooks(skern1::SymbolRecordWriter& records, skern1::TypeText& text,
                        skern1::TypeTable& types, skern1::SymbolTable& symbols) {
  records.hooks.type_text = [&](std::string& out, std::int32_t type) {
    out.append(text.type_text(type));
  };
  records.hooks.anonymous_type = [&](std::int32_t type) {
    const skern1::Scope* s = symbols.class_scope(types.member_scope_slot(type));
    return s && (s->flags & skern1::kScopeAnonymous);
  };
  records.hooks.return_text = [&](std::string& out, const skern1::Symbol& fn) {
    out.append(text.type_text(types.target(types.strip(fn.type))));
  };
  records.hooks.parameter_text = [&](std::string& out, const skern1::Symbol& fn) {
    out.append(text.parameter_list_text(fn.type));
  };
}

int fuzz_one(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  unsigned mode = data[0];
  std::string source(reinterpret_cast<const char*>(data + 1), size - 1);

  skern1::Pass1Settings settings;
  skern1::MessageLayer messages;
  std::string sink;
  fuzz_support::quiet_messages(messages, sink);
  settings.compiler = fuzz_support::compiler_of(mode);
  settings.flags[static_cast<int>(skern1::Flag::fbo)] = (mode >> 4) & 1;
  settings.max_macro_size = fuzz_support::kMacroSize;
  bool cpp = fuzz_support::cpp_of(mode);

  skern1::FileTable files;
  skern1::SymbolTable symbols(messages);
  skern1::RecordWriter records(settings, messages);
  skern1::TypeTable types(settings, messages);
  skern1::TypeText text(types, symbols, messages);
  skern1::SymbolRecordWriter symbol_records(records);
  skern1::Parser parser(settings, messages, symbols, symbol_records, types, text);
  parser.files = &files;
  install_text_hooks(symbol_records, text, types, symbols);
  messages.sink = &records;
  records.set_output(true);
  records.set_temporary_directory(kNoTemporaries);
  records.use_stream(std::fopen("/dev/null", "wb"), "fuzz.rec");

  skern1::FileEntry& module = files.enter("fuzz.c");
  module.flags |= skern1::kFileModule;
  if (cpp) module.flags |= skern1::kFileCpp;
  skern1::Lexer lexer(settings, messages, files);
  skern1::Preprocessor pp(settings, messages, files, &records);
  pp.include_depth_limit = 0;
  pp.attach(lexer);
  parser.reserved_words = &pp.words();
  pp.new_symbol_number = [&symbols] { return symbols.numbers.take(); };
  symbols.cpp = cpp;
  symbols.begin_module(cpp);
  lexer.start_module_text(module, source);
  messages.begin_module();
  messages.module_active = true;
  pp.start_module(cpp);
  parser.parse_module(lexer, cpp);
  pp.end_module();
  messages.module_active = false;
  symbols.end_module();
  messages.end_module();
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return fuzz_support::run_until_fatal([&] { return fuzz_one(data, size); });
}

// Fuzzes the parser on whole modules: declarations, types, expressions,
// statements and their usage events over arbitrary bytes (the first byte
// picks C or C++). Includes are refused; records go nowhere.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fatal_stop.h"
#include "file_table.h"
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

static int fuzz_one(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  bool cpp = data[0] & 1;
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

  skern1::Pass1Settings settings;
  skern1::MessageLayer messages;
  std::string sink;
  messages.out = skern1::Channel{nullptr, &sink};
  messages.err = skern1::Channel{nullptr, &sink};
  stop_by_throwing(messages);
  settings.max_macro_size = 1 << 16;

  skern1::FileTable files;
  skern1::FileEntry& module = files.enter("fuzz.c");
  if (cpp) module.flags |= skern1::kFileCpp;
  skern1::SymbolTable symbols(messages);
  skern1::RecordWriter records(settings, messages);
  skern1::SymbolRecordWriter symbol_records(records);
  skern1::TypeTable types(settings, messages);
  skern1::TypeText type_text(types, symbols, messages);
  skern1::Parser parser(settings, messages, symbols, symbol_records, types, type_text);
  parser.files = &files;
  skern1::Lexer lexer(settings, messages, files);
  skern1::Preprocessor pp(settings, messages, files);
  pp.include_depth_limit = 0;
  pp.attach(lexer);
  lexer.start_module_text(module, text);
  symbols.begin_module(cpp);
  pp.start_module(cpp);
  parser.parse_module(lexer, cpp);
  pp.end_module();
  symbols.end_module();
  return 0;
}

// A fatal message ends the run: here it ends the input.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    return fuzz_one(data, size);
  } catch (const FatalStop&) {
    return 0;
  }
}

// Fuzzes the preprocessor on the reader's token stream: the input is a
// module (its first byte picks C or C++, the compiler emulation and a few
// flags). Every directive, #if expression, macro definition and expansion
// runs as in skern1; include directives are refused (no file is opened).
#include <cstddef>
#include <cstdint>
#include <string>

#include "file_table.h"
#include "fuzz_support.h"
#include "lexer.h"
#include "messages.h"
#include "options.h"
#include "preprocessor.h"

static int fuzz_one(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  unsigned mode = data[0];
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

  skern1::Pass1Settings settings;
  skern1::MessageLayer messages;
  std::string sink;
  fuzz_support::quiet_messages(messages, sink);
  settings.compiler = fuzz_support::compiler_of(mode);
  settings.flags[static_cast<int>(skern1::Flag::fps)] = (mode >> 4) & 1;
  settings.flags[static_cast<int>(skern1::Flag::fln)] = (mode >> 5) & 1 ? 2 : 1;
  settings.reserved_words = {{true, "_to_semi"}, {true, "_gobble"}, {true, "_to_brackets"}};
  settings.ppw = {{true, "import"}, {true, "asm"}};
  settings.max_macro_size = fuzz_support::kMacroSize;
  bool cpp = fuzz_support::cpp_of(mode);

  skern1::FileTable files;
  skern1::FileEntry& module = files.enter("fuzz.c");
  if (cpp) module.flags |= skern1::kFileCpp;
  skern1::Lexer lexer(settings, messages, files);
  skern1::Preprocessor pp(settings, messages, files);
  pp.include_depth_limit = 0;
  // A few hundred bytes of doubling macros reach any budget: a smaller
  // one keeps each input quick under the sanitizers.
  pp.set_expansion_budget(1L << 15);
  pp.attach(lexer);
  lexer.start_module_text(module, text);
  pp.start_module(cpp);
  std::string out;
  skern1::Channel channel{nullptr, &out};
  pp.write_preprocessed(lexer, channel);
  pp.end_module();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return fuzz_support::run_until_fatal([&] { return fuzz_one(data, size); });
}

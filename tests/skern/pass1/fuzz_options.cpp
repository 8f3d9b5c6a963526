// Fuzzes the word splitter and the option processor: the input is read as
// an indirect option file and every word is processed as an option, as a
// continuation of a split option and as a word of a lint comment.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz_support.h"
#include "option_reader.h"

static int fuzz_one(const std::uint8_t* data, std::size_t size) {
  skern1::MessageLayer messages;
  std::string out;
  fuzz_support::quiet_messages(messages, out);
  skern1::Pass1Settings settings;
  skern1::OptionProcessor options(settings, messages);
  fuzz_support::scratch_output_files(options);

  skern1::OptionSource src;
  src.text.assign(reinterpret_cast<const char*>(data), size);
  src.file = true;
  src.name = "fuzz.lnt";
  std::string word;
  int mode = 0;
  while (skern1::split_next_word(src, word, messages)) {
    mode = options.process(word, mode);
    options.scan_line_suppressions(word);
    options.begin_comment();
    options.process_from_comment(word);
    fuzz_support::bound(out);
  }
  options.abandon_split();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return fuzz_support::run_until_fatal([&] { return fuzz_one(data, size); });
}

// Fuzzes the word splitter and the option processor: the input is read as
// an indirect option file and every word is processed as an option, as a
// continuation of a split option and as a word of a lint comment.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "fatal_stop.h"
#include "option_reader.h"

static int fuzz_one(const std::uint8_t* data, std::size_t size) {
  skern1::MessageLayer messages;
  std::string out;
  messages.out = skern1::Channel{nullptr, &out};
  messages.err = skern1::Channel{nullptr, &out};
  messages.log = skern1::Channel{nullptr, &out};
  stop_by_throwing(messages);
  skern1::Pass1Settings settings;
  skern1::OptionProcessor options(settings, messages);
  // Output options open an anonymous scratch file, never a name from the input.
  options.open_output_file = [](const std::string&, bool) { return std::tmpfile(); };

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
    if (out.size() > (1u << 20)) out.clear();
  }
  options.abandon_split();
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

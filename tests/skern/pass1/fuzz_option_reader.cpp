// Fuzzes the first pass's option reader: the input, cut at NUL bytes, is
// the text of the indirect files a.lnt, b.lnt and c.lnt (which may name
// each other, so indirect files nest and repeat) and the values of the
// environment variables A and B (so %A% references expand and are read
// again). The reader starts on a.lnt and handles every word: options, '?',
// file names with annotations, default extensions and wildcards, all
// served from memory.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "option_reader.h"

namespace {

constexpr const char* kFiles[] = {"a.lnt", "b.lnt", "c.lnt"};
constexpr const char* kVariables[] = {"A", "B"};
constexpr std::size_t kParts = 5;

// '?' matches one character and '*' any run, as the directory search does.
bool matches(std::string_view pattern, std::string_view name) {
  if (pattern.empty()) return name.empty();
  if (pattern[0] == '*')
    return matches(pattern.substr(1), name) || (!name.empty() && matches(pattern, name.substr(1)));
  return !name.empty() && (pattern[0] == '?' || pattern[0] == name[0]) &&
         matches(pattern.substr(1), name.substr(1));
}

int fuzz_one(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> parts(kParts);
  std::size_t part = 0;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0 && part + 1 < kParts) ++part;
    else parts[part].push_back(static_cast<char>(data[i]));
  }
  skern1::MessageLayer messages;
  std::string out;
  fuzz_support::quiet_messages(messages, out);
  skern1::Pass1Settings settings;
  skern1::OptionProcessor options(settings, messages);
  fuzz_support::scratch_output_files(options);
  skern1::OptionReader reader(options);
  auto file_index = [](const std::string& name) -> int {
    for (int i = 0; i < 3; ++i)
      if (name == kFiles[i]) return i;
    return -1;
  };
  reader.world.read_file = [&](const std::string& name) -> std::optional<std::string> {
    int i = file_index(name);
    if (i < 0) return std::nullopt;
    return parts[static_cast<std::size_t>(i)];
  };
  reader.world.file_exists = [&](const std::string& name) { return file_index(name) >= 0; };
  reader.world.find_files = [](const std::string& pattern) {
    std::vector<std::string> found;
    if (pattern.size() > 64) return found;  // the matcher backtracks
    for (const char* f : kFiles)
      if (matches(pattern, f)) found.emplace_back(f);
    return found;
  };
  reader.world.environment = [&](const std::string& name) -> std::optional<std::string> {
    for (std::size_t i = 0; i < 2; ++i)
      if (name == kVariables[i]) return parts[3 + i];
    return std::nullopt;
  };
  std::size_t modules = 0;
  reader.on_module = [&](const std::string&, const std::string&) { ++modules; };
  reader.on_summary = [] {};
  if (!reader.push_file("a.lnt")) return 0;
  std::string word;
  for (std::size_t words = 0; words < 4 * size + 100 && reader.next_word(word); ++words) {
    reader.handle_word(word);
    fuzz_support::bound(out);
  }
  return 0;
}

}  // namespace

// A fatal message (307, 314) ends the run: here it ends the input.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return fuzz_support::run_until_fatal([&] { return fuzz_one(data, size); });
}

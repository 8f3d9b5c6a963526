// Where option words come from: the stack of option sources (indirect
// option files and in-memory texts), then the command line; the word
// splitter, environment expansion of %NAME% references, and the handling of
// one word (option, '?', or a file name).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "options.h"

namespace skern1 {

// One pushed source: an indirect option file's text or an in-memory text.
struct OptionSource {
  std::string text;
  std::size_t pos = 0;
  std::string name;        // file name; empty for an in-memory text
  bool file = false;       // comments are recognised in files only
  long line = 1;
  int expansion_level = 0; // how many environment expansions made this text
};

// Collects the next word of `src` into `word` (false at the end of the
// source). In a file, outside quotes, '//' and '/* */' comments count as a
// blank, carriage returns and 0x1A are skipped; an unclosed comment issues 1
// and a nested '/*' issues 602.
bool split_next_word(OptionSource& src, std::string& word, MessageLayer& messages);

// The word with each %NAME% replaced by the variable's value (at most 139
// characters), or nothing when the word has no reference, a variable is not
// set, or a '%' is unpaired. `lookup` defaults to the environment.
std::optional<std::string> expand_environment(
    std::string_view word,
    const std::function<std::optional<std::string>(const std::string&)>& lookup = {});

// A file name word taken apart: the name, its annotation, and whether the
// word was really a quoted option.
struct FileWord {
  std::string name;
  std::string annotation;
};
FileWord parse_file_word(std::string_view word);

// What the reader asks of the file system and the environment. Each one
// left unset is the platform's; the fuzz target serves them from memory.
struct OptionWorld {
  std::function<std::optional<std::string>(const std::string& name)> read_file;
  std::function<bool(const std::string& name)> file_exists;
  // The names (directory included) that match a wildcard pattern.
  std::function<std::vector<std::string>(const std::string& pattern)> find_files;
  std::function<std::optional<std::string>(const std::string& name)> environment;
};

class OptionReader {
 public:
  OptionReader(OptionProcessor& processor, std::vector<std::string> command_line = {});

  // Pushes an in-memory text of option words.
  void push_text(std::string text, int expansion_level = 0);
  // Pushes an indirect option file: 314 when it was read before (it is not
  // read again), 307 when it cannot be read. True when it was pushed.
  bool push_file(const std::string& name);
  int depth() const { return static_cast<int>(stack_.size()); }

  // The next word: from the source stack, then, when the command line is
  // open, from the command line. Words with %NAME% references are expanded
  // and read again from the expansion.
  bool next_word(std::string& word);
  bool command_line_open = false;

  // True when a file name makes an indirect option file (.lnt, .tmp, or an
  // extension declared with +lnt).
  bool is_indirect_name(std::string_view name) const;

  // Handles one word; module names go to `on_module` with their annotation.
  void handle_word(const std::string& word);
  // Reads and handles words until every source is exhausted.
  void run();

  std::function<void(const std::string& name, const std::string& annotation)> on_module;
  std::function<void()> on_summary;   // '?': defaults to printing the summary
  OptionWorld world;
  std::vector<std::string> used_indirect;
  std::vector<std::string> modules_named;

  OptionProcessor& processor;

 private:
  void handle_option(const std::string& word);
  void handle_file_name(const std::string& name, const std::string& annotation);

  std::vector<OptionSource> stack_;
  std::vector<std::string> command_line_;
  std::size_t next_arg_ = 0;
  int expansion_budget_ = 0;
};

}  // namespace skern1

// The run of skern1 from start to exit: the start-up tables and built-in
// options, the two sweeps over the option words and module names, the
// module bracket, the global wrap-up and the hand-over to skern2.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "decl_output.h"
#include "file_table.h"
#include "lexer.h"
#include "messages.h"
#include "option_reader.h"
#include "options.h"
#include "parser.h"
#include "preprocessor.h"
#include "records.h"
#include "symbol_records.h"
#include "symbols.h"
#include "temporary_scopes.h"

namespace skern1 {

class Pass1Run {
 public:
  Pass1Run();
  Pass1Run(const Pass1Run&) = delete;
  Pass1Run& operator=(const Pass1Run&) = delete;

  // Runs skern1 over the argument words (without the program name) and
  // returns the exit status. Fatal messages and '.lob' names end the
  // process from inside (through `finish`).
  int run(const std::vector<std::string>& args);

  // Waits for Enter under the flag fpa, then ends the process.
  [[noreturn]] void finish(int status);

  // Called as each module starts (tests raise the interrupt flag here).
  std::function<void()> on_module_start;

 private:
  // One module name from the word loop.
  void module_name(const std::string& name, const std::string& annotation);
  // The module bracket: start, token stream to the end, wrap-up.
  void process_module(FileEntry& module);
  // Preprocess-only output of one module (-p, -p(n)).
  void preprocess_module();
  // 317 once Ctrl-C or Ctrl-Break was pressed.
  void check_interrupt();
  // Global wrap-up after the word loop.
  void global_wrap_up();
  // Opens the -od/-ol declaration output and writes the -ol head.
  void declaration_output();
  // Starts skern2 when -qview gave a pass-2 argument; returns only when it
  // could not be started (318 then ends the run).
  void hand_over();
  // Gives the symbol records the type texts of symbols.
  void install_text_hooks();

  MessageLayer messages_;
  Pass1Settings settings_;
  OptionProcessor options_;
  FileTable files_;
  SymbolTable symbols_;
  RecordWriter records_;
  SymbolRecordWriter symbol_records_{records_};
  TypeTable types_;
  TypeText type_text_;
  Parser parser_;
  DeclarationOutput declarations_{types_, type_text_};
  Lexer lexer_;
  Preprocessor pp_;
  TemporaryScopes temporary_scopes_{messages_};
  OptionReader* reader_ = nullptr;
  Channel pp_channel_;  // preprocess-only output: stdout or the -ot file
};

// Breaks preprocessed text so that no line passes column `width`: a blank
// between two tokens becomes a newline when the next token would pass it.
// Blanks inside string and character literals are kept.
std::string wrap_preprocessed(std::string_view text, int width);

}  // namespace skern1

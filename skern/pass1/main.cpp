// skern1, the first pass. This entry reads the option words only: the
// built-in defaults, the "+fhg" sweep and the command line with its
// indirect option files. Module processing, the usage-record file and the
// hand-over to skern2 are not part of it yet; module names are accepted
// and skipped, except that a '.lob' name ends the run as it always does.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "messages.h"
#include "option_reader.h"
#include "options.h"
#include "platform/console.h"

namespace {

// Waits for Enter under the flag fpa, then ends the process.
[[noreturn]] void finish(const skern1::Pass1Settings& settings, int status) {
  std::fflush(stdout);
  if (settings.on(skern1::Flag::fpa)) {
    std::fputs("Type any key to terminate:", stdout);
    std::fflush(stdout);
    std::string line;
    plat::read_console_line(line);
  }
  std::exit(status);
}

}  // namespace

int main(int argc, char** argv) {
  skern1::MessageLayer messages;
  skern1::Pass1Settings settings;
  skern1::OptionProcessor options(settings, messages);
  messages.terminate = [&settings](int status) { finish(settings, status); };

  skern1::apply_builtin_defaults(options);
  settings.record_output = true;

  if (argc < 2 || std::strncmp(argv[1], "-qview", 6) != 0) {
    std::fputs("\nskern1 should only be run through skern\n", stdout);
    finish(settings, messages.exit_status());
  }

  std::vector<std::string> words(argv + 1, argv + argc);
  skern1::OptionReader reader(options, words);
  reader.on_module = [&](const std::string& name, const std::string&) {
    std::string ext = name.size() >= 4 ? name.substr(name.size() - 4) : "";
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == ".lob") {
      std::fputs("Please do not use an extension of '.lob'\n", stdout);
      finish(settings, messages.exit_status());
    }
  };

  // First sweep: only the built-in "+fhg", with the command line closed.
  reader.push_text("+fhg");
  reader.run();

  // Second sweep: the command line, word by word, with its indirect files.
  reader.command_line_open = true;
  reader.run();

  finish(settings, messages.exit_status());
}

// skern1_pp: runs modules through skern1's option language, reader and
// preprocessor and writes the preprocessed text to standard output, as the
// first pass does in preprocess-only mode. Used by the end-to-end tests and
// the benchmark while skern1's module loop is not there yet.
//
//   skern1_pp [--out=file] [--records=file] [option words...] module...
//
// With --records the macro and include records (and a module record per
// module) are written to that usage-record file.
#include <cstdio>
#include <string>
#include <vector>

#include "file_table.h"
#include "lexer.h"
#include "messages.h"
#include "options.h"
#include "preprocessor.h"
#include "records.h"

int main(int argc, char** argv) {
  skern1::MessageLayer messages;
  skern1::Pass1Settings settings;
  skern1::OptionProcessor options(settings, messages);
  skern1::apply_builtin_defaults(options);
  std::vector<std::string> modules;
  std::FILE* target = stdout;
  std::string records_file;
  for (int i = 1; i < argc; ++i) {
    std::string w = argv[i];
    if (w.rfind("--out=", 0) == 0) {
      target = std::fopen(w.c_str() + 6, "w");
      if (!target) {
        std::fprintf(stderr, "skern1_pp: cannot write %s\n", w.c_str() + 6);
        return 2;
      }
      continue;
    }
    if (w.rfind("--records=", 0) == 0) {
      records_file = w.substr(10);
      continue;
    }
    if (!w.empty() && (w[0] == '-' || w[0] == '+')) options.process(w);
    else modules.push_back(w);
  }
  settings.preprocess_only = true;
  skern1::FileTable files;
  skern1::Lexer lexer(settings, messages, files, &options);
  skern1::RecordWriter records(settings, messages);
  if (!records_file.empty()) {
    settings.record_output = true;
    settings.record_file = records_file;
  }
  skern1::Preprocessor pp(settings, messages, files, records_file.empty() ? nullptr : &records);
  pp.attach(lexer);
  // -d, -u and -c from lint comments act at once.
  options.apply_macro_now = [&pp](const skern1::MacroOption& m) { pp.apply_macro_option(m); };
  options.apply_compiler_now = [&pp] { pp.apply_compiler(); };
  skern1::Channel out{target, nullptr};
  int status = 0;
  for (const std::string& name : modules) {
    skern1::FileEntry& m = files.enter(name);
    bool cpp = name.size() > 4 && (name.substr(name.size() - 4) == ".cpp" ||
                                   name.substr(name.size() - 4) == ".cxx");
    if (cpp || settings.on(skern1::Flag::fcp)) m.flags |= skern1::kFileCpp;
    pp.queue_headers(lexer);
    if (!lexer.start_module(m)) {
      std::fprintf(stderr, "skern1_pp: cannot open %s\n", name.c_str());
      status = 2;
      continue;
    }
    if (!records_file.empty()) records.write_file_record(m, skern1::FileRecord::Module, 0);
    messages.module_active = true;
    messages.begin_module();
    pp.start_module((m.flags & skern1::kFileCpp) != 0);
    pp.write_preprocessed(lexer, out);
    pp.end_module();
    messages.end_module();
    messages.module_active = false;
  }
  records.set_output(false);
  records.close();
  std::fflush(stdout);
  if (target != stdout) std::fclose(target);
  return status ? status : messages.exit_status();
}

// Fuzzes the readers of outside input of skern-profile and skern-project:
// the input is read as a compilation database (and each entry's flags
// taken apart and the project file written), as a compiler's macro dump,
// as its verbose search list, and as a profile's option file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "profile.h"
#include "project.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<profiles::CompileEntry> entries;
  std::string error;
  if (profiles::read_database(text, entries, error)) {
    profiles::ProjectInfo info;
    info.header_base = "/out/project";
    std::vector<profiles::GeneratedHeader> headers;
    std::vector<std::string> notes;
    profiles::project_text(entries, info, headers, notes);
  }
  profiles::split_command(text);
  profiles::CompilerFacts facts;
  facts.macros = profiles::parse_macro_dump(text);
  facts.include_dirs = profiles::parse_search_list(text);
  profiles::ProfileInfo pinfo{profiles::compiler_family(facts), "skern-profile", "/p/p.h", ""};
  profiles::profile_text(facts, pinfo);
  profiles::header_text(facts, pinfo);
  profiles::profile_include_dirs(text);
  return 0;
}

// One symbol per macro definition across the run: a macro defined at the
// same place (file and line) in several modules, as a shared header's
// macros are, keeps the symbol number and the published mark of its first
// module, the way a function declared in a shared header is one symbol of
// the linker scope. Predefined and option macros share the place "none".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace skern1 {

class MacroIdentities {
 public:
  struct Identity {
    std::uint32_t number = 0;  // 0: no number handed out yet
    bool published = false;    // its first record (with the text) went out
  };
  // The identity of the macro `name` defined at `file`:`line` (created
  // empty on first use). References stay valid while the table lives.
  Identity& at(std::string_view file, long line, std::string_view name);

 private:
  std::unordered_map<std::string, Identity> identities_;
};

}  // namespace skern1

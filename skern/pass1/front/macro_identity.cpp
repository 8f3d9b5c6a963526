// The run-wide identities of macro definitions.
#include "macro_identity.h"

namespace skern1 {

MacroIdentities::Identity& MacroIdentities::at(std::string_view file, long line, std::string_view name) {
  std::string key(file);
  key += '\0';
  key += std::to_string(line);
  key += '\0';
  key += name;
  return identities_[key];
}

}  // namespace skern1

// Builds without a terminal interface library: arbro prints the text tree.
#include "interactive.h"

namespace arbro {

bool interactive_available() { return false; }

bool run_interactive(const Hierarchy&, const std::vector<int>&, Direction, const std::string&, const std::string&) {
  return false;
}

}  // namespace arbro

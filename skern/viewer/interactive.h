// The interactive terminal tree.
#pragma once

#include <string>
#include <vector>

#include "hierarchy.h"
#include "tree.h"

namespace arbro {

// True when this build has the terminal interface.
bool interactive_available();

// Runs the interactive tree until the user quits; false when the terminal
// cannot be used (the caller prints the text tree instead).
bool run_interactive(const Hierarchy& h, const std::vector<int>& roots, Direction d, const std::string& title,
                     const std::string& listing);

}  // namespace arbro

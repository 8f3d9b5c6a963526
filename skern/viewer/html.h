// The web page: one self-contained HTML file with the hierarchy as data
// and a script that shows it as a collapsible tree, with search, a
// callers/callees switch and each symbol's kind, file and line.
#pragma once

#include <string>
#include <vector>

#include "hierarchy.h"

namespace arbro {

// The page for `h`, titled `title`, starting from `roots`.
std::string html_page(const Hierarchy& h, const std::vector<int>& roots, const std::string& title);

}  // namespace arbro

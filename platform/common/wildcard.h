// Wildcard matching shared by the platforms' directory searches.
#pragma once

#include <string_view>

namespace plat::detail {

// '*' matches any run, '?' any one character, everything else itself (ASCII
// letters without regard to case when `ignore_case`). Iterative with one
// backtrack point, so no pattern can make it slow.
bool wildcard_match(std::string_view pat, std::string_view s, bool ignore_case);

}  // namespace plat::detail

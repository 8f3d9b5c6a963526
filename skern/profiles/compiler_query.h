// Asking an installed compiler for its header directories and predefined
// macros: one macro dump (-dM -E) and one verbose preprocessor run (-E -v)
// of an empty C file, started without a shell.
#pragma once

#include <string>
#include <vector>

#include "profile.h"

namespace profiles {

// The program a compiler name stands for: a name with a directory part as
// it stands, a bare name along PATH (never from the current directory).
// "" when there is none.
std::string find_compiler(const std::string& cc);

// Runs `compiler` (a path) with `flags` (-m32, --sysroot=..., ...) before
// the query's own arguments. False with `error` set when a run fails.
bool query_compiler(const std::string& compiler, const std::vector<std::string>& flags,
                    CompilerFacts& facts, std::string& error);

}  // namespace profiles

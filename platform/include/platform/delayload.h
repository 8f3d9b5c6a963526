// Libraries bound on first use. A program names the library by its base
// name and the function by its exported name; the library is looked for in
// the current folder (which the program sets at start-up), loaded at the
// first call of any of its functions and kept loaded. A library that cannot
// be loaded, or that lacks the function, ends the process: on Windows this is
// the delay-load failure; on POSIX the message below goes to standard error
// and the process ends at once (no exit handlers) with status 126 (library)
// or 127 (function).
#pragma once

#include <string>

namespace plat {

constexpr int kDelayLoadNoLibrary = 126;
constexpr int kDelayLoadNoFunction = 127;

// The address of `function` in library `base` (e.g. "druvhost" ->
// libdruvhost.so in the current folder). Never returns null: a failure
// prints "delay-load failure: cannot load library '<file>' from '<folder>': <why>"
// or "delay-load failure: function '<name>' not found in library '<file>'"
// and ends the process.
void* bind_on_first_use(const std::string& base, const char* function);

// The full path the library `base` is loaded from when first used now.
std::string delay_load_path(const std::string& base);

}  // namespace plat

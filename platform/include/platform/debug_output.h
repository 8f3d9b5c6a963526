// The debugger output channel (OutputDebugStringA on Windows). On POSIX the
// text goes to standard error as it is, piece by piece. Callers decide
// whether to trace; the channel adds nothing to the text.
#pragma once

#include <string>

namespace plat {

void debug_output(const char* text);

// Starts (or stops) capturing the channel in this process for tests; while
// capturing, text goes to the capture instead of standard error.
void capture_debug_output(bool on);

// The text captured since capturing started; the capture is cleared.
std::string take_captured_debug_output();

}  // namespace plat

// arbro's run as a function of its arguments, so the fuzz target and the
// tests drive the same code as the program.
#pragma once

#include <string>
#include <vector>

namespace arbro {

// Exit statuses.
constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

// Runs arbro with argv[1..]; returns the exit status.
int run(const std::vector<std::string>& args);

}  // namespace arbro

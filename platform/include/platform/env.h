// Environment variables.
#pragma once

#include <optional>
#include <string>

namespace plat {

// The value of an environment variable, or nothing when it is not set.
std::optional<std::string> get_env(const std::string& name);

// Sets (or, with nullopt, removes) an environment variable of this process;
// children started later inherit it.
bool set_env(const std::string& name, const std::optional<std::string>& value);

}  // namespace plat

// POSIX environment variables.
#include "platform/env.h"

#include <cstdlib>

namespace plat {

// Reads, sets and removes environment variables: an unset one reads as nullopt, and giving set_env
// nullopt removes the variable.
std::optional<std::string> get_env(const std::string& name) {
  const char* v = std::getenv(name.c_str());
  if (!v) return std::nullopt;
  return std::string(v);
}

bool set_env(const std::string& name, const std::optional<std::string>& value) {
  if (value) return setenv(name.c_str(), value->c_str(), 1) == 0;
  return unsetenv(name.c_str()) == 0;
}

}  // namespace plat

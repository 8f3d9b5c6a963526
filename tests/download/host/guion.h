// The answers file named by DRUVHOST_SCRIPT (key=value lines) and the log
// named by DRUVHOST_LOG.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace druvhost {

// The key=value lines of an answers file: blanks around keys and values
// trimmed, a CR at the end of a line dropped, empty lines and lines
// starting with '#' skipped. A line without '=' is an error; on errors
// *error names the line and the result is false.
bool lee_guion(std::string_view texto, std::map<std::string, std::string>& valores,
               std::string* error);

// The answers of this run: read once from the file DRUVHOST_SCRIPT names.
// `activo` is false when DRUVHOST_SCRIPT is not set (then the host asks on
// the terminal).
struct Guion {
  bool activo = false;
  std::map<std::string, std::string> valores;
  std::optional<std::string> valor(const std::string& clave) const;
};
const Guion& guion();

// Appends one line (a newline is added) to the file DRUVHOST_LOG names,
// when it is set. Each line is written and flushed at once, so the log is
// complete up to the last call even if the process ends abruptly.
void registra(const std::string& linea);

}  // namespace druvhost

// The program entry. On Windows the command line is one text after the
// program name, split as the server splits it; on POSIX the system hands
// over the arguments already split, and they are taken as they are (so a
// double quote in a path or a service name arrives intact), the line being
// rebuilt only to caption the message boxes.
#include <cstddef>
#include <string>
#include <vector>

#include "parabrig.h"
#include "platform/startup.h"

namespace {

#ifdef _WIN32
// The command line after the program name, as Windows keeps it: the name
// ends at its closing quote when quoted, else at the first blank.
std::string linea_sin_programa(const std::string& linea) {
  std::size_t i = 0;
  if (i < linea.size() && linea[i] == '"') {
    i = linea.find('"', 1);
    i = i == std::string::npos ? linea.size() : i + 1;
  } else {
    while (i < linea.size() && linea[i] != ' ' && linea[i] != '\t') ++i;
  }
  while (i < linea.size() && (linea[i] == ' ' || linea[i] == '\t')) ++i;
  return linea.substr(i);
}
#endif

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
  (void)argc;
  (void)argv;
  return parabrig_main(linea_sin_programa(plat::process_command_line()));
#else
  std::vector<std::string> todos(argv + (argc > 0 ? 1 : 0), argv + argc);
  const std::string linea = parabrig_une_argumentos(todos);
  // As the splitter does, an empty argument counts for nothing.
  std::vector<std::string> args;
  for (const std::string& a : todos)
    if (!a.empty() && args.size() < static_cast<std::size_t>(parabrig_MAX_ARGUMENTOS)) args.push_back(a);
  return parabrig_ejecuta(args, linea);
#endif
}

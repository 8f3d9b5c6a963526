// The program entry: the arguments after the program name become the one
// command-line string the server reads.
#include <string>
#include <vector>

#include "parabrig.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  return parabrig_main(parabrig_une_argumentos(args));
}

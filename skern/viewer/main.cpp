// arbro, the tree viewer of .hie call hierarchies.
#include <string>
#include <vector>

#include "arbro.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return arbro::run(args);
}

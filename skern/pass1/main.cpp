// skern1, the first pass: started by skern with the -qview word first, it
// reads the option words and modules, writes the usage-record file and
// hands over to skern2.
#include <string>
#include <vector>

#include "module_loop.h"

int main(int argc, char** argv) {
  // The process may end from inside the run, so it is never destroyed.
  static skern1::Pass1Run* run = new skern1::Pass1Run();
  std::vector<std::string> args(argv + 1, argv + argc);
  run->finish(run->run(args));
}

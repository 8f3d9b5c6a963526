// A small child program for the process tests: writes its arguments, one per
// line, to the file named by its first argument and exits with the status
// given as its second argument. With "-" as the first argument it acts
// instead: "- sleep" waits 30 s; "- print OUT ERR" writes OUT to standard
// output and ERR to standard error and exits with 2.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

int main(int argc, char** argv) {
  if (argc < 3) return 99;
  if (std::strcmp(argv[1], "-") == 0) {
    if (std::strcmp(argv[2], "sleep") == 0) {
      std::this_thread::sleep_for(std::chrono::seconds(30));
      return 0;
    }
    if (std::strcmp(argv[2], "print") == 0 && argc == 5) {
      std::printf("%s\n", argv[3]);
      std::fprintf(stderr, "%s\n", argv[4]);
      return 2;
    }
    return 97;
  }
  std::FILE* f = std::fopen(argv[1], "w");
  if (!f) return 98;
  for (int i = 3; i < argc; ++i) std::fprintf(f, "%s\n", argv[i]);
  std::fclose(f);
  return std::atoi(argv[2]);
}

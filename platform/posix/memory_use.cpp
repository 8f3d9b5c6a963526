// The resident size of this process, read from /proc/self/statm.
#include "platform/memory_use.h"

#include <cstdio>
#include <unistd.h>

namespace plat {

long long memory_in_use() {
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return 0;
  long long total = 0, resident = 0;
  int got = std::fscanf(f, "%lld %lld", &total, &resident);
  std::fclose(f);
  if (got != 2) return 0;
  long page = sysconf(_SC_PAGESIZE);
  return page > 0 ? resident * page : 0;
}

}  // namespace plat

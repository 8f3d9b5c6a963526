// The working set of this process (GetProcessMemoryInfo).
#include "platform/memory_use.h"

#ifndef PSAPI_VERSION
#define PSAPI_VERSION 2  // the K32 entry points of kernel32
#endif
#include <windows.h>
#include <psapi.h>

namespace plat {

long long memory_in_use() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  if (!K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return 0;
  return static_cast<long long>(counters.WorkingSetSize);
}

}  // namespace plat

// POSIX local time and tick count.
#include "platform/time.h"

#include <time.h>

#include <cstdlib>

namespace plat {

LocalTime local_time() {
  LocalTime out;
  if (const char* fixed = std::getenv("TT_FIXED_TIME")) {
    if (parse_fixed_time(fixed, out)) return out;
  }
  time_t now = ::time(nullptr);
  struct tm tm;
  if (!localtime_r(&now, &tm)) return out;
  // tm_year counts from 1900 and tm_mon from 0, so 124 and 0 become 2024 and 1.
  out.year = tm.tm_year + 1900;
  out.month = tm.tm_mon + 1;
  out.day = tm.tm_mday;
  out.hour = tm.tm_hour;
  out.minute = tm.tm_min;
  out.second = tm.tm_sec;
  out.weekday = tm.tm_wday;
  return out;
}

std::uint32_t tick_count() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  std::uint64_t ms = static_cast<std::uint64_t>(ts.tv_sec) * 1000u +
                     static_cast<std::uint64_t>(ts.tv_nsec / 1000000);
  // Keeps the low 32 bits, so the count wraps to 0 about every 49.7 days; compare ticks by their
  // difference, not by size.
  return static_cast<std::uint32_t>(ms);
}

void sleep_ms(unsigned ms) {
  struct timespec ts;
  ts.tv_sec = ms / 1000;
  ts.tv_nsec = static_cast<long>(ms % 1000) * 1000000L;
  // An interrupted nanosleep leaves the unslept rest in ts, so the retry waits only for that.
  while (nanosleep(&ts, &ts) != 0) {
  }
}

}  // namespace plat

// Local time and a millisecond tick.
#pragma once

#include <cstdint>

namespace plat {

struct LocalTime {
  int year = 0;     // e.g. 2026
  int month = 0;    // 1..12
  int day = 0;      // 1..31
  int hour = 0;     // 0..23
  int minute = 0;   // 0..59
  int second = 0;   // 0..60
  int weekday = 0;  // 0 = Sunday
};

LocalTime local_time();

// Milliseconds since an arbitrary start, wrapping at 2^32 like a tick count.
std::uint32_t tick_count();

// Sleeps for the given number of milliseconds.
void sleep_ms(unsigned ms);

}  // namespace plat

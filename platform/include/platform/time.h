// Local time and a millisecond tick.
#pragma once

#include <cstdint>
#include <string_view>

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

// The local time. When the environment variable TT_FIXED_TIME holds a time
// written "YYYY-MM-DD HH:MM" or "YYYY-MM-DD HH:MM:SS", that time is returned
// instead of the clock's, so that outputs carrying a date (listing headings,
// database dumps) can be compared byte for byte. A malformed value is
// ignored and the clock is read.
LocalTime local_time();

// Reads a TT_FIXED_TIME value. False (and `out` unchanged) when the text is
// not of the form above or a field is out of range. The weekday is computed.
inline bool parse_fixed_time(std::string_view text, LocalTime& out) {
  auto number = [&](std::size_t at, std::size_t width, int& value) {
    if (at + width > text.size()) return false;
    value = 0;
    for (std::size_t i = at; i < at + width; ++i) {
      if (text[i] < '0' || text[i] > '9') return false;
      value = value * 10 + (text[i] - '0');
    }
    return true;
  };
  LocalTime t;
  if (text.size() != 16 && text.size() != 19) return false;
  if (!number(0, 4, t.year) || text[4] != '-' || !number(5, 2, t.month) || text[7] != '-' ||
      !number(8, 2, t.day) || text[10] != ' ' || !number(11, 2, t.hour) || text[13] != ':' ||
      !number(14, 2, t.minute))
    return false;
  if (text.size() == 19 && (text[16] != ':' || !number(17, 2, t.second))) return false;
  if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31 || t.hour > 23 || t.minute > 59 ||
      t.second > 60)
    return false;
  // Day of the week by Zeller's congruence, 0 = Sunday.
  int y = t.year, m = t.month;
  if (m < 3) {
    m += 12;
    y -= 1;
  }
  int h = (t.day + 13 * (m + 1) / 5 + y + y / 4 - y / 100 + y / 400) % 7;  // 0 = Saturday
  t.weekday = (h + 6) % 7;
  out = t;
  return true;
}

// Milliseconds since an arbitrary start, wrapping at 2^32 like a tick count.
std::uint32_t tick_count();

// Sleeps for the given number of milliseconds.
void sleep_ms(unsigned ms);

}  // namespace plat

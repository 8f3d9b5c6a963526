// Win32 local time (or the fixed time tests set) and tick count.
#include "platform/time.h"

#include <windows.h>

#include "platform/env.h"

namespace plat {

LocalTime local_time() {
  LocalTime out;
  if (auto fixed = get_env("TT_FIXED_TIME")) {
    if (parse_fixed_time(*fixed, out)) return out;
  }
  SYSTEMTIME st;
  GetLocalTime(&st);
  out.year = st.wYear;
  out.month = st.wMonth;
  out.day = st.wDay;
  out.hour = st.wHour;
  out.minute = st.wMinute;
  out.second = st.wSecond;
  out.weekday = st.wDayOfWeek;  // 0 = Sunday, as in LocalTime
  return out;
}

std::uint32_t tick_count() { return static_cast<std::uint32_t>(GetTickCount()); }

void sleep_ms(unsigned ms) { Sleep(ms); }

}  // namespace plat

// Win32 local time and tick count.
#include "platform/time.h"

#include <windows.h>

namespace plat {

LocalTime local_time() {
  SYSTEMTIME st;
  GetLocalTime(&st);
  LocalTime out;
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

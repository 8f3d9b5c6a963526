// POSIX last error: errno and strerror.
#include "platform/error.h"

#include <cerrno>
#include <cstring>

namespace plat {

int last_error() { return errno; }
void set_last_error(int code) { errno = code; }

std::string error_text(int code) {
  char buf[256];
  // GNU strerror_r returns the text; the XSI one fills the buffer.
#if defined(__GLIBC__) && defined(_GNU_SOURCE)
  return strerror_r(code, buf, sizeof buf);
#else
  if (strerror_r(code, buf, sizeof buf) != 0) return "Unknown error";
  return buf;
#endif
}

std::string last_error_text() { return error_text(errno); }

}  // namespace plat

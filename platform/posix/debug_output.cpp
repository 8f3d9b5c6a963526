// POSIX debugger channel: standard error, or a capture for tests.
#include "platform/debug_output.h"

#include <cstdio>
#include <mutex>

namespace plat {

namespace {
std::mutex g_mutex;
bool g_capturing = false;
std::string& captured() {
  static auto* s = new std::string;  // outlives every thread
  return *s;
}
}  // namespace

void debug_output(const char* text) {
  if (!text) return;
  std::lock_guard<std::mutex> lk(g_mutex);
  if (g_capturing) {
    captured() += text;
    return;
  }
  std::fputs(text, stderr);
  std::fflush(stderr);
}

void capture_debug_output(bool on) {
  std::lock_guard<std::mutex> lk(g_mutex);
  g_capturing = on;
  captured().clear();
}

std::string take_captured_debug_output() {
  std::lock_guard<std::mutex> lk(g_mutex);
  std::string out;
  out.swap(captured());
  return out;
}

}  // namespace plat

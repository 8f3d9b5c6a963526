// POSIX message boxes: the caption and text on standard error, optionally
// recorded in this process and in the file named by TT_MESSAGE_BOX_LOG.
#include "platform/message_box.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace plat {

namespace {
std::mutex g_mutex;
bool g_recording = false;
std::vector<MessageBoxRecord>& records() {
  static auto* r = new std::vector<MessageBoxRecord>;  // outlives every thread
  return *r;
}

// The text on one line: backslash and line ends escaped.
std::string one_line(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else if (c == '\t') out += "\\t";
    else if (c == '\\') out += "\\\\";
    else out += c;
  }
  return out;
}
}  // namespace

void message_box(const std::string& text, const std::string& caption) {
  std::lock_guard<std::mutex> lk(g_mutex);
  std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
  std::fflush(stderr);
  if (g_recording) records().push_back({caption, text});
  if (const char* log = std::getenv("TT_MESSAGE_BOX_LOG"); log && *log) {
    if (std::FILE* f = std::fopen(log, "a")) {
      std::string line = one_line(caption) + "\t" + one_line(text) + "\n";
      std::fwrite(line.data(), 1, line.size(), f);
      std::fclose(f);
    }
  }
}

void record_message_boxes(bool on) {
  std::lock_guard<std::mutex> lk(g_mutex);
  g_recording = on;
  records().clear();
}

std::vector<MessageBoxRecord> take_recorded_message_boxes() {
  std::lock_guard<std::mutex> lk(g_mutex);
  std::vector<MessageBoxRecord> out;
  out.swap(records());
  return out;
}

}  // namespace plat

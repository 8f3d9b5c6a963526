// Win32 message boxes: MessageBoxA, modal, OK button, no owner. A box that
// is recorded (in this process, or in the file named by TT_MESSAGE_BOX_LOG
// for programs run by tests) is not shown, since nobody is there to close
// it: its caption and text go to standard error instead.
#include "platform/message_box.h"

#include <windows.h>

#include <cstdio>
#include <mutex>

#include "platform/env.h"

namespace plat {

namespace {
std::mutex g_mutex;
bool g_recording = false;
std::vector<MessageBoxRecord>& records() {
  static std::vector<MessageBoxRecord> r;
  return r;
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

// Appends one line to the log; binary, so the line ends are the log's own.
void append_to_log(const std::string& log, const std::string& caption, const std::string& text) {
  HANDLE h = CreateFileA(log.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                         nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return;
  std::string line = one_line(caption) + "\t" + one_line(text) + "\n";
  DWORD written = 0;
  WriteFile(h, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  CloseHandle(h);
}
}  // namespace

void message_box(const std::string& text, const std::string& caption) {
  bool shown = true;
  {
    std::lock_guard<std::mutex> lk(g_mutex);
    if (g_recording) {
      records().push_back({caption, text});
      shown = false;
    }
    if (auto log = get_env("TT_MESSAGE_BOX_LOG"); log && !log->empty()) {
      append_to_log(*log, caption, text);
      shown = false;
    }
  }
  if (shown) {
    MessageBoxA(nullptr, text.c_str(), caption.c_str(), MB_OK | MB_TASKMODAL);
  } else {
    // A box nobody sees leaves the same trace as on the other platform.
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    std::fflush(stderr);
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

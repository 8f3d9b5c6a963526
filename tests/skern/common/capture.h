// Collects what the diagnostics print, for comparison in tests.
#pragma once

#include <cstdio>
#include <string>

#include "skern/diagnostics.h"

namespace skern::testing_support {

class MessageCapture {
 public:
  MessageCapture() : out_{std::tmpfile(), 0}, err_{std::tmpfile(), 0} {
    set_message_streams(out_.file, err_.file);
    clear_error_flag();
    clear_location();
  }
  ~MessageCapture() {
    set_message_streams(nullptr, nullptr);
    std::fclose(out_.file);
    std::fclose(err_.file);
    clear_error_flag();
    clear_location();
    set_second_pass(false);
  }
  MessageCapture(const MessageCapture&) = delete;
  MessageCapture& operator=(const MessageCapture&) = delete;

  // What was printed on the message (or error) stream since the last call.
  std::string out() { return take(out_); }
  std::string err() { return take(err_); }

 private:
  struct Stream {
    std::FILE* file;
    long taken;
  };
  static std::string take(Stream& s) {
    std::fflush(s.file);
    std::fseek(s.file, s.taken, SEEK_SET);
    std::string text;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, s.file)) > 0) text.append(buf, n);
    s.taken += static_cast<long>(text.size());
    std::fseek(s.file, 0, SEEK_END);
    return text;
  }
  Stream out_;
  Stream err_;
};

}  // namespace skern::testing_support

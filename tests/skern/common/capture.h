// Collects what the diagnostics print, for comparison in tests.
#pragma once

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/process.h"
#include "skern/diagnostics.h"

namespace skern::testing_support {

// A scratch stream that goes away when closed. The Windows run-time's
// tmpfile() makes its file in the root of the current drive, where programs
// running side by side pick the same names and a losing one gets no stream;
// there the file is made in the temporary folder under a name of this
// process, and removed at closing ("D").
inline std::FILE* scratch_file() {
#ifdef _WIN32
  static std::atomic<unsigned> n{0};
  std::filesystem::path p = std::filesystem::temp_directory_path() /
                            ("tt_scratch_" + std::to_string(plat::process_id()) + "_" +
                             std::to_string(n++) + ".tmp");
  return std::fopen(p.string().c_str(), "w+bD");
#else
  return std::tmpfile();
#endif
}

class MessageCapture {
 public:
  MessageCapture() : out_{scratch_file(), 0}, err_{scratch_file(), 0} {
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

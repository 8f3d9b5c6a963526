// Fuzz target: random settings files through the reader. It must neither
// crash, hang nor read past the buffer, whatever the bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "skern/diagnostics.h"
#include "skern/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static std::FILE* sink = std::fopen("/dev/null", "w");
  skern::set_message_streams(sink, sink);
  skern::clear_error_flag();
  // The reader gets exactly the fuzzer's buffer, so the sanitizer sees any
  // read past its end.
  std::string_view text(reinterpret_cast<const char*>(data), size);
  skern::Settings settings;
  skern::parse_settings(text, "fuzz.how", settings);
  // Look the blocks up by the first block's own name and by a fixed prefix.
  if (!settings.printers.empty()) skern::find_printer(settings, settings.printers.front().name);
  if (!settings.environs.empty()) skern::find_environ(settings, settings.environs.front().name);
  skern::find_printer(settings, "la");
  return 0;
}

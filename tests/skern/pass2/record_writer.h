// A small writer of usage-record files for the tests of skern2: the byte
// format the first pass writes (0xC0 0xFF, then 8-byte little-endian record
// heads with optional NUL-terminated texts), written byte by byte.
#pragma once

#include <cstdint>
#include <fstream>
#include <optional>
#include <string>

#include "skern/record_format.h"

namespace skern2_test {

// The record kinds by name, from the catalogue both passes read.
namespace kinds {
enum RecordKind : unsigned {
#define SK_RECORD(kind, name, fields, number, usage) kRec##name = kind,
#include "skern/record_kinds.def"
#undef SK_RECORD
};
}  // namespace kinds
using namespace kinds;

// Record code word bits.
constexpr std::uint16_t kStatic = skern::kRecordQualS;
constexpr std::uint16_t kLocal = skern::kRecordQualL;
constexpr std::uint16_t kText = skern::kRecordHasText;

class RecordWriter {
 public:
  explicit RecordWriter(bool fid = true) {
    if (fid) bytes_ = std::string("\xC0\xFF", 2);
  }

  // One record: kind (with qualifier bits), line, number and an optional text.
  RecordWriter& rec(unsigned kind, unsigned line, std::uint32_t number,
                    std::optional<std::string> text = std::nullopt, std::uint16_t quals = 0) {
    std::uint16_t code = static_cast<std::uint16_t>(kind | quals | (text ? kText : 0));
    put16(code);
    put16(static_cast<std::uint16_t>(line));
    put32(number);
    if (text) {
      bytes_ += *text;
      bytes_ += '\0';
    }
    return *this;
  }

  RecordWriter& module(std::uint32_t file, const std::string& name) { return rec(kRecModule, 1, file, name); }
  RecordWriter& include(unsigned line, std::uint32_t file, std::optional<std::string> name,
                        bool library = false) {
    return rec(library ? kRecLibraryInclude : kRecInclude, line, file, name);
  }
  RecordWriter& include_end(unsigned line, std::uint32_t file) { return rec(kRecIncludeEnd, line, file); }
  RecordWriter& message(unsigned line, std::uint32_t number, const std::string& text) {
    return rec(kRecMessage, line, number, text);
  }

  // Raw bytes appended as they are (truncated records, garbage).
  RecordWriter& raw(const std::string& b) {
    bytes_ += b;
    return *this;
  }

  const std::string& bytes() const { return bytes_; }

  bool save(const std::string& path) const {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes_.data(), static_cast<std::streamsize>(bytes_.size()));
    return static_cast<bool>(out);
  }

 private:
  void put16(std::uint16_t v) {
    bytes_ += static_cast<char>(v & 0xFF);
    bytes_ += static_cast<char>(v >> 8);
  }
  void put32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes_ += static_cast<char>((v >> (8 * i)) & 0xFF);
  }
  std::string bytes_;
};

}  // namespace skern2_test

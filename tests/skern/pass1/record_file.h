// Reading a usage-record file back in the tests of skern1: the records in
// file order, each with its kind, line, number and text.
#pragma once

#include <string>
#include <vector>

struct Record {
  int kind;
  int line;
  unsigned number;
  std::string text;
};

// The records of a usage-record file (the 0xC0 0xFF head is skipped).
inline std::vector<Record> read_records(const std::string& bytes) {
  std::vector<Record> out;
  std::size_t i = bytes.size() >= 2 && bytes[0] == '\xC0' && bytes[1] == '\xFF' ? 2 : 0;
  auto u8 = [&](std::size_t k) { return static_cast<unsigned>(static_cast<unsigned char>(bytes[k])); };
  while (i + 8 <= bytes.size()) {
    unsigned code = u8(i) | u8(i + 1) << 8;
    Record r{static_cast<int>(code & 0x1FFF), static_cast<int>(u8(i + 2) | u8(i + 3) << 8),
             u8(i + 4) | u8(i + 5) << 8 | u8(i + 6) << 16 | u8(i + 7) << 24, {}};
    i += 8;
    if (code & 0x8000) {
      std::size_t end = bytes.find('\0', i);
      if (end == std::string::npos) break;
      r.text = bytes.substr(i, end - i);
      i = end + 1;
    }
    out.push_back(r);
  }
  return out;
}

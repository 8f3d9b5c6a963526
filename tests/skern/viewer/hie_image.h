// A small builder of .hie byte images for the reader's tests: the heading,
// the slot table and pool blocks whose records are placed where the test
// says, so each damage can be made exactly.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace arbro_test {

// Appends the low `width` bytes of `v`, lowest byte first: put(s, 0x3F80, 2) adds 80 3F. Keep
// `width` at 4 or below, since a 32-bit value cannot be shifted further.
inline void put(std::string& s, std::uint32_t v, int width) {
  for (int i = 0; i < width; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// The block number fills the upper 16 bits and the offset from the block's start the lower:
// address(5, 16) is 0x00050010.
inline std::uint32_t address(std::uint32_t block, std::uint32_t offset) { return block * 65536 + offset; }

// Records are added children first, because one that points to another needs the address add()
// returned for it. Edges and `root` name symbols by their bucket numbers, not by address.
struct HieImage {
  static constexpr std::uint32_t kBlockSize = 16256;
  static constexpr std::uint32_t kHeader = 16;

  std::vector<std::string> files = {"m.c"};
  std::vector<std::string> errors;
  std::uint32_t root = 0;
  std::uint32_t slots = 7;
  std::uint32_t bucket_size = 2;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> heads;  // slot, bucket address
  // The placeholder header puts the first record at 16, so address 0 is free to mean "no list" or
  // "no next".
  std::vector<std::string> blocks = {std::string(kHeader, '\0')};
  std::string trailer;  // bytes after the last block

  // Appends a record to `block` and returns its encoded address.
  std::uint32_t add(const std::string& record, std::uint32_t block = 0) {
    while (blocks.size() <= block) blocks.push_back(std::string(kHeader, '\0'));
    std::uint32_t a = address(block, static_cast<std::uint32_t>(blocks[block].size()));
    blocks[block] += record;
    return a;
  }
  std::uint32_t node(const std::string& text, std::uint32_t refs = 0, std::uint32_t refby = 0,
                     std::uint8_t flags = 0x08, std::uint32_t line = 1, std::int16_t file = 0,
                     std::uint32_t class_record = 0) {
    // The fixed part is 33 bytes: six fields of 4, three of 2 and three single bytes, with refby
    // ahead of refs. The text and its closing NUL follow.
    std::string r;
    put(r, refby, 4);
    put(r, refs, 4);
    put(r, class_record, 4);
    put(r, 0xFFFFFFFEu, 4);
    put(r, 0, 4);
    put(r, line, 4);
    put(r, static_cast<std::uint16_t>(file), 2);
    put(r, 0xFFFF, 2);
    put(r, 0xFFFF, 2);
    r += static_cast<char>(flags);
    r += '\0';
    r += '\0';
    return add(r + text + '\0');
  }
  std::uint32_t edge(std::uint32_t symbol, std::uint32_t next = 0, std::uint8_t flag = 0) {
    std::string r;
    put(r, next, 4);
    put(r, symbol, 4);
    r += static_cast<char>(flag);
    return add(r);
  }
  // A bucket block with (number, node) pairs; the rest of it free.
  std::uint32_t bucket(const std::vector<std::pair<std::uint32_t, std::uint32_t>>& pairs,
                       std::uint32_t next = 0) {
    // Takes 4 + 8 * bucket_size bytes, 20 by default; pairs beyond bucket_size are dropped.
    std::string r;
    put(r, next, 4);
    for (std::uint32_t i = 0; i < bucket_size; ++i) {
      put(r, i < pairs.size() ? pairs[i].first : 0, 4);
      put(r, i < pairs.size() ? pairs[i].second : 0, 4);
    }
    return add(r);
  }

  std::string bytes() const {
    std::string s = "\xFF\xB7";
    put(s, 1, 2);
    put(s, static_cast<std::uint32_t>(files.size()), 2);
    for (const std::string& f : files) {
      s += f + "\n\n";
      put(s, 0x80, 4);
    }
    s += "12-25-96 09:05PM\n";
    for (const std::string& e : errors) s += e + "\n";
    s += "\n";
    put(s, root, 4);
    put(s, static_cast<std::uint32_t>(blocks.size()), 2);
    put(s, static_cast<std::uint32_t>(blocks.back().size()), 2);
    put(s, slots, 4);
    put(s, bucket_size, 4);
    for (auto [slot, a] : heads) {
      put(s, slot, 4);
      put(s, a, 4);
    }
    // This value in place of a slot number ends the list of heads.
    put(s, 0xFFFFFFFFu, 4);
    put(s, heads.empty() ? 0 : heads.back().second, 4);
    for (std::size_t i = 0; i < blocks.size(); ++i) {
      std::string b = blocks[i];
      std::string header;
      // Computed before any padding: with 36 bytes used, 16220 are free and the next free address
      // is 0x24. It replaces a placeholder of equal length, so record offsets hold.
      put(header, 0, 4);
      put(header, kBlockSize, 4);
      put(header, kBlockSize - static_cast<std::uint32_t>(b.size()), 4);
      put(header, address(static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(b.size())), 4);
      b.replace(0, kHeader, header);
      // The last block stays at its used length, which the heading states.
      if (i + 1 < blocks.size()) b.resize(kBlockSize, '\0');
      s += b;
    }
    return s + trailer;
  }
};

}  // namespace arbro_test

// Working-memory pools. Memory is taken from blocks and released only as a
// whole: the general pool (blocks of 8128 bytes) serves both programs, the
// data pool (blocks of 16256 bytes) holds the second pass's symbol records,
// usage nodes, buckets and graph records and can be emptied for reuse.
//
// Each block starts with a 16-byte header (next block, size, free bytes,
// next free address), so a block of 8128 bytes offers 8112. A request that
// does not fit the current block moves on to the next block, adding a new
// one of the current block's size (never above 16256) when there is none. A
// request larger than a whole block ends the run with "U2:memory allocation
// error 1"; a block the system cannot supply ends it with "U3:out of memory".
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace skern {

constexpr std::size_t kGeneralBlockSize = 8128;
constexpr std::size_t kDataBlockSize = 16256;
constexpr std::size_t kMaxBlockSize = 16256;
constexpr std::size_t kBlockHeaderSize = 16;

class BlockPool {
 public:
  explicit BlockPool(std::size_t block_size);
  ~BlockPool();
  BlockPool(const BlockPool&) = delete;
  BlockPool& operator=(const BlockPool&) = delete;

  // `size` bytes aligned to 8, zero-filled. A request that cannot be met
  // ends the run with U2 or U3 instead; only inside the abnormal end's own
  // clean-up, where the run is already ending, is nullptr returned.
  void* allocate(std::size_t size);

  // `size` bytes without alignment, zero-filled, for records that are
  // packed one after the other (the hierarchy graph). Same limits.
  void* allocate_packed(std::size_t size);

  // A copy of `text` with a terminating NUL, taken from the pool.
  char* copy_string(const char* text, std::size_t length);

  // Keeps the blocks but marks them all free again, for reuse.
  void empty();
  // Gives every block back to the system.
  void release();

  std::size_t block_size() const { return block_size_; }
  std::size_t block_count() const { return block_count_; }
  // Bytes handed out (with alignment) and bytes offered by all blocks
  // (their sizes without the headers).
  long used_bytes() const;
  long total_bytes() const;
  // True when `p` points into one of the pool's blocks.
  bool contains(const void* p) const;

  // The blocks in use, in order: those up to and including the block that
  // serves requests now (after empty(), later blocks are not in use).
  std::size_t blocks_in_use() const;

  // One block as it stands: its first byte (the header), its size, its free
  // bytes, its next free byte and the next block (nullptr for the last).
  struct BlockView {
    const unsigned char* base = nullptr;
    std::uint32_t size = 0;
    std::uint32_t free = 0;
    const unsigned char* next_free = nullptr;
    const void* next_block = nullptr;
    // Bytes in use, header included.
    std::uint32_t used_with_header() const { return size - free; }
  };
  // Block `index` (0 is the first); a view with base nullptr when there is
  // no such block.
  BlockView block(std::size_t index) const;

  // Pointer translation: the block that holds `p` and the offset of `p` from
  // the block's first byte (header included). False when `p` lies in no
  // block.
  bool locate(const void* p, std::size_t& block_index, std::size_t& offset) const;

 private:
  struct Block;
  Block* add_block();
  void* take(std::size_t size, std::size_t align);

  std::size_t block_size_;
  Block* first_ = nullptr;
  Block* current_ = nullptr;
  std::size_t current_index_ = 0;  // the index of current_ among the blocks
  std::size_t block_count_ = 0;
  std::vector<Block*> blocks_;     // the chain by index: block() and locate() in one step
};

// The two pools of the running program.
BlockPool& general_pool();
BlockPool& data_pool();

// Releases both pools (part of the abnormal end and of a normal exit).
void release_pools();

// The memory report that ends the second pass: 19 blanks, then with
// `detailed` (DiagnosticsMask bit 0x08) "General use memory: %ld of %ld
// bytes (%hd%%) used.\n", the data pool's line and 19 blanks, then
// "%ld bytes memory used.\n" with the bytes handed out by both pools.
void print_memory_report(std::FILE* out, bool detailed);

}  // namespace skern

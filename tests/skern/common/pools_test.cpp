// The working-memory pools: block use, limits, reuse and the memory report.
#include "skern/pools.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "capture.h"

namespace skern {
namespace {

TEST(BlockPool, ServesRequestsFromBlocksAndAddsBlocksWhenFull) {
  BlockPool pool(kGeneralBlockSize);
  EXPECT_EQ(pool.block_count(), 0u);
  char* a = static_cast<char*>(pool.allocate(5));
  char* b = static_cast<char*>(pool.allocate(8000));
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(pool.block_count(), 1u);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(a) % 8, 0u);
  EXPECT_EQ(b - a, 8);  // rounded to the alignment, same block
  EXPECT_EQ(pool.used_bytes(), 8008);
  // 104 bytes are left in the first block: 200 go to a new one.
  char* c = static_cast<char*>(pool.allocate(200));
  EXPECT_EQ(pool.block_count(), 2u);
  EXPECT_TRUE(pool.contains(a) && pool.contains(b) && pool.contains(c));
  int outside = 0;
  EXPECT_FALSE(pool.contains(&outside));
  EXPECT_EQ(pool.total_bytes(), 2 * static_cast<long>(kGeneralBlockSize - kBlockHeaderSize));
  // Memory comes zero-filled and holds what is written.
  for (int i = 0; i < 200; ++i) EXPECT_EQ(c[i], 0);
  std::memset(b, 'x', 8000);
  EXPECT_EQ(a[0], 0);
  EXPECT_STREQ(pool.copy_string("hello world", 5), "hello");
}

TEST(BlockPool, AWholeBlockFitsAndEmptyingReusesTheBlocks) {
  BlockPool pool(kGeneralBlockSize);
  void* whole = pool.allocate(kGeneralBlockSize - kBlockHeaderSize);  // 8112 bytes
  ASSERT_NE(whole, nullptr);
  pool.allocate(16);
  pool.allocate(kGeneralBlockSize - kBlockHeaderSize);
  EXPECT_EQ(pool.block_count(), 3u);
  pool.empty();
  EXPECT_EQ(pool.used_bytes(), 0);
  EXPECT_EQ(pool.allocate(100), whole);  // the first block again
  pool.allocate(8100);
  pool.allocate(8100);
  EXPECT_EQ(pool.block_count(), 3u);  // no block added while emptied ones remain
  pool.release();
  EXPECT_EQ(pool.block_count(), 0u);
  EXPECT_EQ(pool.total_bytes(), 0);
}

TEST(BlockPool, PackedRecordsAndPointerTranslation) {
  BlockPool pool(kDataBlockSize);
  EXPECT_EQ(pool.blocks_in_use(), 0u);
  unsigned char* a = static_cast<unsigned char*>(pool.allocate_packed(5));
  unsigned char* b = static_cast<unsigned char*>(pool.allocate_packed(3));
  EXPECT_EQ(b - a, 5);                                          // no padding between packed records
  unsigned char* c = static_cast<unsigned char*>(pool.allocate(4));
  EXPECT_EQ(c - a, 8);                                          // an aligned request is padded to 8
  pool.allocate_packed(kDataBlockSize - kBlockHeaderSize - 16);  // the rest of the first block (c took 8)
  unsigned char* d = static_cast<unsigned char*>(pool.allocate_packed(1));
  EXPECT_EQ(pool.blocks_in_use(), 2u);

  struct Case {
    const void* p;
    bool found;
    std::size_t block, offset;
  };
  int outside = 0;
  const Case cases[] = {
      {a, true, 0, kBlockHeaderSize},
      {b, true, 0, kBlockHeaderSize + 5},
      {c, true, 0, kBlockHeaderSize + 8},
      {d, true, 1, kBlockHeaderSize},
      {&outside, false, 0, 0},
  };
  for (const Case& k : cases) {
    std::size_t block = 99, offset = 99;
    EXPECT_EQ(pool.locate(k.p, block, offset), k.found);
    if (!k.found) continue;
    EXPECT_EQ(block, k.block);
    EXPECT_EQ(offset, k.offset);
  }
  BlockPool::BlockView first = pool.block(0), second = pool.block(1);
  EXPECT_EQ(first.base, a - kBlockHeaderSize);
  EXPECT_EQ(first.free, 0u);
  EXPECT_EQ(first.next_block, second.base);
  EXPECT_EQ(second.used_with_header(), kBlockHeaderSize + 1);
  EXPECT_EQ(second.next_free, d + 1);
  EXPECT_EQ(second.next_block, nullptr);
  EXPECT_EQ(pool.block(2).base, nullptr);
  // Emptied, the pool uses its first block again and the second is not in use.
  pool.empty();
  pool.allocate_packed(10);
  EXPECT_EQ(pool.blocks_in_use(), 1u);
  EXPECT_EQ(pool.block(0).used_with_header(), kBlockHeaderSize + 10);
}

TEST(BlockPoolDeathTest, ARequestLargerThanABlockEndsWithU2) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        set_message_streams(stderr, stderr);
        general_pool().allocate(8113);
      },
      ::testing::ExitedWithCode(1), "^U2:memory allocation error 1\n$");
  EXPECT_EXIT(
      {
        set_message_streams(stderr, stderr);
        data_pool().allocate(kDataBlockSize - kBlockHeaderSize + 1);
      },
      ::testing::ExitedWithCode(1), "^U2:memory allocation error 1\n$");
}

TEST(MemoryReport, ShowsBothPools) {
  release_pools();
  general_pool().allocate(4056);  // half of a general block
  data_pool().allocate(1624);     // a tenth of a data block
  std::FILE* f = skern::testing_support::scratch_file();
  print_memory_report(f, true);
  print_memory_report(f, false);
  std::rewind(f);
  char buf[1024] = {};
  size_t n = std::fread(buf, 1, sizeof buf - 1, f);
  std::fclose(f);
  std::string expected = std::string(19, ' ') + "General use memory: 4056 of 8112 bytes (50%) used.\n" +
                         "                   Xref/.hie data:     1624 of 16240 bytes (10%) used.\n" +
                         std::string(19, ' ') + "5680 bytes memory used.\n" + std::string(19, ' ') +
                         "5680 bytes memory used.\n";
  EXPECT_EQ(std::string(buf, n), expected);
  release_pools();
}

}  // namespace
}  // namespace skern

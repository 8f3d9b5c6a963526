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
  std::FILE* f = std::tmpfile();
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

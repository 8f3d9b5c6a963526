// Private heaps: zeroing, growth, block checks and foreign pointers.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/heap.h"

namespace {

TEST(Heap, ZeroFilledBlocksGrowWithZeroedTails) {
  plat::HeapHandle h = plat::heap_create(0x4000);
  ASSERT_NE(h, nullptr);
  auto* p = static_cast<unsigned char*>(plat::heap_alloc(h, 10, true));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(std::count(p, p + 10, 0), 10);
  std::memset(p, 0xAB, 10);
  EXPECT_EQ(plat::heap_block_size(h, p), 10u);
  auto* q = static_cast<unsigned char*>(plat::heap_realloc(h, p, 5000, true));
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(std::count(q, q + 10, 0xAB), 10);  // old bytes kept
  EXPECT_EQ(std::count(q + 10, q + 5000, 0), 4990);  // added bytes zero
  EXPECT_EQ(plat::heap_block_size(h, q), 5000u);
  auto* s = static_cast<unsigned char*>(plat::heap_realloc(h, q, 4, true));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(std::count(s, s + 4, 0xAB), 4);
  EXPECT_EQ(plat::heap_block_count(h), 1u);
  EXPECT_TRUE(plat::heap_validate(h));
  EXPECT_TRUE(plat::heap_free(h, s));
  EXPECT_EQ(plat::heap_block_count(h), 0u);
  EXPECT_TRUE(plat::heap_destroy(h));
}

TEST(Heap, RefusesBlocksItDidNotGive) {
  plat::HeapHandle a = plat::heap_create(0);
  plat::HeapHandle b = plat::heap_create(0);
  void* pa = plat::heap_alloc(a, 16, false);
  int local = 0;
  struct Case {
    plat::HeapHandle heap;
    void* block;
  } cases[] = {{b, pa}, {a, &local}, {a, nullptr}, {nullptr, pa}};
  for (const auto& c : cases) {
    EXPECT_FALSE(plat::heap_free(c.heap, c.block));
    EXPECT_EQ(plat::heap_realloc(c.heap, c.block, 32, true), nullptr);
    EXPECT_EQ(plat::heap_block_size(c.heap, c.block), static_cast<std::size_t>(-1));
  }
  EXPECT_EQ(plat::heap_block_count(a), 1u);  // still there after the refusals
  EXPECT_TRUE(plat::heap_free(a, pa));
  plat::heap_destroy(a);
  plat::heap_destroy(b);
}

TEST(Heap, ValidationFindsAnOverrun) {
  plat::HeapHandle h = plat::heap_create(0);
  auto* good = static_cast<unsigned char*>(plat::heap_alloc(h, 8, true));
  auto* bad = static_cast<unsigned char*>(plat::heap_alloc(h, 8, true));
  EXPECT_TRUE(plat::heap_validate(h));
  bad[8] = 0;  // one byte past the block: the guard word
  bad[9] = 0;
  EXPECT_FALSE(plat::heap_validate(h));
  EXPECT_FALSE(plat::heap_validate(h, bad));
  EXPECT_TRUE(plat::heap_validate(h, good));
  plat::heap_destroy(h);
}

TEST(Heap, MaximumSizeIsKept) {
  plat::HeapHandle h = plat::heap_create(0, 100);
  void* p = plat::heap_alloc(h, 60, false);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(plat::heap_alloc(h, 60, false), nullptr);
  EXPECT_EQ(plat::heap_realloc(h, p, 120, false), nullptr);
  EXPECT_EQ(plat::heap_block_size(h, p), 60u);  // unchanged after the refusal
  plat::heap_destroy(h);
}

}  // namespace

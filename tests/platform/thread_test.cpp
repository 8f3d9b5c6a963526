// Threads, including the smallest stack.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>

#include "platform/thread.h"
#include "platform/time.h"

namespace {

struct Work {
  std::atomic<int> done{0};
  std::uint32_t id = 0;
  char text[64] = {0};
};

void worker(void* arg) {
  auto* w = static_cast<Work*>(arg);
  w->id = plat::current_thread_id();
  std::snprintf(w->text, sizeof w->text, "%u:%s", 42u, "ok");  // some stack use
  // Stored last, so a thread that sees done as 1 also sees the finished id and text.
  w->done = 1;
}

TEST(Thread, RunsWithEachStackSizeAndHasItsOwnId) {
  for (std::size_t stack : {std::size_t(0), plat::kSmallestStack, std::size_t(256 * 1024)}) {
    // A fresh Work per size, so done cannot still be 1 from the round before.
    Work w;
    plat::ThreadHandle t = plat::start_thread(worker, &w, stack);
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(plat::join_thread(t));
    EXPECT_EQ(w.done, 1);
    EXPECT_STREQ(w.text, "42:ok");
    EXPECT_NE(w.id, plat::current_thread_id());
    EXPECT_NE(w.id, 0u);
  }
  Work w;
  plat::ThreadHandle t = plat::start_thread(worker, &w, plat::kSmallestStack);
  ASSERT_NE(t, nullptr);
  EXPECT_TRUE(plat::detach_thread(t));
  // A detached thread cannot be joined, so its end is watched through done, for up to 500 sleeps
  // of 10 ms, about 5 seconds.
  for (int i = 0; i < 500 && !w.done; ++i) plat::sleep_ms(10);
  EXPECT_EQ(w.done, 1);
  EXPECT_EQ(plat::start_thread(nullptr, nullptr), nullptr);
  EXPECT_FALSE(plat::join_thread(nullptr));
}

}  // namespace

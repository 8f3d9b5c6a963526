// Named mutexes: re-entrance per thread, exclusion between threads and
// between processes of either bitness, release when the owner ends.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "ipc_test_util.h"
#include "platform/named_mutex.h"
#include "platform/thread.h"

namespace {

using ipc_test::PrivateNamespace;

TEST(NamedMutex, ReentrantForItsThreadExclusiveForOthers) {
  PrivateNamespace ns;
  bool existed = true;
  plat::NamedMutexHandle a = plat::create_named_mutex("Com32x64_Mutex_MCB", &existed);
  ASSERT_NE(a, nullptr);
  EXPECT_FALSE(existed);
  plat::NamedMutexHandle b = plat::create_named_mutex("Com32x64_Mutex_MCB", &existed);
  ASSERT_NE(b, nullptr);
  EXPECT_TRUE(existed);

  // Not owned: nothing to release.
  EXPECT_FALSE(plat::unlock_named_mutex(a));
  ASSERT_TRUE(plat::lock_named_mutex(a));
  ASSERT_TRUE(plat::lock_named_mutex(b));  // same mutex, same thread: one level more
  std::atomic<int> stage{0};
  std::thread other([&] {
    EXPECT_FALSE(plat::unlock_named_mutex(a));  // not this thread's
    stage = 1;
    plat::lock_named_mutex(a);
    stage = 2;
    plat::unlock_named_mutex(a);
  });
  while (stage < 1) std::this_thread::yield();
  plat::sleep_ms(50);
  EXPECT_EQ(stage, 1);
  EXPECT_TRUE(plat::unlock_named_mutex(a));
  plat::sleep_ms(50);
  EXPECT_EQ(stage, 1);  // one level is still held
  EXPECT_TRUE(plat::unlock_named_mutex(b));
  other.join();
  EXPECT_EQ(stage, 2);
  EXPECT_TRUE(plat::close_named_mutex(a));
  // A mutex is a file of its own kind, ".m" + the name, in the namespace.
  const bool lists = ns.lists_objects();
  if (lists) EXPECT_TRUE(std::filesystem::exists(ns.dir / ".mCom32x64_Mutex_MCB"));
  EXPECT_TRUE(plat::close_named_mutex(b));
  if (lists) EXPECT_FALSE(std::filesystem::exists(ns.dir / ".mCom32x64_Mutex_MCB"));
  EXPECT_FALSE(plat::lock_named_mutex(nullptr));
  EXPECT_FALSE(plat::close_named_mutex(nullptr));
}

TEST(NamedMutex, ManyThreadsCountWithoutLoss) {
  PrivateNamespace ns;
  plat::NamedMutexHandle m = plat::create_named_mutex("Counter");
  ASSERT_NE(m, nullptr);
  long counter = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 2000; ++i) {
        plat::lock_named_mutex(m);
        long v = counter;
        if (i % 500 == 0) std::this_thread::yield();
        counter = v + 1;
        plat::unlock_named_mutex(m);
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(counter, 8000);
  plat::close_named_mutex(m);
}

class NamedMutexPeer : public testing::TestWithParam<ipc_test::Peer> {};

TEST_P(NamedMutexPeer, ExcludesAnotherProcess) {
  PrivateNamespace ns;
  std::string ready = ns.file("ready");
  ipc_test::RunningPeer peer(GetParam().path, {"mutex", "Mutex_Com32x64_S", ready});
  ASSERT_EQ(ipc_test::wait_report(ready), "locked");
  plat::NamedMutexHandle m = plat::create_named_mutex("Mutex_Com32x64_S");
  ASSERT_NE(m, nullptr);
  // Held by the peer: a try and a bounded wait give up.
  EXPECT_FALSE(plat::try_lock_named_mutex(m));
  EXPECT_FALSE(plat::lock_named_mutex_timeout(m, 100));
  ipc_test::touch(ready + ".stop");
  // The peer writes ".released" before letting go, so owning the mutex here
  // means that file is there.
  ASSERT_TRUE(plat::lock_named_mutex_timeout(m, 10000));
  EXPECT_TRUE(plat::file_exists(ready + ".released"));
  EXPECT_TRUE(plat::try_lock_named_mutex(m));  // a level more for its owner
  plat::unlock_named_mutex(m);
  plat::unlock_named_mutex(m);
  EXPECT_EQ(peer.wait(), 0);
  EXPECT_TRUE(plat::try_lock_named_mutex(m));
  plat::unlock_named_mutex(m);
  plat::close_named_mutex(m);
}

TEST_P(NamedMutexPeer, IsFreedWhenTheOwnerEnds) {
  PrivateNamespace ns;
  std::string ready = ns.file("ready");
  ipc_test::RunningPeer peer(GetParam().path, {"mutex-exit", "Abandoned", ready});
  ASSERT_EQ(ipc_test::wait_report(ready), "locked");
  EXPECT_EQ(peer.wait(), 0);
  plat::NamedMutexHandle m = plat::create_named_mutex("Abandoned");
  ASSERT_NE(m, nullptr);
  EXPECT_TRUE(plat::lock_named_mutex(m));
  EXPECT_TRUE(plat::unlock_named_mutex(m));
  plat::close_named_mutex(m);
  if (ns.lists_objects()) EXPECT_TRUE(ns.objects().empty());
}

// A thread already waiting when the owner is killed gets the mutex, and so
// does the next taker after an owner that ended without letting go while no
// one waited (and before its parent reaped it).
TEST_P(NamedMutexPeer, AWaiterGetsItWhenTheOwnerIsKilled) {
  PrivateNamespace ns;
  std::string ready = ns.file("ready");
  ipc_test::RunningPeer peer(GetParam().path, {"mutex", "Killed_Owner", ready});
  ASSERT_EQ(ipc_test::wait_report(ready), "locked");
  plat::NamedMutexHandle m = plat::create_named_mutex("Killed_Owner");
  ASSERT_NE(m, nullptr);
  std::atomic<int> got{0};
  std::thread waiter([&] {
    got = plat::lock_named_mutex(m) ? 1 : 2;
    if (got == 1) plat::unlock_named_mutex(m);
  });
  plat::sleep_ms(100);
  EXPECT_EQ(got, 0);  // the peer still owns it
  plat::kill_child(peer.child);
  waiter.join();
  EXPECT_EQ(got, 1);
  EXPECT_FALSE(plat::file_exists(ready + ".released"));
  plat::close_named_mutex(m);
}

INSTANTIATE_TEST_SUITE_P(Peers, NamedMutexPeer,
                         testing::ValuesIn(ipc_test::peers("tt_ipc_peer")), ipc_test::peer_name);

}  // namespace

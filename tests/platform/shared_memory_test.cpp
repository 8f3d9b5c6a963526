// File mappings: creation, opening by name, lifetime, and sharing with
// processes of this and the other bitness.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "ipc_test_util.h"
#include "platform/named_mutex.h"
#include "platform/shared_memory.h"
#include "platform/window.h"

namespace {

using ipc_test::PrivateNamespace;

TEST(SharedMemory, CreateOpenAndLifetime) {
  PrivateNamespace ns;
  plat::MappingStatus st;
  plat::FileMappingHandle a = plat::create_file_mapping("Com32x64_MCB", 8890, &st);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(st, plat::MappingStatus::Created);
  auto* va = static_cast<unsigned char*>(plat::map_view(a));
  ASSERT_NE(va, nullptr);
  // New mappings are zero-filled.
  EXPECT_EQ(std::count(va, va + 8890, 0), 8890);
  va[8889] = 0x5A;

  // A second create keeps the first size and sees the same bytes.
  plat::FileMappingHandle b = plat::create_file_mapping("Com32x64_MCB", 100000, &st);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(st, plat::MappingStatus::AlreadyExists);
  EXPECT_EQ(plat::file_mapping_size(b), 8890u);
  auto* vb = static_cast<unsigned char*>(plat::map_view(b));
  ASSERT_NE(vb, nullptr);
  EXPECT_EQ(vb[8889], 0x5A);
  EXPECT_EQ(vb, va);  // one view per name in a process

  plat::FileMappingHandle c = plat::open_file_mapping("Com32x64_MCB");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(plat::file_mapping_size(c), 8890u);
  EXPECT_EQ(plat::open_file_mapping("Com32x64_MCB_Serv_X"), nullptr);

  // Unmapping something that is not a view fails without harm.
  unsigned char local[4];
  EXPECT_FALSE(plat::unmap_view(local));
  EXPECT_FALSE(plat::close_file_mapping(nullptr));
  EXPECT_EQ(plat::map_view(nullptr), nullptr);
  plat::MappingStatus zst;
  EXPECT_EQ(plat::create_file_mapping("Zero", 0, &zst), nullptr);
  EXPECT_EQ(zst, plat::MappingStatus::Failed);

  EXPECT_TRUE(plat::unmap_view(va));
  EXPECT_EQ(vb[8889], 0x5A);  // still mapped for its other use
  EXPECT_TRUE(plat::unmap_view(vb));
  EXPECT_FALSE(plat::unmap_view(vb));  // both uses given back
  EXPECT_TRUE(plat::close_file_mapping(a));
  EXPECT_TRUE(plat::close_file_mapping(b));
  if (ns.lists_objects()) EXPECT_EQ(ns.objects(), std::vector<std::string>{"Com32x64_MCB"});
  EXPECT_TRUE(plat::close_file_mapping(c));
  // The last handle takes the name with it; a new mapping starts empty.
  if (ns.lists_objects()) EXPECT_TRUE(ns.objects().empty());
  plat::FileMappingHandle d = plat::create_file_mapping("Com32x64_MCB", 16, &st);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(st, plat::MappingStatus::Created);
  EXPECT_EQ(plat::file_mapping_size(d), 16u);
  plat::close_file_mapping(d);
}

// Guarded copies see what a view holds, and answer false (never a fault)
// where a peer cut the mapping's file short under the view.
TEST(SharedMemory, GuardedCopiesOfAViewCutShort) {
  PrivateNamespace ns;
  plat::MappingStatus st;
  plat::FileMappingHandle h = plat::create_file_mapping("TT_Guarded", 3 * 4096, &st);
  ASSERT_NE(h, nullptr);
  auto* v = static_cast<unsigned char*>(plat::map_view(h));
  ASSERT_NE(v, nullptr);
  const unsigned char in[4] = {1, 2, 3, 4};
  unsigned char out[4] = {};
  EXPECT_TRUE(plat::write_view(v + 8192, in, sizeof in));
  EXPECT_TRUE(plat::read_view(v + 8192, out, sizeof out));
  EXPECT_EQ(std::memcmp(in, out, sizeof in), 0);
  if (ns.lists_objects()) {  // on Windows a section keeps its size
    std::filesystem::resize_file(ns.dir / "TT_Guarded", 100);
    EXPECT_FALSE(plat::read_view(v + 8192, out, sizeof out));
    EXPECT_FALSE(plat::write_view(v + 8192, in, sizeof in));
    std::vector<unsigned char> big(8192);
    EXPECT_FALSE(plat::read_view(v + 90, big.data(), big.size()));  // runs past the end
    EXPECT_TRUE(plat::read_view(v + 4, out, sizeof out));           // still there
  }
  plat::unmap_view(v);
  plat::close_file_mapping(h);
}

TEST(SharedMemory, ANameHeldByAMutexIsNotAMapping) {
  PrivateNamespace ns;
  plat::NamedMutexHandle m = plat::create_named_mutex("Shared_Name");
  ASSERT_NE(m, nullptr);
  plat::MappingStatus st;
  EXPECT_EQ(plat::create_file_mapping("Shared_Name", 64, &st), nullptr);
  EXPECT_EQ(plat::open_file_mapping("Shared_Name"), nullptr);
  plat::close_named_mutex(m);
}

TEST(SharedMemory, AFileLeftByAnEndedProcessIsNotAnObject) {
  PrivateNamespace ns;
  // What a crashed holder leaves: the file, but no holder.
  std::ofstream(ns.dir / "Left_Over", std::ios::binary) << std::string(32, 'Z');
  std::filesystem::permissions(ns.dir / "Left_Over", std::filesystem::perms::owner_read |
                                                         std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::replace);
  EXPECT_EQ(plat::open_file_mapping("Left_Over"), nullptr);
  plat::MappingStatus st;
  plat::FileMappingHandle h = plat::create_file_mapping("Left_Over", 8, &st);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(st, plat::MappingStatus::Created);
  ASSERT_EQ(plat::file_mapping_size(h), 8u);
  auto* v = static_cast<unsigned char*>(plat::map_view(h));
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(std::count(v, v + 8, 0), 8);
  plat::unmap_view(v);
  plat::close_file_mapping(h);
}

// The first window a program creates clears what killed processes left
// (a mapping file no one holds, a creator's private file a minute old), but
// not the private file of a creator that is making an object right now.
TEST(SharedMemory, AStartingProgramSweepsWhatEndedProcessesLeft) {
  PrivateNamespace ns;
  if (!ns.lists_objects()) GTEST_SKIP() << "the session's objects are not files";
  namespace fs = std::filesystem;
  auto fichero = [&](const std::string& n) {
    std::ofstream(ns.dir / n, std::ios::binary) << std::string(16, 'x');
    fs::permissions(ns.dir / n, fs::perms::owner_read | fs::perms::owner_write,
                    fs::perm_options::replace);
  };
  fichero("Left_By_Killed");
  fichero(".t999999-0");  // a creator's, in the making
  fichero(".t999998-0");  // a creator's that was killed long ago
  fs::last_write_time(ns.dir / ".t999998-0",
                      fs::file_time_type::clock::now() - std::chrono::minutes(2));
  plat::MappingStatus st;
  plat::FileMappingHandle vivo = plat::create_file_mapping("Held_Here", 32, &st);
  ASSERT_NE(vivo, nullptr);
  static const bool clase = plat::register_window_class(
      "TT_SWEEP", [](plat::WindowHandle, std::uint32_t, plat::WParam, plat::LParam) -> plat::LResult {
        return 0;
      });
  (void)clase;
  plat::WindowHandle w = plat::create_window("TT_SWEEP", "sweep");
  ASSERT_NE(w, 0u);
  EXPECT_FALSE(fs::exists(ns.dir / "Left_By_Killed"));
  EXPECT_FALSE(fs::exists(ns.dir / ".t999998-0"));
  EXPECT_TRUE(fs::exists(ns.dir / ".t999999-0"));
  EXPECT_TRUE(fs::exists(ns.dir / "Held_Here"));
  plat::destroy_window(w);
  plat::close_file_mapping(vivo);
}

class SharedMemoryPeer : public testing::TestWithParam<ipc_test::Peer> {};

// The size a mapping made by another process shows: its exact size, except
// that on Windows under Wine, which keeps section sizes in whole pages, it
// may show its whole pages.
bool shows_size(std::uint32_t got, std::uint32_t size) {
#ifdef _WIN32
  if (got == (size + 4095) / 4096 * 4096) return true;
#endif
  return got == size;
}

TEST_P(SharedMemoryPeer, BytesAreSharedBothWays) {
  PrivateNamespace ns;
  // The peer creates the segment and writes its pattern.
  std::string ready = ns.file("ready1");
  ipc_test::RunningPeer creator(GetParam().path, {"map", "Com32x64_MCB_Serv_S", "40", ready});
  ASSERT_TRUE(creator.child.started);
  ASSERT_EQ(ipc_test::wait_report(ready), "created 40 0");

  plat::MappingStatus st;
  plat::FileMappingHandle h = plat::create_file_mapping("Com32x64_MCB_Serv_S", 4000, &st);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(st, plat::MappingStatus::AlreadyExists);
  EXPECT_TRUE(shows_size(plat::file_mapping_size(h), 40u)) << plat::file_mapping_size(h);
  auto* v = static_cast<unsigned char*>(plat::map_view(h));
  ASSERT_NE(v, nullptr);
  const unsigned char pattern[] = {0xD4, 0xC3, 0xB2, 0xA1, 0, 0, 0, 0,
                                   0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11};
  EXPECT_EQ(std::memcmp(v, pattern, sizeof pattern), 0);
  unsigned peer_pointer = v[16];
  if (GetParam().label == "i386") {
    EXPECT_EQ(peer_pointer, 4u);
  } else {
    EXPECT_EQ(peer_pointer, sizeof(void*));
  }

  // What this side writes, a second peer of that bitness reads.
  v[4] = 0x39;
  v[5] = 0x30;  // 12345
  std::string ready2 = ns.file("ready2");
  ipc_test::RunningPeer reader(GetParam().path, {"map", "Com32x64_MCB_Serv_S", "40", ready2});
  std::string report = ipc_test::wait_report(ready2);
  unsigned shown = 0, value = 0;
  ASSERT_EQ(std::sscanf(report.c_str(), "exists %u %u", &shown, &value), 2) << report;
  EXPECT_TRUE(shows_size(shown, 40u)) << report;
  EXPECT_EQ(value, 12345u) << report;
  ipc_test::touch(ready + ".stop");
  ipc_test::touch(ready2 + ".stop");
  EXPECT_EQ(creator.wait(), 0);
  EXPECT_EQ(reader.wait(), 0);

  // Still held here: the segment outlives both peers, and goes with us.
  if (ns.lists_objects()) EXPECT_EQ(ns.objects(), std::vector<std::string>{"Com32x64_MCB_Serv_S"});
  plat::unmap_view(v);
  plat::close_file_mapping(h);
  if (ns.lists_objects()) EXPECT_TRUE(ns.objects().empty());
}

TEST_P(SharedMemoryPeer, AKilledHolderReleasesTheName) {
  PrivateNamespace ns;
  std::string ready = ns.file("ready");
  {
    ipc_test::RunningPeer peer(GetParam().path, {"map", "Gone", "24", ready});
    ASSERT_EQ(ipc_test::wait_report(ready), "created 24 0");
    plat::kill_child(peer.child);
    peer.wait();
  }
  EXPECT_EQ(plat::open_file_mapping("Gone"), nullptr);
  plat::MappingStatus st;
  plat::FileMappingHandle h = plat::create_file_mapping("Gone", 8, &st);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(st, plat::MappingStatus::Created);
  plat::close_file_mapping(h);
}

// Two holders ending at the same moment without closing: the name still
// goes, whatever their bitness.
TEST(SharedMemory, HoldersEndingTogetherLeaveNothing) {
  auto peers = ipc_test::peers("tt_ipc_peer");
  for (const auto& a : peers)
    for (const auto& b : peers) {
      PrivateNamespace ns;
      for (int round = 0; round < 5; ++round) {
        std::string r1 = ns.file("a" + std::to_string(round)), r2 = ns.file("b" + std::to_string(round));
        ipc_test::RunningPeer p1(a.path, {"map-exit", "Pair", "64", r1});
        ipc_test::RunningPeer p2(b.path, {"map-exit", "Pair", "64", r2});
        ASSERT_NE(ipc_test::wait_report(r1), "");
        ASSERT_NE(ipc_test::wait_report(r2), "");
        ipc_test::touch(r1 + ".stop");
        ipc_test::touch(r2 + ".stop");
        EXPECT_EQ(p1.wait(), 0);
        EXPECT_EQ(p2.wait(), 0);
        EXPECT_TRUE(ns.objects().empty()) << a.label << "+" << b.label << " round " << round;
      }
    }
}

INSTANTIATE_TEST_SUITE_P(Peers, SharedMemoryPeer,
                         testing::ValuesIn(ipc_test::peers("tt_ipc_peer")), ipc_test::peer_name);

}  // namespace

// Windows and messages: registered numbers, local windows, subclassing,
// timers and the loop, and windows of processes of either bitness.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sstream>
#include <vector>

#include "ipc_test_util.h"
#include "platform/window.h"

namespace {

using ipc_test::PrivateNamespace;

// Message numbers in the order base_proc got them. A test clears it just before the step whose
// messages it compares.
std::vector<std::uint32_t> g_seen;
// The procedure sub_proc hands on to. It must hold the result of set_window_proc before sub_proc
// gets a message it does not answer itself.
plat::WindowProc g_previous = nullptr;

plat::LResult base_proc(plat::WindowHandle h, std::uint32_t m, plat::WParam w, plat::LParam l) {
  g_seen.push_back(m);
  // The result depends on wparam, so a right answer proves that the value arrived: 41 gives 42.
  if (m == plat::WM_USER) return static_cast<plat::LResult>(w + 1);
  return plat::def_window_proc(h, m, w, l);
}

// Answers WM_USER + 9 itself and hands everything else on.
plat::LResult sub_proc(plat::WindowHandle h, std::uint32_t m, plat::WParam w, plat::LParam l) {
  // Answered here without a call to base_proc, so this message leaves no entry in g_seen.
  if (m == plat::WM_USER + 9) return -9;
  return plat::call_window_proc(g_previous, h, m, w, l);
}

int g_ticks = 0;
void on_tick(plat::WindowHandle, std::uint32_t m, std::uintptr_t, std::uint32_t) {
  if (m == plat::WM_TIMER) ++g_ticks;
}

bool registered_test_class() {
  // The static makes the registration run once per process. A second one under the same name is
  // refused, so tests that share the class must share this first result.
  static bool done = plat::register_window_class("TT_WINDOW_TEST", base_proc);
  return done;
}

TEST(Window, RegisteredMessagesAreStablePerName) {
  PrivateNamespace ns;
  std::uint32_t a = plat::register_window_message("Com32x64_MSG_Serv_ABC");
  std::uint32_t b = plat::register_window_message("Com32x64_MSG_Serv_XYZ");
  EXPECT_GE(a, 0xC000u);
  EXPECT_LE(a, 0xFFFFu);
  EXPECT_NE(a, b);
  EXPECT_EQ(plat::register_window_message("com32x64_msg_serv_abc"), a);  // ASCII case ignored
  EXPECT_EQ(plat::register_window_message(""), 0u);
  for (const auto& peer : ipc_test::peers("tt_ipc_peer")) {
    std::string out = ns.file("msg_" + peer.label);
    // The name already has its number from this process; the peer must report the same one,
    // compared as decimal text.
    ipc_test::RunningPeer p(peer.path, {"message", "Com32x64_MSG_Serv_XYZ", out});
    EXPECT_EQ(p.wait(), 0);
    EXPECT_EQ(ipc_test::wait_report(out), std::to_string(b)) << peer.label;
    // A name first registered by the other process is the same number here.
    std::string out2 = ns.file("new_" + peer.label);
    ipc_test::RunningPeer q(peer.path, {"message", "Fresh_" + peer.label, out2});
    EXPECT_EQ(q.wait(), 0);
    // q has ended before this process asks for the name, so the peer's registration came first and
    // this side has to look the number up.
    EXPECT_EQ(ipc_test::wait_report(out2),
              std::to_string(plat::register_window_message("Fresh_" + peer.label)));
  }
}

// A full table of registered names (every number from 0xC000 to 0xFFFF
// given out) is emptied by the next registration once no process that
// registered a name is left, instead of refusing every name from then on.
TEST(Window, AFullMessageTableIsReclaimed) {
  PrivateNamespace ns;
  if (!ns.lists_objects()) GTEST_SKIP() << "the session keeps its own table";
  {
    std::ofstream table(ns.dir / ".messages", std::ios::binary);
    // 0x4000 names use up the whole range, as 0xC000 + 0x3FFF is 0xFFFF. The names belong to no
    // running process.
    for (int i = 0; i < 0x4000; ++i) table << "left_by_ended_" << i << "\n";
  }
  std::filesystem::permissions(ns.dir / ".messages",
                               std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::replace);
  // Numbering starts again at 0xC000. The repeated name in the third call gets 0xC000 back, which
  // shows that the table is kept once it has been reclaimed.
  EXPECT_EQ(plat::register_window_message("Com32x64_MSG_Serv_New"), 0xC000u);
  EXPECT_EQ(plat::register_window_message("Com32x64_MSG_Serv_Next"), 0xC001u);
  EXPECT_EQ(plat::register_window_message("Com32x64_MSG_Serv_New"), 0xC000u);
}

TEST(Window, LocalWindowMessagesSubclassingAndDestruction) {
  PrivateNamespace ns;
  ASSERT_TRUE(registered_test_class());
  EXPECT_FALSE(plat::register_window_class("TT_WINDOW_TEST", base_proc));
  EXPECT_EQ(plat::create_window("NO_SUCH_CLASS", "x"), 0u);
  plat::WindowHandle h = plat::create_window("TT_WINDOW_TEST", "title");
  ASSERT_NE(h, 0u);
  EXPECT_TRUE(plat::is_window(h));
  EXPECT_FALSE(plat::is_window(0));
  g_seen.clear();
  EXPECT_EQ(plat::send_message(h, plat::WM_USER, 41, 0), 42);

  g_previous = plat::set_window_proc(h, sub_proc);
  EXPECT_EQ(g_previous, &base_proc);
  EXPECT_EQ(plat::send_message(h, plat::WM_USER + 9, 0, 0), -9);
  // sub_proc does not know WM_USER and calls base_proc through g_previous, which gives 1 + 1.
  EXPECT_EQ(plat::send_message(h, plat::WM_USER, 1, 0), 2);  // passed on

  EXPECT_TRUE(plat::post_message(h, plat::WM_USER, 5, 0));
  plat::Message msg;
  ASSERT_TRUE(plat::peek_message(msg));
  EXPECT_EQ(msg.hwnd, h);
  EXPECT_EQ(msg.message, plat::WM_USER);
  // Posting gave no result of its own; the procedures run here, in dispatch, and 5 + 1 comes back
  // through sub_proc and base_proc.
  EXPECT_EQ(plat::dispatch_message(msg), 6);
  EXPECT_FALSE(plat::peek_message(msg));

  // Cleared so that the comparison below covers the destruction alone: one WM_DESTROY, which
  // reached base_proc through sub_proc.
  g_seen.clear();
  EXPECT_TRUE(plat::destroy_window(h));
  EXPECT_EQ(g_seen, std::vector<std::uint32_t>{plat::WM_DESTROY});
  EXPECT_FALSE(plat::is_window(h));
  // From here the handle is dead, and each call must answer with its failure value instead of
  // reaching a procedure.
  EXPECT_FALSE(plat::destroy_window(h));
  EXPECT_EQ(plat::send_message(h, plat::WM_USER, 1, 0), 0);
  EXPECT_FALSE(plat::post_message(h, plat::WM_USER, 1, 0));
  EXPECT_EQ(plat::set_window_proc(h, sub_proc), nullptr);
  EXPECT_TRUE(ns.window_files().empty());
}

TEST(Window, ThreadTimersAndQuit) {
  PrivateNamespace ns;
  g_ticks = 0;
  // With window 0 the timer belongs to the thread, and the returned id is what WM_TIMER carries in
  // wparam.
  std::uintptr_t id = plat::set_timer(0, 0, 20, on_tick);
  ASSERT_NE(id, 0u);
  plat::Message msg;
  int timers = 0;
  // A tick is counted here and again by on_tick during dispatch. The limit is tested after the
  // dispatch, so both counters stand at 3 when the loop ends.
  while (timers < 3 && plat::get_message(msg)) {
    if (msg.message == plat::WM_TIMER && msg.wparam == id) ++timers;
    plat::dispatch_message(msg);
  }
  EXPECT_EQ(g_ticks, 3);
  EXPECT_TRUE(plat::kill_timer(0, id));
  EXPECT_FALSE(plat::kill_timer(0, id));
  plat::post_quit_message(7);
  // The quit makes get_message return false, yet msg is still filled in, with the exit code in
  // wparam.
  EXPECT_FALSE(plat::get_message(msg));
  EXPECT_EQ(msg.message, plat::WM_QUIT);
  EXPECT_EQ(msg.wparam, 7u);
  EXPECT_FALSE(plat::peek_message(msg));  // the quit was taken
}

// What a peer writes about its window. The zero defaults let the check of hwnd catch an empty
// report.
struct PeerWindow {
  plat::WindowHandle hwnd = 0;
  std::uint32_t msg = 0;
  unsigned pointer_bytes = 0;
};

// Reads three numbers parted by blanks, in the order of the fields. After a failed read the
// remaining fields stay 0.
PeerWindow parse_report(const std::string& s) {
  PeerWindow w;
  std::istringstream in(s);
  in >> w.hwnd >> w.msg >> w.pointer_bytes;
  return w;
}

class WindowPeer : public testing::TestWithParam<ipc_test::Peer> {};

TEST_P(WindowPeer, SendPostAndIsWindowAcrossProcesses) {
  PrivateNamespace ns;
  ASSERT_TRUE(registered_test_class());
  std::string ready = ns.file("ready");
  ipc_test::RunningPeer peer(GetParam().path, {"window", "Com32x64_MSG_Serv_P", ready});
  PeerWindow w = parse_report(ipc_test::wait_report(ready));
  ASSERT_NE(w.hwnd, 0u);
  EXPECT_EQ(w.msg, plat::register_window_message("Com32x64_MSG_Serv_P"));
  if (GetParam().label == "i386") {
    EXPECT_EQ(w.pointer_bytes, 4u);
  }
  EXPECT_TRUE(plat::is_window(w.hwnd));

  // Synchronous results, signed, through the window's own thread.
  struct Case {
    plat::WParam w;
    plat::LParam l;
    // The expected result is w * 1000 + l: 7 * 1000 - 3 is 6997. The largest, 2000000017, still
    // fits a signed 32-bit number, so a 32-bit peer can return it.
    plat::LResult result;
  } cases[] = {{7, -3, 6997}, {0, -5, -5}, {2000000, 17, 2000000017}, {100, 0, 100000}};
  for (const auto& c : cases)
    EXPECT_EQ(plat::send_message(w.hwnd, w.msg, c.w, c.l), c.result) << c.w << "," << c.l;

  // Posted messages all arrive, in order, and are dispatched by its loop.
  for (plat::WParam k = 1; k <= 3; ++k) EXPECT_TRUE(plat::post_message(w.hwnd, plat::WM_USER + 2, k, 0));
  plat::LResult count = 0;
  // post_message returns before the peer has handled anything, so its count is asked for again, up
  // to 500 times with 5 ms between.
  for (int i = 0; i < 500 && count != 3006; ++i) {
    count = plat::send_message(w.hwnd, plat::WM_USER + 3, 0, 0);
    if (count != 3006) plat::sleep_ms(5);
  }
  EXPECT_EQ(count, 3006);

  // The peer sees this process's window and posts back to it.
  plat::WindowHandle mine = plat::create_window("TT_WINDOW_TEST", "mine");
  ASSERT_NE(mine, 0u);
  EXPECT_EQ(plat::send_message(w.hwnd, plat::WM_USER + 4, mine, 0), 1);
  // mine + 2 is not a window, so the peer must answer 0; the 1 above is therefore a real lookup.
  EXPECT_EQ(plat::send_message(w.hwnd, plat::WM_USER + 4, mine + 2, 0), 0);
  EXPECT_EQ(plat::send_message(w.hwnd, plat::WM_USER + 5, mine, 77), 1);
  plat::Message msg;
  bool got = false;
  // The loop takes messages without dispatching them, so the post is recognised by window, number
  // and the 77 sent along, and base_proc does not see it.
  for (int i = 0; i < 500 && !got; ++i) {
    while (plat::peek_message(msg))
      if (msg.hwnd == mine && msg.message == plat::WM_USER + 6 && msg.wparam == 77) got = true;
    if (!got) plat::sleep_ms(5);
  }
  EXPECT_TRUE(got);
  // Destroyed here because the last check expects no window files from either process.
  plat::destroy_window(mine);

  // Told to quit, it ends with that code and its window is gone.
  EXPECT_EQ(plat::send_message(w.hwnd, plat::WM_USER + 1, 5, 0), 1);
  // Waiting first makes sure that the process has ended before its window is looked for.
  EXPECT_EQ(peer.wait(), 5);
  EXPECT_FALSE(plat::is_window(w.hwnd));
  EXPECT_EQ(plat::send_message(w.hwnd, w.msg, 1, 1), 0);
  EXPECT_FALSE(plat::post_message(w.hwnd, plat::WM_USER + 2, 1, 0));
  EXPECT_TRUE(ns.window_files().empty());
}

TEST_P(WindowPeer, AKilledOwnersWindowIsGone) {
  PrivateNamespace ns;
  std::string ready = ns.file("ready");
  ipc_test::RunningPeer peer(GetParam().path, {"window", "Com32x64_MSG_Serv_K", ready});
  PeerWindow w = parse_report(ipc_test::wait_report(ready));
  ASSERT_NE(w.hwnd, 0u);
  // Besides checking 1 * 1000 + 2, this sets up the connection that the send after the kill finds
  // dead.
  EXPECT_EQ(plat::send_message(w.hwnd, w.msg, 1, 2), 1002);
  plat::kill_child(peer.child);
  // The exit code is left unchecked; the wait is there so that is_window below asks about a
  // process that has really ended.
  peer.wait();
  EXPECT_FALSE(plat::is_window(w.hwnd));
  EXPECT_EQ(plat::send_message(w.hwnd, w.msg, 1, 2), 0);  // the kept connection is dead
  EXPECT_TRUE(ns.window_files().empty());  // is_window cleared what it left
}

INSTANTIATE_TEST_SUITE_P(Peers, WindowPeer, testing::ValuesIn(ipc_test::peers("tt_ipc_peer")),
                         ipc_test::peer_name);

}  // namespace

// A second process for the tests of the inter-process services, built for
// the tree's own bitness (and, beside a 64-bit tree, for i386). It takes one
// action on the named objects of TT_OBJECT_DIR and reports through a file:
//
//   map NAME SIZE READY     create-or-open a mapping; writes a pattern when
//                           new; reports "<created|exists> <size> <word@4>"
//                           and holds it until READY.stop appears
//   map-exit NAME SIZE READY  the same, but ends without closing it
//   mutex NAME READY        takes the mutex, reports "locked", holds it until
//                           READY.stop appears, writes READY.released, lets go
//   mutex-exit NAME READY   takes the mutex, reports and ends without letting go
//   window MSGNAME READY    a window that answers the test's messages (below);
//                           reports "<hwnd> <msg> <pointer bytes>"; ends
//                           with the code of its quit
//   message NAME OUT        writes the registered number of NAME to OUT
//   flood HWND READY        (POSIX) a peer that never reads: writes straight
//                           into the window's queue, posts as fast as it
//                           can, then sends requests without ever collecting
//                           an answer until its lane takes no more, reports
//                           "flooded <requests>" and holds on until
//                           READY.stop
//   pingpong NAME READY     answers every odd word at offset 0 of the mapping
//                           NAME with the next (even) number and a wake,
//                           until the word is 0xFFFFFFFF
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>


#include "platform/futex.h"
#include "platform/named_mutex.h"
#include "platform/object_namespace.h"
#include "platform/paths.h"
#include "platform/shared_memory.h"
#include "platform/time.h"
#include "platform/window.h"
#ifndef _WIN32
#include "window_queue.h"
#endif

namespace {

void report(const std::string& path, const std::string& text) {
  std::string tmp = path + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary);
    out << text << "\n";
  }
  std::rename(tmp.c_str(), path.c_str());
}

void wait_for_stop(const std::string& ready) {
  std::string stop = ready + ".stop";
  for (int i = 0; i < 3000 && !plat::file_exists(stop); ++i) plat::sleep_ms(10);
}

std::uint32_t g_msg = 0;
int g_posted = 0;
long long g_posted_sum = 0;

// Messages of the window peer:
//   registered message (sent)  -> wparam * 1000 + lparam
//   WM_USER+1 (sent)           -> quits with exit code wparam, answers 1
//   WM_USER+2 (posted)         -> counted, wparam summed
//   WM_USER+3 (sent)           -> count * 1000 + sum
//   WM_USER+4 (sent)           -> is_window(wparam)
//   WM_USER+5 (sent)           -> posts WM_USER+6 (wparam=lparam) to window wparam
plat::LResult peer_proc(plat::WindowHandle hwnd, std::uint32_t m, plat::WParam w, plat::LParam l) {
  if (m == g_msg) return static_cast<plat::LResult>(w) * 1000 + l;
  switch (m) {
    case plat::WM_USER + 1: plat::post_quit_message(static_cast<int>(w)); return 1;
    case plat::WM_USER + 2: ++g_posted; g_posted_sum += static_cast<long long>(w); return 0;
    case plat::WM_USER + 3: return g_posted * 1000 + static_cast<plat::LResult>(g_posted_sum);
    case plat::WM_USER + 4: return plat::is_window(static_cast<plat::WindowHandle>(w)) ? 1 : 0;
    case plat::WM_USER + 5:
      return plat::post_message(static_cast<plat::WindowHandle>(w), plat::WM_USER + 6,
                                static_cast<plat::WParam>(l), 0) ? 1 : 0;
    default: return plat::def_window_proc(hwnd, m, w, l);
  }
}

int run_map(const std::string& name, std::uint32_t size, const std::string& ready,
            bool close_it = true) {
  plat::MappingStatus st;
  plat::FileMappingHandle h = plat::create_file_mapping(name, size, &st);
  if (!h) return 2;
  auto* p = static_cast<unsigned char*>(plat::map_view(h));
  if (!p) return 3;
  std::uint32_t have = plat::file_mapping_size(h);
  if (st == plat::MappingStatus::Created && have >= 24) {
    const unsigned char pattern[] = {0xD4, 0xC3, 0xB2, 0xA1, 0, 0, 0, 0,
                                     0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11};
    std::memcpy(p, pattern, sizeof pattern);
    p[16] = static_cast<unsigned char>(sizeof(void*));
  }
  std::uint32_t word = have >= 8 ? (p[4] | (p[5] << 8) | (p[6] << 16) | (std::uint32_t(p[7]) << 24)) : 0;
  report(ready, std::string(st == plat::MappingStatus::Created ? "created " : "exists ") +
                    std::to_string(have) + " " + std::to_string(word));
  wait_for_stop(ready);
  if (!close_it) return 0;  // the handle goes with the process
  plat::unmap_view(p);
  plat::close_file_mapping(h);
  return 0;
}

int run_mutex(const std::string& name, const std::string& ready, bool exit_holding) {
  plat::NamedMutexHandle m = plat::create_named_mutex(name);
  if (!m || !plat::lock_named_mutex(m)) return 2;
  report(ready, "locked");
  if (exit_holding) std::_Exit(0);  // ends owning it: the system must free it
  wait_for_stop(ready);
  report(ready + ".released", "released");
  plat::unlock_named_mutex(m);
  plat::close_named_mutex(m);
  return 0;
}

int run_window(const std::string& msgname, const std::string& ready) {
  g_msg = plat::register_window_message(msgname);
  if (!plat::register_window_class("TT_PEER", peer_proc)) return 2;
  plat::WindowHandle h = plat::create_window("TT_PEER", "peer");
  if (!h || !g_msg) return 3;
  report(ready, std::to_string(h) + " " + std::to_string(g_msg) + " " + std::to_string(sizeof(void*)));
  plat::Message msg;
  while (plat::get_message(msg)) {
    plat::translate_message(msg);
    plat::dispatch_message(msg);
  }
  plat::destroy_window(h);
  return static_cast<int>(msg.wparam);
}

#ifndef _WIN32
int run_flood(const std::string& hwnd_text, const std::string& ready) {
  const auto hwnd = static_cast<std::uint32_t>(std::strtoul(hwnd_text.c_str(), nullptr, 10));
  char name[16];
  std::snprintf(name, sizeof name, ".w%08X", static_cast<unsigned>(hwnd));
  const std::string dir = plat::object_namespace_dir() + "/";
  std::ifstream wf(dir + name, std::ios::binary);
  char content[plat::wq::kWindowFileSize + 1] = {};
  if (!wf.read(content, plat::wq::kWindowFileSize)) return 3;
  std::uint32_t lane = 0;
  std::uint8_t* base = plat::wq::map_queue(dir + (content + 4), &lane);
  if (!base) return 3;
  plat::wq::Request r;
  r.hwnd = hwnd;
  r.message = plat::WM_USER + 2;  // counted by a test window
  long sent = 0;
  r.kind = plat::wq::kKindPost;
  for (int i = 0; i < 200000; ++i)
    if (plat::wq::publish(base, lane, r)) ++sent;
  r.kind = plat::wq::kKindSend;
  while (plat::wq::publish(base, lane, r)) ++sent;
  report(ready, "flooded " + std::to_string(sent));
  wait_for_stop(ready);
  return 0;
}
#endif

// The far side of a futex ping-pong: the benchmark's floor for a round trip.
int run_pingpong(const std::string& name, const std::string& ready) {
  constexpr std::uint32_t kStop = 0xFFFFFFFFu;
  plat::MappingStatus st;
  plat::FileMappingHandle h = plat::create_file_mapping(name, 8, &st);
  if (!h) return 2;
  auto* word = static_cast<std::uint32_t*>(plat::map_view(h));
  if (!word) return 3;
  report(ready, "ready");
  for (;;) {
    std::uint32_t v = std::atomic_ref<std::uint32_t>(*word).load();
    if (v == kStop) break;
    if (v & 1) {
      std::atomic_ref<std::uint32_t>(*word).store(v + 1);
      plat::futex_wake(word, 1);
    } else if (!plat::futex_wait(word, v, 10000)) {
      break;  // the other side went away
    }
  }
  plat::unmap_view(word);
  plat::close_file_mapping(h);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 99;
  std::string mode = argv[1];
  if (mode == "map" && argc == 5)
    return run_map(argv[2], static_cast<std::uint32_t>(std::strtoul(argv[3], nullptr, 10)), argv[4]);
  if (mode == "map-exit" && argc == 5)
    return run_map(argv[2], static_cast<std::uint32_t>(std::strtoul(argv[3], nullptr, 10)), argv[4],
                   false);
  if (mode == "mutex" && argc == 4) return run_mutex(argv[2], argv[3], false);
  if (mode == "mutex-exit" && argc == 4) return run_mutex(argv[2], argv[3], true);
  if (mode == "pingpong" && argc == 4) return run_pingpong(argv[2], argv[3]);
#ifndef _WIN32
  if (mode == "flood" && argc == 4) return run_flood(argv[2], argv[3]);
#endif
  if (mode == "window" && argc == 4) return run_window(argv[2], argv[3]);
  if (mode == "message" && argc == 4) {
    report(argv[3], std::to_string(plat::register_window_message(argv[2])));
    return 0;
  }
  return 99;
}

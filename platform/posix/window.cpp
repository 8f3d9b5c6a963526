// POSIX windows and window messages.
//
// A window is a lock file ".w<hwnd>" in the per-user namespace, on which the
// owning process keeps a reference lock (so is_window sees a crashed owner
// as gone) and which names its thread's queue: a block of shared memory
// (window_queue.h) that senders map once and write fixed-width requests
// into, with a futex wake only for a party that sleeps. A sent message is
// answered in its request's slot. Registered message names are lines of
// ".messages"; window handles come from the counter in ".hwnd".
#ifndef _FILE_OFFSET_BITS
#define _FILE_OFFSET_BITS 64
#endif
#include "platform/window.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <vector>

#include "object_files.h"
#include "platform/debug_output.h"
#include "platform/object_namespace.h"
#include "platform/time.h"
#include "window_queue.h"

namespace plat {

namespace {

constexpr std::uint32_t kFirstHandle = 0x00010010u;
constexpr std::size_t kMaxPosted = 10000;  // posted messages a thread's queue holds

std::string hex_handle(WindowHandle h) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%08X", static_cast<unsigned>(h));
  return buf;
}

std::string lock_path(WindowHandle h) {
  std::string d = objects::dir_with_slash();
  return d.empty() ? d : d + ".w" + hex_handle(h);
}

struct ThreadQueue;

struct WindowRecord {
  WindowHandle hwnd = 0;
  WindowProc proc = nullptr;
  std::string class_name;
  std::string title;
  bool visible = false;
  int lock_fd = -1;
  std::string lock_path;  // its file, in the namespace it was made in
  ThreadQueue* owner = nullptr;
};

struct Timer {
  WindowHandle hwnd;
  std::uintptr_t id;
  std::uint32_t period;
  std::uint32_t due;
  TimerProc proc;
};

// The message queue of one thread: its windows, the shared block senders
// write into while it has windows, posted messages, timers and the quit
// request.
struct ThreadQueue {
  std::vector<WindowHandle> windows;
  wq::OwnedQueue shared;
  int serving = 0;  // depth of requests being handled (a procedure may pump)
  std::deque<Message> posted;
  std::vector<Timer> timers;
  std::uintptr_t next_timer_id = 1;
  bool quit = false;
  int quit_code = 0;
  ~ThreadQueue();
};

std::mutex g_mutex;  // guards the window and class tables
std::map<WindowHandle, WindowRecord>& window_table() {
  static auto* t = new std::map<WindowHandle, WindowRecord>;  // outlives every thread
  return *t;
}
std::map<std::string, WindowProc>& class_table() {
  static auto* t = new std::map<std::string, WindowProc>;
  return *t;
}

thread_local ThreadQueue t_queue;

// The shared block goes with the thread's last window, once no request of
// it is being handled.
void close_idle_queue(ThreadQueue& q) {
  if (q.windows.empty() && q.serving == 0) wq::close_queue(&q.shared);
}

// Forgets a window of this thread: table entry, timers, file.
void remove_window(WindowHandle hwnd) {
  WindowRecord rec;
  {
    std::lock_guard<std::mutex> lk(g_mutex);
    auto it = window_table().find(hwnd);
    if (it == window_table().end()) return;
    rec = it->second;
    window_table().erase(it);
  }
  ThreadQueue& q = *rec.owner;
  q.windows.erase(std::remove(q.windows.begin(), q.windows.end(), hwnd), q.windows.end());
  q.timers.erase(std::remove_if(q.timers.begin(), q.timers.end(),
                                [hwnd](const Timer& t) { return t.hwnd == hwnd; }),
                 q.timers.end());
  if (q.shared.base) wq::unlist_window(q.shared, hwnd);
  objects::release_object(rec.lock_fd, rec.lock_path);
  close_idle_queue(q);
}

ThreadQueue::~ThreadQueue() {
  // Windows end with their thread.
  std::vector<WindowHandle> mine = windows;
  for (WindowHandle h : mine) remove_window(h);
  serving = 0;
  close_idle_queue(*this);
}

// The window's record if it belongs to this process.
bool local_window(WindowHandle hwnd, WindowRecord* out) {
  std::lock_guard<std::mutex> lk(g_mutex);
  auto it = window_table().find(hwnd);
  if (it == window_table().end()) return false;
  if (out) *out = it->second;
  return true;
}

bool own_window(WindowHandle hwnd) {
  WindowRecord rec;
  return local_window(hwnd, &rec) && rec.owner == &t_queue;
}

WindowProc current_proc(WindowHandle hwnd) {
  std::lock_guard<std::mutex> lk(g_mutex);
  auto it = window_table().find(hwnd);
  return it == window_table().end() ? nullptr : it->second.proc;
}

LResult call_local(WindowHandle hwnd, std::uint32_t message, WParam w, LParam l) {
  WindowProc p = current_proc(hwnd);
  return p ? p(hwnd, message, w, l) : 0;
}

// ---- sending to windows of other threads and processes ----

// A queue block this process writes into, with its lane.
struct MappedQueue {
  std::uint8_t* base = nullptr;
  std::uint32_t lane = 0;
  int in_use = 0;  // requests of this process under way
};

// What a sender keeps per window: the window's lock file (its owner's
// reference on it says whether the owner lives) and its thread's queue.
struct Link {
  int lock_fd = -1;
  std::string queue_path;
};

std::mutex g_link_mutex;  // guards both tables below
std::map<std::string, MappedQueue>& mapped_queues() {
  static auto* t = new std::map<std::string, MappedQueue>;  // outlives every thread
  return *t;
}
std::map<WindowHandle, Link>& links() {
  static auto* t = new std::map<WindowHandle, Link>;
  return *t;
}

// Unmaps a queue whose thread ended (`ended`: also one whose process was
// killed) once no request of this process uses it (caller holds
// g_link_mutex).
void forget_closed_queue(const std::string& path, bool ended = false) {
  auto it = mapped_queues().find(path);
  if (it == mapped_queues().end() || it->second.in_use > 0 ||
      !(ended || wq::closed(it->second.base)))
    return;
  for (auto& [h, l] : links())
    if (l.queue_path == path) return;
  wq::forget_queue(it->second.base, it->second.lane);
  mapped_queues().erase(it);
}

void drop_link(WindowHandle hwnd, bool ended = false) {
  auto it = links().find(hwnd);
  if (it == links().end()) return;
  const std::string path = it->second.queue_path;
  ::close(it->second.lock_fd);
  links().erase(it);
  forget_closed_queue(path, ended);
}

// Forgets a window whose owner is gone, and the queue file a killed owner
// left (no one holds it, so opening it removes it).
void clear_dead_link(WindowHandle hwnd) {
  std::string path;
  {
    std::lock_guard<std::mutex> lk(g_link_mutex);
    auto it = links().find(hwnd);
    if (it == links().end()) return;
    path = it->second.queue_path;
    drop_link(hwnd, true);
  }
  int fd = objects::acquire_object(path, nullptr, nullptr);
  if (fd >= 0) objects::release_object(fd, path);
}

// True while a link to `hwnd` shows the window and its owner alive.
bool linked_alive(WindowHandle hwnd) {
  std::lock_guard<std::mutex> lk(g_link_mutex);
  auto it = links().find(hwnd);
  if (it == links().end()) return false;
  auto m = mapped_queues().find(it->second.queue_path);
  return m != mapped_queues().end() && wq::lists(m->second.base, hwnd) &&
         objects::others_hold(it->second.lock_fd);
}

// Finds the queue of a live window: its lock file held by its owner, the
// queue it names mapped and listing the window (caller holds g_link_mutex).
bool resolve_link(WindowHandle hwnd) {
  std::string lp = lock_path(hwnd);
  if (lp.empty()) return false;
  int fd = ::open(lp.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  char content[wq::kWindowFileSize + 1] = {};
  const bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() &&
                  objects::others_hold(fd) &&
                  ::pread(fd, content, wq::kWindowFileSize, 0) == static_cast<ssize_t>(wq::kWindowFileSize);
  std::uint32_t magic = 0;
  for (int i = 0; i < 4; ++i) magic |= static_cast<std::uint32_t>(static_cast<unsigned char>(content[i])) << (8 * i);
  const std::string name(content + 4);
  if (!ok || magic != wq::kMagic || name.rfind(".q", 0) != 0 || name.find('/') != std::string::npos) {
    ::close(fd);
    return false;
  }
  const std::string path = objects::dir_with_slash() + name;
  auto it = mapped_queues().find(path);
  if (it == mapped_queues().end()) {
    MappedQueue m;
    m.base = wq::map_queue(path, &m.lane);
    if (!m.base) {
      ::close(fd);
      return false;
    }
    it = mapped_queues().emplace(path, m).first;
  }
  if (!wq::lists(it->second.base, hwnd)) {
    ::close(fd);
    forget_closed_queue(path);
    return false;
  }
  links()[hwnd] = {fd, path};
  return true;
}

// The queue to write a request for `hwnd` into, marked in use; null when
// the window does not exist.
MappedQueue* queue_for(WindowHandle hwnd) {
  std::lock_guard<std::mutex> lk(g_link_mutex);
  for (int look = 0; look < 2; ++look) {
    auto it = links().find(hwnd);
    if (it == links().end()) {
      if (look > 0 || !resolve_link(hwnd)) return nullptr;
      it = links().find(hwnd);
    }
    MappedQueue& m = mapped_queues()[it->second.queue_path];
    if (wq::lists(m.base, hwnd)) {
      ++m.in_use;
      return &m;
    }
    drop_link(hwnd);  // gone, or the handle went to another window
  }
  return nullptr;
}

void done_with(MappedQueue* m) {
  std::lock_guard<std::mutex> lk(g_link_mutex);
  --m->in_use;
}

// The owner of `hwnd` still holds its window (asked when an answer is late).
struct Liveness {
  WindowHandle hwnd;
};
bool owner_alive(void* ctx) {
  WindowHandle hwnd = static_cast<Liveness*>(ctx)->hwnd;
  std::lock_guard<std::mutex> lk(g_link_mutex);
  auto it = links().find(hwnd);
  return it != links().end() && objects::others_hold(it->second.lock_fd);
}

// Hands one request to a window of another thread; for a sent one waits up
// to `timeout_ms` (-1: no limit) for the answer.
bool transmit(WindowHandle hwnd, std::uint32_t kind, std::uint32_t message, WParam w, LParam l,
              LResult* result, int timeout_ms = -1) {
  MappedQueue* m = queue_for(hwnd);
  if (!m) return false;
  wq::Request r;
  r.kind = kind;
  r.hwnd = hwnd;
  r.message = message;
  r.wparam = static_cast<std::uint64_t>(w);
  r.lparam = static_cast<std::uint64_t>(static_cast<std::int64_t>(l));
  std::uint8_t* slot = wq::publish(m->base, m->lane, r);
  bool ok = slot != nullptr;
  Liveness live{hwnd};
  if (ok && kind == wq::kKindSend) {
    std::int64_t answer = 0;
    ok = wq::await_answer(m->base, slot, timeout_ms, owner_alive, &live, &answer);
    *result = ok ? static_cast<LResult>(answer) : 0;
  }
  done_with(m);
  if (!ok && !owner_alive(&live)) clear_dead_link(hwnd);
  return ok;
}

// ---- the owning thread's side ----

// Handles what other threads and processes sent since the last look; a
// sent message runs the window procedure and is answered at once, a posted
// one is queued (beyond the queue's bound it is dropped with a report on the
// debugger channel). True when something was handled or more is waiting.
bool serve_requests() {
  ThreadQueue& q = t_queue;
  if (!q.shared.base) return false;
  wq::Taken taken[wq::kLanes * wq::kSlotsPerLane];
  bool more = false;
  ++q.serving;
  const int n = wq::take_ready(q.shared, taken, &more);
  for (int i = 0; i < n; ++i) {
    const wq::Request& r = taken[i].request;
    const bool mine = own_window(r.hwnd);
    const auto w = static_cast<WParam>(r.wparam);
    const auto l = static_cast<LParam>(static_cast<std::int64_t>(r.lparam));
    if (taken[i].slot) {
      const LResult res = mine ? call_local(r.hwnd, r.message, w, l) : 0;
      wq::answer(taken[i].slot, static_cast<std::int64_t>(res), mine);
    } else if (mine) {
      if (q.posted.size() >= kMaxPosted)
        debug_output("window: message queue full, a posted message was dropped\n");
      else
        q.posted.push_back({r.hwnd, r.message, w, l, tick_count()});
    }
  }
  --q.serving;
  close_idle_queue(q);
  return n > 0 || more;
}

// Waits up to `timeout_ms` (-1: no limit) for requests to this thread's
// windows and handles those that arrived. True when something was handled.
bool pump(int timeout_ms) {
  ThreadQueue& q = t_queue;
  if (!q.shared.base) {
    if (timeout_ms != 0) sleep_ms(timeout_ms < 0 ? 1000 : static_cast<unsigned>(timeout_ms));
    return false;
  }
  const std::uint32_t seen = wq::doorbell(q.shared);
  if (serve_requests()) return true;
  if (timeout_ms == 0) return false;
  wq::wait_for_requests(q.shared, seen, timeout_ms);
  return serve_requests();
}

// Milliseconds until the next timer is due (-1: no timer).
int next_timer_wait() {
  int best = -1;
  std::uint32_t now = tick_count();
  for (auto& t : t_queue.timers) {
    std::int32_t left = static_cast<std::int32_t>(t.due - now);
    int w = left < 0 ? 0 : left;
    if (best < 0 || w < best) best = w;
  }
  return best;
}

bool take_due_timer(Message& msg) {
  std::uint32_t now = tick_count();
  for (auto& t : t_queue.timers) {
    if (static_cast<std::int32_t>(t.due - now) > 0) continue;
    t.due += t.period;
    if (static_cast<std::int32_t>(t.due - now) <= 0) t.due = now + t.period;
    msg = {t.hwnd, WM_TIMER, t.id, reinterpret_cast<LParam>(t.proc), now};
    return true;
  }
  return false;
}

// One look at the queue: posted messages first, then the quit, then timers.
bool take_message(Message& msg, bool* quit) {
  ThreadQueue& q = t_queue;
  *quit = false;
  if (!q.posted.empty()) {
    msg = q.posted.front();
    q.posted.pop_front();
    return true;
  }
  if (q.quit) {
    q.quit = false;
    msg = {0, WM_QUIT, static_cast<WParam>(q.quit_code), 0, tick_count()};
    *quit = true;
    return true;
  }
  return take_due_timer(msg);
}

}  // namespace

namespace {

// The table of registered names: ".messages", one name per line in
// file-name escaping, its line number giving the message number. Every
// process that registered a name keeps the file open with a reference on it
// (object_files.h) for its whole life; registrations take the file's own
// lock for the moment of one look-up or addition. A full table is emptied by
// the next registration once no other process holds it, since no number it
// handed out is then in use.
struct MessageTable {
  std::string dir;
  int fd = -1;
};

MessageTable* message_table(const std::string& dir) {
  static auto* tables = new std::map<std::string, MessageTable*>;  // outlives every thread
  auto it = tables->find(dir);
  if (it != tables->end()) return it->second;
  std::string path = dir + ".messages";
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return nullptr;
  struct stat st;
  struct flock fl {};
  fl.l_type = F_RDLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(objects::kRefByte);
  fl.l_len = 1;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid() ||
      fcntl(fd, F_OFD_SETLKW, &fl) != 0) {
    ::close(fd);
    errno = EACCES;
    return nullptr;
  }
  auto* t = new MessageTable{dir, fd};
  (*tables)[dir] = t;
  return t;
}

// Empties the table when this process alone holds it; true when it did.
bool reclaim_message_table(MessageTable* t) {
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(objects::kRefByte);
  fl.l_len = 1;
  if (fcntl(t->fd, F_OFD_SETLK, &fl) != 0) return false;
  bool ok = ftruncate(t->fd, 0) == 0;
  fl.l_type = F_RDLCK;
  fcntl(t->fd, F_OFD_SETLK, &fl);
  return ok;
}

// Takes the file lock of `fd`, waiting at most `wait_ms`: a process that is
// stopped while it holds one (for the moment of a registration or a
// window's creation) must not stop the programs that start after it.
bool lock_file_for(int fd, unsigned wait_ms) {
  const std::uint32_t start = tick_count();
  for (;;) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK && errno != EINTR) return false;
    if (tick_count() - start >= wait_ms) return false;
    sleep_ms(1);
  }
}

constexpr unsigned kRegistrationWait = 2000;  // ms for the message table's lock
constexpr unsigned kCounterWait = 100;        // ms for the handle counter's lock

constexpr std::uint32_t kFirstMessage = 0xC000u;
constexpr std::uint32_t kMessageCount = 0x4000u;

}  // namespace

std::uint32_t register_window_message(const std::string& name) {
  if (name.empty()) return 0;
  static std::mutex cache_mutex;
  static auto* cache = new std::map<std::string, std::uint32_t>;  // key: dir + '\0' + lower name
  std::string lower = name;
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  std::string dir = objects::dir_with_slash();
  if (dir.empty()) return 0;
  std::string key = dir + '\0' + lower;
  std::lock_guard<std::mutex> lk(cache_mutex);
  if (auto it = cache->find(key); it != cache->end()) return it->second;
  MessageTable* t = message_table(dir);
  if (!t) return 0;
  // Two registrations at once could give two names one number: without the
  // table's lock there is no number.
  if (!lock_file_for(t->fd, kRegistrationWait)) {
    errno = EWOULDBLOCK;
    return 0;
  }
  std::string content;
  char buf[4096];
  ssize_t n;
  off_t at = 0;
  while ((n = ::pread(t->fd, buf, sizeof buf, at)) > 0) {
    content.append(buf, static_cast<std::size_t>(n));
    at += n;
  }
  // One name per line, in file-name escaping so that any byte fits.
  std::string wanted = object_file_name(lower);
  std::uint32_t index = 0;
  std::size_t pos = 0;
  std::uint32_t found = 0;
  while (pos < content.size()) {
    std::size_t end = content.find('\n', pos);
    if (end == std::string::npos) end = content.size();
    if (content.compare(pos, end - pos, wanted) == 0) {
      found = kFirstMessage + index;
      break;
    }
    ++index;
    pos = end + 1;
  }
  if (!found && index >= kMessageCount) {
    if (!reclaim_message_table(t)) {
      flock(t->fd, LOCK_UN);
      errno = ENOSPC;
      return 0;
    }
    // The numbers this process was given before are gone with the table.
    for (auto it = cache->begin(); it != cache->end();)
      it = it->first.compare(0, dir.size() + 1, dir + '\0') == 0 ? cache->erase(it) : std::next(it);
    index = 0;
    at = 0;
  }
  if (!found) {
    std::string line = wanted + "\n";
    if (::pwrite(t->fd, line.data(), line.size(), at) != static_cast<ssize_t>(line.size())) {
      flock(t->fd, LOCK_UN);
      return 0;
    }
    found = kFirstMessage + index;
  }
  flock(t->fd, LOCK_UN);
  (*cache)[key] = found;
  return found;
}

bool register_window_class(const std::string& class_name, WindowProc proc) {
  if (!proc || class_name.empty()) return false;
  std::lock_guard<std::mutex> lk(g_mutex);
  return class_table().emplace(class_name, proc).second;
}

WindowHandle create_window(const std::string& class_name, const std::string& title) {
  WindowProc proc;
  {
    std::lock_guard<std::mutex> lk(g_mutex);
    auto it = class_table().find(class_name);
    if (it == class_table().end()) {
      errno = ENOENT;
      return 0;
    }
    proc = it->second;
  }
  objects::sweep_stale_objects();  // what killed processes left behind
  WindowRecord rec;
  {
    std::string dir = objects::dir_with_slash();
    if (dir.empty()) return 0;
    // The handle counter ".hwnd", under its own lock for the moment of one
    // window's creation.
    int cfd = ::open((dir + ".hwnd").c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (cfd < 0) return 0;
    struct stat cst;
    if (fstat(cfd, &cst) != 0 || !S_ISREG(cst.st_mode) || cst.st_uid != geteuid()) {
      ::close(cfd);
      return 0;
    }
    // The counter only suggests where to look; a handle is this window's
    // once its lock file was made by this call, with or without the lock.
    const bool counted = lock_file_for(cfd, kCounterWait);
    char buf[32] = {0};
    ssize_t n = ::pread(cfd, buf, sizeof buf - 1, 0);
    std::uint32_t next = n > 0 ? static_cast<std::uint32_t>(std::strtoul(buf, nullptr, 16)) : 0;
    if (next < kFirstHandle) next = kFirstHandle;
    // Take the next handle whose file is not held by a live window. The
    // file names the thread's queue, which is made with its first window.
    if (!t_queue.shared.base && !wq::create_queue(&t_queue.shared)) {
      ::close(cfd);
      return 0;
    }
    const std::string queue_name = t_queue.shared.path.substr(t_queue.shared.path.rfind('/') + 1);
    auto write_queue_name = [&queue_name](int fd) {
      unsigned char content[wq::kWindowFileSize] = {};
      for (int i = 0; i < 4; ++i) content[i] = static_cast<unsigned char>(wq::kMagic >> (8 * i));
      std::memcpy(content + 4, queue_name.data(), std::min<std::size_t>(queue_name.size(), wq::kWindowFileSize - 5));
      return ::pwrite(fd, content, sizeof content, 0) == static_cast<ssize_t>(sizeof content);
    };
    int lfd = -1;
    for (int tries = 0; tries < 1000 && lfd < 0; ++tries, next += 2) {
      if (next < kFirstHandle) next = kFirstHandle;
      std::string lp = lock_path(next);
      bool made = false;
      int fd = objects::acquire_object(lp, write_queue_name, &made);
      if (fd < 0) continue;
      if (!made) {  // a live window's
        objects::release_object(fd, lp);
        continue;
      }
      lfd = fd;
      rec.hwnd = next;
    }
    if (counted) {
      std::snprintf(buf, sizeof buf, "%08X\n", static_cast<unsigned>(next));
      if (::pwrite(cfd, buf, std::strlen(buf), 0) < 0 || ::ftruncate(cfd, 9) != 0) {
        // the counter only speeds up the search; a failed update is harmless
      }
    }
    ::close(cfd);  // drops the counter's lock
    if (lfd >= 0 && !wq::list_window(t_queue.shared, rec.hwnd)) {
      objects::release_object(lfd, lock_path(rec.hwnd));
      lfd = -1;
    }
    if (lfd < 0) {
      close_idle_queue(t_queue);
      return 0;
    }
    rec.lock_fd = lfd;
    rec.lock_path = lock_path(rec.hwnd);
  }
  rec.proc = proc;
  rec.class_name = class_name;
  rec.title = title;
  rec.owner = &t_queue;
  {
    std::lock_guard<std::mutex> lk(g_mutex);
    window_table()[rec.hwnd] = rec;
  }
  t_queue.windows.push_back(rec.hwnd);
  return rec.hwnd;
}

bool destroy_window(WindowHandle hwnd) {
  WindowRecord rec;
  if (!local_window(hwnd, &rec) || rec.owner != &t_queue) return false;
  call_local(hwnd, WM_DESTROY, 0, 0);
  remove_window(hwnd);
  return true;
}

bool is_window(WindowHandle hwnd) {
  if (hwnd == 0) return false;
  if (local_window(hwnd, nullptr)) return true;
  if (linked_alive(hwnd)) return true;
  clear_dead_link(hwnd);
  std::string lp = lock_path(hwnd);
  if (lp.empty()) return false;
  // The lock files of windows asked about stay open (without a reference of
  // their own), so asking again is one lock test.
  constexpr std::size_t kKeptFiles = 64;
  static std::mutex kept_mutex;
  static auto* kept = new std::map<std::string, int>;  // outlives every thread
  std::lock_guard<std::mutex> lk(kept_mutex);
  for (int look = 0; look < 2; ++look) {
    auto it = kept->find(lp);
    int fd;
    if (it != kept->end()) {
      fd = it->second;
    } else {
      fd = ::open(lp.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
      if (fd < 0) return false;
      if (kept->size() >= kKeptFiles) {
        for (auto& [p, f] : *kept) ::close(f);
        kept->clear();
      }
      (*kept)[lp] = fd;
    }
    if (objects::others_hold(fd)) return true;
    ::close(fd);  // the window it stood for is gone; its handle may be another's now
    kept->erase(lp);
  }
  // Left behind by a process that ended without closing its windows.
  int fd = objects::acquire_object(lp, nullptr, nullptr);
  if (fd >= 0) {  // a window that appeared meanwhile
    objects::release_object(fd, lp);
    return true;
  }
  return false;
}

bool show_window(WindowHandle hwnd, bool visible) {
  std::lock_guard<std::mutex> lk(g_mutex);
  auto it = window_table().find(hwnd);
  if (it == window_table().end()) return false;
  bool was = it->second.visible;
  it->second.visible = visible;
  return was;
}

WindowProc set_window_proc(WindowHandle hwnd, WindowProc proc) {
  if (!proc) return nullptr;
  std::lock_guard<std::mutex> lk(g_mutex);
  auto it = window_table().find(hwnd);
  if (it == window_table().end()) return nullptr;
  WindowProc old = it->second.proc;
  it->second.proc = proc;
  return old;
}

LResult call_window_proc(WindowProc proc, WindowHandle hwnd, std::uint32_t message, WParam wparam,
                         LParam lparam) {
  return proc ? proc(hwnd, message, wparam, lparam) : 0;
}

LResult def_window_proc(WindowHandle hwnd, std::uint32_t message, WParam, LParam) {
  if (message == WM_CLOSE) destroy_window(hwnd);
  return 0;
}

LResult send_message(WindowHandle hwnd, std::uint32_t message, WParam wparam, LParam lparam) {
  if (own_window(hwnd)) return call_local(hwnd, message, wparam, lparam);
  LResult r = 0;
  if (!transmit(hwnd, wq::kKindSend, message, wparam, lparam, &r)) return 0;
  return r;
}

bool send_message_timeout(WindowHandle hwnd, std::uint32_t message, WParam wparam, LParam lparam,
                          unsigned timeout_ms, LResult* result) {
  if (own_window(hwnd)) {
    *result = call_local(hwnd, message, wparam, lparam);
    return true;
  }
  *result = 0;
  return transmit(hwnd, wq::kKindSend, message, wparam, lparam, result, static_cast<int>(timeout_ms));
}

bool post_message(WindowHandle hwnd, std::uint32_t message, WParam wparam, LParam lparam) {
  if (own_window(hwnd)) {
    if (t_queue.posted.size() >= kMaxPosted) return false;
    t_queue.posted.push_back({hwnd, message, wparam, lparam, tick_count()});
    return true;
  }
  LResult unused = 0;
  return transmit(hwnd, wq::kKindPost, message, wparam, lparam, &unused);
}

bool get_message(Message& msg) {
  for (;;) {
    // One look at the shared queue, not until it is quiet: a peer that
    // keeps sending must not keep the thread from its posted messages and
    // timers.
    pump(0);
    bool quit;
    if (take_message(msg, &quit)) return !quit;
    pump(next_timer_wait());
  }
}

bool peek_message(Message& msg) {
  pump(0);
  bool quit;
  return take_message(msg, &quit);
}

void translate_message(const Message&) {}

LResult dispatch_message(const Message& msg) {
  if (msg.message == WM_TIMER && msg.lparam != 0) {
    auto proc = reinterpret_cast<TimerProc>(msg.lparam);
    proc(msg.hwnd, WM_TIMER, static_cast<std::uintptr_t>(msg.wparam), tick_count());
    return 0;
  }
  if (msg.hwnd == 0) return 0;
  WindowRecord rec;
  if (!local_window(msg.hwnd, &rec) || rec.owner != &t_queue) return 0;
  return call_local(msg.hwnd, msg.message, msg.wparam, msg.lparam);
}

void post_quit_message(int exit_code) {
  t_queue.quit = true;
  t_queue.quit_code = exit_code;
}

std::uintptr_t set_timer(WindowHandle hwnd, std::uintptr_t id, std::uint32_t period_ms,
                         TimerProc proc) {
  if (hwnd != 0) {
    WindowRecord rec;
    if (!local_window(hwnd, &rec) || rec.owner != &t_queue) return 0;
  }
  if (period_ms == 0) period_ms = 1;
  auto& timers = t_queue.timers;
  if (hwnd == 0) {
    // A thread timer: an existing identifier is reset, else a new one made.
    bool known = id != 0 && std::any_of(timers.begin(), timers.end(), [id](const Timer& t) {
                   return t.hwnd == 0 && t.id == id;
                 });
    if (!known) id = t_queue.next_timer_id++;
  } else if (id == 0) {
    return 0;
  }
  timers.erase(std::remove_if(timers.begin(), timers.end(),
                              [hwnd, id](const Timer& t) { return t.hwnd == hwnd && t.id == id; }),
               timers.end());
  timers.push_back({hwnd, id, period_ms, tick_count() + period_ms, proc});
  return id;
}

bool kill_timer(WindowHandle hwnd, std::uintptr_t id) {
  auto& timers = t_queue.timers;
  auto it = std::find_if(timers.begin(), timers.end(),
                         [hwnd, id](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
  if (it == timers.end()) return false;
  timers.erase(it);
  // A WM_TIMER of it that is already queued stays, as on Windows.
  return true;
}

}  // namespace plat

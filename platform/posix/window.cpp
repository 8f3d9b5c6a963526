// POSIX windows and window messages.
//
// A window is two files in the per-user namespace: ".w<hwnd>", on which the
// owning process keeps a reference lock (so is_window sees a crashed owner
// as gone), and ".s<hwnd>", a SOCK_SEQPACKET socket the owning thread listens
// on. A sender connects once per window and keeps the connection; each
// request is one fixed 32-byte little-endian record, and a sent message is
// answered with one 8-byte record, so 32-bit and 64-bit processes agree.
// Registered message names are lines of ".messages"; window handles come
// from the counter in ".hwnd".
#ifndef _FILE_OFFSET_BITS
#define _FILE_OFFSET_BITS 64
#endif
#include "platform/window.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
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

namespace plat {

namespace {

constexpr std::uint32_t kKindSend = 1;
constexpr std::uint32_t kKindPost = 2;
constexpr std::size_t kRequestSize = 32;
constexpr std::size_t kReplySize = 8;
constexpr std::uint32_t kFirstHandle = 0x00010010u;
constexpr std::size_t kMaxPosted = 10000;  // posted messages a thread's queue holds

void put32(unsigned char* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
void put64(unsigned char* p, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
std::uint32_t get32(const unsigned char* p) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(p[i]) << (8 * i);
  return v;
}
std::uint64_t get64(const unsigned char* p) {
  std::uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v |= static_cast<std::uint64_t>(p[i]) << (8 * i);
  return v;
}

std::string hex_handle(WindowHandle h) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%08X", static_cast<unsigned>(h));
  return buf;
}

std::string lock_path(WindowHandle h) {
  std::string d = objects::dir_with_slash();
  return d.empty() ? d : d + ".w" + hex_handle(h);
}
std::string socket_path(WindowHandle h) {
  std::string d = objects::dir_with_slash();
  return d.empty() ? d : d + ".s" + hex_handle(h);
}

bool fill_address(const std::string& path, sockaddr_un* addr) {
  std::memset(addr, 0, sizeof *addr);
  addr->sun_family = AF_UNIX;
  if (path.empty() || path.size() >= sizeof addr->sun_path) {
    errno = ENAMETOOLONG;
    return false;
  }
  std::memcpy(addr->sun_path, path.c_str(), path.size() + 1);
  return true;
}

struct ThreadQueue;

struct WindowRecord {
  WindowHandle hwnd = 0;
  WindowProc proc = nullptr;
  std::string class_name;
  std::string title;
  bool visible = false;
  int lock_fd = -1;
  int listen_fd = -1;
  std::string lock_path;    // its files, in the namespace it was made in
  std::string socket_path;
  ThreadQueue* owner = nullptr;
};

struct Timer {
  WindowHandle hwnd;
  std::uintptr_t id;
  std::uint32_t period;
  std::uint32_t due;
  TimerProc proc;
};

struct Connection {
  int fd;
  WindowHandle hwnd;
};

// The message queue of one thread: its windows' endpoints, the connections
// senders opened to them, posted messages, timers and the quit request.
struct ThreadQueue {
  std::vector<WindowHandle> windows;
  std::vector<Connection> connections;
  std::deque<Message> posted;
  std::vector<Timer> timers;
  std::uintptr_t next_timer_id = 1;
  bool quit = false;
  int quit_code = 0;
  std::map<WindowHandle, int> outgoing;  // connections this thread opened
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

// Removes a window's endpoint and files (caller holds no table lock).
void release_endpoint(WindowRecord& rec) {
  if (rec.listen_fd >= 0) ::close(rec.listen_fd);
  unlink(rec.socket_path.c_str());
  objects::release_object(rec.lock_fd, rec.lock_path);
  rec.listen_fd = rec.lock_fd = -1;
}

// Forgets a window of this thread: table entry, connections, timers, files.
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
  for (auto& c : q.connections)
    if (c.hwnd == hwnd) {
      ::close(c.fd);
      c.fd = -1;
    }
  q.connections.erase(std::remove_if(q.connections.begin(), q.connections.end(),
                                     [](const Connection& c) { return c.fd < 0; }),
                      q.connections.end());
  q.timers.erase(std::remove_if(q.timers.begin(), q.timers.end(),
                                [hwnd](const Timer& t) { return t.hwnd == hwnd; }),
                 q.timers.end());
  release_endpoint(rec);
}

ThreadQueue::~ThreadQueue() {
  // Windows end with their thread.
  std::vector<WindowHandle> mine = windows;
  for (WindowHandle h : mine) remove_window(h);
  for (auto& c : connections) ::close(c.fd);
  for (auto& o : outgoing) ::close(o.second);
}

// The window's record if it belongs to this process.
bool local_window(WindowHandle hwnd, WindowRecord* out) {
  std::lock_guard<std::mutex> lk(g_mutex);
  auto it = window_table().find(hwnd);
  if (it == window_table().end()) return false;
  if (out) *out = it->second;
  return true;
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

// A connection of this thread to window `hwnd`, opened when needed; -1 when
// the window has no endpoint.
int connection_to(WindowHandle hwnd, bool fresh) {
  auto& out = t_queue.outgoing;
  auto it = out.find(hwnd);
  if (it != out.end()) {
    if (!fresh) return it->second;
    ::close(it->second);
    out.erase(it);
  }
  sockaddr_un addr;
  if (!fill_address(socket_path(hwnd), &addr)) return -1;
  int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  out[hwnd] = fd;
  return fd;
}

void drop_connection(WindowHandle hwnd) {
  auto& out = t_queue.outgoing;
  auto it = out.find(hwnd);
  if (it != out.end()) {
    ::close(it->second);
    out.erase(it);
  }
}

void encode(unsigned char* buf, std::uint32_t kind, WindowHandle hwnd, std::uint32_t message,
            WParam w, LParam l) {
  std::memset(buf, 0, kRequestSize);
  put32(buf, kind);
  put32(buf + 4, hwnd);
  put32(buf + 8, message);
  put64(buf + 16, static_cast<std::uint64_t>(w));
  put64(buf + 24, static_cast<std::uint64_t>(static_cast<std::int64_t>(l)));
}

// Sends one request; with `wait_reply` reads the answer, waiting at most
// `timeout_ms` (-1: no limit; a connection whose answer is late is given up,
// so a late answer cannot pass for the next one's). Retries once on a fresh
// connection when a kept one turns out to be dead.
bool transmit(WindowHandle hwnd, const unsigned char* req, bool wait_reply, LResult* result,
              int timeout_ms = -1) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    int fd = connection_to(hwnd, attempt > 0);
    if (fd < 0) return false;
    int flags = MSG_NOSIGNAL | (wait_reply ? 0 : MSG_DONTWAIT);
    ssize_t n;
    do {
      n = ::send(fd, req, kRequestSize, flags);
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK) return false;  // queue full
      drop_connection(hwnd);
      continue;
    }
    if (!wait_reply) return true;
    if (timeout_ms >= 0) {
      pollfd p{fd, POLLIN, 0};
      int r;
      do {
        r = poll(&p, 1, timeout_ms);
      } while (r < 0 && errno == EINTR);
      if (r <= 0) {
        drop_connection(hwnd);
        errno = ETIMEDOUT;
        return false;
      }
    }
    unsigned char rep[kReplySize];
    do {
      n = ::recv(fd, rep, sizeof rep, 0);
    } while (n < 0 && errno == EINTR);
    if (n != static_cast<ssize_t>(kReplySize)) {
      // The window's process ended (or closed the window) before answering.
      drop_connection(hwnd);
      return false;
    }
    *result = static_cast<LResult>(static_cast<std::int64_t>(get64(rep)));
    return true;
  }
  return false;
}

// Handles one request read from a connection: a sent message runs the
// window procedure and is answered; a posted one is queued.
// Closes and forgets one of this thread's incoming connections.
void forget_connection(int fd) {
  auto& cs = t_queue.connections;
  for (auto it = cs.begin(); it != cs.end(); ++it)
    if (it->fd == fd) {
      ::close(fd);
      cs.erase(it);
      return;
    }
}

// A peer that sends and never reads its answers, or posts faster than the
// thread takes messages, costs it nothing: an answer that cannot be written
// at once ends that peer's connection, and posted messages beyond the
// queue's bound are dropped, each with a report on the debugger channel.
void handle_request(Connection c, const unsigned char* req) {
  std::uint32_t kind = get32(req);
  WindowHandle hwnd = get32(req + 4);
  std::uint32_t message = get32(req + 8);
  WParam w = static_cast<WParam>(get64(req + 16));
  LParam l = static_cast<LParam>(static_cast<std::int64_t>(get64(req + 24)));
  if (hwnd != c.hwnd) hwnd = c.hwnd;  // a connection speaks for its window only
  if (kind == kKindSend) {
    LResult r = call_local(hwnd, message, w, l);
    unsigned char rep[kReplySize];
    put64(rep, static_cast<std::uint64_t>(static_cast<std::int64_t>(r)));
    ssize_t n;
    do {
      n = ::send(c.fd, rep, sizeof rep, MSG_NOSIGNAL | MSG_DONTWAIT);
    } while (n < 0 && errno == EINTR);
    if (n != static_cast<ssize_t>(sizeof rep)) {
      debug_output("window: a peer that does not read its answers was disconnected\n");
      forget_connection(c.fd);
    }
  } else if (kind == kKindPost) {
    if (t_queue.posted.size() >= kMaxPosted) {
      debug_output("window: message queue full, a posted message was dropped\n");
      return;
    }
    t_queue.posted.push_back({hwnd, message, w, l, tick_count()});
  }
}

bool same_user(int fd) {
  ucred cred{};
  socklen_t len = sizeof cred;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
  return cred.uid == geteuid();
}

// Waits up to `timeout_ms` (-1: no limit) for requests to this thread's
// windows and handles those that arrived. True when something was handled.
bool pump(int timeout_ms) {
  ThreadQueue& q = t_queue;
  std::vector<pollfd> fds;
  std::vector<int> kinds;  // -1 listen socket, else index into connections
  std::vector<WindowHandle> listen_owner;
  {
    std::lock_guard<std::mutex> lk(g_mutex);
    for (WindowHandle h : q.windows) {
      auto it = window_table().find(h);
      if (it == window_table().end() || it->second.listen_fd < 0) continue;
      fds.push_back({it->second.listen_fd, POLLIN, 0});
      kinds.push_back(-1);
      listen_owner.push_back(h);
    }
  }
  for (std::size_t i = 0; i < q.connections.size(); ++i) {
    fds.push_back({q.connections[i].fd, POLLIN, 0});
    kinds.push_back(static_cast<int>(i));
    listen_owner.push_back(q.connections[i].hwnd);
  }
  if (fds.empty()) {
    if (timeout_ms != 0) sleep_ms(timeout_ms < 0 ? 1000 : static_cast<unsigned>(timeout_ms));
    return false;
  }
  int n = poll(fds.data(), fds.size(), timeout_ms);
  if (n <= 0) return false;
  // Snapshot the ready ones first: handling a request may add or remove
  // windows and connections.
  std::vector<Connection> ready_conns;
  std::vector<Connection> dead;
  std::vector<std::pair<int, WindowHandle>> ready_listens;
  for (std::size_t i = 0; i < fds.size(); ++i) {
    if (!fds[i].revents) continue;
    if (kinds[i] < 0) {
      ready_listens.push_back({fds[i].fd, listen_owner[i]});
    } else if (fds[i].revents & POLLIN) {
      ready_conns.push_back(q.connections[kinds[i]]);
    } else {
      dead.push_back(q.connections[kinds[i]]);
    }
  }
  for (auto& [lfd, h] : ready_listens) {
    if (!local_window(h, nullptr)) continue;
    int c = accept4(lfd, nullptr, nullptr, SOCK_CLOEXEC);
    if (c < 0) continue;
    if (!same_user(c)) {
      ::close(c);
      continue;
    }
    q.connections.push_back({c, h});
  }
  auto forget = forget_connection;
  for (auto& c : dead) forget(c.fd);
  for (auto& c : ready_conns) {
    bool still = std::any_of(q.connections.begin(), q.connections.end(),
                             [&c](const Connection& k) { return k.fd == c.fd; });
    if (!still) continue;
    unsigned char req[kRequestSize];
    ssize_t got;
    do {
      got = ::recv(c.fd, req, sizeof req, MSG_DONTWAIT);
    } while (got < 0 && errno == EINTR);
    if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) {
      forget(c.fd);
      continue;
    }
    if (got != static_cast<ssize_t>(kRequestSize)) continue;  // not one of ours
    handle_request(c, req);
  }
  return true;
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
    // Take the next handle whose files are not held by a live window.
    int lfd = -1;
    for (int tries = 0; tries < 1000 && lfd < 0; ++tries, next += 2) {
      if (next < kFirstHandle) next = kFirstHandle;
      std::string lp = lock_path(next);
      bool made = false;
      int fd = objects::acquire_object(lp, [](int) { return true; }, &made);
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
    if (lfd < 0) return 0;
    rec.lock_fd = lfd;
    std::string sp = socket_path(rec.hwnd);
    sockaddr_un addr;
    int sfd = -1;
    if (fill_address(sp, &addr)) sfd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (sfd >= 0) {
      unlink(sp.c_str());
      if (bind(sfd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
          listen(sfd, 64) != 0) {
        ::close(sfd);
        sfd = -1;
      }
    }
    if (sfd < 0) {
      unlink(sp.c_str());
      objects::release_object(lfd, lock_path(rec.hwnd));
      return 0;
    }
    rec.listen_fd = sfd;
    rec.lock_path = lock_path(rec.hwnd);
    rec.socket_path = sp;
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
  unlink(socket_path(hwnd).c_str());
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
  WindowRecord rec;
  if (local_window(hwnd, &rec) && rec.owner == &t_queue)
    return call_local(hwnd, message, wparam, lparam);
  unsigned char req[kRequestSize];
  encode(req, kKindSend, hwnd, message, wparam, lparam);
  LResult r = 0;
  if (!transmit(hwnd, req, true, &r)) return 0;
  return r;
}

bool send_message_timeout(WindowHandle hwnd, std::uint32_t message, WParam wparam, LParam lparam,
                          unsigned timeout_ms, LResult* result) {
  WindowRecord rec;
  if (local_window(hwnd, &rec) && rec.owner == &t_queue) {
    *result = call_local(hwnd, message, wparam, lparam);
    return true;
  }
  unsigned char req[kRequestSize];
  encode(req, kKindSend, hwnd, message, wparam, lparam);
  *result = 0;
  return transmit(hwnd, req, true, result, static_cast<int>(timeout_ms));
}

bool post_message(WindowHandle hwnd, std::uint32_t message, WParam wparam, LParam lparam) {
  WindowRecord rec;
  if (local_window(hwnd, &rec) && rec.owner == &t_queue) {
    if (t_queue.posted.size() >= kMaxPosted) return false;
    t_queue.posted.push_back({hwnd, message, wparam, lparam, tick_count()});
    return true;
  }
  unsigned char req[kRequestSize];
  encode(req, kKindPost, hwnd, message, wparam, lparam);
  return transmit(hwnd, req, false, nullptr);
}

bool get_message(Message& msg) {
  for (;;) {
    // One look at every endpoint, not until they are quiet: a peer that
    // keeps sending must not keep the thread from its queue and timers.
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

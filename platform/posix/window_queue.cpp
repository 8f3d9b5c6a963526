// POSIX window queues: the shared block through which other processes hand
// requests to a thread's windows (layout and states in window_queue.h).
// Publishing, taking and answering are atomic operations on the block's
// words; the only system calls are the futex wake of a sleeping party and
// the waits themselves.
#ifndef _FILE_OFFSET_BITS
#define _FILE_OFFSET_BITS 64
#endif
#include "window_queue.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "object_files.h"
#include "platform/futex.h"

namespace plat::wq {

namespace {

// An atomic_ref needs a 4-byte aligned address. That holds because mmap returns a page-aligned
// base and every offset passed in is a multiple of 4. `base` may also be a lane or a slot pointer.
std::atomic_ref<std::uint32_t> word(std::uint8_t* base, std::uint32_t off) {
  return std::atomic_ref<std::uint32_t>(*reinterpret_cast<std::uint32_t*>(base + off));
}
std::uint32_t* word_ptr(std::uint8_t* base, std::uint32_t off) {
  return reinterpret_cast<std::uint32_t*>(base + off);
}

// Lowest byte first, whatever the machine's byte order: 0x0102 is stored as 02 01 00 and so on.
// The bytes are not atomic, so they may be touched only by the side that the slot's state
// currently gives them to.
void put64(std::uint8_t* p, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
std::uint64_t get64(const std::uint8_t* p) {
  std::uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v |= static_cast<std::uint64_t>(p[i]) << (8 * i);
  return v;
}

std::uint8_t* lane_at(std::uint8_t* base, std::uint32_t lane) {
  return base + kOffLanes + lane * kLaneSize;
}
// Lane 2, slot 3 lies at 512 + 2 * 576 + 64 + 3 * 64 = 1920 bytes into the block.
std::uint8_t* slot_at(std::uint8_t* base, std::uint32_t lane, std::uint32_t s) {
  return lane_at(base, lane) + kLaneHeader + s * kSlotSize;
}
std::atomic_ref<std::uint32_t> state_of(std::uint8_t* slot) { return word(slot, kOffSlotState); }

// Moves a slot from one state to the next only if the other party has not moved it first; a false
// return means it did. `from` is a copy, so the state actually found is not handed back. The
// acquire-release order carries the slot's plain fields along with the state.
bool cas(std::uint8_t* slot, std::uint32_t from, std::uint32_t to) {
  return state_of(slot).compare_exchange_strong(from, to, std::memory_order_acq_rel);
}

// Wakes the sender sleeping on a slot, if it sleeps.
void wake_sender(std::uint8_t* slot) {
  // Call this only after the new state is stored: the sender sets its waiting word and then reads
  // the state again, so one of the two sees the other.
  if (word(slot, kOffSlotWaiting).load() != 0) futex_wake(word_ptr(slot, kOffSlotState), 1);
}

// Signed distance of two ticket numbers (they wrap).
std::int32_t ticket_diff(std::uint32_t a, std::uint32_t b) { return static_cast<std::int32_t>(a - b); }

}  // namespace

// ---- the owning thread's side ----

bool create_queue(OwnedQueue* q) {
  // Shared by all threads of the process, so two threads creating queues at once try different
  // names.
  static std::atomic<unsigned> counter{0};
  std::string dir = objects::dir_with_slash();
  if (dir.empty()) return false;
  const pid_t pid = getpid();
  for (int tries = 0; tries < 16; ++tries) {
    std::string path = dir + ".q" + std::to_string(pid) + "-" + std::to_string(counter++);
    bool made = false;
    int fd = objects::acquire_object(
        path,
        [pid](int f) {
          // Growing the new file fills it with zeros, which already means free slots, free lanes
          // and an empty window table; only the 16 header bytes need writing.
          if (ftruncate(f, kBlockSize) != 0) return false;
          std::uint8_t head[16] = {};
          const std::uint32_t words[] = {kMagic, kVersion, static_cast<std::uint32_t>(pid), 0};
          for (int i = 0; i < 4; ++i)
            for (int b = 0; b < 4; ++b) head[4 * i + b] = static_cast<std::uint8_t>(words[i] >> (8 * b));
          return pwrite(f, head, sizeof head, 0) == static_cast<ssize_t>(sizeof head);
        },
        &made);
    // A failed try costs one of the 16 rounds, and the next round uses a fresh number.
    if (fd < 0) continue;
    if (!made) {  // a name some live process uses: not this thread's
      objects::release_object(fd, path);
      continue;
    }
    void* p = mmap(nullptr, kBlockSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (p == MAP_FAILED) {
      objects::release_object(fd, path);
      return false;
    }
    q->path = path;
    q->fd = fd;
    q->base = static_cast<std::uint8_t*>(p);
    return true;
  }
  return false;
}

bool list_window(OwnedQueue& q, WindowHandle hwnd) {
  for (std::uint32_t i = 0; i < kMaxWindows; ++i) {
    auto w = word(q.base, kOffWindows + 4 * i);
    // A relaxed read is enough because only the owner's side writes this table. The release store
    // pairs with the acquire load in lists().
    if (w.load(std::memory_order_relaxed) == 0) {
      w.store(hwnd, std::memory_order_release);
      return true;
    }
  }
  return false;
}

void unlist_window(OwnedQueue& q, WindowHandle hwnd) {
  for (std::uint32_t i = 0; i < kMaxWindows; ++i) {
    auto w = word(q.base, kOffWindows + 4 * i);
    // The loop runs on after a match, so a handle listed twice is cleared in both entries.
    if (w.load(std::memory_order_relaxed) == hwnd) w.store(0, std::memory_order_release);
  }
}

int take_ready(OwnedQueue& q, Taken* out, bool* more) {
  *more = false;
  // The bits are cleared before the slots are read. A sender marks its slot ready before it sets
  // its bit, so one that comes too late for this scan leaves its bit set for the next.
  std::uint32_t lanes = word(q.base, kOffReadyLanes).exchange(0, std::memory_order_acq_rel);
  if (lanes == 0) return 0;
  // Only requests published before this look are taken, in ticket order:
  // a sender's earlier requests are then all visible, so each sender's
  // messages arrive in the order it sent them.
  const std::uint32_t limit = word(q.base, kOffTickets).load(std::memory_order_acquire);
  struct Seen {
    std::uint32_t ticket;
    std::uint8_t* slot;
  };
  // Room for each slot of the block once; `out` must hold as many entries.
  Seen seen[kLanes * kSlotsPerLane];
  int n = 0;
  std::uint32_t later = 0;
  for (std::uint32_t lane = 0; lane < kLanes; ++lane) {
    if (!(lanes & (1u << lane))) continue;
    for (std::uint32_t s = 0; s < kSlotsPerLane; ++s) {
      std::uint8_t* slot = slot_at(q.base, lane, s);
      if (state_of(slot).load(std::memory_order_acquire) != kReady) continue;
      const std::uint32_t t = word(slot, kOffSlotTicket).load(std::memory_order_relaxed);
      // With limit 10, ticket 9 is taken and ticket 10 waits. The signed distance survives
      // wrapping: ticket 0xFFFFFFFF against limit 1 gives -2 and is taken.
      if (ticket_diff(t, limit) >= 0) {
        later |= 1u << lane;
        continue;
      }
      seen[n++] = {t, slot};
    }
  }
  if (later) {
    // The exchange above cleared these bits. Without putting them back, the requests left behind
    // would stay unnoticed until their lane published again.
    word(q.base, kOffReadyLanes).fetch_or(later, std::memory_order_acq_rel);
    *more = true;
  }
  std::sort(seen, seen + n, [](const Seen& a, const Seen& b) { return ticket_diff(a.ticket, b.ticket) < 0; });
  int taken = 0;
  for (int i = 0; i < n; ++i) {
    std::uint8_t* slot = seen[i].slot;
    if (!cas(slot, kReady, kTaken)) continue;  // withdrawn by its sender
    Taken& t = out[taken++];
    // The fields are copied only after the swap to kTaken, since until then the sender can
    // withdraw the request and reuse the slot.
    t.request.kind = word(slot, kOffSlotKind).load(std::memory_order_relaxed);
    t.request.hwnd = word(slot, kOffSlotWindow).load(std::memory_order_relaxed);
    t.request.message = word(slot, kOffSlotMessage).load(std::memory_order_relaxed);
    t.request.wparam = get64(slot + kOffSlotWParam);
    t.request.lparam = get64(slot + kOffSlotLParam);
    if (t.request.kind == kKindSend) {
      t.slot = slot;
    } else {
      t.slot = nullptr;
      cas(slot, kTaken, kFree);  // a posted request needs no answer
    }
  }
  return taken;
}

void answer(std::uint8_t* slot, std::int64_t result, bool ran) {
  // The result has to be in place before the state changes, because the sender may read it as soon
  // as it sees kAnswered.
  put64(slot + kOffSlotResult, static_cast<std::uint64_t>(result));
  if (!cas(slot, kTaken, ran ? kAnswered : kGone)) {
    cas(slot, kAbandoned, kFree);  // its sender gave up waiting
    return;
  }
  wake_sender(slot);
}

// Read this before take_ready and pass the value to wait_for_requests, so that a request arriving
// between the two calls changes it and prevents the sleep.
std::uint32_t doorbell(const OwnedQueue& q) {
  return word(q.base, kOffDoorbell).load(std::memory_order_seq_cst);
}

void wait_for_requests(OwnedQueue& q, std::uint32_t seen, int timeout_ms) {
  auto sleeping = word(q.base, kOffSleeping);
  // The flag is raised before the doorbell is read, while a sender bumps the doorbell before it
  // reads the flag. In sequentially consistent order at least one side notices the other, so no
  // wake is lost.
  sleeping.store(1, std::memory_order_seq_cst);
  // The lanes word is checked too, because take_ready can put bits back without any change of the
  // doorbell. If `seen` is 7 and a sender has made it 8, the wait is skipped.
  if (doorbell(q) == seen && word(q.base, kOffReadyLanes).load() == 0)
    futex_wait(word_ptr(q.base, kOffDoorbell), seen, timeout_ms);
  sleeping.store(0, std::memory_order_seq_cst);
}

void close_queue(OwnedQueue* q) {
  // The reset at the end clears `base`, so a second call does nothing.
  if (!q->base) return;
  // Set before the slots are swept, so senders asking closed() or lists() are already turned away
  // while the sweep runs.
  word(q->base, kOffClosed).store(1, std::memory_order_seq_cst);
  for (std::uint32_t lane = 0; lane < kLanes; ++lane)
    for (std::uint32_t s = 0; s < kSlotsPerLane; ++s) {
      std::uint8_t* slot = slot_at(q->base, lane, s);
      if (cas(slot, kReady, kGone)) wake_sender(slot);
    }
  munmap(q->base, kBlockSize);
  objects::release_object(q->fd, q->path);
  *q = OwnedQueue{};
}

// ---- a sender's side ----

namespace {

// Signal 0 only tests for existence. A refusal for lack of permission still means the process
// lives, so only ESRCH counts. Id 0 is excluded because kill would address the caller's own
// process group.
bool process_gone(std::uint32_t pid) { return pid != 0 && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH; }

// Gives the lane's slots back; one the owner is working on is left to it.
void reset_lane(std::uint8_t* base, std::uint32_t lane) {
  // Each swap succeeds only from its own state, so a free slot passes through untouched. An
  // abandoned one is also left, as the owner still has to free it.
  for (std::uint32_t s = 0; s < kSlotsPerLane; ++s) {
    std::uint8_t* slot = slot_at(base, lane, s);
    for (std::uint32_t st : {kClaimed, kReady, kAnswered, kGone})
      if (cas(slot, st, kFree)) break;
    cas(slot, kTaken, kAbandoned);
  }
}

// A free lane, or one a process that ended left behind.
bool claim_lane(std::uint8_t* base, std::uint32_t* lane) {
  const auto me = static_cast<std::uint32_t>(getpid());
  for (int pass = 0; pass < 2; ++pass)
    for (std::uint32_t i = 0; i < kLanes; ++i) {
      auto pid = word(lane_at(base, i), kOffLanePid);
      std::uint32_t v = pid.load();
      // The first pass accepts only lanes with id 0; the second accepts only lanes whose process
      // has ended.
      if (pass == 0 ? v != 0 : !process_gone(v)) continue;
      // If two processes both find the same dead id here, one swap succeeds and the other process
      // goes on to the next lane.
      if (!pid.compare_exchange_strong(v, me)) continue;
      reset_lane(base, i);
      *lane = i;
      return true;
    }
  return false;
}

// The monotonic clock keeps timeouts unaffected by changes to the system time. 5 s and 250000000
// ns give 5250.
std::int64_t now_ms() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// How long a waiting sender sleeps before it asks again whether the owner
// still lives (a killed owner cannot say so itself).
constexpr int kLivenessSliceMs = 100;

}  // namespace

std::uint8_t* map_queue(const std::string& path, std::uint32_t* lane) {
  int fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return nullptr;
  // The size matters because touching mapped pages beyond the end of a file raises SIGBUS.
  struct stat st;
  // Only a queue of this user's, of the full size, is written into.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid() ||
      st.st_size < static_cast<off_t>(kBlockSize)) {
    ::close(fd);
    return nullptr;
  }
  void* p = mmap(nullptr, kBlockSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  ::close(fd);
  if (p == MAP_FAILED) return nullptr;
  auto* base = static_cast<std::uint8_t*>(p);
  // The lane is claimed last, so a block with the wrong magic or version is left unchanged and a
  // failure has no lane to give back.
  if (word(base, kOffMagic).load() != kMagic || word(base, kOffVersion).load() != kVersion ||
      !claim_lane(base, lane)) {
    munmap(p, kBlockSize);
    return nullptr;
  }
  return base;
}

void forget_queue(std::uint8_t* base, std::uint32_t lane) {
  if (!base) return;
  // The slots are reset while the lane still carries this process's id; once it is 0, another
  // process may claim the lane and fill it. Requests not yet taken, posted ones included, are
  // withdrawn here.
  reset_lane(base, lane);
  auto pid = word(lane_at(base, lane), kOffLanePid);
  std::uint32_t me = static_cast<std::uint32_t>(getpid());
  pid.compare_exchange_strong(me, 0);
  munmap(base, kBlockSize);
}

bool closed(const std::uint8_t* base) {
  return word(const_cast<std::uint8_t*>(base), kOffClosed).load(std::memory_order_acquire) != 0;
}

bool lists(const std::uint8_t* base, WindowHandle hwnd) {
  // Zero marks a free table entry and would otherwise match one.
  if (hwnd == 0) return false;
  auto* b = const_cast<std::uint8_t*>(base);
  // close_queue leaves the table filled in, so the closed word has to overrule it.
  if (word(b, kOffClosed).load(std::memory_order_acquire) != 0) return false;
  for (std::uint32_t i = 0; i < kMaxWindows; ++i)
    if (word(b, kOffWindows + 4 * i).load(std::memory_order_acquire) == hwnd) return true;
  return false;
}

std::uint8_t* publish(std::uint8_t* base, std::uint32_t lane, const Request& r) {
  std::uint8_t* slot = nullptr;
  for (std::uint32_t s = 0; s < kSlotsPerLane && !slot; ++s) {
    std::uint8_t* c = slot_at(base, lane, s);
    // Claiming by swap lets several threads share a lane without getting the same slot.
    if (cas(c, kFree, kClaimed)) slot = c;
  }
  if (!slot) return nullptr;
  word(slot, kOffSlotWaiting).store(0, std::memory_order_relaxed);
  word(slot, kOffSlotKind).store(r.kind, std::memory_order_relaxed);
  word(slot, kOffSlotWindow).store(r.hwnd, std::memory_order_relaxed);
  word(slot, kOffSlotMessage).store(r.message, std::memory_order_relaxed);
  put64(slot + kOffSlotWParam, r.wparam);
  put64(slot + kOffSlotLParam, r.lparam);
  // Drawn before the slot turns ready, so the owner never sees a ready slot with an old ticket.
  const std::uint32_t ticket = word(base, kOffTickets).fetch_add(1, std::memory_order_acq_rel);
  word(slot, kOffSlotTicket).store(ticket, std::memory_order_relaxed);
  // The release store makes the relaxed and plain writes above visible to the owner. The order
  // from here on is fixed: state, lane bit, doorbell, then the sleeping check.
  state_of(slot).store(kReady, std::memory_order_release);
  word(base, kOffReadyLanes).fetch_or(1u << lane, std::memory_order_acq_rel);
  word(base, kOffDoorbell).fetch_add(1, std::memory_order_seq_cst);
  if (word(base, kOffSleeping).load(std::memory_order_seq_cst) != 0)
    futex_wake(word_ptr(base, kOffDoorbell), 1);
  return slot;
}

bool await_answer(std::uint8_t* base, std::uint8_t* slot, int timeout_ms, bool (*alive)(void*),
                  void* ctx, std::int64_t* result) {
  (void)base;
  const std::int64_t start = timeout_ms >= 0 ? now_ms() : 0;
  auto state = state_of(slot);
  auto waiting = word(slot, kOffSlotWaiting);
  for (;;) {
    std::uint32_t s = state.load(std::memory_order_acquire);
    if (s == kAnswered || s == kGone) {
      *result = static_cast<std::int64_t>(get64(slot + kOffSlotResult));
      // The result is read first, since a freed slot can be claimed and overwritten at once.
      state.store(kFree, std::memory_order_release);
      return s == kAnswered;
    }
    int slice = kLivenessSliceMs;
    if (timeout_ms >= 0) {
      // A timeout of 250 ms sleeps in slices of at most 100, 100 and 50. With a timeout of 0 an
      // answer already present is still returned; otherwise the request is given up without
      // sleeping.
      const std::int64_t left = timeout_ms - (now_ms() - start);
      if (left <= 0) break;
      slice = static_cast<int>(std::min<std::int64_t>(left, slice));
    }
    if (s != kReady && s != kTaken) return false;  // not a state of ours: the block was damaged
    waiting.store(1, std::memory_order_seq_cst);
    // Read again after raising the waiting word, since the owner may have answered before it could
    // see that word. futex_wait gets this newer value to compare against.
    s = state.load(std::memory_order_seq_cst);
    bool woken = true;
    if (s == kReady || s == kTaken) woken = futex_wait(word_ptr(slot, kOffSlotState), s, slice);
    waiting.store(0, std::memory_order_relaxed);
    // alive() is asked only when the wait reports no wake, so a sender that is woken goes straight
    // back to the state.
    if (!woken && !alive(ctx)) break;
  }
  // Given up: a request not taken yet is withdrawn, one being answered is
  // left for the owner to free; an answer that came meanwhile is taken.
  if (cas(slot, kReady, kFree) || cas(slot, kTaken, kAbandoned)) return false;
  // Both swaps failed, so the owner finished the slot in the meantime and it falls to this side to
  // free it.
  const std::uint32_t s = state.load(std::memory_order_acquire);
  *result = static_cast<std::int64_t>(get64(slot + kOffSlotResult));
  state.store(kFree, std::memory_order_release);
  return s == kAnswered;
}

}  // namespace plat::wq

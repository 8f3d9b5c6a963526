// Internal to the POSIX platform layer: the message queue of a thread that
// owns windows, a block of shared memory that senders of either bitness map
// and write their requests into.
//
// The block is the file ".q<pid>-<n>" in the per-user namespace, made by the
// owning thread and held by it (object_files.h); each window's lock file
// ".w<hwnd>" names it. Every integer lies at a fixed offset, little-endian,
// 32-bit words aligned and used atomically:
//
//   0x000 u32 magic "TWQ1"        0x004 u32 layout version
//   0x008 u32 owner process id    0x00C u32 closed: 1 once the thread ended
//   0x040 u32 doorbell: bumped by every request
//   0x044 u32 sleeping: 1 while the owner waits on the doorbell
//   0x080 u32 tickets: the order requests were published in
//   0x0C0 u32 lanes with requests ready, one bit per lane
//   0x100 64 x u32 the thread's window handles (0 = free entry)
//   0x200 32 lanes of 576 bytes
//
// A lane belongs to one sender process (its id at +0, 0 = free) and holds 8
// request slots of 64 bytes from +64:
//
//   +0 u32 state   +4 u32 waiting (the sender sleeps on the state)
//   +8 u32 ticket  +12 u32 kind (1 sent, 2 posted)  +16 u32 window
//   +20 u32 message  +24 u64 wparam  +32 u64 lparam  +40 u64 result
//
// A slot goes free -> claimed (by its sender) -> ready -> taken (by the
// owner) -> answered (or gone when the window or its thread went away) ->
// free (by the sender); a posted request is freed by the owner once copied.
// A sender that gives up withdraws a ready request or abandons a taken one,
// which the owner then frees. The owner never waits for a sender, and a
// sender that stops or never collects its answers fills only its own lane.
#pragma once

#include <cstdint>
#include <string>

#include "platform/window.h"

namespace plat::wq {

constexpr std::uint32_t kMagic = 0x31515754u;  // "TWQ1"
constexpr std::uint32_t kVersion = 1;

constexpr std::uint32_t kOffMagic = 0x000;
constexpr std::uint32_t kOffVersion = 0x004;
constexpr std::uint32_t kOffOwnerPid = 0x008;
constexpr std::uint32_t kOffClosed = 0x00C;
constexpr std::uint32_t kOffDoorbell = 0x040;
constexpr std::uint32_t kOffSleeping = 0x044;
constexpr std::uint32_t kOffTickets = 0x080;
constexpr std::uint32_t kOffReadyLanes = 0x0C0;
constexpr std::uint32_t kOffWindows = 0x100;
constexpr std::uint32_t kMaxWindows = 64;
constexpr std::uint32_t kOffLanes = 0x200;
constexpr std::uint32_t kLanes = 32;
constexpr std::uint32_t kSlotsPerLane = 8;
constexpr std::uint32_t kSlotSize = 64;
constexpr std::uint32_t kLaneHeader = 64;
constexpr std::uint32_t kLaneSize = kLaneHeader + kSlotsPerLane * kSlotSize;
constexpr std::uint32_t kBlockSize = kOffLanes + kLanes * kLaneSize;
static_assert(kOffWindows + 4 * kMaxWindows <= kOffLanes);
static_assert(kLanes <= 32, "one bit per lane in the ready word");

constexpr std::uint32_t kOffLanePid = 0;
constexpr std::uint32_t kOffSlotState = 0;
constexpr std::uint32_t kOffSlotWaiting = 4;
constexpr std::uint32_t kOffSlotTicket = 8;
constexpr std::uint32_t kOffSlotKind = 12;
constexpr std::uint32_t kOffSlotWindow = 16;
constexpr std::uint32_t kOffSlotMessage = 20;
constexpr std::uint32_t kOffSlotWParam = 24;
constexpr std::uint32_t kOffSlotLParam = 32;
constexpr std::uint32_t kOffSlotResult = 40;

enum SlotState : std::uint32_t {
  kFree = 0,
  kClaimed = 1,
  kReady = 2,
  kTaken = 3,
  kAnswered = 4,
  kAbandoned = 5,
  kGone = 6,
};

constexpr std::uint32_t kKindSend = 1;
constexpr std::uint32_t kKindPost = 2;

// The content of a window's lock file: the magic word, then the name of its
// thread's queue file, zero-terminated.
constexpr std::uint32_t kWindowFileSize = 64;

struct Request {
  std::uint32_t kind = 0;
  WindowHandle hwnd = 0;
  std::uint32_t message = 0;
  std::uint64_t wparam = 0;
  std::uint64_t lparam = 0;
};

// ---- the owning thread's side ----

struct OwnedQueue {
  std::string path;  // empty while there is none
  int fd = -1;
  std::uint8_t* base = nullptr;
};

// Makes this thread's queue block; false on failure.
bool create_queue(OwnedQueue* q);
// Lists a window of the thread in its block (so senders know it is there),
// or takes it off; false when the table is full.
bool list_window(OwnedQueue& q, WindowHandle hwnd);
void unlist_window(OwnedQueue& q, WindowHandle hwnd);

// A request taken from a slot: `answer` is called once for a sent one.
struct Taken {
  Request request;
  std::uint8_t* slot = nullptr;  // null for a posted one (already freed)
};

// Takes the requests that are ready, in the order they were published (at
// most kLanes * kSlotsPerLane); answers how many it put in `out`. `*more`
// tells that requests published meanwhile wait for the next look.
int take_ready(OwnedQueue& q, Taken* out, bool* more);
// Answers a sent request (`ran` false: its window is gone).
void answer(std::uint8_t* slot, std::int64_t result, bool ran);
// Waits up to `timeout_ms` (-1: no limit) for a request after the doorbell
// value `seen`; returns at once when one came meanwhile.
void wait_for_requests(OwnedQueue& q, std::uint32_t seen, int timeout_ms);
std::uint32_t doorbell(const OwnedQueue& q);
// Ends the queue: every waiting sender is told its window is gone.
void close_queue(OwnedQueue* q);

// ---- a sender's side ----

// Maps the queue file `path` (no reference is taken: its owner's window
// lock says whether it lives) and claims a lane for this process; null
// when it cannot. The mapping lasts until forget_queue.
std::uint8_t* map_queue(const std::string& path, std::uint32_t* lane);
// Gives the lane back and unmaps the block.
void forget_queue(std::uint8_t* base, std::uint32_t lane);

// True once the block's thread ended.
bool closed(const std::uint8_t* base);
// True while the block lists `hwnd` and its thread has not ended.
bool lists(const std::uint8_t* base, WindowHandle hwnd);

// Publishes a request in a free slot of the lane and rings the doorbell;
// null when the lane is full (the owner is slow, or this process keeps
// answers it never collected).
std::uint8_t* publish(std::uint8_t* base, std::uint32_t lane, const Request& r);

// Waits for the answer to a sent request, at most `timeout_ms` (-1: no
// limit), asking `alive()` now and then whether the owner still lives.
// True with the result once answered; false when the window went away, the
// owner ended or the time ran out (the slot is then given back).
bool await_answer(std::uint8_t* base, std::uint8_t* slot, int timeout_ms, bool (*alive)(void*),
                  void* ctx, std::int64_t* result);

}  // namespace plat::wq

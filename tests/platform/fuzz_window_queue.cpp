// Fuzzes the window queue block as a peer may have written it: the owner
// takes and answers what the bytes hold, and a sender publishes into and
// waits on a lane of it, without reading or writing outside the block and
// without waiting for ever.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "window_queue.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace plat::wq;
  std::vector<std::uint8_t> block(kBlockSize);
  std::memcpy(block.data(), data, std::min<std::size_t>(size, kBlockSize));
  OwnedQueue q;
  q.base = block.data();
  static Taken taken[kLanes * kSlotsPerLane];
  for (int round = 0; round < 2; ++round) {
    bool more = false;
    const int n = take_ready(q, taken, &more);
    for (int i = 0; i < n; ++i)
      if (taken[i].slot) answer(taken[i].slot, i, (i & 1) != 0);
  }
  const std::uint32_t lane = size > 0 ? data[0] % kLanes : 0;
  Request r;
  r.kind = kKindSend;
  r.hwnd = size > 1 ? data[1] : 0;
  (void)lists(block.data(), r.hwnd);
  if (std::uint8_t* slot = publish(block.data(), lane, r)) {
    std::int64_t result = 0;
    (void)await_answer(block.data(), slot, 0, [](void*) { return false; }, nullptr, &result);
  }
  return 0;
}

// POSIX private heaps: blocks from the C allocator, each with a header that
// ties it to its heap and guard words that validation checks.
#include "platform/heap.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace plat {

namespace {

// Gives each heap its own list of blocks and its own byte budget on top of malloc. A block pointer
// handed in is first looked up in that list under the heap's mutex, so one that is not there is
// refused before its header is read; the search takes longer the more blocks are live. Linking and
// unlinking keep the list, the block count and the byte total in step. Destroying a heap frees
// whatever is still linked.
constexpr std::uint32_t kHeadMagic = 0x48454150u;  // "HEAP"
constexpr std::uint32_t kTailMagic = 0x54414C21u;

struct Block {
  std::uint32_t magic;
  HeapObject* heap;
  Block* prev;
  Block* next;
  std::size_t size;
  // keeps the user area aligned for any type
  alignas(std::max_align_t) unsigned char data[1];
};

constexpr std::size_t kHeader = offsetof(Block, data);

Block* block_of(const void* p) {
  return reinterpret_cast<Block*>(const_cast<unsigned char*>(static_cast<const unsigned char*>(p)) -
                                  kHeader);
}

// The guard follows the user's bytes directly, at any alignment, hence memcpy: a 5-byte block has
// it in data[5] to data[8].
void put_tail(Block* b) { std::memcpy(b->data + b->size, &kTailMagic, sizeof kTailMagic); }

bool tail_ok(const Block* b) {
  std::uint32_t t;
  std::memcpy(&t, b->data + b->size, sizeof t);
  return t == kTailMagic;
}

}  // namespace

struct HeapObject {
  std::mutex m;
  Block* first = nullptr;
  std::size_t count = 0;
  std::size_t maximum = 0;
  std::size_t in_use = 0;
};

namespace {

// Must be called with the heap's lock held.
bool owns(HeapObject* h, const void* p) {
  if (!p) return false;
  for (Block* b = h->first; b; b = b->next)
    if (b->data == p) return true;
  return false;
}

// The block's size must be set before this call, because it is added to the heap's total here.
void link(HeapObject* h, Block* b) {
  b->prev = nullptr;
  b->next = h->first;
  if (h->first) h->first->prev = b;
  h->first = b;
  ++h->count;
  h->in_use += b->size;
}

void unlink_block(HeapObject* h, Block* b) {
  if (b->prev) b->prev->next = b->next;
  else h->first = b->next;
  if (b->next) b->next->prev = b->prev;
  --h->count;
  h->in_use -= b->size;
}

}  // namespace

HeapHandle heap_create(std::size_t, std::size_t maximum_size) {
  auto* h = new HeapObject;
  h->maximum = maximum_size;
  return h;
}

void* heap_alloc(HeapHandle heap, std::size_t size, bool zero) {
  // The upper bound keeps the sum of header, size and guard from wrapping around in the malloc
  // call.
  if (!heap || size > SIZE_MAX / 2) return nullptr;
  std::lock_guard<std::mutex> lk(heap->m);
  // A maximum of 0 means no limit. Only user bytes count, not headers or guards.
  if (heap->maximum && heap->in_use + size > heap->maximum) return nullptr;
  auto* b = static_cast<Block*>(std::malloc(kHeader + size + sizeof kTailMagic));
  if (!b) return nullptr;
  b->magic = kHeadMagic;
  b->heap = heap;
  b->size = size;
  if (zero) std::memset(b->data, 0, size);
  put_tail(b);
  link(heap, b);
  return b->data;
}

void* heap_realloc(HeapHandle heap, void* block, std::size_t size, bool zero) {
  if (!heap || size > SIZE_MAX / 2) return nullptr;
  std::lock_guard<std::mutex> lk(heap->m);
  if (!owns(heap, block)) return nullptr;
  Block* b = block_of(block);
  std::size_t old = b->size;
  // Only the growth is charged: with a maximum of 100 and 60 in use, growing a block from 20 to 50
  // gives 90 and passes.
  if (heap->maximum && size > old && heap->in_use + (size - old) > heap->maximum) return nullptr;
  // Unlinked first because realloc may move the block, which would leave its neighbours pointing
  // at freed memory. This also takes the old size off the total before it is overwritten.
  unlink_block(heap, b);
  auto* n = static_cast<Block*>(std::realloc(b, kHeader + size + sizeof kTailMagic));
  if (!n) {
    // A failed realloc leaves the old block valid, so it goes back on the list, now at the front.
    link(heap, b);
    return nullptr;
  }
  n->size = size;
  if (zero && size > old) std::memset(n->data + old, 0, size - old);
  put_tail(n);
  link(heap, n);
  return n->data;
}

bool heap_free(HeapHandle heap, void* block) {
  if (!heap) return false;
  std::lock_guard<std::mutex> lk(heap->m);
  if (!owns(heap, block)) return false;
  Block* b = block_of(block);
  unlink_block(heap, b);
  b->magic = 0;
  std::free(b);
  return true;
}

std::size_t heap_block_size(HeapHandle heap, const void* block) {
  if (!heap) return static_cast<std::size_t>(-1);
  std::lock_guard<std::mutex> lk(heap->m);
  if (!owns(heap, block)) return static_cast<std::size_t>(-1);
  return block_of(block)->size;
}

bool heap_validate(HeapHandle heap, const void* block) {
  if (!heap) return false;
  std::lock_guard<std::mutex> lk(heap->m);
  if (block) {
    if (!owns(heap, block)) return false;
    const Block* b = block_of(block);
    return b->magic == kHeadMagic && b->heap == heap && tail_ok(b);
  }
  std::size_t n = 0;
  for (Block* b = heap->first; b; b = b->next) {
    if (b->magic != kHeadMagic || b->heap != heap || !tail_ok(b)) return false;
    // Ends the walk if damaged links form a loop: with a count of 3, a fourth step fails.
    if (++n > heap->count) return false;
  }
  return n == heap->count;
}

std::size_t heap_block_count(HeapHandle heap) {
  if (!heap) return 0;
  std::lock_guard<std::mutex> lk(heap->m);
  return heap->count;
}

bool heap_destroy(HeapHandle heap) {
  if (!heap) return false;
  {
    // This lock must be released before the delete below, which destroys the mutex it holds.
    std::lock_guard<std::mutex> lk(heap->m);
    Block* b = heap->first;
    while (b) {
      Block* next = b->next;
      std::free(b);
      b = next;
    }
    heap->first = nullptr;
  }
  delete heap;
  return true;
}

}  // namespace plat

// Working-memory pools: blocks with a 16-byte header, requests served from
// the current block, memory released only as a whole.
#include "skern/pools.h"

#include <cstdlib>
#include <cstring>

#include "skern/diagnostics.h"

namespace skern {

// The block header: the next block, the block's size and its free bytes;
// the next free address is the end of the block minus the free bytes. The
// data area begins kBlockHeaderSize bytes into the block.
struct BlockPool::Block {
  Block* next;
  std::uint32_t size;
  std::uint32_t free;

  unsigned char* base() { return reinterpret_cast<unsigned char*>(this); }
  unsigned char* next_free() { return base() + size - free; }
};
static_assert(sizeof(void*) + 8 <= kBlockHeaderSize, "block header exceeds 16 bytes");

namespace {
constexpr std::size_t kAlign = 8;
std::size_t round_up(std::size_t n) { return (n + kAlign - 1) & ~(kAlign - 1); }
}  // namespace

BlockPool::BlockPool(std::size_t block_size)
    : block_size_(block_size > kMaxBlockSize ? kMaxBlockSize : block_size) {}

BlockPool::~BlockPool() { release(); }

BlockPool::Block* BlockPool::add_block() {
  // A new block has the size of the current one, never above the maximum.
  std::size_t size = current_ ? current_->size : block_size_;
  if (size > kMaxBlockSize) size = kMaxBlockSize;
  void* raw = std::malloc(size);
  if (raw == nullptr) {
    issue(Msg::U3);  // ends the run
    return nullptr;
  }
  Block* b = static_cast<Block*>(raw);
  b->next = nullptr;
  b->size = static_cast<std::uint32_t>(size);
  b->free = static_cast<std::uint32_t>(size - kBlockHeaderSize);
  if (first_ == nullptr)
    first_ = b;
  else
    blocks_.back()->next = b;
  blocks_.push_back(b);
  ++block_count_;
  return b;
}

// Takes `size` bytes from the current block, moving on (and adding blocks)
// when they do not fit; `align` is 8 or 1.
void* BlockPool::take(std::size_t size, std::size_t align) {
  std::size_t capacity = block_size_ - kBlockHeaderSize;
  if (size > capacity) {
    issue(Msg::U2, {1});  // ends the run
    return nullptr;
  }
  std::size_t need = size == 0 ? 1 : size;
  if (current_ == nullptr) {
    current_ = first_ ? first_ : add_block();
    current_index_ = 0;
  }
  for (;;) {
    if (current_ == nullptr) return nullptr;  // only after U3 inside a clean-up
    // The padding that brings the next free byte to the alignment.
    std::size_t offset = current_->size - current_->free;
    std::size_t pad = (align - offset % align) % align;
    if (pad + need <= current_->free) {
      unsigned char* p = current_->next_free() + pad;
      current_->free -= static_cast<std::uint32_t>(pad + need);
      std::memset(p, 0, need);
      return p;
    }
    current_ = current_->next ? current_->next : add_block();
    ++current_index_;
  }
}

void* BlockPool::allocate(std::size_t size) {
  // Aligned requests are rounded up, so the next one starts aligned too.
  if (size > block_size_ - kBlockHeaderSize) return take(size, kAlign);
  return take(round_up(size == 0 ? 1 : size), kAlign);
}

void* BlockPool::allocate_packed(std::size_t size) { return take(size, 1); }

char* BlockPool::copy_string(const char* text, std::size_t length) {
  char* p = static_cast<char*>(allocate(length + 1));
  if (p == nullptr) return nullptr;
  if (length) std::memcpy(p, text, length);
  p[length] = '\0';
  return p;
}

void BlockPool::empty() {
  for (Block* b = first_; b; b = b->next) b->free = static_cast<std::uint32_t>(b->size - kBlockHeaderSize);
  current_ = first_;
  current_index_ = 0;
}

void BlockPool::release() {
  Block* b = first_;
  while (b) {
    Block* next = b->next;
    std::free(b);
    b = next;
  }
  first_ = current_ = nullptr;
  current_index_ = 0;
  block_count_ = 0;
  blocks_.clear();
}

long BlockPool::used_bytes() const {
  long used = 0;
  for (Block* b = first_; b; b = b->next) used += static_cast<long>(b->size - kBlockHeaderSize - b->free);
  return used;
}

long BlockPool::total_bytes() const {
  long total = 0;
  for (Block* b = first_; b; b = b->next) total += static_cast<long>(b->size - kBlockHeaderSize);
  return total;
}

bool BlockPool::contains(const void* p) const {
  const unsigned char* q = static_cast<const unsigned char*>(p);
  for (Block* b = first_; b; b = b->next) {
    const unsigned char* base = b->base();
    if (q >= base + kBlockHeaderSize && q < base + b->size) return true;
  }
  return false;
}

std::size_t BlockPool::blocks_in_use() const {
  std::size_t n = 0;
  for (Block* b = first_; b; b = b->next) {
    ++n;
    if (b == current_) return n;
  }
  return 0;  // nothing taken yet
}

BlockPool::BlockView BlockPool::block(std::size_t index) const {
  BlockView v;
  if (index >= blocks_.size()) return v;
  Block* b = blocks_[index];
  v.base = b->base();
  v.size = b->size;
  v.free = b->free;
  v.next_free = b->next_free();
  v.next_block = b->next;
  return v;
}

bool BlockPool::locate(const void* p, std::size_t& block_index, std::size_t& offset) const {
  const unsigned char* q = static_cast<const unsigned char*>(p);
  auto in = [&](std::size_t i) {
    const unsigned char* base = blocks_[i]->base();
    if (q < base || q >= base + blocks_[i]->size) return false;
    block_index = i;
    offset = static_cast<std::size_t>(q - base);
    return true;
  };
  // What was just taken lies in the current block: looked at first.
  if (current_ && current_index_ < blocks_.size() && in(current_index_)) return true;
  for (std::size_t i = 0; i < blocks_.size(); ++i)
    if (in(i)) return true;
  return false;
}

BlockPool& general_pool() {
  static BlockPool pool(kGeneralBlockSize);
  return pool;
}

BlockPool& data_pool() {
  static BlockPool pool(kDataBlockSize);
  return pool;
}

void release_pools() {
  general_pool().release();
  data_pool().release();
}

namespace {
short percent(long used, long total) {
  if (total <= 0) return 0;
  return static_cast<short>(used * 100 / total);
}
}  // namespace

void print_memory_report(std::FILE* out, bool detailed) {
  const BlockPool& g = general_pool();
  const BlockPool& d = data_pool();
  std::string text(19, ' ');
  if (detailed) {
    text += format_text("General use memory: %ld of %ld bytes (%hd%%) used.\n",
                        {g.used_bytes(), g.total_bytes(), percent(g.used_bytes(), g.total_bytes())});
    text += format_text("                   Xref/.hie data:     %ld of %ld bytes (%hd%%) used.\n",
                        {d.used_bytes(), d.total_bytes(), percent(d.used_bytes(), d.total_bytes())});
    text.append(19, ' ');
  }
  text += format_text("%ld bytes memory ", {g.used_bytes() + d.used_bytes()});
  text += "used.\n";
  std::fwrite(text.data(), 1, text.size(), out);
}

}  // namespace skern

// Interface-first placeholder; the implementation follows.
#include "skern/pools.h"

#include <cstdlib>

namespace skern {
struct BlockPool::Block {};
BlockPool::BlockPool(std::size_t block_size) : block_size_(block_size) {}
BlockPool::~BlockPool() {}
void* BlockPool::allocate(std::size_t size) { return std::calloc(1, size ? size : 1); }
char* BlockPool::copy_string(const char*, std::size_t) { return nullptr; }
void BlockPool::empty() {}
void BlockPool::release() {}
long BlockPool::used_bytes() const { return 0; }
long BlockPool::total_bytes() const { return 0; }
bool BlockPool::contains(const void*) const { return false; }
BlockPool::Block* BlockPool::add_block() { return nullptr; }
BlockPool& general_pool() { static BlockPool p(kGeneralBlockSize); return p; }
BlockPool& data_pool() { static BlockPool p(kDataBlockSize); return p; }
void release_pools() {}
void print_memory_report(std::FILE*, bool) {}
}  // namespace skern

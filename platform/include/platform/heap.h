// A private growable heap of the process (HeapCreate and friends on Windows).
// Calls on one heap are serialised by the heap itself.
#pragma once

#include <cstddef>

namespace plat {

struct HeapObject;
using HeapHandle = HeapObject*;

// Creates a heap with an initial size and an optional maximum (0 = growable).
HeapHandle heap_create(std::size_t initial_size, std::size_t maximum_size = 0);

// Allocates `size` bytes, zero-filled when `zero` is set; nullptr when the
// heap cannot give them.
void* heap_alloc(HeapHandle heap, std::size_t size, bool zero);

// Resizes a block; with `zero` the added bytes are zero. nullptr on failure
// (the old block then stays valid).
void* heap_realloc(HeapHandle heap, void* block, std::size_t size, bool zero);

// Frees a block; false when it is not a block of this heap.
bool heap_free(HeapHandle heap, void* block);

// The size of a block, or (size_t)-1 when it is not a block of this heap.
std::size_t heap_block_size(HeapHandle heap, const void* block);

// Checks every block of the heap (or only `block` when given) for damage.
bool heap_validate(HeapHandle heap, const void* block = nullptr);

// Number of blocks currently allocated (for leak checks).
std::size_t heap_block_count(HeapHandle heap);

// Frees every block and the heap itself.
bool heap_destroy(HeapHandle heap);

}  // namespace plat

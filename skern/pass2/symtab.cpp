// The symbol table: HASHTABLE slots, each a chain of bucket blocks of
// (symbol number, symbol record) pairs, all taken from the data pool.
#include <algorithm>
#include <cstring>
#include <new>

#include "pass2.h"
#include "skern/diagnostics.h"
#include "skern/pools.h"

namespace skern2 {

// Keeps symbol records under two kinds of key in one table. A record added with a number goes to
// slot number % slots_, where find_number looks; one added with number 0 gets an internal number
// but goes to the slot of its name, where find_name looks. Given numbers push highest_lint_ up
// while internal ones count down from lowest_internal_, and message B5 is issued when the two
// meet. init has to run before add, since it sets the divisor and the slots.
void SymbolTable::init(std::uint32_t slots, std::uint32_t bucket_size) {
  slots_ = slots ? slots : 1;
  bucket_size_ = bucket_size ? bucket_size : 1;
  table_.assign(slots_, nullptr);
  saved_ = false;
  highest_lint_ = 0;
  lowest_internal_ = 0xFFFFFFFDu;
  count_ = 0;
}

// The slot of a name: the characters before the first field separator, at
// most 8, folded into 16 bits and shifted by their count.
std::uint32_t SymbolTable::name_slot(std::string_view text, std::uint32_t slots) {
  unsigned char b[8] = {};
  unsigned n = 0;
  while (n < 8 && n < text.size() && text[n] != kFieldSep) {
    b[n] = static_cast<unsigned char>(text[n]);
    ++n;
  }
  // Characters 0, 1, 4 and 5 enter the sum; the others count through n alone. For "ab", h is 97 +
  // 256 * 98 = 25185, shifted by 2 it is 100740 % 65536 = 35204, and with 1000 slots the name goes
  // to slot 204.
  std::uint32_t h = (b[0] + 256u * b[1] + 2u * (b[4] + 256u * b[5])) % 65536u;
  return ((h << n) % 65536u) % slots;
}

SymbolRecord* SymbolTable::find_number(std::uint32_t number) const {
  if (!number || table_.empty()) return nullptr;
  for (BucketBlock* b = table_[number % slots_]; b; b = b->next)
    for (std::uint32_t i = 0; i < bucket_size_; ++i)
      if (b->pairs[i].number == number) return b->pairs[i].record;
  return nullptr;
}

SymbolRecord* SymbolTable::find_name(std::string_view text, std::uint32_t container) const {
  if (table_.empty()) return nullptr;
  for (BucketBlock* b = table_[name_slot(text, slots_)]; b; b = b->next)
    for (std::uint32_t i = 0; i < bucket_size_; ++i) {
      SymbolRecord* r = b->pairs[i].record;
      // Number 0 marks an unused pair, so it is tested before r is dereferenced.
      if (b->pairs[i].number && r->container == container && text == r->text) return r;
    }
  return nullptr;
}

void SymbolTable::note_lint_number(std::uint32_t number) {
  if (number > highest_lint_) highest_lint_ = number;
  if (highest_lint_ >= lowest_internal_) skern::issue(skern::Msg::B5);
}

void SymbolTable::insert(std::uint32_t slot, std::uint32_t number, SymbolRecord* record) {
  // link ends at the pointer that will hold a new block: the slot itself for an empty chain, else
  // next of the last block.
  BucketBlock** link = &table_[slot];
  for (BucketBlock* b = *link; b; link = &b->next, b = b->next)
    for (std::uint32_t i = 0; i < bucket_size_; ++i)
      if (!b->pairs[i].number) {
        b->pairs[i] = {number, record};
        return;
      }
  std::size_t size = sizeof(BucketBlock) + bucket_size_ * sizeof(BucketBlock::Pair);
  auto* block = static_cast<BucketBlock*>(skern::data_pool().allocate(size));
  block->next = nullptr;
  block->pairs = reinterpret_cast<BucketBlock::Pair*>(block + 1);
  // Just the first pair is written; the rest count as unused as long as the pool's memory comes
  // zeroed.
  block->pairs[0] = {number, record};
  *link = block;
}

SymbolRecord* SymbolTable::add(std::uint32_t number, std::string_view text,
                               std::uint32_t container) {
  auto* r = new (skern::data_pool().allocate(sizeof(SymbolRecord))) SymbolRecord();
  r->text = skern::data_pool().copy_string(text.data(), text.size());
  r->container = container;
  std::uint32_t slot;
  if (number) {
    note_lint_number(number);
    slot = number % slots_;
  } else {
    // The first internal number after init is 0xFFFFFFFC.
    number = lowest_internal_ - 1;
    if (number <= highest_lint_) skern::issue(skern::Msg::B5);
    lowest_internal_ = number;
    slot = name_slot(text, slots_);
  }
  r->number = number;
  insert(slot, number, r);
  ++count_;
  return r;
}

void SymbolTable::clear() {
  // The counts are taken while the chains still hang in the table; stats() then returns this copy
  // until init runs again.
  saved_stats_ = stats();
  saved_ = true;
  std::fill(table_.begin(), table_.end(), nullptr);
}

SymbolTable::Stats SymbolTable::stats() const {
  if (saved_) return saved_stats_;
  Stats st;
  for (std::uint32_t s = 0; s < slots_; ++s) {
    long chain = 0;
    for (BucketBlock* b = table_[s]; b; b = b->next) {
      ++chain;
      for (std::uint32_t i = 0; i < bucket_size_; ++i)
        if (b->pairs[i].number) ++st.entries;
    }
    if (chain) ++st.used_slots;
    st.buckets += chain;
    if (chain > st.longest_chain) st.longest_chain = chain;
  }
  return st;
}

}  // namespace skern2

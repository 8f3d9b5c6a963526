// The hierarchy graph: tree nodes, edges and class records packed in the
// data pool, found through a hash table of the symbol table's geometry.
// Every link is an encoded address (block index * 65536 + offset), so the
// pool blocks are the .hie file's image as they stand.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace skern2 {

class HieGraph {
 public:
  // Empties the data pool and starts an empty table; the pseudo-node of
  // code outside any function is its first node.
  void reset(std::uint32_t slots, std::uint32_t bucket_size);

  // The bytes at an encoded address (D12 for one outside every block).
  unsigned char* at(std::uint32_t address) const;

  // --- nodes
  std::uint32_t find_node(std::uint32_t number) const;
  std::uint32_t new_node(std::string_view text);
  // Enters (or replaces) the node of a symbol number.
  void set_node(std::uint32_t number, std::uint32_t node);
  std::string node_text(std::uint32_t node) const;
  // The name part of a node's text (before the qualifier and the fields).
  std::string node_name(std::uint32_t node) const;
  std::uint8_t& flags(std::uint32_t node) const;
  std::uint8_t& flags2(std::uint32_t node) const;
  bool defined_function(std::uint32_t node) const;
  bool has_location(std::uint32_t node) const;
  void set_location(std::uint32_t node, int file, unsigned line) const;

  // --- lists
  // Appends `symbol` to a node's list unless it is there (referenced-by
  // and references lists).
  void append_unique(std::uint32_t node, std::size_t field, std::uint32_t symbol);
  // Pushes `symbol` at the front of a list (class lists), duplicates included.
  void push_front(std::uint32_t owner, std::size_t field, std::uint32_t symbol, std::uint8_t flag);
  // The first edge of a node's list, the next edge and an edge's symbol.
  std::uint32_t first_edge(std::uint32_t node, std::size_t field) const;
  std::uint32_t next_edge(std::uint32_t edge) const;
  std::uint32_t edge_symbol(std::uint32_t edge) const;
  // A node's class record; with `create` an empty one is made when missing.
  std::uint32_t class_record(std::uint32_t node, bool create);
  // `caller` references the symbol `number` of `node`: both lists get it.
  void link(std::uint32_t node, std::uint32_t number, std::uint32_t caller);

  // --- the table
  // Every symbol number in table order, the pseudo-node left out.
  std::vector<std::uint32_t> numbers() const;
  // Gives number 0 to the pairs of nodes created while a repeated body was
  // skipped, so they are not found in the file.
  void drop_skipped_pairs();
  std::uint32_t slot_count() const { return slot_count_; }
  std::uint32_t bucket_size() const { return bucket_size_; }
  std::uint32_t slot(std::uint32_t i) const { return slots_[i]; }

 private:
  std::uint32_t allocate(std::size_t size, unsigned char** where);
  unsigned char* pair(std::uint32_t block, std::uint32_t i) const;

  std::vector<std::uint32_t> slots_;  // encoded address of each slot's first bucket block
  std::uint32_t slot_count_ = 1;
  std::uint32_t bucket_size_ = 1;
};

}  // namespace skern2

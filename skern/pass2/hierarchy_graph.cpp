// The hierarchy graph in the data pool: allocation by encoded address, the
// hash table of nodes, node fields and the edge lists.
#include "hierarchy_graph.h"

#include <cstring>

#include "hierarchy_layout.h"
#include "pass2.h"
#include "skern/diagnostics.h"
#include "skern/le_bytes.h"
#include "skern/pools.h"

namespace skern2 {

using namespace hie;
using skern::get_le16;
using skern::get_le32;
using skern::put_le16;
using skern::put_le32;

// Keeps the graph as raw little-endian bytes in the shared data pool, where an address of 0 means
// no link. reset must run first, as it sizes the table and enters the pseudo-node. Symbol numbers
// lead through slots_ and chained buckets to node addresses, and a node's fields lead on to its
// edges and class record. Edges hold symbol numbers, not node addresses, so following one takes
// another find_node.
constexpr std::uint16_t kNoFile = 0xFFFF;           // i16 -1

void HieGraph::reset(std::uint32_t slots, std::uint32_t bucket_size) {
  // Emptying the pool makes every address and pointer handed out earlier invalid.
  skern::data_pool().empty();
  // At least one slot and one pair are kept, since the slot index is taken modulo slot_count_ and
  // set_node writes the first pair of each new bucket.
  slot_count_ = slots ? slots : 1;
  bucket_size_ = bucket_size ? bucket_size : 1;
  slots_.assign(slot_count_, 0);
  std::string text = std::string("No Func") + kFieldSep + "?" + kFieldSep;
  std::uint32_t n = new_node(text);
  // new_node marks every node unresolved; the pseudo-node must not carry that mark.
  flags(n) = 0;
  set_node(kNoFunc, n);
}

// Splits an address into block and offset: 131082 is 2 * 65536 + 10, so byte 10 of block 2.
// Callers write through the result, hence the cast.
unsigned char* HieGraph::at(std::uint32_t address) const {
  skern::BlockPool::BlockView v = skern::data_pool().block(address / kHieAddressUnit);
  if (!v.base || (address % kHieAddressUnit) >= v.size) skern::issue(skern::Msg::D12);
  return const_cast<unsigned char*>(v.base) + (address % kHieAddressUnit);
}

// The reverse of at(): returns the encoded address for storing in links and, through where, the
// pointer for filling in the bytes.
std::uint32_t HieGraph::allocate(std::size_t size, unsigned char** where) {
  auto* p = static_cast<unsigned char*>(skern::data_pool().allocate_packed(size));
  std::size_t block = 0, offset = 0;
  if (!skern::data_pool().locate(p, block, offset)) skern::issue(skern::Msg::D12);
  *where = p;
  return static_cast<std::uint32_t>(block * kHieAddressUnit + offset);
}

unsigned char* HieGraph::pair(std::uint32_t block, std::uint32_t i) const {
  return at(block) + kBucketPairs + kPairSize * i;
}

std::uint32_t HieGraph::find_node(std::uint32_t number) const {
  // Free and dropped pairs hold number 0, so looking up 0 would match one of them.
  if (!number) return 0;
  // Every pair is looked at, without stopping at a free one, because drop_skipped_pairs can leave
  // gaps in the middle of a bucket.
  for (std::uint32_t b = slots_[number % slot_count_]; b; b = get_le32(at(b) + kBucketNext))
    for (std::uint32_t i = 0; i < bucket_size_; ++i) {
      const unsigned char* p = pair(b, i);
      if (get_le32(p + kPairNumber) == number) return get_le32(p + kPairNode);
    }
  return 0;
}

std::uint32_t HieGraph::new_node(std::string_view text) {
  unsigned char* p = nullptr;
  std::uint32_t a = allocate(kNodeFixed + text.size(), &p);
  // Only fields that start nonzero are set. The rest rely on the pool giving zeroed memory:
  // first_edge takes 0 as an empty list, and node_text reads up to a zero byte.
  put_le32(p + kNodeSpareWord, static_cast<std::uint32_t>(kNodeSpareInitial));
  put_le16(p + kNodeFile, kNoFile);
  put_le16(p + kNodeSpareFile1, kNoFile);
  put_le16(p + kNodeSpareFile2, kNoFile);
  p[kNodeFlags] = kNodeUnresolved;
  if (!text.empty()) std::memcpy(p + kNodeText, text.data(), text.size());
  return a;
}

void HieGraph::set_node(std::uint32_t number, std::uint32_t node) {
  std::uint32_t* link = &slots_[number % slot_count_];
  unsigned char* prev = nullptr;
  for (std::uint32_t b = *link; b; b = get_le32(at(b) + kBucketNext)) {
    for (std::uint32_t i = 0; i < bucket_size_; ++i) {
      unsigned char* p = pair(b, i);
      std::uint32_t held = get_le32(p + kPairNumber);
      // Replacing changes only the pair; the former node's bytes stay in the pool.
      if (held == number || held == 0) {
        put_le32(p + kPairNumber, number);
        put_le32(p + kPairNode, node);
        return;
      }
    }
    prev = at(b);
  }
  unsigned char* p = nullptr;
  // A bucket is added at the end of the chain when all pairs are taken. With 100 slots and two
  // pairs per bucket, 5 and 105 fill slot 5 and 205 opens a second bucket. Its unused pairs must
  // read as number 0 to count as free.
  std::uint32_t a = allocate(kBucketPairs + kPairSize * bucket_size_, &p);
  put_le32(p + kBucketPairs + kPairNumber, number);
  put_le32(p + kBucketPairs + kPairNode, node);
  if (prev)
    put_le32(prev + kBucketNext, a);
  else
    *link = a;
}

std::string HieGraph::node_text(std::uint32_t node) const {
  return reinterpret_cast<const char*>(at(node) + kNodeText);
}

std::string HieGraph::node_name(std::uint32_t node) const {
  std::string name = node_text(node);
  // Without either separator the search gives npos, and substr returns the whole text.
  return name.substr(0, name.find_first_of(std::string{kQualSep, kFieldSep}));
}

// The references point into the pool itself, so assigning through them changes the node, and they
// must not be kept across reset().
std::uint8_t& HieGraph::flags(std::uint32_t node) const { return at(node)[kNodeFlags]; }
std::uint8_t& HieGraph::flags2(std::uint32_t node) const { return at(node)[kNodeFlags2]; }

bool HieGraph::defined_function(std::uint32_t node) const {
  std::uint8_t f = flags(node);
  // Both marks count: a node flagged as defined is still refused while it is unresolved.
  return (f & kNodeDefined) && !(f & kNodeUnresolved);
}

bool HieGraph::has_location(std::uint32_t node) const {
  return get_le16(at(node) + kNodeFile) != kNoFile;
}

void HieGraph::set_location(std::uint32_t node, int file, unsigned line) const {
  put_le32(at(node) + kNodeLine, line);
  // A file of -1 is stored as 0xFFFF, which has_location reads as no location.
  put_le16(at(node) + kNodeFile, static_cast<std::uint16_t>(file));
}

void HieGraph::append_unique(std::uint32_t node, std::size_t field, std::uint32_t symbol) {
  std::uint32_t last = 0;
  // The whole list is scanned for a duplicate, and the scan also finds the tail, so entries keep
  // the order of their first reference.
  for (std::uint32_t e = first_edge(node, field); e; e = next_edge(e)) {
    if (edge_symbol(e) == symbol) return;
    last = e;
  }
  unsigned char* p = nullptr;
  std::uint32_t a = allocate(kEdgeSize, &p);
  put_le32(p + kEdgeSymbol, symbol);
  put_le32(last ? at(last) + kEdgeNext : at(node) + field, a);
}

void HieGraph::push_front(std::uint32_t owner, std::size_t field, std::uint32_t symbol,
                          std::uint8_t flag) {
  unsigned char* p = nullptr;
  std::uint32_t a = allocate(kEdgeSize, &p);
  // The new edge takes over the old head before the owner's field is changed, otherwise the rest
  // of the list would be lost.
  put_le32(p + kEdgeNext, first_edge(owner, field));
  put_le32(p + kEdgeSymbol, symbol);
  p[kEdgeFlag] = flag;
  put_le32(at(owner) + field, a);
}

std::uint32_t HieGraph::first_edge(std::uint32_t node, std::size_t field) const {
  return get_le32(at(node) + field);
}
std::uint32_t HieGraph::next_edge(std::uint32_t edge) const { return get_le32(at(edge) + kEdgeNext); }
std::uint32_t HieGraph::edge_symbol(std::uint32_t edge) const {
  return get_le32(at(edge) + kEdgeSymbol);
}

std::uint32_t HieGraph::class_record(std::uint32_t node, bool create) {
  std::uint32_t c = get_le32(at(node) + kNodeClass);
  // Without create, a result of 0 tells the caller that the node has no class record.
  if (c || !create) return c;
  unsigned char* p = nullptr;
  c = allocate(kClassSize, &p);
  put_le32(at(node) + kNodeClass, c);
  return c;
}

void HieGraph::link(std::uint32_t node, std::uint32_t number, std::uint32_t caller) {
  append_unique(node, kNodeRefBy, caller);
  // The caller is listed on the node even when it has no node of its own yet; the opposite list is
  // then left out. kNoFunc finds the pseudo-node, so code outside functions gets both.
  if (std::uint32_t c = find_node(caller)) append_unique(c, kNodeRefs, number);
}

std::vector<std::uint32_t> HieGraph::numbers() const {
  std::vector<std::uint32_t> out;
  // The order follows slots, buckets and pairs, so it is neither sorted nor the order of entry,
  // and it depends on the slot count.
  for (std::uint32_t s = 0; s < slot_count_; ++s)
    for (std::uint32_t b = slots_[s]; b; b = get_le32(at(b) + kBucketNext))
      for (std::uint32_t i = 0; i < bucket_size_; ++i) {
        std::uint32_t n = get_le32(pair(b, i) + kPairNumber);
        if (n && n != kNoFunc) out.push_back(n);
      }
  return out;
}

void HieGraph::drop_skipped_pairs() {
  for (std::uint32_t s = 0; s < slot_count_; ++s)
    for (std::uint32_t b = slots_[s]; b; b = get_le32(at(b) + kBucketNext))
      for (std::uint32_t i = 0; i < bucket_size_; ++i) {
        unsigned char* p = pair(b, i);
        std::uint32_t node = get_le32(p + kPairNode);
        // Only the number is cleared. The node and its bytes stay where they are, so the addresses
        // of everything else in the pool remain valid.
        if (get_le32(p + kPairNumber) && node && (flags(node) & kNodeSkipped))
          put_le32(p + kPairNumber, 0);
      }
}

}  // namespace skern2

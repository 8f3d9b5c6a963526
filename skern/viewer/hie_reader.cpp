// The .hie reader: the heading part read in order, then the graph reached
// only through encoded addresses, each resolved against the pool blocks
// found in the file. Every record must lie whole inside the used part of
// its block; every bucket block, edge and class record may be reached only
// once, so a list that loops or is shared ends the reading instead of the
// viewer.
#include "hie_reader.h"

#include <cstdint>
#include <cstdio>
#include <vector>

#include "platform/error.h"
#include "platform/file.h"
#include "skern/hie_format.h"
#include "skern/le_bytes.h"

namespace arbro {
namespace {

using namespace skern::hie;

// A block may not be longer than this, or its later bytes could not be named: an address is the
// block index times 65536 plus the offset, so 0x00020010 is offset 16 of block 2.
constexpr std::uint32_t kBlockSizeLimit = kHieAddressUnit;  // offsets have 16 bits

std::string hex(std::uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%08X", static_cast<unsigned>(v));
  return buf;
}

// A pool block as it lies in the file. Addresses are checked against `used`, not against the size
// the block claims, because the last block is stored only up to its used part.
struct Block {
  std::size_t start = 0;  // offset of the block in the file
  std::uint32_t used = 0;  // bytes present, header included
};

class Reader {
 public:
  Reader(std::string_view bytes, Hierarchy& out) : b_(bytes), h_(out) {}

  // The order is fixed: heading() leaves pos_ at the slot table, slot_table() leaves it at the
  // first block, and blocks() builds blocks_ and seen_, without which graph() can resolve no
  // address. The first stage that fails stops the rest.
  bool run(std::string& error) {
    bool ok = heading() && slot_table() && blocks() && graph();
    if (!ok) error = error_;
    return ok;
  }

 private:
  // Keeps the first message, which is nearest the cause, and returns false so that a caller can
  // write `return fail(...)`.
  bool fail(std::string what) {
    if (error_.empty()) error_ = std::move(what);
    return false;
  }

  // --- The heading, read in order --------------------------------------------------
  bool take(std::size_t n, const char* what) {
    // Written as a subtraction so that it cannot overflow; pos_ never passes the end, as it moves
    // only after a check or past a newline that was found.
    if (b_.size() - pos_ < n) return fail(std::string("file ends inside ") + what);
    return true;
  }
  // Does no bounds check: the range must first have been checked by take() or resolve(), or by the
  // header test in blocks(). A width other than 4 or 2 reads one byte.
  std::uint32_t u(std::size_t at, int width) const {
    const auto* p = reinterpret_cast<const unsigned char*>(b_.data() + at);
    if (width == 4) return skern::get_le32(p);
    if (width == 2) return skern::get_le16(p);
    return p[0];
  }
  bool next(int width, std::uint32_t& v, const char* what) {
    if (!take(width, what)) return false;
    v = u(pos_, width);
    pos_ += width;
    return true;
  }
  // The newline is consumed but not stored, so an empty line gives "", which is what ends the
  // error list in heading().
  bool line(std::string& s, const char* what) {
    std::size_t nl = b_.find('\n', pos_);
    if (nl == std::string_view::npos) return fail(std::string("file ends inside ") + what);
    s = std::string(b_.substr(pos_, nl - pos_));
    pos_ = nl + 1;
    return true;
  }

  bool heading() {
    if (b_.size() < 2 || static_cast<unsigned char>(b_[0]) != kHieSignature[0] ||
        static_cast<unsigned char>(b_[1]) != kHieSignature[1])
      return fail("not a .hie file (it does not begin with the bytes FF B7)");
    pos_ = 2;
    std::uint32_t type_data = 0, files = 0;
    if (!next(2, type_data, "the heading") || !next(2, files, "the heading")) return false;
    h_.type_data = type_data != 0;
    for (std::uint32_t i = 0; i < files; ++i) {
      SourceEntry e;
      if (!line(e.name, "the file table") || !line(e.description, "the file table") ||
          !next(4, e.flags, "the file table"))
        return false;
      h_.files.push_back(std::move(e));
    }
    if (!line(h_.date, "the date line")) return false;
    for (;;) {
      std::string l;
      if (!line(l, "the error list")) return false;
      if (l.empty()) break;
      h_.errors.push_back(std::move(l));
    }
    std::uint32_t last = 0;
    if (!next(4, h_.root_number, "the pool description") || !next(2, block_count_, "the pool description") ||
        !next(2, last, "the pool description") || !next(4, slot_count_, "the pool description") ||
        !next(4, bucket_size_, "the pool description"))
      return false;
    last_used_ = last;
    // With no blocks there is no last block, and the value read for it is ignored.
    if (block_count_ && (last_used_ < kHieBlockHeaderSize))
      return fail("the last pool block's used size " + std::to_string(last_used_) + " is smaller than its header");
    if (slot_count_ == 0) return fail("the hash table has no slots");
    // Computed in 64 bits, since a bucket size near the 32-bit limit would wrap and pass. Once
    // this holds, the same product in graph() fits in 32 bits.
    if (bucket_size_ == 0 || kBucketPairs + std::uint64_t{kPairSize} * bucket_size_ > kBlockSizeLimit)
      return fail("bucket size " + std::to_string(bucket_size_) + " does not fit in a pool block");
    return true;
  }

  // Entries are pairs of slot number and chain address. The end marker is a whole pair too: its
  // address is read and ignored, which puts pos_ on the first pool block. Only the address is
  // kept, because graph() walks the chains without looking anything up by slot.
  bool slot_table() {
    for (;;) {
      std::uint32_t slot = 0, address = 0;
      if (!next(4, slot, "the slot table") || !next(4, address, "the slot table")) return false;
      if (slot == kHieSlotListEnd) return true;
      if (slot >= slot_count_)
        return fail("slot " + std::to_string(slot) + " lies beyond the " + std::to_string(slot_count_) +
                    " slots of the hash table");
      heads_.push_back(address);
    }
  }

  // Blocks lie back to back, so the start of one is known only after the size of the one before it
  // has been read and checked.
  bool blocks() {
    std::size_t at = pos_;
    for (std::uint32_t i = 0; i < block_count_; ++i) {
      if (b_.size() - at < kHieBlockHeaderSize)
        return fail("file ends inside the header of pool block " + std::to_string(i));
      std::uint32_t size = u(at + kHieBlockSizeField, 4);
      if (size < kHieBlockHeaderSize || size > kBlockSizeLimit)
        return fail("pool block " + std::to_string(i) + " claims the impossible size " + std::to_string(size));
      bool final_block = i + 1 == block_count_;
      // Only the last block may be cut short: with a claimed size of 4096 and a last used size of
      // 100, just 100 bytes of it are expected in the file.
      std::uint32_t used = final_block ? last_used_ : size;
      if (used > size)
        return fail("the last pool block uses " + std::to_string(used) + " bytes of its " + std::to_string(size));
      if (b_.size() - at < used) return fail("file ends inside pool block " + std::to_string(i));
      blocks_.push_back({at, used});
      at += used;
    }
    // `at` cannot be past the end here, so a difference means surplus bytes.
    if (at != b_.size()) return fail(std::to_string(b_.size() - at) + " bytes follow the last pool block");
    // One mark for each byte of the file, indexed by the file offset at which a record starts.
    seen_.assign(b_.size(), false);
    return true;
  }

  // --- Encoded addresses ---------------------------------------------------------------
  // The file offset of a record of `size` bytes at `address`, or npos.
  std::size_t resolve(std::uint32_t address, std::uint32_t size, const char* what) {
    // For example 0x00030020 is block 3, offset 32.
    std::uint32_t block = address / kHieAddressUnit, offset = address % kHieAddressUnit;
    if (block >= blocks_.size()) {
      fail(std::string(what) + " at " + hex(address) + " names pool block " + std::to_string(block) +
           ", but the file holds " + std::to_string(blocks_.size()));
      return npos;
    }
    // The sum is taken in 64 bits so that it cannot wrap. Offsets inside the block header are
    // refused, so no record can have address 0, which leaves 0 free to end a list.
    if (offset < kHieBlockHeaderSize || std::uint64_t{offset} + size > blocks_[block].used) {
      fail(std::string(what) + " at " + hex(address) + " lies outside the used part of pool block " +
           std::to_string(block) + " (" + std::to_string(blocks_[block].used) + " bytes)");
      return npos;
    }
    return blocks_[block].start + offset;
  }
  // As resolve, for records that may be reached only once.
  std::size_t resolve_once(std::uint32_t address, std::uint32_t size, const char* what) {
    // The mark is set on the record's first byte after the range check, so a list has at most as
    // many records as the file has bytes and the loops over `next` addresses must end.
    std::size_t at = resolve(address, size, what);
    if (at == npos) return npos;
    if (seen_[at]) {
      fail(std::string(what) + " at " + hex(address) + " is reached twice (a list loops or is shared)");
      return npos;
    }
    seen_[at] = true;
    return at;
  }

  // --- The graph -----------------------------------------------------------------------
  // Edges as read, one array for all lists; a list is a range of it.
  struct RawEdge {
    // A symbol number, not an index: the symbol it names may not have been read yet.
    std::uint32_t symbol;
    std::uint8_t flag;
  };
  // Half-open range of positions in edges_. Positions stay valid while the array grows, where
  // pointers would not.
  struct RawList {
    std::uint32_t begin = 0, end = 0;
  };
  // Reads one list to its end before another is begun, which keeps its edges together. With 7
  // edges already held, a list of 3 becomes begin 7, end 10; a zero head gives an empty range.
  bool edge_list(std::uint32_t head, RawList& list) {
    list.begin = static_cast<std::uint32_t>(edges_.size());
    for (std::uint32_t e = head; e;) {
      std::size_t at = resolve_once(e, kEdgeSize, "an edge");
      if (at == npos) return false;
      edges_.push_back({u(at + kEdgeSymbol, 4), static_cast<std::uint8_t>(b_[at + kEdgeFlag])});
      e = u(at + kEdgeNext, 4);
    }
    list.end = static_cast<std::uint32_t>(edges_.size());
    return true;
  }

  // The lists of one symbol until link() turns them into indices; raw_[i] belongs to
  // h_.symbols[i].
  struct RawNode {
    RawList refs, refby;
    RawList lists[kClassLists];
    bool has_class = false;
  };
  bool node(std::uint32_t number, std::uint32_t address) {
    // The fixed part first, then the text up to its NUL inside the block.
    std::size_t at = resolve(address, kNodeText + 1, "a tree node");
    if (at == npos) return false;
    const Block& home = blocks_[address / kHieAddressUnit];
    std::size_t block_end = home.start + home.used;
    // The search runs over the whole file, so a NUL found in a later block has to be refused as
    // well.
    std::size_t nul = b_.find('\0', at + kNodeText);
    if (nul == std::string_view::npos || nul >= block_end)
      return fail("the text of the tree node at " + hex(address) + " runs past the end of its pool block");
    Symbol s;
    s.number = number;
    s.text = std::string(b_.substr(at + kNodeText, nul - (at + kNodeText)));
    s.line = u(at + kNodeLine, 4);
    // The field is signed: 0xFFFF becomes -1. A number outside the file table is not an error; the
    // symbol merely has no known file.
    auto file = static_cast<std::int16_t>(u(at + kNodeFile, 2));
    s.file = file >= 0 && static_cast<std::size_t>(file) < h_.files.size() ? file : -1;
    s.flags = static_cast<std::uint8_t>(b_[at + kNodeFlags]);
    s.flags2 = static_cast<std::uint8_t>(b_[at + kNodeFlags2]);
    RawNode raw;
    if (!edge_list(u(at + kNodeRefs, 4), raw.refs) || !edge_list(u(at + kNodeRefBy, 4), raw.refby)) return false;
    // A zero address means that the symbol has no class record.
    if (std::uint32_t c = u(at + kNodeClass, 4)) {
      std::size_t cat = resolve_once(c, kClassSize, "a class record");
      if (cat == npos) return false;
      raw.has_class = true;
      // The list heads are consecutive 4-byte fields; link() takes them in the order members,
      // friends, bases, derived.
      for (int l = 0; l < kClassLists; ++l)
        if (!edge_list(u(cat + kClassMembers + 4 * l, 4), raw.lists[l])) return false;
    }
    // Has to come after the class record is read, since has_class can decide the kind.
    describe_symbol(s, raw.has_class);
    // The size before the push is the index the symbol is about to get.
    h_.by_number.emplace(number, static_cast<int>(h_.symbols.size()));
    h_.symbols.push_back(std::move(s));
    raw_.push_back(std::move(raw));
    return true;
  }

  bool graph() {
    // This walk, slot by slot and along each chain of bucket blocks, sets the order of h_.symbols,
    // and so the order in which find() and top_level() give their results.
    for (std::uint32_t head : heads_)
      for (std::uint32_t bucket = head; bucket;) {
        std::size_t at = resolve_once(bucket, kBucketPairs + kPairSize * bucket_size_, "a bucket block");
        if (at == npos) return false;
        for (std::uint32_t i = 0; i < bucket_size_; ++i) {
          std::size_t pair = at + kBucketPairs + kPairSize * i;
          std::uint32_t number = u(pair + kPairNumber, 4), address = u(pair + kPairNode, 4);
          // A free pair, or a number seen before, adds nothing.
          if (number == 0 || h_.by_number.count(number)) continue;
          if (!node(number, address)) return false;
        }
        bucket = u(at + kBucketNext, 4);
      }
    // Only now are all numbers known, so an edge may name a symbol that was read after it.
    link();
    // Number 0 means that the file names no root, and h_.root stays -1.
    if (h_.root_number) {
      auto it = h_.by_number.find(h_.root_number);
      if (it == h_.by_number.end())
        return fail("the root symbol " + std::to_string(h_.root_number) + " is not in the hash table");
      h_.root = it->second;
    }
    return true;
  }

  // Edges name symbols by number; a number not in the table is dropped.
  template <typename Add>
  void resolve_edges(const RawList& list, Add add) {
    for (std::uint32_t i = list.begin; i < list.end; ++i)
      if (auto it = h_.by_number.find(edges_[i].symbol); it != h_.by_number.end()) add(it->second, edges_[i].flag);
  }
  // Keeps the index alone; the edge flag is of use only in class lists, which take the overload
  // below.
  void resolve_edges(const RawList& list, std::vector<int>& out) {
    out.reserve(list.end - list.begin);
    resolve_edges(list, [&](int s, std::uint8_t) { out.push_back(s); });
  }
  void resolve_edges(const RawList& list, std::vector<ClassEdge>& out) {
    resolve_edges(list, [&](int s, std::uint8_t flag) { out.push_back({s, flag}); });
  }
  void link() {
    for (std::size_t i = 0; i < raw_.size(); ++i) {
      Symbol& s = h_.symbols[i];
      resolve_edges(raw_[i].refs, s.refs);
      resolve_edges(raw_[i].refby, s.refby);
      if (!raw_[i].has_class) continue;
      ClassInfo c;
      resolve_edges(raw_[i].lists[0], c.members);
      resolve_edges(raw_[i].lists[1], c.friends);
      resolve_edges(raw_[i].lists[2], c.bases);
      resolve_edges(raw_[i].lists[3], c.derived);
      // Taken before the push, so it is the index the class record will have.
      s.class_info = static_cast<int>(h_.classes.size());
      h_.classes.push_back(std::move(c));
    }
    raw_.clear();
    edges_.clear();
  }

  static constexpr std::size_t npos = std::string_view::npos;
  // A view only: the caller's bytes must outlive the reader.
  std::string_view b_;
  Hierarchy& h_;
  std::size_t pos_ = 0;
  std::string error_;
  std::uint32_t block_count_ = 0, last_used_ = 0, slot_count_ = 0, bucket_size_ = 0;
  std::vector<std::uint32_t> heads_;
  std::vector<Block> blocks_;
  std::vector<bool> seen_;
  std::vector<RawNode> raw_;
  std::vector<RawEdge> edges_;
};

}  // namespace

// The reader appends to `out`, so it must start empty; it is emptied again on failure so that no
// half-read graph is left behind.
bool read_hie(std::string_view bytes, Hierarchy& out, std::string& error) {
  out = Hierarchy{};
  Reader r(bytes, out);
  if (r.run(error)) return true;
  out = Hierarchy{};
  return false;
}

// When the file cannot be opened or read, `out` keeps what it held; when its content is refused,
// read_hie has emptied it.
bool read_hie_file(const std::string& name, Hierarchy& out, std::string& error) {
  std::FILE* f = plat::open_file(name, plat::OpenMode::ReadBinary);
  if (!f) {
    error = "cannot open: " + plat::last_error_text();
    return false;
  }
  std::string bytes;
  char buf[1 << 16];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) bytes.append(buf, n);
  bool read_error = std::ferror(f) != 0;
  std::fclose(f);
  if (read_error) {
    error = "cannot read: " + plat::last_error_text();
    return false;
  }
  if (read_hie(bytes, out, error)) return true;
  // The test depends on the wording of the signature message in heading(): a file of another kind
  // is not called damaged. Change the two together.
  if (error.rfind("not a .hie file", 0) != 0) error = "damaged .hie file: " + error;
  return false;
}

}  // namespace arbro

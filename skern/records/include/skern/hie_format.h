// The layout of the .hie file, as skern2 writes it and arbro reads it:
//
//   FF B7, u16 type data, u16 file count, per file its name and description
//   (each a line) and u32 flags; the date line; the error lines and an
//   empty line; u32 root symbol number; u16 block count, u16 bytes used of
//   the last block (its header included), u32 hash slots, u32 bucket size;
//   (u32 slot, u32 first bucket) pairs up to the slot kHieSlotListEnd and
//   u32 the last bucket; then the pool blocks, each a 16-byte header (u32
//   next block, u32 size, u32 free bytes, u32 next free address) and its
//   records as they stand.
//
// All integers little-endian (le_bytes.h). A link is an encoded address:
// block index * kHieAddressUnit + offset in the block (header included).
#pragma once

#include <cstddef>
#include <cstdint>

namespace skern::hie {

constexpr unsigned char kHieSignature[2] = {0xFF, 0xB7};
constexpr std::uint32_t kHieSlotListEnd = 0xFFFFFFFFu;
constexpr std::uint32_t kHieAddressUnit = 65536;  // offsets have 16 bits
constexpr std::uint32_t kHieBlockHeaderSize = 16;
constexpr std::uint32_t kHieBlockSizeField = 4;    // u32 size in the block header

// Bucket block: u32 next block, then pairs of u32 symbol number, u32 node.
constexpr std::size_t kBucketNext = 0;
constexpr std::size_t kBucketPairs = 4;
constexpr std::size_t kPairSize = 8;
constexpr std::size_t kPairNumber = 0;
constexpr std::size_t kPairNode = 4;

// Tree node.
constexpr std::size_t kNodeRefBy = 0;       // u32 referenced-by list
constexpr std::size_t kNodeRefs = 4;        // u32 references list
constexpr std::size_t kNodeClass = 8;       // u32 class record (0 none)
constexpr std::size_t kNodeSpareWord = 12;  // i32, -2 at creation
constexpr std::size_t kNodeLine = 20;       // u32 line of the first location
constexpr std::size_t kNodeFile = 24;       // i16 file of the first location (-1 none)
constexpr std::size_t kNodeSpareFile1 = 26; // i16, -1 at creation
constexpr std::size_t kNodeSpareFile2 = 28; // i16, -1 at creation
constexpr std::size_t kNodeFlags = 30;
constexpr std::size_t kNodeFlags2 = 31;
constexpr std::size_t kNodeText = 33;       // the symbol text and a NUL
constexpr std::size_t kNodeFixed = 34;      // the size without the text
constexpr std::int32_t kNodeSpareInitial = -2;

// Node flags.
constexpr std::uint8_t kNodeUnresolved = 0x01;
constexpr std::uint8_t kNodeDefined = 0x08;
constexpr std::uint8_t kNodeSkipped = 0x20;
constexpr std::uint8_t kNodeMacroOrEnum = 0x40;
constexpr std::uint8_t kNodeMacro = 0x80;
constexpr std::uint8_t kNode2Library = 0x01;
constexpr std::uint8_t kNode2Static = 0x02;

// Edge: u32 next edge, u32 symbol number, u8 flag.
constexpr std::size_t kEdgeNext = 0;
constexpr std::size_t kEdgeSymbol = 4;
constexpr std::size_t kEdgeFlag = 8;
constexpr std::size_t kEdgeSize = 9;

// Class record: four edge lists.
constexpr std::size_t kClassMembers = 0;
constexpr std::size_t kClassFriends = 4;
constexpr std::size_t kClassBases = 8;
constexpr std::size_t kClassDerived = 12;
constexpr std::size_t kClassSize = 16;
constexpr int kClassLists = 4;

// File flags of the file table.
constexpr std::uint32_t kFileNotLibrary = 0x80;
constexpr std::uint32_t kFileCpp = 0x01;

// The pseudo-node of code outside any function.
constexpr std::uint32_t kNoFunc = 0xFFFFFFFDu;

// Separators inside a node's symbol text: name, 0x02 qualifier, 0x03 type.
constexpr char kQualSep = 0x02;
constexpr char kFieldSep = 0x03;

}  // namespace skern::hie

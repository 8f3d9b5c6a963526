// The byte layouts of the hierarchy: the events of talmond1.tmp and the
// graph records that live in the data pool and go into the .hie file as
// they stand (integers little-endian, links as encoded addresses: block
// index * 65536 + offset in the block).
#pragma once

#include <cstddef>
#include <cstdint>

namespace skern2::hie {

// --- events

// Event numbers (the low five bits of the event byte).
enum Event : std::uint8_t {
  kEvEnd = 0,
  kEvFunctionDef = 1,
  kEvDeclOutside = 2,
  kEvDeclInside = 3,
  kEvUseOutside = 4,
  kEvUseInside = 5,
  kEvCall = 6,
  kEvDeclByUse = 7,
  kEvMacroInside = 8,
  kEvMacroOutside = 9,
  kEvBodyStart = 10,
  kEvBodyEnd = 11,
  kEvFriend = 12,
  kEvPublicBase = 13,
  kEvPrivateBase = 14,
  kEvProtectedBase = 15,
  kEvLastSymbolEvent = 20,  // events up to here name a symbol
  kEvFile = 21,
  kEvLibraryFile = 22,
  kEvFunctionEnd = 23,
  kEvPublic = 24,
  kEvProtected = 25,
  kEvPrivate = 26,
};
constexpr std::uint8_t kEvNumberMask = 0x1F;
constexpr std::uint8_t kEvLibraryUse = 0x20;  // the symbol has a use in a library header
constexpr std::uint8_t kEvMacroFlag = 0x40;   // a macro or an enumeration member

// Event record: u32 A, u32 B, u8 event byte, u8 text length, [u32 length], text.
constexpr std::size_t kEventHead = 10;
constexpr std::size_t kEventA = 0;
constexpr std::size_t kEventB = 4;
constexpr std::size_t kEventByte = 8;
constexpr std::size_t kEventLength = 9;
constexpr std::uint8_t kEventLongLength = 255;  // a u32 with the true length follows
constexpr std::uint32_t kEventMaxText = 4096;   // longer texts mean a damaged file

// File flags of the file events.
constexpr std::uint32_t kFileNotLibrary = 0x80;
constexpr std::uint32_t kFileCpp = 0x01;

// hie_trim bits.
constexpr std::uint16_t kTrimMacros = 1;
constexpr std::uint16_t kTrimVars = 2;

// Access flags of member and base-class edges.
enum Access : std::uint8_t {
  kAccessNone = 0,
  kAccessPublic = 8,
  kAccessProtected = 16,
  kAccessPrivate = 32,
};

// --- graph records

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

// The pseudo-node of code outside any function.
constexpr std::uint32_t kNoFunc = 0xFFFFFFFDu;

}  // namespace skern2::hie

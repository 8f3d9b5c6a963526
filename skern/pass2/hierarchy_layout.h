// The byte layouts of the hierarchy: the events of talmond1.tmp and the
// graph records that live in the data pool and go into the .hie file as
// they stand (integers little-endian, links as encoded addresses: block
// index * 65536 + offset in the block). The graph records and the file
// flags are the .hie file's own layout, shared with arbro.
#pragma once

#include <cstddef>
#include <cstdint>

#include "skern/hie_format.h"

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

// --- graph records: the layout of the .hie file (skern/hie_format.h),
// since the pool blocks are written as they stand.
using namespace skern::hie;

}  // namespace skern2::hie

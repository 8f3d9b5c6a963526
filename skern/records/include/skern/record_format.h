// The layout of one record of the usage-record file, as skern1 writes it
// and skern2 reads it (the kinds are in record_kinds.def):
//
//   offset 0  2 bytes  code word: kind (bits 0-12), S 0x2000, L 0x4000,
//                      0x8000 when a text follows
//   offset 2  2 bytes  line number, modulo 65536
//   offset 4  4 bytes  number (symbol, file, message number, access kind)
//   offset 8  n+1      the text and a NUL, only with 0x8000
//
// All integers little-endian (le_bytes.h). The file starts with the two
// bytes 0xC0 0xFF.
#pragma once

#include <cstddef>
#include <cstdint>

namespace skern {

constexpr unsigned char kRecordFileHead[2] = {0xC0, 0xFF};

constexpr std::size_t kRecordCodeOffset = 0;
constexpr std::size_t kRecordLineOffset = 2;
constexpr std::size_t kRecordNumberOffset = 4;
constexpr std::size_t kRecordHeaderSize = 8;

// Code-word bits.
constexpr std::uint16_t kRecordKindMask = 0x1FFF;
constexpr std::uint16_t kRecordQualS = 0x2000;   // static data or function marked static or of a class
constexpr std::uint16_t kRecordQualL = 0x4000;   // automatic or function-local static; labels
constexpr std::uint16_t kRecordHasText = 0x8000;

}  // namespace skern

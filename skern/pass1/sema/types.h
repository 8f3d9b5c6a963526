// The type model of skern1: the type table of TypeRecords addressed by type
// index, the basic kinds with their sizes and attributes, Derive with its
// unique derived types, parameter lists, typedef copies and the comparison
// of two types with its difference bits.
//
// The table lives for the whole run: all modules share its types, so a
// pointer to int is one index everywhere.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "messages.h"
#include "options.h"
#include "symbols.h"

namespace skern1 {

enum class TypeKind : std::uint8_t {
  None = 0,
  SignedBool = 1, Bool = 2,
  Char = 3, UnsignedPlainChar = 4,   // plain char, signed or unsigned
  SignedChar = 5, UnsignedChar = 6,
  Wchar = 7, UnsignedWchar = 8,
  Short = 9, UnsignedShort = 10,
  Int = 11, UnsignedInt = 12,
  Long = 13, UnsignedLong = 14,
  Int64 = 15, UnsignedInt64 = 16,
  Float = 17, Double = 18, LongDouble = 19,
  Void = 20,
  Pointer = 21, BitField = 22, Array = 23, Function = 24,
  Struct = 25, Union = 26, Enum = 27,
  Qual = 28, Reference = 29, PtrToMem = 30, MembFunc = 31,
  TList = 32, Qual1 = 33, QTail = 34, MemberT = 35, TePar = 36, Namespace = 37,
};
constexpr int kLastBasicKind = 20;
constexpr int kLastKind = 37;

// Attribute bits of the basic kinds.
enum : std::uint8_t {
  kAttrSigned = 0x01,     // the unsigned partner is kind + 1
  kAttrUnsigned = 0x02,
  kAttrShortForm = 0x04,  // a short form two kinds lower
  kAttrLongForm = 0x08,   // a long form
};

// The printed name of a kind (basic and internal names), or "unknown type".
std::string_view type_kind_name(int kind);
std::uint8_t kind_attributes(int kind);
inline bool is_integral_kind(int k) { return k >= 1 && k <= 16; }
inline bool is_floating_kind(int k) { return k >= 17 && k <= 19; }
inline bool is_arithmetic_kind(int k) { return k >= 1 && k <= 19; }

// Qualifier word bits.
enum : std::uint32_t {
  kQualVolatile = 0x01,
  kQualConst = 0x02,
  kQualPascal = 0x04,
  kQualFortran = 0x08,
  kQualCdecl = 0x10,
  kQualNear = 0x20,
  kQualFar = 0x40,
  kQualHuge = 0x80,
  kQualFastcall = 0x100,
  kQualInterrupt = 0x200,
  kQualTypedefCopy = 0x400,   // the distinct copy made for a typedef name
  kQualExport = 0x1000,
  kQualLoadds = 0x2000,
  kQualStdcall = 0x4000,
  kQualGroup = 0x3,           // const, volatile
  kQualMemoryGroup = 0x73FC,  // memory model and calling convention
  kQualMemoryModel = 0xE0,    // near, far, huge
};

// Completion bits of a struct, union or enum (extra).
enum : std::int32_t { kTagComplete = 1 };

struct TypeRecord {
  TypeKind kind;
  std::uint8_t align;
  std::uint32_t size;          // bytes; bits for a bit field
  std::int32_t base;           // pointee, element, return, qualified type; member scope slot
  std::uint32_t qual;
  std::int32_t first_derived;
  std::int32_t next_derived;
  std::int32_t extra;          // dimension, parameter list, completion bits, class
  const char* name;            // the typedef name of a typedef copy
};

// One parameter list of a function type.
struct ParamList {
  std::int32_t first = 0;      // index into the parameter type array
  std::int32_t count = 0;
  bool varargs = false;        // "..." after the last parameter
  bool prototype = false;      // false: an old-style declaration, nothing known
};

// Difference bits of the type comparison.
enum : std::uint32_t {
  kDiffBasic = 0x1,
  kDiffSize = 0x2,
  kDiffIncomplete = 0x4,
  kDiffQualification = 0x38,
  kDiffOrigin = 0x40,
  kDiffSigned = 0x1000,
  kDiffNominal = 0x2000,
  kDiffPtrsIncompatible = 0x4000,
  kDiffPrecision = 0x10000,
  kDiffVoid = 0x20008000,
  kDiffArgCount = 0x20000,
  kDiffPtrsVoid = 0x40040000,
  kDiffPromotion = 0x80000,
  kDiffEllipsis = 0x100000,
  kDiffIntEnum = 0x400000,
  kDiffEnumEnum = 0x800000,
};
// The names of the difference bits joined by ",", with "ptrs to " in front
// when the difference was found below a pointer.
std::string difference_text(std::uint32_t bits, bool below_pointer);

class TypeTable {
 public:
  TypeTable(Pass1Settings& settings, MessageLayer& messages);
  TypeTable(const TypeTable&) = delete;
  TypeTable& operator=(const TypeTable&) = delete;

  // Makes the basic types from the size settings (once, when the first
  // module starts: the sizes are fixed from then on).
  void start(const SymbolTable& symbols);
  bool started() const { return started_; }

  const TypeRecord* at(std::int32_t index) const {
    return index > 0 ? table_.get<TypeRecord>(index) : nullptr;
  }
  TypeKind kind(std::int32_t index) const {
    const TypeRecord* t = at(index);
    return t ? t->kind : TypeKind::None;
  }
  // The type index of a basic kind.
  std::int32_t basic(TypeKind k) const { return basic_[static_cast<int>(k)]; }
  std::int32_t plain_char() const { return basic(plain_char_kind_); }
  TypeKind plain_char_kind() const { return plain_char_kind_; }
  std::int32_t size_type() const;    // size_t
  std::int32_t ptrdiff_type() const; // ptrdiff_t

  // Derive: the existing identical type or a new one.
  std::int32_t pointer_to(std::int32_t base, std::uint32_t qual = 0);
  std::int32_t array_of(std::int32_t element, std::uint32_t dimension);
  std::int32_t function_of(std::int32_t ret, std::int32_t params);
  std::int32_t bit_field(std::int32_t base, std::uint32_t width);
  // C++: a reference to `base`; a pointer to a member of type `member` of
  // the class type `cls`.
  std::int32_t reference_to(std::int32_t base);
  std::int32_t member_pointer(std::int32_t member, std::int32_t cls);
  // Re-qualifies: adds the bits (replacing them with `replace`).
  std::int32_t qualified(std::int32_t base, std::uint32_t qual, bool replace = false);
  // The copy of `base` that prints as the typedef name; equal names over an
  // equal type share one copy across modules.
  std::int32_t typedef_copy(std::int32_t base, const char* permanent_name);
  // A new struct, union or enum type whose members live in the class-table
  // scope `scope_slot`.
  std::int32_t new_aggregate(TypeKind kind, std::int32_t scope_slot);
  void complete_aggregate(std::int32_t type, std::uint32_t size, std::uint8_t align);

  // Parameter lists, interned: equal lists have equal indices.
  std::int32_t param_list(const std::int32_t* types, int count, bool varargs, bool prototype);
  const ParamList& params(std::int32_t index) const { return lists_[static_cast<std::size_t>(index)]; }
  std::int32_t param_type(const ParamList& l, int i) const {
    return param_types_[static_cast<std::size_t>(l.first + i)];
  }

  // --- reading types
  // Follows typedef copies and qualifier wrappers to the type that says
  // what it is (the kind that matters for typing).
  std::int32_t strip(std::int32_t index) const;
  TypeKind skind(std::int32_t index) const { return kind(strip(index)); }
  std::uint32_t qualifiers(std::int32_t index) const;
  std::uint32_t size_of(std::int32_t index) const;
  std::uint8_t align_of(std::int32_t index) const;
  // Pointee, element or return type; 0 when none.
  std::int32_t target(std::int32_t index) const;
  // The member scope of a struct, union or enum type.
  int member_scope_slot(std::int32_t index) const;
  bool is_complete(std::int32_t index) const;
  bool is_scalar(std::int32_t index) const;

  // Compares two types: the difference bits (0 = compatible and equal in
  // every respect that matters); `below_pointer` tells the caller that the
  // difference was found under a pointer.
  std::uint32_t compare(std::int32_t a, std::int32_t b, bool* below_pointer = nullptr) const;
  // The same with the qualifiers of the two types themselves left aside
  // (those of what they point to still count): what a pointer conversion
  // compares between the two pointed-to types.
  std::uint32_t compare_unqualified(std::int32_t a, std::int32_t b) const;
  // The composite of two compatible types: a known array size and a
  // prototype win.
  std::int32_t composite(std::int32_t old_type, std::int32_t new_type);

  int records() const { return table_.highest(); }
  const SymbolTable* symbols() const { return symbols_; }

 private:
  std::int32_t make(TypeKind kind, std::uint32_t size, std::uint8_t align, std::int32_t base,
                    std::uint32_t qual, std::int32_t extra);
  std::int32_t derive(TypeKind kind, std::int32_t base, std::uint32_t size, std::uint8_t align,
                      std::uint32_t qual, std::int32_t extra);
  std::uint32_t compare_at(std::int32_t a, std::int32_t b, int depth, bool* below,
                           bool top_qualifiers = true) const;

  struct DeriveKey {
    std::uint64_t a, b;
    bool operator==(const DeriveKey&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const DeriveKey& k) const {
      return static_cast<std::size_t>(k.a * 0x9E3779B97F4A7C15ull ^ (k.b + (k.a >> 17)));
    }
  };

  Pass1Settings& settings_;
  MessageLayer& messages_;
  const SymbolTable* symbols_ = nullptr;
  RecordPool pool_;
  IdTable table_;
  bool started_ = false;
  std::int32_t basic_[kLastBasicKind + 1] = {};
  TypeKind plain_char_kind_ = TypeKind::Char;
  std::unordered_map<DeriveKey, std::int32_t, KeyHash> derived_;
  std::unordered_map<std::string, std::int32_t> typedef_copies_;
  std::vector<ParamList> lists_;
  std::vector<std::int32_t> param_types_;
  std::unordered_map<std::uint64_t, std::vector<std::int32_t>> list_index_;
};

}  // namespace skern1

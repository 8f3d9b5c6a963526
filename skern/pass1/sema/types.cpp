// The type table: basic kinds and their sizes, Derive with unique derived
// types, interned parameter lists, typedef copies, and type comparison.
#include "types.h"

#include <algorithm>

namespace skern1 {

namespace {

// Rows are found by the numeric TypeKind value, so their order must follow the enum; Size::Count
// marks a kind without a size setting.
struct KindInfo {
  const char* name;
  std::uint8_t attributes;
  Size size;        // the size setting of a basic kind
};

// Kinds 0..37: the printed name, the attributes and the size setting.
constexpr KindInfo kKinds[] = {
    {"unknown type", 0, Size::Count},
    {"signed bool", kAttrSigned, Size::bo},
    {"bool", kAttrUnsigned, Size::bo},
    {"char", kAttrSigned, Size::c},
    {"char", kAttrUnsigned, Size::c},
    {"signed char", kAttrSigned, Size::c},
    {"unsigned char", kAttrUnsigned, Size::c},
    {"wchar_t", kAttrSigned, Size::w},
    {"wchar_t", kAttrUnsigned, Size::w},
    {"short", kAttrSigned, Size::s},
    {"unsigned short", kAttrUnsigned, Size::s},
    {"int", kAttrSigned | kAttrShortForm | kAttrLongForm, Size::i},
    {"unsigned int", kAttrUnsigned | kAttrShortForm | kAttrLongForm, Size::i},
    {"long", kAttrSigned | kAttrLongForm, Size::l},
    {"unsigned long", kAttrUnsigned | kAttrLongForm, Size::l},
    {"__int64", kAttrSigned, Size::ll},
    {"unsigned __int64", kAttrUnsigned, Size::ll},
    {"float", 0, Size::f},
    {"double", kAttrLongForm, Size::d},
    {"long double", 0, Size::ld},
    {"void", 0, Size::Count},
    {"pointer", 0, Size::Count},
    {"bit field", 0, Size::Count},
    {"array", 0, Size::Count},
    {"function", 0, Size::Count},
    {"struct", 0, Size::Count},
    {"union", 0, Size::Count},
    {"enum", 0, Size::Count},
    {"QUAL", 0, Size::Count},
    {"reference", 0, Size::Count},
    {"ptr-to-mem", 0, Size::Count},
    {"memb-func", 0, Size::Count},
    {"TLIST", 0, Size::Count},
    {"QUAL1", 0, Size::Count},
    {"QTAIL", 0, Size::Count},
    {"MEMBER", 0, Size::Count},
    {"TEPAR", 0, Size::Count},
    {"namespace", 0, Size::Count},
};
// Checks the number of rows only, not their order; a new kind needs its row at the matching
// position.
static_assert(sizeof kKinds / sizeof kKinds[0] == kLastKind + 1, "one row per type kind");

struct DiffName {
  std::uint32_t bits;
  const char* name;
};
constexpr DiffName kDiffNames[] = {
    {0x1, "basic"}, {0x2, "size"}, {0x4, "incomplete"}, {0x38, "qualification"},
    {0x40, "origin"}, {0x2000, "nominal"}, {0x1000, "signed/unsigned"},
    {0x4000, "ptrs to incompatible types"}, {0x10000, "precision"},
    {0x20008000, "void/nonvoid"}, {0x20000, "arg. count"}, {0x40040000, "ptrs to void/nonvoid"},
    {0x80000, "promotion"}, {0x100000, "ellipsis"}, {0x200800, "strong"},
    {0x400000, "int/enum"}, {0x800000, "enum/enum"}, {0x3000000, "reference"},
    {0x10000000, "private derivation"}, {0x4000000, "lhs is derived"},
    {0x8000000, "rhs is derived"},
};

constexpr int kCompareDepth = 40;  // deeper types compare as equal

}  // namespace

std::string_view type_kind_name(int kind) {
  return kind >= 0 && kind <= kLastKind ? kKinds[kind].name : "unknown type";
}

std::uint8_t kind_attributes(int kind) {
  return kind > 0 && kind <= kLastBasicKind ? kKinds[kind].attributes : 0;
}

// Names come out in table order, not bit order. 0x1008 below a pointer gives "ptrs to
// qualification,ptrs to signed/unsigned"; the two rows left out of the prefix already begin with
// "ptrs to".
std::string difference_text(std::uint32_t bits, bool below_pointer) {
  std::string out;
  for (const DiffName& d : kDiffNames) {
    if (!(bits & d.bits)) continue;
    bits &= ~d.bits;
    if (!out.empty()) out.push_back(',');
    if (below_pointer && d.bits != 0x4000 && d.bits != 0x40040000) out.append("ptrs to ");
    out.append(d.name);
  }
  return out;
}

TypeTable::TypeTable(Pass1Settings& settings, MessageLayer& messages)
    : settings_(settings), messages_(messages), pool_(sizeof(TypeRecord), &messages) {
  table_.create(1024, &pool_, &messages);
  // Function types with list 0 have count 0 and no prototype, so params(0) is a valid lookup and
  // nothing is known of their parameters.
  lists_.push_back({});  // list 0: none
}

// Each call takes over the symbol table it is given, but the basic types are made once, so later
// changes to the size settings no longer reach them.
void TypeTable::start(const SymbolTable& symbols) {
  symbols_ = &symbols;
  if (started_) return;
  started_ = true;
  plain_char_kind_ = settings_.on(Flag::fcu) ? TypeKind::UnsignedPlainChar : TypeKind::Char;
  for (int k = 1; k <= kLastBasicKind; ++k) {
    Size s = kKinds[k].size;
    std::uint32_t size = s == Size::Count ? 0 : static_cast<std::uint32_t>(settings_.size(s));
    basic_[k] = make(static_cast<TypeKind>(k), size, static_cast<std::uint8_t>(std::min(size, 16u)),
                     0, 0, 0);
  }
}

// Adds a record without looking for an equal one; that search is the work of derive() and
// typedef_copy(). If the slot has no record the result is 0, which at() reads as no type.
std::int32_t TypeTable::make(TypeKind kind, std::uint32_t size, std::uint8_t align,
                             std::int32_t base, std::uint32_t qual, std::int32_t extra) {
  int slot = table_.allocate();
  TypeRecord* t = table_.get<TypeRecord>(slot);
  if (!t) return 0;
  t->kind = kind;
  t->size = size;
  t->align = align;
  t->base = base;
  t->qual = qual;
  t->extra = extra;
  // The base type's derived list keeps the types made from it.
  if (TypeRecord* b = kind < TypeKind::Struct || kind == TypeKind::Qual ? table_.get<TypeRecord>(base) : nullptr;
      b && kind > TypeKind::Void) {
    // Only pointers, bit fields, arrays, functions and QUAL wrappers get here. A tag type must
    // not: its `base` is a scope slot, and reading it as a type index would link the tag to an
    // unrelated type. The newest type goes to the front.
    t->next_derived = b->first_derived;
    b->first_derived = slot;
  }
  return slot;
}

std::int32_t TypeTable::derive(TypeKind kind, std::int32_t base, std::uint32_t size,
                               std::uint8_t align, std::uint32_t qual, std::int32_t extra) {
  // A qualified type takes its size from its base, which may be completed
  // later: the size is no part of its identity.
  std::uint64_t key_size = kind == TypeKind::Qual ? 0 : size;
  // The kind takes the top byte of the first word, with qual and base below it; the second holds
  // size and extra. The alignment is not part of the key, so a type found again keeps the one it
  // was made with.
  DeriveKey key{(static_cast<std::uint64_t>(kind) << 56) ^ (static_cast<std::uint64_t>(qual) << 24) ^
                    static_cast<std::uint32_t>(base),
                (key_size << 32) | static_cast<std::uint32_t>(extra)};
  auto it = derived_.find(key);
  if (it != derived_.end()) return it->second;
  std::int32_t t = make(kind, size, align, base, qual, extra);
  derived_.emplace(key, t);
  return t;
}

// Looks through typedefs to see whether the target is a function. Far and huge select pFP or pFD;
// near or no memory-model bit selects pNP or pND.
std::int32_t TypeTable::pointer_to(std::int32_t base, std::uint32_t qual) {
  bool function = skind(base) == TypeKind::Function;
  Size s = qual & (kQualFar | kQualHuge) ? (function ? Size::pFP : Size::pFD)
                                         : (function ? Size::pNP : Size::pND);
  auto size = static_cast<std::uint32_t>(settings_.size(s));
  return derive(TypeKind::Pointer, base, size, static_cast<std::uint8_t>(std::min(size, 16u)),
                qual, 0);
}

std::int32_t TypeTable::array_of(std::int32_t element, std::uint32_t dimension) {
  if (dimension == 0 && skind(element) == TypeKind::Array && target(strip(element)) &&
      at(strip(element))->extra == 0)
    messages_.issue(Msg::VacuousArrayElement);
  std::uint32_t size = size_of(element) * dimension;
  return derive(TypeKind::Array, element, size, align_of(element), 0,
                static_cast<std::int32_t>(dimension));
}

std::int32_t TypeTable::function_of(std::int32_t ret, std::int32_t params) {
  return derive(TypeKind::Function, ret, 0, 0, 0, params);
}

std::int32_t TypeTable::reference_to(std::int32_t base) {
  auto size = static_cast<std::uint32_t>(settings_.size(Size::pND));
  return derive(TypeKind::Reference, base, size, static_cast<std::uint8_t>(std::min(size, 16u)), 0, 0);
}

// The class goes into `extra` and so into the key, which keeps pointers to int members of two
// classes apart; type_text() reads it there for the "S::*" part.
std::int32_t TypeTable::member_pointer(std::int32_t member, std::int32_t cls) {
  auto size = static_cast<std::uint32_t>(settings_.size(Size::mpD));
  return derive(TypeKind::PtrToMem, member, size, static_cast<std::uint8_t>(std::min(size, 16u)), 0,
                cls);
}

std::int32_t TypeTable::bit_field(std::int32_t base, std::uint32_t width) {
  return derive(TypeKind::BitField, base, width, align_of(base), 0, 0);
}

std::int32_t TypeTable::qualified(std::int32_t base, std::uint32_t qual, bool replace) {
  const TypeRecord* b = at(base);
  if (!b) return base;
  std::uint32_t now = replace ? qual : (b->qual | qual);
  if (now == b->qual) return base;
  // A qualified basic or aggregate type is a QUAL wrapper; a qualified
  // derived type is the same derivation with the new word.
  if (b->kind == TypeKind::Pointer)
    return derive(TypeKind::Pointer, b->base, b->size, b->align, now, b->extra);
  // Goes back to the wrapped type so that wrappers do not stack: adding volatile to const int
  // makes one wrapper with 0x3 over int, and replacing const by 0 ends at plain int.
  if (b->kind == TypeKind::Qual && !(b->qual & kQualTypedefCopy))
    return qualified(b->base, now, true);
  // A typedef copy keeps its name under the new qualifiers.
  if (b->qual & kQualTypedefCopy) now = (replace ? qual : qual | (b->qual & ~kQualTypedefCopy));
  return derive(TypeKind::Qual, base, b->size, b->align, now & ~kQualTypedefCopy, 0);
}

std::int32_t TypeTable::typedef_copy(std::int32_t base, const char* permanent_name) {
  std::string key(permanent_name);
  // The zero byte keeps name and number apart; without it "T1" over type 2 and "T" over type 12
  // would share the key "T12".
  key.push_back('\0');
  key.append(std::to_string(base));
  auto it = typedef_copies_.find(key);
  if (it != typedef_copies_.end()) return it->second;
  const TypeRecord* b = at(base);
  // Made directly and not through derive(), whose key has no name: two typedef names over one base
  // would otherwise fall together. A pointer keeps its qualifiers in its own record, where
  // qualifiers() still finds them.
  std::int32_t t = make(TypeKind::Qual, b ? b->size : 0, b ? b->align : 0, base,
                        (b && b->kind != TypeKind::Pointer ? b->qual : 0) | kQualTypedefCopy, 0);
  // Stores the pointer and not the characters, so the name must live as long as the record.
  if (TypeRecord* r = table_.get<TypeRecord>(t)) r->name = permanent_name;
  typedef_copies_.emplace(std::move(key), t);
  return t;
}

// Each call makes a distinct type, whatever its members. An enum is complete at once with the size
// of int; a struct or union starts with size 0 and alignment 1 until complete_aggregate().
std::int32_t TypeTable::new_aggregate(TypeKind kind, std::int32_t scope_slot) {
  return make(kind, kind == TypeKind::Enum ? static_cast<std::uint32_t>(settings_.size(Size::i)) : 0,
              kind == TypeKind::Enum ? static_cast<std::uint8_t>(settings_.size(Size::i)) : 1,
              scope_slot, 0, kind == TypeKind::Enum ? kTagComplete : 0);
}

// Changes the record in place, so the type index and pointers made to it while it was incomplete
// stay valid.
void TypeTable::complete_aggregate(std::int32_t type, std::uint32_t size, std::uint8_t align) {
  TypeRecord* t = table_.get<TypeRecord>(type);
  if (!t) return;
  t->size = size;
  t->align = align;
  t->extra |= kTagComplete;
}

std::int32_t TypeTable::param_list(const std::int32_t* types, int count, bool varargs,
                                   bool prototype) {
  std::uint64_t h = static_cast<std::uint64_t>(count) * 31 + (varargs ? 7 : 0) + (prototype ? 3 : 0);
  for (int i = 0; i < count; ++i) h = h * 1000003u + static_cast<std::uint32_t>(types[i]);
  // The hash only picks a bucket; the comparison below decides, since different lists can share a
  // hash.
  std::vector<std::int32_t>& bucket = list_index_[h];
  for (std::int32_t idx : bucket) {
    const ParamList& l = lists_[static_cast<std::size_t>(idx)];
    if (l.count != count || l.varargs != varargs || l.prototype != prototype) continue;
    if (std::equal(types, types + count, param_types_.begin() + l.first)) return idx;
  }
  ParamList l;
  l.first = static_cast<std::int32_t>(param_types_.size());
  l.count = count;
  l.varargs = varargs;
  l.prototype = prototype;
  param_types_.insert(param_types_.end(), types, types + count);
  // Adding may move the vector's storage, so a reference from params() must not be held across a
  // call to this method.
  lists_.push_back(l);
  auto idx = static_cast<std::int32_t>(lists_.size() - 1);
  bucket.push_back(idx);
  return idx;
}

std::int32_t TypeTable::size_type() const {
  bool is_long = settings_.on(Flag::fzl);
  bool is_unsigned = settings_.on(Flag::fzu);
  TypeKind k = is_long ? TypeKind::Long : TypeKind::Int;
  // Relies on the unsigned partner being one kind higher: Int 11 gives UnsignedInt 12, Long 13
  // gives UnsignedLong 14.
  return basic(static_cast<TypeKind>(static_cast<int>(k) + (is_unsigned ? 1 : 0)));
}

std::int32_t TypeTable::ptrdiff_type() const {
  return basic(settings_.on(Flag::fdl) ? TypeKind::Long : TypeKind::Int);
}

std::int32_t TypeTable::strip(std::int32_t index) const {
  // The bound ends the walk even if the wrappers formed a ring. An index without a record comes
  // back unchanged.
  for (int guard = 0; guard < 64; ++guard) {
    const TypeRecord* t = at(index);
    if (!t || (t->kind != TypeKind::Qual && t->kind != TypeKind::Qual1)) return index;
    index = t->base;
  }
  return index;
}

std::uint32_t TypeTable::qualifiers(std::int32_t index) const {
  std::uint32_t q = 0;
  for (int guard = 0; guard < 64; ++guard) {
    const TypeRecord* t = at(index);
    if (!t) break;
    // Adds the bits of the wrappers and of the first type beneath them, then stops: for a pointer
    // to const int the const belongs to the target and is not counted.
    q |= t->qual;
    if (t->kind != TypeKind::Qual && t->kind != TypeKind::Qual1) break;
    index = t->base;
  }
  return q & ~kQualTypedefCopy;
}

std::uint32_t TypeTable::size_of(std::int32_t index) const {
  // Reads the stripped type and not the wrapper, whose size was copied when it was made; a struct
  // completed later shows its final size.
  const TypeRecord* t = at(strip(index));
  return t ? t->size : 0;
}

std::uint8_t TypeTable::align_of(std::int32_t index) const {
  const TypeRecord* t = at(strip(index));
  return t ? t->align : 1;
}

// A tag type gives 0 because its `base` is a scope slot; a pointer to member gives 0 as well.
std::int32_t TypeTable::target(std::int32_t index) const {
  const TypeRecord* t = at(strip(index));
  if (!t) return 0;
  switch (t->kind) {
    case TypeKind::Pointer: case TypeKind::Array: case TypeKind::Function:
    case TypeKind::Reference: case TypeKind::BitField:
      return t->base;
    default:
      return 0;
  }
}

int TypeTable::member_scope_slot(std::int32_t index) const {
  const TypeRecord* t = at(strip(index));
  if (!t) return 0;
  if (t->kind == TypeKind::Reference) return member_scope_slot(t->base);
  return t->kind == TypeKind::Struct || t->kind == TypeKind::Union || t->kind == TypeKind::Enum ||
                 t->kind == TypeKind::Namespace
             ? t->base : 0;
}

bool TypeTable::is_complete(std::int32_t index) const {
  const TypeRecord* t = at(strip(index));
  if (!t) return false;
  switch (t->kind) {
    case TypeKind::Struct: case TypeKind::Union: case TypeKind::Enum:
      return t->extra & kTagComplete;
    case TypeKind::Void: return false;
    case TypeKind::Array: return t->extra != 0;
    default: return true;
  }
}

bool TypeTable::is_scalar(std::int32_t index) const {
  TypeKind k = skind(index);
  return is_arithmetic_kind(static_cast<int>(k)) || k == TypeKind::Pointer || k == TypeKind::Enum;
}

std::uint32_t TypeTable::compare(std::int32_t a, std::int32_t b, bool* below_pointer) const {
  bool below = false;
  std::uint32_t d = compare_at(a, b, 0, &below);
  if (below_pointer) *below_pointer = below;
  return d;
}

// Only the outermost qualifiers are dropped: const int against int gives 0, but a pointer to const
// int against a pointer to int still gives 0x08.
std::uint32_t TypeTable::compare_unqualified(std::int32_t a, std::int32_t b) const {
  bool below = false;
  return compare_at(a, b, 0, &below, false);
}

std::uint32_t TypeTable::compare_at(std::int32_t a, std::int32_t b, int depth, bool* below,
                                    bool top_qualifiers) const {
  if (a == b || depth > kCompareDepth) return 0;
  std::uint32_t qa = qualifiers(a) & kQualGroup, qb = qualifiers(b) & kQualGroup;
  if (!top_qualifiers) qa = qb = 0;
  std::int32_t sa = strip(a), sb = strip(b);
  const TypeRecord* ta = at(sa);
  const TypeRecord* tb = at(sb);
  std::uint32_t diff = qa != qb ? 0x08u : 0u;
  // The types differ at most in wrappers here, as with const int and int, so the qualifier bit is
  // the whole answer.
  if (sa == sb) return diff;
  if (!ta || !tb) return diff;
  int ka = static_cast<int>(ta->kind), kb = static_cast<int>(tb->kind);
  if (ka != kb) {
    if ((ka == 27 && is_integral_kind(kb)) || (kb == 27 && is_integral_kind(ka)))
      return diff | kDiffIntEnum;
    if (ka == 20 || kb == 20) return diff | kDiffVoid;
    // Signed and unsigned partners fall in one pair: Int 11 and UnsignedInt 12 both give 5, while
    // Char 3 gives 1 and SignedChar 5 gives 2, a basic difference.
    if (is_integral_kind(ka) && is_integral_kind(kb) && ((ka - 1) >> 1) == ((kb - 1) >> 1))
      return diff | kDiffSigned;
    return diff | kDiffBasic;
  }
  switch (ta->kind) {
    case TypeKind::Pointer: {
      std::uint32_t d = compare_at(ta->base, tb->base, depth + 1, below);
      // Set only when the targets differ; a const on the pointer itself leaves it alone.
      if (d) *below = true;
      return diff | d;
    }
    case TypeKind::Array: {
      std::uint32_t d = compare_at(ta->base, tb->base, depth + 1, below);
      // An unknown dimension fits any other, so int[] against int[5] gives no size difference.
      if (ta->extra && tb->extra && ta->extra != tb->extra) d |= kDiffSize;
      return diff | d;
    }
    case TypeKind::Function: {
      std::uint32_t d = compare_at(ta->base, tb->base, depth + 1, below);
      const ParamList& la = params(ta->extra);
      const ParamList& lb = params(tb->extra);
      // An old-style declaration says nothing of its parameters, so lists are compared only
      // between two prototypes; with unequal counts the types are not compared pair by pair.
      if (la.prototype && lb.prototype) {
        if (la.count != lb.count) d |= kDiffArgCount;
        else
          for (int i = 0; i < la.count; ++i)
            d |= compare_at(param_type(la, i), param_type(lb, i), depth + 1, below);
        if (la.varargs != lb.varargs) d |= kDiffEllipsis;
      }
      return diff | d;
    }
    case TypeKind::Struct: case TypeKind::Union: case TypeKind::Enum: {
      // Two records of one tag (a definition read again by another module)
      // are the same type.
      const Scope* ma = symbols_ ? symbols_->class_scope(ta->base) : nullptr;
      const Scope* mb = symbols_ ? symbols_->class_scope(tb->base) : nullptr;
      // The names are compared by text. Unnamed tags never match here, so two records of them
      // count as different.
      if (ma && mb && ma->self.name && mb->self.name && std::string_view(ma->self.name) == mb->self.name)
        return diff;
      return diff | (ta->kind == TypeKind::Enum ? kDiffEnumEnum : kDiffBasic);
    }
    case TypeKind::BitField:
      return diff | (ta->size != tb->size ? kDiffSize : 0u) |
             compare_at(ta->base, tb->base, depth + 1, below);
    default:
      return diff;
  }
}

std::int32_t TypeTable::composite(std::int32_t old_type, std::int32_t new_type) {
  std::int32_t so = strip(old_type), sn = strip(new_type);
  const TypeRecord* o = at(so);
  const TypeRecord* n = at(sn);
  if (!o || !n || o->kind != n->kind) return new_type;
  // int[5] followed by int[] keeps the old type; int[] followed by int[5] takes the new one.
  if (o->kind == TypeKind::Array) return o->extra ? old_type : new_type;
  if (o->kind == TypeKind::Function) {
    bool old_proto = params(o->extra).prototype, new_proto = params(n->extra).prototype;
    if (old_proto && !new_proto) return old_type;
  }
  return new_type;
}

}  // namespace skern1

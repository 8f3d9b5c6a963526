// Significant bits: for every integral value, how many magnitude bits it
// can use and whether it may be negative. A variable may use every bit of
// its type, a constant the bits of its value; operators combine their
// operands' bits (addition the larger plus a carry, multiplication the sum,
// bitwise and the smaller ...). The conversion checks compare the result
// with the bits of the target, so that a value that fits needs no message.
#include <algorithm>
#include <bit>

#include "parser.h"

namespace skern1 {

namespace {

constexpr int kMaxBits = 255;  // what ExprNode::bits holds
constexpr std::uint8_t kSignNever = 1, kSignMaybe = 2;

int bit_length(std::uint64_t v) { return 64 - std::countl_zero(v); }

}  // namespace

// The bits a value of the type may use: magnitude bits (all bits of an
// unsigned kind, all but the sign of a signed one), a bit field its width,
// bool one bit, an enumeration those of int.
SignificantBits Parser::type_bits(std::int32_t type) const {
  std::int32_t s = types_.strip(type);
  TypeKind k = types_.kind(s);
  int per_byte = settings_.size(Size::b) > 0 ? settings_.size(Size::b) : 8;
  if (k == TypeKind::BitField) {
    std::int32_t base = types_.target(s);
    bool is_signed = kind_attributes(static_cast<int>(types_.skind(base))) & kAttrSigned;
    int width = static_cast<int>(types_.size_of(s));
    return {std::max(0, width - (is_signed ? 1 : 0)), is_signed};
  }
  if (k == TypeKind::Bool) return {1, false};
  if (k == TypeKind::Enum) return type_bits(types_.basic(TypeKind::Int));
  int width = std::min(kMaxBits, static_cast<int>(types_.size_of(s)) * per_byte);
  if (is_integral_kind(static_cast<int>(k))) {
    bool is_signed = kind_attributes(static_cast<int>(k)) & kAttrSigned;
    return {width - (is_signed ? 1 : 0), is_signed};
  }
  return {width, is_floating_kind(static_cast<int>(k))};
}

// The bits of a node: tracked by its operator, else from its value (an
// integral constant) or its type.
SignificantBits Parser::significant_bits(const ExprNode* n) const {
  if (!n) return {0, false};
  if (n->sign) return {n->bits, n->sign == kSignMaybe};
  TypeKind k = types_.skind(n->type);
  if (n->constant() && (is_integral_kind(static_cast<int>(k)) || k == TypeKind::Enum)) {
    bool is_unsigned = kind_attributes(static_cast<int>(k)) & kAttrUnsigned;
    if (is_unsigned) {
      auto v = static_cast<std::uint64_t>(n->value);
      std::uint32_t size = types_.size_of(n->type);
      if (size > 0 && size < 8) v &= (std::uint64_t{1} << (size * 8)) - 1;
      return {bit_length(v), false};
    }
    if (n->value < 0) return {bit_length(~static_cast<std::uint64_t>(n->value)), true};
    return {bit_length(static_cast<std::uint64_t>(n->value)), false};
  }
  if (n->flags & kNodeFloatConstant) return {type_bits(n->type).bits, false};
  return type_bits(n->type);
}

// Bits `b` as a value of `type` holds them: a possibly negative value in an
// unsigned type may use all its bits; more bits than a type has are cut.
SignificantBits Parser::bits_in(SignificantBits b, std::int32_t type) const {
  TypeKind k = types_.skind(type);
  if (!is_integral_kind(static_cast<int>(k)) && k != TypeKind::Enum && k != TypeKind::BitField) return b;
  SignificantBits full = type_bits(type);
  if (!full.negative) return {b.negative ? full.bits : std::min(b.bits, full.bits), false};
  if (b.bits > full.bits) return {full.bits, true};
  return b;
}

void Parser::track_bits(ExprNode* n) const {
  if (!n || n->constant()) return;
  std::int32_t rt = n->type;
  TypeKind rk = types_.skind(rt);
  if (!is_integral_kind(static_cast<int>(rk)) && rk != TypeKind::Enum) return;
  SignificantBits full = type_bits(rt);
  ExprNode* a = n->first;
  ExprNode* b = a ? a->next : nullptr;
  SignificantBits r = full;
  auto operand = [&](const ExprNode* x) { return bits_in(significant_bits(x), rt); };
  // An operand that may fill the bits of its own type can carry into one more.
  auto fills_its_type = [&](const ExprNode* x) {
    return x && !x->constant() && significant_bits(x).bits >= type_bits(x->type).bits;
  };
  auto constant_operand = [](const ExprNode* x) { return x && x->constant() && x->value >= 0; };
  if (is_boolean_operator(n->op)) {
    r = {1, false};
  } else {
    switch (n->op) {
      case kOpAdd: case kOpSub: {
        if (!a || !b) return;
        SignificantBits x = operand(a), y = operand(b);
        const ExprNode* larger = x.bits >= y.bits ? a : b;
        int carry = fills_its_type(larger) || (x.bits == y.bits && fills_its_type(a == larger ? b : a)) ? 1 : 0;
        r = {std::max(x.bits, y.bits) + carry, x.negative || y.negative || n->op == kOpSub};
        break;
      }
      case kOpMul: {
        if (!a || !b) return;
        SignificantBits x = operand(a), y = operand(b);
        r = {x.bits + y.bits, x.negative || y.negative};
        break;
      }
      case kOpDiv: {
        if (!a || !b) return;
        SignificantBits x = operand(a), y = operand(b);
        int shrink = constant_operand(b) && b->value > 0 ? bit_length(static_cast<std::uint64_t>(b->value)) - 1 : 0;
        r = {std::max(0, x.bits - shrink), x.negative || y.negative};
        break;
      }
      case kOpMod: {
        if (!a || !b) return;
        SignificantBits x = operand(a), y = operand(b);
        int limit = constant_operand(b) && b->value > 0 ? bit_length(static_cast<std::uint64_t>(b->value - 1)) : y.bits;
        r = {std::min(x.bits, limit), x.negative};
        break;
      }
      case kOpAnd: {
        if (!a || !b) return;
        SignificantBits x = operand(a), y = operand(b);
        if (!x.negative && !y.negative) r = {std::min(x.bits, y.bits), false};
        else if (!x.negative) r = x;
        else if (!y.negative) r = y;
        else r = {std::max(x.bits, y.bits), true};
        break;
      }
      case kOpOr: case kOpXor: {
        if (!a || !b) return;
        SignificantBits x = operand(a), y = operand(b);
        r = {std::max(x.bits, y.bits), x.negative || y.negative};
        break;
      }
      case kOpShl: case kOpShr: {
        if (!a || !b) return;
        SignificantBits x = operand(a);
        if (!constant_operand(b) || b->value > kMaxBits) {
          r = n->op == kOpShr ? x : SignificantBits{full.bits, x.negative};
        } else {
          int k = static_cast<int>(b->value);
          r = {n->op == kOpShl ? x.bits + k : std::max(0, x.bits - k), x.negative};
        }
        break;
      }
      case kOpComma:
        if (!b) return;
        r = operand(b);
        break;
      case kOpCond: {
        ExprNode* c = b ? b->next : nullptr;
        if (!b || !c) return;
        SignificantBits x = operand(b), y = operand(c);
        r = {std::max(x.bits, y.bits), x.negative || y.negative};
        break;
      }
      case kOpNegate: case kOpComplement:
        if (!a) return;
        r = full.negative ? SignificantBits{operand(a).bits, true} : full;
        break;
      case kOpPlus: case kOpCast:
        if (!a) return;
        r = operand(a);
        break;
      default:
        return;
    }
  }
  r = bits_in({std::min(r.bits, kMaxBits), r.negative}, rt);
  n->bits = static_cast<std::uint8_t>(r.bits);
  n->sign = r.negative ? kSignMaybe : kSignNever;
}

}  // namespace skern1

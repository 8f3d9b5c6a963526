// The operator checks of skern1's expression typing: each entry looks at
// one finished node, its operands' types, flags and constant values, and
// raises the messages its operator asks for. The conversion of an operand
// into the type of an assignment, initialization, return or argument is
// checked elsewhere; here it is the operators themselves.
#include "operator_checks.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace skern1 {

namespace {

bool is_relational(std::uint16_t op) { return op == kOpLt || op == kOpGt || op == kOpLe || op == kOpGe; }
bool is_equality(std::uint16_t op) { return op == kOpEq || op == kOpNe; }
bool is_shift(std::uint16_t op) { return op == kOpShl || op == kOpShr; }
bool is_bitwise(std::uint16_t op) { return op == kOpAnd || op == kOpOr || op == kOpXor; }
bool is_arithmetic_op(std::uint16_t op) {
  return op == kOpAdd || op == kOpSub || op == kOpMul || op == kOpDiv || op == kOpMod;
}
bool is_pointer_arithmetic(std::uint16_t op) { return op >= kOpPtrPlusInt && op <= kOpPtrMinusPtr; }

// An unparenthesized arithmetic or bitwise operator as an operand of a
// shift (a shift of a shift reads left to right; comparison and logical
// results are caught as Booleans).
bool unparenthesized_binary(const ExprNode* e) {
  return e && !(e->flags & kNodeParenthesized) &&
         (is_arithmetic_op(e->op) || is_bitwise(e->op) || is_pointer_arithmetic(e->op));
}

bool is_assignment(const ExprNode* e) { return e && e->op == kOpAssign; }

// The limits of an integral type of `bits` bits (1 to 64).
std::int64_t signed_min(std::uint32_t bits) {
  return bits >= 64 ? INT64_MIN : -(static_cast<std::int64_t>(1) << (bits - 1));
}
std::int64_t signed_max(std::uint32_t bits) {
  return bits >= 64 ? INT64_MAX : (static_cast<std::int64_t>(1) << (bits - 1)) - 1;
}
std::uint64_t unsigned_max(std::uint32_t bits) {
  return bits >= 64 ? UINT64_MAX : (static_cast<std::uint64_t>(1) << bits) - 1;
}

}  // namespace

// ------------------------------------------------------------ classifying

OperatorChecks::Class OperatorChecks::operand_class(const ExprNode* e) const {
  if (!e || !e->type) return Class::Unknown;
  int k = static_cast<int>(types_.skind(e->type));
  if (is_integral_kind(k) || k == static_cast<int>(TypeKind::BitField)) return Class::Integral;
  if (is_floating_kind(k)) return Class::Floating;
  switch (static_cast<TypeKind>(k)) {
    case TypeKind::Enum: return Class::Enum;
    case TypeKind::Pointer: case TypeKind::Array: case TypeKind::Function: return Class::Pointer;
    case TypeKind::Struct: case TypeKind::Union: return Class::Record;
    case TypeKind::Void: return Class::Void;
    default: return Class::Unknown;
  }
}

// A comparison or logical result.
bool OperatorChecks::is_boolean(const ExprNode* e) const { return e && is_boolean_operator(e->op); }

bool OperatorChecks::unsigned_type(std::int32_t t) const {
  std::int32_t s = types_.strip(t);
  if (types_.kind(s) == TypeKind::BitField) s = types_.strip(types_.target(s));
  return kind_attributes(static_cast<int>(types_.kind(s))) & kAttrUnsigned;
}

bool OperatorChecks::signed_integral(std::int32_t t) const {
  std::int32_t s = types_.strip(t);
  if (types_.kind(s) == TypeKind::BitField) s = types_.strip(types_.target(s));
  int k = static_cast<int>(types_.kind(s));
  return is_integral_kind(k) && (kind_attributes(k) & kAttrSigned);
}

// A value that cannot be negative: of an unsigned type (before promotion),
// or masked by a non-negative constant.
bool OperatorChecks::non_negative(const ExprNode* e) const {
  if (!e || e->constant() || operand_class(e) != Class::Integral) return false;
  if (unsigned_type(e->type)) return true;
  if (e->op == kOpAnd) {
    const ExprNode* a = e->first;
    const ExprNode* b = a ? a->next : nullptr;
    return (a && a->constant() && a->value >= 0) || (b && b->constant() && b->value >= 0);
  }
  return false;
}

// An object designator: a name, an indirection, a member, a string; a
// value of reference type; in C++ also a conditional.
bool OperatorChecks::is_lvalue(const ExprNode* e) const {
  return (e->flags & kNodeLvalue) || is_string(e) || types_.skind(e->type) == TypeKind::Reference ||
         (cpp_ && e->op == kOpCond);
}

bool OperatorChecks::is_string(const ExprNode* e) const {
  return e && e->op == kOpConstant && types_.skind(e->type) == TypeKind::Array;
}

std::int32_t OperatorChecks::pointee(std::int32_t t) const {
  std::int32_t s = types_.strip(t);
  return types_.kind(s) == TypeKind::Function ? s : types_.target(s);
}

std::uint32_t OperatorChecks::width(std::int32_t t) const {
  std::int32_t s = types_.strip(t);
  if (types_.kind(s) == TypeKind::BitField) return types_.at(s)->size;
  return types_.size_of(s) * static_cast<std::uint32_t>(settings_.size(Size::b));
}

// ------------------------------------------------------- binary operators

void OperatorChecks::binary(ExprNode* n, std::int32_t common) {
  const ExprNode* a = n->first;
  const ExprNode* b = a ? a->next : nullptr;
  if (!a || !b) return;
  std::uint16_t op = n->op;
  if (op == kOpAndAnd || op == kOpOrOr) {
    boolean_operand(a);
    boolean_operand(b);
    return;
  }
  if (a->flags & b->flags & kNodeSideEffects) messages_.issue(Msg::BothSidesHaveSideEffects);
  boolean_misuse(n);
  Class ca = operand_class(a), cb = operand_class(b);
  if (ca == Class::Unknown || cb == Class::Unknown) return;
  operand_types(n, ca, cb);
  if (is_relational(op) || is_equality(op)) comparison(n, common);
  if (is_shift(op)) shift(n);
  if ((op == kOpDiv || op == kOpMod) && b->constant() && b->value == 0 && cb != Class::Floating)
    messages_.issue(Msg::DivisionByZero);
  if (op == kOpPtrMinusPtr && on(Msg::IncompatiblePointerTypesSubtraction) && types_.compare(types_.qualified(pointee(a->type), 0, true),
                                             types_.qualified(pointee(b->type), 0, true)) &&
      types_.skind(pointee(a->type)) != TypeKind::Void && types_.skind(pointee(b->type)) != TypeKind::Void)
    messages_.issue(Msg::IncompatiblePointerTypesSubtraction);
  if (n->constant() && a->constant() && b->constant()) folded(n);
}

// A comparison or logical result used as an operand of arithmetic, a
// bitwise operator, a relational or an equality.
void OperatorChecks::boolean_misuse(const ExprNode* n) {
  const ExprNode* a = n->first;
  const ExprNode* b = a->next;
  if (!is_boolean(a) && !is_boolean(b)) return;
  std::uint16_t op = n->op;
  if (is_relational(op)) messages_.issue(Msg::BooleanArgumentRelational);
  else if (is_equality(op)) messages_.issue(Msg::BooleanArgumentEqualNotEqual);
  else if (is_arithmetic_op(op) || is_bitwise(op)) messages_.issue(Msg::UnusualUseBoolean);
}

// The operand types each operator class accepts.
void OperatorChecks::operand_types(const ExprNode* n, Class ca, Class cb) {
  std::uint16_t op = n->op;
  bool both_enums = ca == Class::Enum && cb == Class::Enum;
  auto integer = [](Class c) { return c == Class::Integral || c == Class::Enum; };
  auto arithmetic = [&](Class c) { return integer(c) || c == Class::Floating; };
  if (is_bitwise(op) || is_shift(op)) {
    if (both_enums && is_bitwise(op)) messages_.issue(Msg::BitWiseOperationUsesCompatibleEnums);
    else if (!integer(ca) || !integer(cb)) messages_.issue(Msg::BadType57);
  } else if (op == kOpMod) {
    if (both_enums) messages_.issue(Msg::ArithmeticOperationUsesCompatibleEnums);
    else if (!integer(ca) || !integer(cb)) messages_.issue(Msg::BadTypeOperator);
  } else if (is_arithmetic_op(op)) {
    if (both_enums) messages_.issue(Msg::ArithmeticOperationUsesCompatibleEnums);
    else if (!arithmetic(ca) || !arithmetic(cb)) messages_.issue(Msg::BadType56);
  } else if (op == kOpPtrPlusInt || op == kOpPtrMinusInt) {
    if (!integer(cb)) messages_.issue(Msg::BadType56);
  } else if (op == kOpIntPlusPtr) {
    if (!integer(ca)) messages_.issue(Msg::BadType56);
  }
  // The integer model of enumerations (+fie) takes an enum for an int.
  if (!settings_.on(Flag::fie) && !both_enums && (ca == Class::Enum) != (cb == Class::Enum) &&
      arithmetic(ca) && arithmetic(cb))
    messages_.issue(Msg::ConvertingEnumInt);
}

void OperatorChecks::comparison(const ExprNode* n, std::int32_t common) {
  const ExprNode* a = n->first;
  const ExprNode* b = a->next;
  Class ca = operand_class(a), cb = operand_class(b);
  if (is_string(a) || is_string(b)) messages_.issue(Msg::StringConstantComparisonOperator, {operator_name(n->op)});
  if (is_equality(n->op) && (ca == Class::Record || cb == Class::Record)) {
    messages_.issue(Msg::StructUnionNotPermittedEqualityComparison);
    return;
  }
  if (is_equality(n->op) && (ca == Class::Floating || cb == Class::Floating))
    messages_.issue(Msg::TestingFloatsEquality);
  if (ca == Class::Pointer || cb == Class::Pointer) {
    if (on(Msg::IncompatibleTypesOperator)) pointer_comparison(n);
    return;
  }
  if (is_relational(n->op)) zero_comparison(n);
  if (common) constant_range(n, common);
}

// An unsigned (non-negative) quantity compared with 0 by <, >=, <= or
// their mirrors.
void OperatorChecks::zero_comparison(const ExprNode* n) {
  const ExprNode* a = n->first;
  const ExprNode* b = a->next;
  std::uint16_t op = n->op;
  bool zero_right = b->constant() && b->value == 0 && non_negative(a);
  bool zero_left = a->constant() && a->value == 0 && non_negative(b);
  if (!zero_right && !zero_left) return;
  // As if the quantity stood on the left: 0 > u is u < 0.
  if (zero_left) op = op == kOpLt ? kOpGt : op == kOpGt ? kOpLt : op == kOpLe ? kOpGe : kOpLe;
  if (op == kOpLt || op == kOpGe) messages_.issue(Msg::NonNegativeQuantityNeverLessThan);
  else if (op == kOpLe) messages_.issue(Msg::NonNegativeQuantityCannotLessThan);
}

// An integral constant compared with a quantity whose type cannot hold it:
// the comparison always comes out the same.
void OperatorChecks::constant_range(const ExprNode* n, std::int32_t common) {
  const ExprNode* a = n->first;
  const ExprNode* b = a->next;
  if (a->constant() == b->constant()) return;
  const ExprNode* k = a->constant() ? a : b;
  const ExprNode* v = a->constant() ? b : a;
  if (operand_class(v) != Class::Integral || operand_class(k) != Class::Integral) return;
  TypeKind vk = types_.skind(v->type);
  std::uint32_t bits = vk == TypeKind::Bool || vk == TypeKind::SignedBool ? 1 : width(v->type);
  std::uint32_t common_bits = width(common);
  if (bits == 0 || bits > 64 || common_bits == 0 || common_bits > 64) return;
  bool v_unsigned = unsigned_type(v->type);
  bool c_unsigned = unsigned_type(common);
  if (c_unsigned && !v_unsigned) return;  // the quantity's negative values wrap
  // The constant as a value of the common type; constants keep the value
  // of their own type (an unsigned 64-bit one its bit pattern).
  bool out;
  if (c_unsigned) {
    std::uint64_t kv = static_cast<std::uint64_t>(k->value) & unsigned_max(common_bits);
    out = kv > unsigned_max(bits);
  } else if (v_unsigned) {
    out = k->value < 0 || static_cast<std::uint64_t>(k->value) > unsigned_max(bits);
  } else {
    out = k->value < signed_min(bits) || k->value > signed_max(bits);
  }
  if (out) messages_.issue(Msg::ConstantOutRangeOperator, {operator_name(n->op)});
}

// Pointers compare with pointers to compatible objects, void pointers and
// null pointer constants.
void OperatorChecks::pointer_comparison(const ExprNode* n) {
  const ExprNode* a = n->first;
  const ExprNode* b = a->next;
  Class ca = operand_class(a), cb = operand_class(b);
  std::uint32_t diff = 0;
  bool below = false;
  if (ca == Class::Pointer && cb == Class::Pointer) {
    std::int32_t pa = types_.qualified(pointee(a->type), 0, true);
    std::int32_t pb = types_.qualified(pointee(b->type), 0, true);
    if (types_.skind(pa) == TypeKind::Void || types_.skind(pb) == TypeKind::Void) return;
    diff = types_.compare(pa, pb, &below) & ~kDiffQualification;
    below = true;
  } else {
    const ExprNode* other = ca == Class::Pointer ? b : a;
    if (other->flags & kNodeNullPointer) return;
    diff = types_.compare(a->type, b->type, &below);
  }
  if (diff) messages_.issue(Msg::IncompatibleTypesOperator, {difference_text(diff, below), operator_name(n->op)});
}

void OperatorChecks::shift(const ExprNode* n) {
  const ExprNode* a = n->first;
  const ExprNode* b = a->next;
  shift_count(b, n->type);
  if (unparenthesized_binary(a)) messages_.issue(Msg::UnusualShiftOperation, {"unusually formed left argument"});
  // A signed quantity shifted (a constant that is not negative is exempt).
  if (!signed_integral(n->type) || (a->constant() && a->value >= 0)) return;
  bool is_int = types_.size_of(n->type) <= static_cast<std::uint32_t>(settings_.size(Size::i));
  std::string_view kind = type_kind_name(static_cast<int>(types_.skind(n->type)));
  if (n->op == kOpShl) {
    if (is_int) messages_.issue(Msg::ShiftLeftSignedQuantity701, {kind});
    else messages_.issue(Msg::ShiftLeftSignedQuantity703, {kind});
  } else {
    if (is_int) messages_.issue(Msg::ShiftRightSignedQuantity702, {kind});
    else messages_.issue(Msg::ShiftRightSignedQuantity704, {kind});
  }
}

// The count of a shift (also of <<= and >>=) of a value of type `shifted`.
void OperatorChecks::shift_count(const ExprNode* count, std::int32_t shifted) {
  if (!count) return;
  if (count->constant()) {
    // The shifted value is promoted to int at least.
    std::uint32_t int_bits = static_cast<std::uint32_t>(settings_.size(Size::i) * settings_.size(Size::b));
    std::uint32_t bits = std::max(width(types_.qualified(shifted, 0, true)), int_bits);
    if (count->value < 0) messages_.issue(Msg::UnusualShiftOperation, {"negative shift value"});
    else if (bits && static_cast<std::uint64_t>(count->value) >= bits) messages_.issue(Msg::ExcessiveShiftValue);
    return;
  }
  if (count->op == kOpNegate || count->op == kOpComplement || unparenthesized_binary(count))
    messages_.issue(Msg::UnusualShiftOperation, {"unusually formed right argument"});
}

// Whether + or * of two values of an unsigned type of `bits` bits carries
// out of it (a wrapping subtraction and shifts are taken as meant).
bool OperatorChecks::unsigned_overflow(std::uint16_t op, std::int64_t x, std::int64_t y, std::uint32_t bits) {
  std::uint64_t m = unsigned_max(bits);
  std::uint64_t ux = static_cast<std::uint64_t>(x) & m, uy = static_cast<std::uint64_t>(y) & m, r = 0;
  if (op == kOpAdd) return __builtin_add_overflow(ux, uy, &r) || r > m;
  if (op == kOpMul) return __builtin_mul_overflow(ux, uy, &r) || r > m;
  return false;
}

// Whether + - * / << of two values of a signed type of `bits` bits leaves it.
bool OperatorChecks::signed_overflow(std::uint16_t op, std::int64_t x, std::int64_t y, std::uint32_t bits) {
  std::int64_t lo = signed_min(bits), hi = signed_max(bits), r = 0;
  switch (op) {
    case kOpAdd: return __builtin_add_overflow(x, y, &r) || r < lo || r > hi;
    case kOpSub: return __builtin_sub_overflow(x, y, &r) || r < lo || r > hi;
    case kOpMul: return __builtin_mul_overflow(x, y, &r) || r < lo || r > hi;
    case kOpDiv: return y == -1 && x == lo;
    case kOpShl: return y >= 0 && y < 64 && x >= 0 && x > (hi >> y);
    default: return false;
  }
}

// Constant folding: overflow, sign fill, and results that came out 0.
void OperatorChecks::folded(ExprNode* n) {
  const ExprNode* a = n->first;
  const ExprNode* b = a->next;
  std::uint16_t op = n->op;
  if (operand_class(n) != Class::Integral) return;
  bool uns = unsigned_type(n->type);
  std::uint32_t bits = width(n->type);
  if (bits == 0 || bits > 64) return;
  // The operands as values of the result type (a shift count as it is).
  std::int64_t x = a->value, y = b->value;
  bool overflow = uns ? unsigned_overflow(op, x, y, bits) : signed_overflow(op, x, y, bits);
  if (overflow) messages_.issue(Msg::OverflowComputingConstantOperation, {operator_name(op)});
  if (op == kOpShr && !uns && x < 0) messages_.issue(Msg::SignFillDuringConstantShift);
  std::uint64_t ux = static_cast<std::uint64_t>(x) & unsigned_max(bits);
  std::uint64_t uy = static_cast<std::uint64_t>(y) & unsigned_max(bits);
  bool remainder = uns ? uy != 0 && ux % uy != 0 : y != 0 && y != -1 && x % y != 0;
  if (op == kOpDiv && remainder) n->flags |= kNodeInexactDivision;
  if (n->value != 0 || overflow) return;
  if (is_arithmetic_op(op) || is_bitwise(op) || is_shift(op)) {
    if (x == 0 || (y == 0 && !is_shift(op)))
      messages_.issue(Msg::Result0DueOperandEqualing0, {operator_name(op)});
    else if (op == kOpAdd || op == kOpSub || op == kOpMul || is_shift(op))
      messages_.issue(Msg::ConstantExpressionEvaluates0Operation, {operator_name(op)});
  }
}

// ------------------------------------------------------ Boolean contexts

// An operand whose value is taken as true or false.
void OperatorChecks::boolean_operand(const ExprNode* e) {
  if (!e) return;
  if (is_assignment(e)) messages_.issue(Msg::BooleanTestAssignment);
  // A logical operator over constants is reported at its operands.
  bool logical = e->op == kOpNot || e->op == kOpAndAnd || e->op == kOpOrOr;
  if ((e->flags & (kNodeConstant | kNodeFloatConstant)) && !logical) messages_.issue(Msg::ConstantValueBoolean);
  Class c = operand_class(e);
  if (c == Class::Record || c == Class::Void) messages_.issue(Msg::ExpectedScalar);
}

// The condition of `?:` is often a constant in a macro that picks one of
// two constant forms: only an assignment or a non-scalar is reported.
void OperatorChecks::conditional(const ExprNode* n) {
  const ExprNode* c = n->first;
  if (!c) return;
  if (is_assignment(c)) messages_.issue(Msg::BooleanTestAssignment);
  Class k = operand_class(c);
  if (k == Class::Record || k == Class::Void) messages_.issue(Msg::ExpectedScalar);
}

void OperatorChecks::controlling_condition(const ExprNode* e, ConditionOf statement) {
  if (!e) return;
  bool constant = e->flags & kNodeConstant;
  // The idioms of an endless loop and of a statement-like macro have
  // messages of their own.
  if (constant && statement == ConditionOf::While && e->value != 0) {
    messages_.issue(Msg::While1);
    if (is_assignment(e)) messages_.issue(Msg::BooleanTestAssignment);
    return;
  }
  if (constant && statement == ConditionOf::Do && e->value == 0) {
    messages_.issue(Msg::DoWhile0);
    return;
  }
  boolean_operand(e);
}

// ------------------------------------------------------- unary operators

void OperatorChecks::unary(const ExprNode* n) {
  const ExprNode* a = n->first;
  if (!a) return;
  Class c = operand_class(a);
  switch (n->op) {
    case kOpNot:
      boolean_operand(a);
      return;
    case kOpComplement:
      if (c == Class::Unknown) return;
      if (c != Class::Integral && c != Class::Enum) messages_.issue(Msg::ExpectedIntegralType51);
      else if (signed_integral(n->type)) messages_.issue(Msg::ExpectedUnsignedType);
      return;
    case kOpNegate:
      if (c == Class::Integral && unsigned_type(n->type)) messages_.issue(Msg::ExpectedSignedType);
      if (c == Class::Integral && a->constant() && !unsigned_type(n->type)) {
        std::uint32_t bits = width(n->type);
        if (bits > 0 && bits <= 64 && a->value == signed_min(bits))
          messages_.issue(Msg::OverflowComputingConstantOperation, {operator_name(n->op)});
      }
      return;
    case kOpAddress:
      address_of(a);
      return;
    case kOpPreInc: case kOpPostInc: case kOpPreDec: case kOpPostDec:
      increment(a);
      return;
    default:
      return;
  }
}

void OperatorChecks::address_of(const ExprNode* e) {
  const Symbol* s = e->op == kOpName ? e->symbol : nullptr;
  TypeKind k = types_.skind(e->type);
  if (k == TypeKind::BitField) {
    messages_.issue(Msg::AddressBitFieldCannotTaken);
  } else if (s && s->kind == SymbolKind::Auto && (s->decl_flags & kDeclRegister)) {
    messages_.issue(Msg::AddressRegister);
  } else if (k == TypeKind::Function) {
    messages_.issue(Msg::SuspiciousUse546);
  } else if (k == TypeKind::Array && !is_string(e)) {
    messages_.issue(Msg::SuspiciousUse545);
  } else if (!is_lvalue(e) && e->type) {
    messages_.issue(Msg::AttemptedTakeAddressNonLvalue);
  }
}

void OperatorChecks::increment(const ExprNode* e) {
  if (!e->type) return;
  if (!is_lvalue(e)) messages_.issue(Msg::ExpectedLvalue52);
  else if (types_.qualifiers(e->type) & kQualConst) messages_.issue(Msg::AssignmentConstObject);
  TypeKind k = types_.skind(e->type);
  if (k == TypeKind::Bool || k == TypeKind::SignedBool) messages_.issue(Msg::UnusualUseBoolean);
  Class c = operand_class(e);
  if (c == Class::Record || c == Class::Void) messages_.issue(Msg::ExpectedScalar);
}

// ------------------------------------------------------------ the others

void OperatorChecks::assignment(const ExprNode* n) {
  const ExprNode* a = n->first;
  const ExprNode* b = a ? a->next : nullptr;
  if (!a || !b) return;
  if (!is_lvalue(a) && a->type) messages_.issue(Msg::ExpectedLvalue63);
  std::uint16_t op = n->op;
  if ((op == kOpDiv + kOpCompound || op == kOpMod + kOpCompound) && b->constant() && b->value == 0 &&
      operand_class(b) == Class::Integral)
    messages_.issue(Msg::DivisionByZero);
  if (op == kOpShl + kOpCompound || op == kOpShr + kOpCompound) shift_count(b, a->type);
}

// A left operand cast to void is discarded on purpose (assert macros
// evaluate their condition that way to have it checked).
void OperatorChecks::comma(const ExprNode* n) {
  const ExprNode* a = n->first;
  if (!a || (a->flags & kNodeSideEffects)) return;
  if (a->op == kOpCast && types_.skind(a->type) == TypeKind::Void) return;
  messages_.issue(Msg::RedundantLeftArgumentComma);
}

void OperatorChecks::cast(const ExprNode* n) {
  const ExprNode* e = n->first;
  if (!e || !e->type || !n->type) return;
  TypeKind to = types_.skind(n->type);
  TypeKind from = types_.skind(e->type);
  if (to == TypeKind::Reference) {
    messages_.issue(Msg::CastingReference);
    return;
  }
  if (to == TypeKind::Void) {
    if (from == TypeKind::Void) messages_.issue(Msg::VoidCastVoidExpression);
    return;
  }
  fraction(e, n->type);
  bool from_pointer = operand_class(e) == Class::Pointer;
  if (from_pointer && is_integral_kind(static_cast<int>(to)) && to != TypeKind::Bool &&
      to != TypeKind::SignedBool) {
    std::int32_t p = from == TypeKind::Pointer ? e->type : types_.pointer_to(types_.basic(TypeKind::Void));
    if (types_.size_of(n->type) < types_.size_of(p)) messages_.issue(Msg::LossPrecisionPointerCast);
  }
  if (from_pointer && to == TypeKind::Pointer &&
      (on(Msg::UnusualPointerCastIncompatibleIndirectTypes) || on(Msg::UnusualPointerCastFunctionQualification)))
    pointer_cast(n->type, e->type);
}

// A constant integer division that left a remainder, taken to a floating
// type: the fraction was lost before the conversion.
void OperatorChecks::fraction(const ExprNode* source, std::int32_t target) {
  if ((source->flags & kNodeInexactDivision) && is_floating_kind(static_cast<int>(types_.skind(target))))
    messages_.issue(Msg::PossibleLossFraction);
}

// A pointer cast to a pointer: the pointed-to types.
void OperatorChecks::pointer_cast(std::int32_t to, std::int32_t from) {
  std::int32_t pt = pointee(to), pf = pointee(from);
  TypeKind kt = types_.skind(pt), kf = types_.skind(pf);
  // A function's calling convention and model may stand on the pointer,
  // on the function or, written among the specifiers, on its return type.
  auto qualification = [&](std::int32_t pointer, std::int32_t fn) {
    return (types_.qualifiers(pointer) | types_.qualifiers(fn) | types_.qualifiers(types_.target(fn))) &
           kQualMemoryGroup;
  };
  if (kt == TypeKind::Function && kf == TypeKind::Function && qualification(to, pt) != qualification(from, pf)) {
    messages_.issue(Msg::UnusualPointerCastFunctionQualification);
    return;
  }
  // A pointer to void or to a character type may point at anything.
  auto generic = [](TypeKind k) {
    return k == TypeKind::Void || k == TypeKind::Char || k == TypeKind::UnsignedPlainChar ||
           k == TypeKind::SignedChar || k == TypeKind::UnsignedChar || k == TypeKind::None;
  };
  if (generic(kt) || generic(kf)) return;
  std::uint32_t diff = types_.compare(types_.qualified(pt, 0, true), types_.qualified(pf, 0, true));
  if (diff & ~(kDiffQualification | kDiffSigned | kDiffOrigin | kDiffNominal))
    messages_.issue(Msg::UnusualPointerCastIncompatibleIndirectTypes);
}

void OperatorChecks::size_operand(std::int32_t type) {
  if (!type) return;
  TypeKind k = types_.skind(type);
  if (k == TypeKind::Function) {
    messages_.issue(Msg::CantTakeSizeofFunction);
    return;
  }
  // A struct, union or enum not (yet) defined, or one without members.
  // Arrays are left alone: a variable length array has no size here.
  bool tag = k == TypeKind::Struct || k == TypeKind::Union || k == TypeKind::Enum;
  if (tag && (!types_.is_complete(type) || types_.size_of(type) == 0))
    messages_.issue(Msg::SizeofObjectZeroObjectUndefined);
}

}  // namespace skern1

// The conversion checks: a value converted to a target type by assignment,
// initialization, return or argument passing, checked by the rules in
// their order (reference and array targets, implicit names, the very same
// type, const targets, arithmetic targets with their size, precision, sign
// and information messages, void, pointers, enumerations and aggregates,
// and last the plain implicit conversion note); and the usual arithmetic
// conversions of a binary operator's operands.
#include <cstdio>

#include "parser.h"

namespace skern1 {

std::string_view conversion_context_name(int context, char (&buf)[24]) {
  switch (context) {
    case kConvAssignment: return "assignment";
    case kConvInitialization: return "initialization";
    case kConvReturn: return "return";
    case kConvThis: return "arg. 'this'";
    default: break;
  }
  std::snprintf(buf, sizeof buf, "arg. no. %d", context);
  return buf;
}

namespace {


std::string_view kind_name(TypeKind k) { return type_kind_name(static_cast<int>(k)); }

bool is_signed_kind(TypeKind k) { return kind_attributes(static_cast<int>(k)) & kAttrSigned; }
bool is_unsigned_kind(TypeKind k) { return kind_attributes(static_cast<int>(k)) & kAttrUnsigned; }
bool integral(TypeKind k) { return is_integral_kind(static_cast<int>(k)); }
bool floating(TypeKind k) { return is_floating_kind(static_cast<int>(k)); }
bool arithmetic(TypeKind k) { return is_arithmetic_kind(static_cast<int>(k)); }

// An integral constant zero or a constant null pointer.
bool null_pointer_constant(const ExprNode* n) {
  return (n->flags & kNodeNullPointer) || (n->constant() && n->value == 0);
}

bool character_kind(TypeKind k) { return k >= TypeKind::Char && k <= TypeKind::UnsignedWchar; }
bool class_kind(TypeKind k) { return k == TypeKind::Struct || k == TypeKind::Union; }

}  // namespace

void Parser::type_mismatch(std::int32_t target, std::int32_t source_type, int context) {
  if (!messages_.enabled(msg_number(Msg::TypeMismatch))) return;
  char buf[24];
  bool below = false;
  std::uint32_t d = types_.compare(types_.strip(target), types_.strip(source_type), &below);
  messages_.issue(Msg::TypeMismatch,
                  {conversion_context_name(context, buf), difference_text(d ? d : kDiffBasic, below)});
}

void Parser::convert(ExprNode* source, std::int32_t target, int context, const Symbol* target_symbol) {
  if (!source || !target || !source->type) return;
  // A reference: an assignment assigns the object referred to; binding a
  // reference is not a conversion.
  if (types_.skind(target) == TypeKind::Reference) {
    if (context != kConvAssignment) return;
    target = types_.target(types_.strip(target));
  }
  // An array parameter receives a pointer to the element; a parameter
  // written as an array is one already.
  if (types_.skind(target) == TypeKind::Array && context > 0)
    target = types_.pointer_to(types_.target(types_.strip(target)));
  if (context == kConvAssignment && target_symbol && (target_symbol->decl_flags & kDeclArrayParameter))
    messages_.issue(Msg::AssigningArrayParameter);
  // A name that was just declared implicitly (after 40) and template
  // parameters take the target's type unchecked.
  if (source->op == kOpName && source->symbol && (source->symbol->decl_flags & kDeclImplicit) &&
      source->symbol->kind == SymbolKind::Auto)
    return;
  if (types_.skind(target) == TypeKind::TePar) return;
  if (context == kConvAssignment && (types_.qualifiers(target) & kQualConst))
    messages_.issue(Msg::AssignmentConstObject);
  TypeKind tk = types_.skind(target);
  // The very type of the source: nothing to convert, but an address still
  // flows where it may outlive its object.
  std::int32_t source_type = value_type(source->type);
  if (target == source->type || types_.strip(target) == types_.strip(source_type)) {
    if (tk == TypeKind::Pointer) auto_address_checks(source, target, context, target_symbol);
    return;
  }
  TypeKind sk = types_.skind(source_type);
  // A C++ class converts through its constructors and conversion functions.
  if (cpp_ && (class_kind(tk) || class_kind(sk))) return;
  bool checked;
  if (arithmetic(tk) || tk == TypeKind::BitField) {
    checks_.fraction(source, target);
    checked = convert_arithmetic(source, source_type, target, context);
  } else if (tk == TypeKind::Void) {
    messages_.issue(Msg::AttemptAssignVoid);
    return;
  } else if (tk == TypeKind::Pointer) {
    checked = convert_pointer(source, source_type, target, context, target_symbol);
  } else if (tk == TypeKind::Enum && settings_.on(Flag::fie) && (integral(sk) || sk == TypeKind::BitField)) {
    return;  // integer model for enumerations
  } else if (tk == TypeKind::Array && source->op == kOpConstant && sk == TypeKind::Pointer &&
             character_kind(types_.skind(types_.target(types_.strip(target))))) {
    return;  // a character array initialized from a string
  } else {
    checked = true;
    if (types_.compare(types_.strip(target), types_.strip(source_type))) {
      type_mismatch(target, source_type, context);
      checked = false;
    }
  }
  if (!checked) return;
  // The plain note: any change of kind, a constant zero aside.
  if (sk == TypeKind::Enum && arithmetic(tk)) sk = TypeKind::Int;
  if (sk == TypeKind::BitField) sk = types_.skind(types_.target(types_.strip(source_type)));
  if (sk == tk || (source->constant() && source->value == 0)) return;
  char buf[24];
  if (context > 0 || context == kConvThis)
    messages_.issue(Msg::PrototypeCoercion, {conversion_context_name(context, buf), kind_name(sk), kind_name(tk)});
  else
    messages_.issue(Msg::ImplicitConversion915, {conversion_context_name(context, buf), kind_name(sk), kind_name(tk)});
}

// An arithmetic or bit-field target. Returns false when a mismatch ended
// the checks.
bool Parser::convert_arithmetic(ExprNode* source, std::int32_t source_type, std::int32_t target,
                                int context) {
  TypeKind tk = types_.skind(target);
  bool bit_field = tk == TypeKind::BitField;
  TypeKind tbase = bit_field ? types_.skind(types_.target(types_.strip(target))) : tk;
  TypeKind sk = types_.skind(source_type);
  if (sk == TypeKind::Enum) sk = TypeKind::Int;
  if (sk == TypeKind::BitField) sk = types_.skind(types_.target(types_.strip(source_type)));
  if (!arithmetic(sk)) {
    if (tk == TypeKind::Bool && sk == TypeKind::Pointer) return true;  // a pointer tested for null
    type_mismatch(target, source_type, context);
    return false;
  }
  if (sk == tk && tk != TypeKind::Bool) return true;
  char buf[24];
  std::string_view where = conversion_context_name(context, buf);
  std::string_view sname = kind_name(sk), tname = kind_name(tk);
  // The size message: sizes raised to int first; never for a bit field.
  auto size_message = [&] {
    if (bit_field) return;
    std::uint32_t int_size = types_.size_of(types_.basic(TypeKind::Int));
    std::uint32_t ss = std::max(types_.size_of(types_.basic(sk)), int_size);
    std::uint32_t ts = std::max(types_.size_of(target), int_size);
    if (ss == ts) return;
    if (context > 0) messages_.issue(Msg::SignificantPrototypeCoercion, {where, sname, tname});
    else messages_.issue(Msg::ImplicitConversion919, {where, sname, tname});
  };
  SignificantBits sb = significant_bits(source);
  if (floating(sk) && integral(tbase)) {
    messages_.issue(Msg::LossPrecision524, {where, sname, tname});
    bool negative_constant = source->op == kOpNegate && source->first &&
                             (source->first->flags & kNodeFloatConstant);
    if (is_unsigned_kind(tbase) && (sb.negative || negative_constant)) {
      if (negative_constant) messages_.issue(Msg::LossSign570, {where, sname, tname});
      else if (!(source->flags & kNodeFloatConstant)) messages_.issue(Msg::LossSign732, {where, sname, tname});
    }
    size_message();
    return true;
  }
  if (integral(sk) && floating(tbase)) {
    size_message();
    return true;
  }
  size_message();
  SignificantBits tb = type_bits(target);
  int t = tb.bits, s = sb.bits;
  char sbits[12], tbits[12];
  std::snprintf(sbits, sizeof sbits, "%d", s);
  std::snprintf(tbits, sizeof tbits, "%d", t);
  bool constant = source->constant() && integral(sk);
  enum { kFull, kFits, kNarrower } applied;
  if (is_unsigned_kind(sk) && is_signed_kind(tbase) && t + 1 == s) {
    applied = kFull;
    if (!constant) messages_.issue(Msg::LossPrecision713, {where, sname, tname});
  } else if (t >= s || bit_field) {
    applied = kFits;
    if (is_unsigned_kind(tbase) && is_signed_kind(sk) && sb.negative && !constant && s != 1)
      messages_.issue(Msg::LossSign732, {where, sname, tname});
  } else {
    applied = kNarrower;
    if (floating(tbase)) {
      if (types_.size_of(target) < types_.size_of(types_.basic(TypeKind::Double)))
        messages_.issue(Msg::LossPrecisionBitsBits736, {where, sbits, tbits});
      else
        messages_.issue(Msg::LossPrecisionBitsBits735, {where, sbits, tbits});
    } else if (types_.size_of(target) >= types_.size_of(types_.basic(TypeKind::Int))) {
      messages_.issue(Msg::LossPrecision712, {where, sname, tname});
    } else if (!constant) {
      messages_.issue(Msg::LossPrecisionBitsBits734, {where, sbits, tbits});
    }
  }
  if (!constant) return true;
  // A constant: does its value survive?
  bool negative = applied == kFull || (applied == kFits && is_unsigned_kind(tbase) && source->value < 0 &&
                                       is_signed_kind(sk));
  if (negative) {
    if (bit_field) messages_.issue(Msg::ExcessiveSizeBitField);
    else if (applied == kFits) messages_.issue(Msg::LossSign570, {where, sname, tname});
    else messages_.issue(Msg::LossInformationBitsBits, {where, sbits, tbits});
  } else if (s > t) {
    if (bit_field) messages_.issue(Msg::ExcessiveSizeBitField);
    else messages_.issue(Msg::LossInformationBitsBits, {where, sbits, tbits});
  }
  return true;
}

// The difference of two pointed-to types as a pointer conversion sees it:
// qualifiers of the first level aside (those are the capability), void
// against any object in C, and the type-difference tolerances.
std::uint32_t Parser::pointer_difference(std::int32_t target_pointee, std::int32_t source_pointee) const {
  TypeKind tk = types_.skind(target_pointee), sk = types_.skind(source_pointee);
  if (tk == TypeKind::Void || sk == TypeKind::Void) {
    if (tk == sk || !cpp_ || tk == TypeKind::Void) return 0;
    return kDiffPtrsVoid;
  }
  if (settings_.on(Flag::fpp)) return 0;
  std::uint32_t d = types_.compare_unqualified(target_pointee, source_pointee);
  if (!d) return 0;
  if (cpp_ && class_kind(tk) && class_kind(sk) && derives_from(source_pointee, target_pointee))
    return 0;  // a derived class to its base
  unsigned tolerated = settings_.type_differences;
  bool same_pair = integral(tk) && integral(sk) && is_signed_kind(tk) != is_signed_kind(sk) &&
                   types_.size_of(target_pointee) == types_.size_of(source_pointee);
  bool chars = character_kind(tk) && character_kind(sk);
  if (same_pair && ((tolerated & kTdPtrSignedUnsigned) || (chars && (tolerated & kTdPtrSignedUnsignedChars))))
    return 0;
  if ((tolerated & kTdPtrSameSize) && integral(tk) && integral(sk) &&
      types_.size_of(target_pointee) == types_.size_of(source_pointee))
    return 0;
  if (tolerated & (kTdPtrNominal | kTdPtrNominalChars)) d &= ~kDiffNominal;
  return d;
}

// A pointer target. Returns false when a mismatch ended the checks.
bool Parser::convert_pointer(ExprNode* source, std::int32_t source_type, std::int32_t target,
                             int context, const Symbol* target_symbol) {
  TypeKind sk = types_.skind(source_type);
  if (null_pointer_constant(source) && (integral(sk) || sk == TypeKind::Pointer || sk == TypeKind::Enum))
    return true;
  if (sk != TypeKind::Pointer) {
    type_mismatch(target, source_type, context);
    return false;
  }
  std::int32_t tp = types_.target(types_.strip(target)), sp = types_.target(types_.strip(source_type));
  std::uint32_t d = pointer_difference(tp, sp);
  if (d && cpp_ && derives_from(sp, tp)) d = 0;  // a pointer to a base class
  char buf[24];
  if (d) {
    if (messages_.enabled(msg_number(Msg::TypeMismatch)))
      messages_.issue(Msg::TypeMismatch, {conversion_context_name(context, buf), difference_text(d, true)});
    return false;
  }
  std::uint32_t dropped = types_.qualifiers(sp) & ~types_.qualifiers(tp) & kQualGroup;
  if (dropped) messages_.issue(Msg::IncreasePointerCapability, {conversion_context_name(context, buf)});
  auto_address_checks(source, target, context, target_symbol);
  return true;
}

// The address of an automatic variable flowing into a pointer that may
// outlive it: returned (604), stored in a static (789), stored in a symbol
// of an outer block (733), or taken as a near address (934).
void Parser::auto_address_checks(const ExprNode* source, std::int32_t target, int context,
                                 const Symbol* target_symbol) {
  const ExprNode* n = source;
  bool address = false;
  if (n->op == kOpAddress) {
    address = true;
    n = n->first;
    while (n && (n->op == kOpDot || (n->op == kOpIndex && n->first && types_.skind(n->first->type) == TypeKind::Array)))
      n = n->first;
  } else if (n->op == kOpName && types_.skind(n->type) == TypeKind::Array) {
    address = true;
  }
  if (!address || !n || n->op != kOpName || !n->symbol) return;
  const Symbol& v = *n->symbol;
  if (v.kind != SymbolKind::Auto || v.local_static() || (v.decl_flags & kDeclImplicit) ||
      types_.skind(v.type) == TypeKind::Reference)
    return;
  char buf[24];
  if (context == kConvReturn) {
    messages_.issue(Msg::ReturningAddressAuto, {v.name});
  } else if (context == kConvAssignment && target_symbol &&
             (target_symbol->kind == SymbolKind::StaticData || target_symbol->local_static())) {
    messages_.issue(Msg::AssigningAddressAutoStatic, {v.name});
  } else if (target_symbol && target_symbol->name && v.name && symbols_.current_ordinary) {
    Scope* inner = symbols_.current_ordinary;
    if (symbols_.find(inner, v.name, LookupMode::LookupOnly) == &v &&
        symbols_.find(inner, target_symbol->name, LookupMode::LookupOnly) != target_symbol)
      messages_.issue(Msg::AssigningAddressAutoOuterScopeSymbol, {v.name, target_symbol->name});
  }
  int near_size = settings_.size(Size::pND), far_size = settings_.size(Size::pFD);
  if (types_.size_of(target) == static_cast<std::uint32_t>(near_size) && far_size > near_size)
    messages_.issue(Msg::TakingAddressNearAutoVariable, {v.name, conversion_context_name(context, buf)});
}

void Parser::binary_conversions(ExprNode* n) {
  ExprNode* l = n->first;
  ExprNode* r = l ? l->next : nullptr;
  if (!l || !r) return;
  bool relational = false, divide = false;
  switch (n->op) {
    case kOpLt: case kOpGt: case kOpLe: case kOpGe: relational = true; break;
    case kOpDiv: case kOpMod: divide = true; break;
    case kOpEq: case kOpNe: case kOpAdd: case kOpSub: case kOpMul:
    case kOpAnd: case kOpOr: case kOpXor:
      break;
    default:
      return;
  }
  std::int32_t lt = value_type(l->type), rt = value_type(r->type);
  TypeKind lk = types_.skind(lt), rk = types_.skind(rt);
  if ((!arithmetic(lk) && lk != TypeKind::Enum && lk != TypeKind::BitField) ||
      (!arithmetic(rk) && rk != TypeKind::Enum && rk != TypeKind::BitField))
    return;
  TypeKind common = types_.skind(arithmetic_type(lt, rt));
  for (const ExprNode* x : {l, r}) {
    TypeKind pk = types_.skind(promoted(x->type));
    if (pk == common) continue;
    checks_.fraction(x, types_.basic(common));
    messages_.issue(Msg::ImplicitBinaryConversionFrom, {kind_name(pk), kind_name(common)});
    if (!is_unsigned_kind(common) || !is_signed_kind(pk) || !significant_bits(x).negative) continue;
    if (divide) messages_.issue(Msg::SignedUnsignedMixDivide);
    if (relational) messages_.issue(Msg::SignedUnsignedMixRelational);
    messages_.issue(Msg::LossSignPromotionFrom, {kind_name(pk), kind_name(common)});
  }
}

}  // namespace skern1

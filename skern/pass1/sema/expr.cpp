// Expressions: precedence parsing into ExprNode trees, the types of the
// operands and results (usual conversions, pointer arithmetic, decay),
// constant folding for the constant expressions of declarations, names
// with their implicit declarations, calls, member selections, sizeof, and
// the GNU and C11 forms (statement expressions, __builtin_offsetof,
// __builtin_types_compatible_p, __builtin_va_arg, _Generic, label values).
#include "parser.h"

#include <cstring>

namespace skern1 {

namespace {


// One row of the binary operator table: the token's operator, its binding strength (a larger
// number binds tighter) and the node code the operator gets.
struct BinaryInfo {
  Op op;
  int precedence;
  std::uint16_t code;
};
// Shared by two readers. binary_expression climbs the precedences, and conditional_expression
// starts it at 1, the lowest level here. assignment_expression searches the same rows for the
// operator of a compound assignment and adds kOpCompound to the code, so a change to a row reaches
// both forms.
constexpr BinaryInfo kBinary[] = {
    {Op::OrOr, 1, kOpOrOr}, {Op::AndAnd, 2, kOpAndAnd}, {Op::Or, 3, kOpOr},
    {Op::Xor, 4, kOpXor},   {Op::And, 5, kOpAnd},       {Op::Eq, 6, kOpEq},
    {Op::Ne, 6, kOpNe},     {Op::Lt, 7, kOpLt},         {Op::Gt, 7, kOpGt},
    {Op::Le, 7, kOpLe},     {Op::Ge, 7, kOpGe},         {Op::Shl, 8, kOpShl},
    {Op::Shr, 8, kOpShr},   {Op::Add, 9, kOpAdd},       {Op::Sub, 9, kOpSub},
    {Op::Mul, 10, kOpMul},  {Op::Div, 10, kOpDiv},      {Op::Mod, 10, kOpMod},
};

// A null result is the normal way for binary_expression to stop: the current token is then no
// binary operator, and the operand read so far is complete.
const BinaryInfo* binary_info(const ParseToken& t) {
  if (t.kind != TokKind::Operator) return nullptr;
  for (const BinaryInfo& b : kBinary)
    if (b.op == t.op) return &b;
  return nullptr;
}

// A builtin function's name and the letter of its result type. builtin_function turns the letter
// into a type; a letter it doesn't list becomes int.
struct BuiltinEntry {
  const char* name;
  char result;
};
// The macro turns the result column into a string and keeps its first character, so an entry can
// carry a single letter only.
constexpr BuiltinEntry kBuiltins[] = {
#define SK_BUILTIN(name, result) {name, #result[0]},
#include "builtins.def"
#undef SK_BUILTIN
};

// The names a function body has predeclared: static const char arrays
// holding the function's name (gcc's spellings included; glibc's assert
// uses __PRETTY_FUNCTION__).
bool function_name_identifier(std::string_view name) {
  return name == "__func__" || name == "__FUNCTION__" || name == "__PRETTY_FUNCTION__";
}

// The logical operators belong here because they too yield int whatever their operands are. binary
// uses this to choose the result type, fold to choose the type in which operands are compared.
bool is_comparison(std::uint16_t op) {
  return op == kOpLt || op == kOpGt || op == kOpLe || op == kOpGe || op == kOpEq || op == kOpNe ||
         op == kOpAndAnd || op == kOpOrOr;
}

}  // namespace

// The value of a builtin function's symbol whose result is the type its
// first argument points to.
constexpr std::int32_t kBuiltinPointeeResult = 'g';

// The counts are the lengths of the prefixes and must change with them. A name shorter than a
// prefix is compared whole and so doesn't match.
bool is_builtin_name(std::string_view name) {
  return name.substr(0, 10) == "__builtin_" || name.substr(0, 7) == "__sync_" ||
         name.substr(0, 9) == "__atomic_";
}

const char* operator_name(std::uint16_t op) {
  switch (op) {
    case kOpNegate: return "-";
    case kOpComplement: return "~";
    case kOpDeref: return "unary *";
    case kOpNot: return "!";
    case kOpAddress: return "&";
    case kOpPreInc: case kOpPostInc: return "++";
    case kOpPreDec: case kOpPostDec: return "--";
    case kOpSizeof: return "sizeof";
    case kOpShr: return ">>"; case kOpShl: return "<<"; case kOpGt: return ">";
    case kOpLt: return "<"; case kOpEq: return "=="; case kOpLe: return "<=";
    case kOpGe: return ">="; case kOpNe: return "!="; case kOpAdd: return "+";
    case kOpSub: return "-"; case kOpMul: return "*"; case kOpDiv: return "/";
    case kOpOr: return "|"; case kOpAnd: return "&"; case kOpXor: return "^";
    case kOpMod: return "%"; case kOpAssign: return "="; case kOpCond: return "?";
    case kOpAndAnd: return "&&"; case kOpOrOr: return "||"; case kOpArrow: return "->";
    case kOpDot: return "."; case kOpComma: return ","; case kOpIndex: return "[";
    case kOpPtrPlusInt: return "ptr+int"; case kOpPtrMinusInt: return "ptr-int";
    case kOpIntPlusPtr: return "int+ptr"; case kOpPtrMinusPtr: return "ptr-ptr";
    // The hexadecimal labels are for compound assignments. assignment_expression forms such codes
    // by adding kOpCompound to a binary operator's code, so renumbering the operators affects
    // these labels too.
    case 0x321: return "+="; case 0x323: return "-="; case 0x324: return "*=";
    case 0x325: return "/="; case 0x326: return "|="; case 0x327: return "&=";
    case 0x329: return "^="; case 0x32a: return "%="; case 0x309: return ">>=";
    case 0x30a: return "<<="; case kOpPtrAddAssign: return "ptr+=int";
    case kOpPtrSubAssign: return "ptr-=int";
    default: return "unknown";
  }
}

// Operands hang on a chain: the parent points to the first, and each operand's next leads to the
// following one. Setting first->next overwrites an older link, so a node can be an operand of one
// parent at a time. The line is the current token's, which for a node built after its operands is
// the token following them. Side effects rise from these two operands only; conditional_expression
// adds those of its third by hand.
ExprNode* Parser::node(std::uint16_t op, std::int32_t type, ExprNode* first, ExprNode* second) {
  ExprNode* n = nodes_.make();
  n->op = op;
  n->type = type;
  n->line = static_cast<std::int32_t>(cur().line);
  n->first = first;
  if (first) {
    first->next = second;
    n->flags |= first->flags & kNodeSideEffects;
  }
  if (second) n->flags |= second->flags & kNodeSideEffects;
  return n;
}

// A zero is also marked as a possible null pointer, whatever its type. The callers that recover
// from an error use this too, so they return a usable node and not null.
ExprNode* Parser::constant(std::int64_t value, std::int32_t type) {
  ExprNode* n = node(kOpConstant, type);
  n->value = value;
  n->flags |= kNodeConstant | (value == 0 ? kNodeNullPointer : 0u);
  return n;
}

// A bit-field is promoted through its declared type. A type that needs no promotion is returned as
// given, with its typedef names and qualifiers, so callers that want the bare type must strip it.
std::int32_t Parser::promoted(std::int32_t t) const {
  std::int32_t s = types_.strip(t);
  TypeKind k = types_.kind(s);
  if (k == TypeKind::BitField) return promoted(types_.target(s));
  if (k == TypeKind::Enum) return types_.basic(TypeKind::Int);
  int ki = static_cast<int>(k);
  // This range test depends on the numbering of TypeKind: a kind inserted among the first ones
  // moves its bounds.
  if (ki >= 1 && ki <= 10) return types_.basic(TypeKind::Int);
  return t;
}

// Finds the common type of two operands. When the first is not arithmetic, the second's promoted
// type is the answer, or the first's if the second has type 0. When only the second is not
// arithmetic, the first's type is the answer.
std::int32_t Parser::arithmetic_type(std::int32_t a, std::int32_t b) const {
  std::int32_t pa = promoted(a), pb = promoted(b);
  int ka = static_cast<int>(types_.skind(pa)), kb = static_cast<int>(types_.skind(pb));
  if (!is_arithmetic_kind(ka)) return pb ? pb : pa;
  if (!is_arithmetic_kind(kb)) return pa;
  if (ka == kb) return types_.strip(pa);
  if (is_floating_kind(ka) || is_floating_kind(kb))
    return types_.basic(static_cast<TypeKind>(std::max(is_floating_kind(ka) ? ka : 0,
                                                       is_floating_kind(kb) ? kb : 0)));
  // Integral: the higher kind; a signed kind of the size of the unsigned
  // other becomes unsigned.
  int hi = std::max(ka, kb), lo = std::min(ka, kb);
  // The parity test relies on signed integral kinds being odd, with the unsigned twin one higher.
  // For long against unsigned int, a target whose long has 4 bytes gives unsigned long, while one
  // with an 8-byte long keeps long, which can hold each unsigned int.
  if ((hi & 1) && (kind_attributes(lo) & kAttrUnsigned) &&
      types_.size_of(types_.basic(static_cast<TypeKind>(hi))) ==
          types_.size_of(types_.basic(static_cast<TypeKind>(lo))))
    hi += 1;
  return types_.basic(static_cast<TypeKind>(hi));
}

// The decay of an operand used as a value: an array becomes a pointer to its element, a function a
// pointer to itself. Other types come back unstripped, so typedef names survive.
std::int32_t Parser::value_type(std::int32_t t) {
  std::int32_t s = types_.strip(t);
  TypeKind k = types_.kind(s);
  if (k == TypeKind::Array) return types_.pointer_to(types_.target(s));
  if (k == TypeKind::Function) return types_.pointer_to(t);
  return t;
}

// Folds an operator over constant operands.
void Parser::fold(ExprNode* n) const {
  ExprNode* a = n->first;
  ExprNode* b = a ? a->next : nullptr;
  // Codes from 0x200 up need a constant second operand as well. The conditional is exempt because
  // only its selected arm has to be constant, which its own case checks. On each early return the
  // node stays as it was, without the constant flag.
  if (!a || !a->constant() || (n->op >= 0x200 && n->op != kOpCond && (!b || !b->constant()))) return;
  std::int64_t x = a->value, y = b ? b->value : 0, r = 0;
  // A comparison compares in its operands' common type, not in its int result.
  std::int32_t compared = is_comparison(n->op) && b ? arithmetic_type(a->type, b->type) : n->type;
  // For -1 < 1u the common type is unsigned int, so uns is set and the operands are compared as
  // unsigned 64-bit values: the huge ux is not below 1 and the result is 0.
  bool uns = kind_attributes(static_cast<int>(types_.skind(compared))) & kAttrUnsigned;
  // Addition, subtraction, multiplication and negation are done on these unsigned copies, since
  // signed overflow is undefined in C++ while unsigned arithmetic wraps.
  auto ux = static_cast<std::uint64_t>(x), uy = static_cast<std::uint64_t>(y);
  switch (n->op) {
    case kOpNegate: r = static_cast<std::int64_t>(0 - ux); break;
    case kOpPlus: r = x; break;
    case kOpComplement: r = ~x; break;
    case kOpNot: r = !x; break;
    case kOpAdd: case kOpPtrPlusInt: r = static_cast<std::int64_t>(ux + uy); break;
    case kOpSub: case kOpPtrMinusInt: r = static_cast<std::int64_t>(ux - uy); break;
    case kOpMul: r = static_cast<std::int64_t>(ux * uy); break;
    case kOpDiv:
      // Division by zero leaves the node unfolded, so the parser itself never divides by zero.
      if (y == 0) return;
      // The divisor -1 is handled by negation because the smallest 64-bit value divided by -1
      // overflows, which is undefined and traps on some processors. The remainder below needs the
      // same care.
      r = uns ? static_cast<std::int64_t>(ux / uy) : (y == -1 ? static_cast<std::int64_t>(0 - ux) : x / y);
      break;
    case kOpMod:
      if (y == 0) return;
      r = uns ? static_cast<std::int64_t>(ux % uy) : (y == -1 ? 0 : x % y);
      break;
    // C++ leaves a shift by 64 or more undefined, hence the test. The count is compared as
    // unsigned, so a negative one is huge and also takes the zero branch.
    case kOpShl: r = uy < 64 ? static_cast<std::int64_t>(ux << uy) : 0; break;
    case kOpShr:
      r = uy < 64 ? (uns ? static_cast<std::int64_t>(ux >> uy) : x >> uy) : 0;
      break;
    case kOpLt: r = uns ? ux < uy : x < y; break;
    case kOpGt: r = uns ? ux > uy : x > y; break;
    case kOpLe: r = uns ? ux <= uy : x <= y; break;
    case kOpGe: r = uns ? ux >= uy : x >= y; break;
    case kOpEq: r = x == y; break;
    case kOpNe: r = x != y; break;
    case kOpAnd: r = x & y; break;
    case kOpOr: r = x | y; break;
    case kOpXor: r = x ^ y; break;
    case kOpAndAnd: r = x && y; break;
    case kOpOrOr: r = x || y; break;
    case kOpCond: {
      // The chain is condition, first arm, second arm. In 1 ? 5 : n the condition picks the 5 and
      // the node folds although n is not constant.
      ExprNode* c = x ? b : (b ? b->next : nullptr);
      if (!c || !c->constant()) return;
      r = c->value;
      break;
    }
    default: return;
  }
  // The value is cut to the size of the result type.
  std::uint32_t size = types_.size_of(n->type);
  // With a 4-byte result the mask is 0xffffffff. For int, 2147483647 + 1 gives 0x80000000; bit 31
  // is set, so the upper half is filled and the value becomes -2147483648. For unsigned int, 0 - 1
  // is cut to 4294967295. Eight-byte results are left out because they fill the word already and
  // the shift by 64 would be undefined.
  if (is_integral_kind(static_cast<int>(types_.skind(n->type))) && size > 0 && size < 8) {
    std::uint64_t mask = (std::uint64_t{1} << (size * 8)) - 1;
    std::uint64_t v = static_cast<std::uint64_t>(r) & mask;
    if (!uns && (v >> (size * 8 - 1)) & 1) v |= ~mask;
    r = static_cast<std::int64_t>(v);
  }
  n->value = r;
  n->flags |= kNodeConstant;
  if (r == 0) n->flags |= kNodeNullPointer;
}

// Reads a comma expression, grouping to the left: a, b, c becomes ((a, b), c). Callers for which a
// comma is a separator, such as call for its arguments, must use assignment_expression instead.
ExprNode* Parser::expression() {
  ExprNode* e = assignment_expression();
  while (at(TokKind::Comma)) {
    advance();
    ExprNode* r = assignment_expression();
    ExprNode* c = node(kOpComma, r ? r->type : 0, e, r);
    checks_.comma(c);
    // Both sides have to be constant, but only the right one gives the value: (1, 2) folds to 2.
    if (r && e && e->constant() && r->constant()) {
      c->value = r->value;
      c->flags |= kNodeConstant;
    }
    track_bits(c);
    e = c;
  }
  return e;
}

// The left side is read as a whole conditional expression before the parser knows whether an
// assignment follows. The recursion for the right side makes the operator group to the right: in a
// = b = c the node for b = c is finished and checked before the outer one exists.
ExprNode* Parser::assignment_expression() {
  check_stack();
  ExprNode* lhs = conditional_expression();
  if (!at(TokKind::Assign)) return lhs;
  Op op = cur().op;
  advance();
  ExprNode* rhs = assignment_expression();
  std::uint16_t code = kOpAssign;
  // Op::None stands for the plain `=`. A compound operator gets its code from kBinary, except that
  // += and -= on a pointer take codes of their own, just as binary separates pointer arithmetic
  // from the ordinary sum.
  if (op != Op::None) {
    for (const BinaryInfo& b : kBinary)
      if (b.op == op) code = static_cast<std::uint16_t>(b.code + kOpCompound);
    if (types_.skind(lhs->type) == TypeKind::Pointer && (op == Op::Add || op == Op::Sub))
      code = op == Op::Add ? kOpPtrAddAssign : kOpPtrSubAssign;
  }
  ExprNode* n = node(code, lhs ? lhs->type : 0, lhs, rhs);
  n->flags |= kNodeSideEffects;
  checks_.assignment(n);
  if (code == kOpAssign && lhs)
    convert(rhs, lhs->type, kConvAssignment, lhs->op == kOpName ? lhs->symbol : nullptr);
  // The comparison of the two sides needs both operands complete and linked under the node, so it
  // comes last.
  order_.assignment(n);
  return n;
}

// Each arm may hold a further conditional; the last is read by recursion, so a ? b : c ? d : e
// groups as a ? b : (c ? d : e). The middle operand stands between two marks and may therefore
// contain commas.
ExprNode* Parser::conditional_expression() {
  ExprNode* c = binary_expression(1);
  if (!at(TokKind::Question)) return c;
  advance();
  ExprNode* a = at(TokKind::Colon) ? nullptr : expression();  // GNU: x ?: y
  expect(TokKind::Colon, "':'");
  ExprNode* b = conditional_expression();
  ExprNode* first_arm = a ? a : constant(0, c ? c->type : 0);
  // The type starts as the first arm's. Two arithmetic arms take their common type, and a pointer
  // in the second arm wins over a first arm that is no pointer, so c ? 0 : p has the type of p.
  std::int32_t t = first_arm->type;
  if (a && b && is_arithmetic_kind(static_cast<int>(types_.skind(a->type))) &&
      is_arithmetic_kind(static_cast<int>(types_.skind(b->type))))
    t = arithmetic_type(a->type, b->type);
  else if (a && b && types_.skind(a->type) != TypeKind::Pointer &&
           types_.skind(value_type(b->type)) == TypeKind::Pointer)
    t = value_type(b->type);
  ExprNode* n = node(kOpCond, t, c, first_arm);
  // The third operand is linked by hand because node takes only two. This must come before fold,
  // which finds the second arm through this link.
  first_arm->next = b;
  if (b) n->flags |= b->flags & kNodeSideEffects;
  // With x ?: y the first arm is a zero placeholder, not the value of x. Clearing its constant
  // flag keeps fold from returning that zero when x is a nonzero constant; when x is 0, the node
  // still folds to y.
  if (!a) first_arm->flags &= ~kNodeConstant;
  fold(n);
  track_bits(n);
  checks_.conditional(n);
  return n;
}

// Precedence climbing: reads an operand, then takes operators as long as they bind at least as
// tightly as min_precedence.
ExprNode* Parser::binary_expression(int min_precedence) {
  ExprNode* lhs = cast_expression();
  for (;;) {
    const BinaryInfo* b = binary_info(cur());
    if (!b || b->precedence < min_precedence) return lhs;
    advance();
    // Asking for one level more makes equal operators group to the left. In 10 - 4 - 3 the inner
    // call needs level 10, so it returns 4 at the second minus; the loop builds 6 and then 3. In 2
    // + 3 * 4 the star has level 10, so the inner call takes 3 * 4 first.
    ExprNode* rhs = binary_expression(b->precedence + 1);
    lhs = binary(b->code, lhs, rhs);
  }
}

// Gives a binary node its final code and type. Sums and differences with a pointer get separate
// codes, and the test for two pointers must precede the one for a pointer on the left, or p - q
// would count as pointer minus integer. A shift has the promoted type of its left operand alone.
ExprNode* Parser::binary(std::uint16_t op, ExprNode* l, ExprNode* r) {
  std::int32_t lt = value_type(l ? l->type : 0), rt = value_type(r ? r->type : 0);
  bool lp = types_.skind(lt) == TypeKind::Pointer, rp = types_.skind(rt) == TypeKind::Pointer;
  std::int32_t t;
  // A comparison's node has type int, which hides the type its operands are compared in. That type
  // is kept here for the checks, or 0 when a pointer takes part.
  std::int32_t common = is_comparison(op) && !lp && !rp ? arithmetic_type(lt, rt) : 0;
  if (is_comparison(op)) {
    t = types_.basic(TypeKind::Int);
  } else if (op == kOpAdd && lp && !rp) {
    op = kOpPtrPlusInt;
    t = lt;
  } else if (op == kOpAdd && rp && !lp) {
    op = kOpIntPlusPtr;
    t = rt;
  } else if (op == kOpSub && lp && rp) {
    op = kOpPtrMinusPtr;
    t = types_.ptrdiff_type();
  } else if (op == kOpSub && lp) {
    op = kOpPtrMinusInt;
    t = lt;
  } else if (op == kOpShl || op == kOpShr) {
    t = promoted(lt);
  } else {
    t = arithmetic_type(lt, rt);
  }
  ExprNode* n = node(op, t, l, r);
  // Folding comes first, so the conversions, the bit tracking and the checks receive a node that
  // already has its value.
  fold(n);
  binary_conversions(n);
  track_bits(n);
  checks_.binary(n, common);
  return n;
}

// Only the dereference decays its operand: *a on an array gives the element type, while &a gives a
// pointer to the whole array. Increments and decrements fall to the default and keep the operand's
// type.
ExprNode* Parser::unary(std::uint16_t op, ExprNode* e) {
  std::int32_t t = e ? e->type : 0;
  switch (op) {
    case kOpDeref: t = types_.target(value_type(t)); break;
    case kOpAddress: t = types_.pointer_to(t); break;
    case kOpNot: t = types_.basic(TypeKind::Int); break;
    case kOpNegate: case kOpComplement: case kOpPlus: t = promoted(t); break;
    default: break;
  }
  ExprNode* n = node(op, t, e);
  if (op == kOpPreInc || op == kOpPreDec || op == kOpPostInc || op == kOpPostDec)
    n->flags |= kNodeSideEffects;
  if (op == kOpDeref) n->flags |= kNodeLvalue;
  fold(n);
  track_bits(n);
  checks_.unary(n);
  return n;
}

// Does the token after '(' begin a type name?
static bool begins_type(const ParseToken& t, bool typedef_name) {
  if (t.kind != TokKind::Identifier) return false;
  switch (t.kw) {
    case Kw::Void: case Kw::Char: case Kw::Short: case Kw::Int: case Kw::Long: case Kw::Float:
    case Kw::Double: case Kw::Signed: case Kw::Unsigned: case Kw::Bool: case Kw::Wchar:
    case Kw::Complex: case Kw::Struct: case Kw::Union: case Kw::Enum: case Kw::Class:
    case Kw::Typeof: case Kw::Int128: case Kw::Float128: case Kw::Float32: case Kw::Float64:
    case Kw::VaList: case Kw::Const: case Kw::Volatile: case Kw::Restrict: case Kw::Atomic:
    case Kw::Attribute: case Kw::AutoType:
      return true;
    // A word that is no keyword begins a type only if the caller found it to be a typedef name.
    // That lookup is what tells the cast (T)x from the parenthesized name (v).
    case Kw::None:
      return typedef_name;
    default:
      return false;
  }
}

// The token after the parenthesis is only peeked at. If it begins no type, nothing has been
// consumed and the parenthesis is left for primary_expression.
ExprNode* Parser::cast_expression() {
  check_stack();
  if (at(TokKind::LParen)) {
    const ParseToken& n = peek();
    bool type = begins_type(n, n.kind == TokKind::Identifier && n.kw == Kw::None &&
                                   is_typedef_name(n.name()));
    if (type) {
      advance();
      std::int32_t t = type_name();
      expect(TokKind::RParen, "')'");
      // A brace after the type makes a compound literal, which is a postfix operand and not a
      // cast, so selections and subscripts may follow it: (struct s){1}.a.
      if (at(TokKind::LBrace)) return postfix_tail(compound_literal(t));
      ExprNode* e = cast_expression();
      ExprNode* c = node(kOpCast, t, e);
      if (e && e->constant() && is_integral_kind(static_cast<int>(types_.skind(t)))) {
        c->first = e;
        c->value = e->value;
        c->flags |= kNodeConstant;
        std::uint32_t size = types_.size_of(t);
        // The operand's value is cut as in fold. (unsigned char)300 keeps the low 8 bits, 44;
        // (signed char)200 has bit 7 set and becomes -56.
        if (size > 0 && size < 8) {
          bool uns = kind_attributes(static_cast<int>(types_.skind(t))) & kAttrUnsigned;
          std::uint64_t mask = (std::uint64_t{1} << (size * 8)) - 1;
          std::uint64_t v = static_cast<std::uint64_t>(e->value) & mask;
          if (!uns && (v >> (size * 8 - 1)) & 1) v |= ~mask;
          c->value = static_cast<std::int64_t>(v);
        }
      } else if (e && e->constant() && types_.skind(t) == TypeKind::Pointer) {
        // A constant cast to a pointer keeps its value but does not get the constant flag from
        // this branch. Only a zero is marked, as a null pointer.
        c->value = e->value;
        if (e->value == 0) c->flags |= kNodeNullPointer;
      }
      track_bits(c);
      checks_.cast(c);
      return c;
    }
  }
  return unary_expression();
}

// The node has no operands, only the type and the lvalue mark: the initializer's expressions are
// consumed by brace_initializer and do not hang below it.
ExprNode* Parser::compound_literal(std::int32_t t) {
  brace_initializer(t);
  ExprNode* n = node(kOpDone, t);
  n->flags |= kNodeLvalue;
  return n;
}

ExprNode* Parser::unary_expression() {
  const ParseToken& t = cur();
  switch (t.kind) {
    // The operand of ++ and -- is a unary expression, so a cast can't follow directly; the other
    // prefix operators read a cast expression, which lets -(int)x through.
    case TokKind::Inc: advance(); return unary(kOpPreInc, unary_expression());
    case TokKind::Dec: advance(); return unary(kOpPreDec, unary_expression());
    case TokKind::Tilde: advance(); return unary(kOpComplement, cast_expression());
    case TokKind::Not: advance(); return unary(kOpNot, cast_expression());
    case TokKind::Operator:
      switch (t.op) {
        case Op::Mul: advance(); return unary(kOpDeref, cast_expression());
        case Op::And: advance(); return unary(kOpAddress, cast_expression());
        case Op::Sub: advance(); return unary(kOpNegate, cast_expression());
        case Op::Add: advance(); return unary(kOpPlus, cast_expression());
        case Op::AndAnd: {  // &&label: the address of a label
          advance();
          if (at(TokKind::Identifier)) {
            Symbol* l = label_symbol(cur().name());
            if (l) record_event(kRecLabelUsed, *l, cur().line);
            advance();
          }
          // The node has the type void * but no constant flag, since the address of a label has no
          // value known here.
          return node(kOpConstant, types_.pointer_to(types_.basic(TypeKind::Void)));
        }
        default: break;
      }
      break;
    case TokKind::Identifier:
      switch (t.kw) {
        case Kw::Sizeof: return sizeof_expression(false);
        case Kw::Alignof: return sizeof_expression(true);
        case Kw::Extension: advance(); return cast_expression();
        case Kw::RealPart: case Kw::ImagPart: advance(); return unary(kOpPlus, cast_expression());
        default: break;
      }
      break;
    default: break;
  }
  return postfix_expression();
}

// Serves sizeof and alignof. The result is a fresh constant that doesn't link to the operand, so a
// later walk over the enclosing expression never meets the operand's names.
ExprNode* Parser::sizeof_expression(bool align) {
  advance();
  std::int32_t t = 0;
  if (at(TokKind::LParen)) {
    const ParseToken& n = peek();
    if (begins_type(n, n.kind == TokKind::Identifier && n.kw == Kw::None && is_typedef_name(n.name()))) {
      advance();
      t = type_name();
      expect(TokKind::RParen, "')'");
      if (at(TokKind::LBrace)) {
        ++sizeof_depth_;
        brace_initializer(t);
        --sizeof_depth_;
      }
    }
  }
  if (!t) {
    // The opening parenthesis has not been consumed when no type follows it, so sizeof (x)[0] is
    // read as one operand. While the depth is raised, full_expression does not walk what it reads.
    ++sizeof_depth_;
    ExprNode* e = unary_expression();
    --sizeof_depth_;
    t = e ? e->type : 0;
  }
  checks_.size_operand(t);
  std::int64_t v = align ? types_.align_of(t) : types_.size_of(t);
  return constant(v, types_.size_type());
}

ExprNode* Parser::postfix_expression() { return postfix_tail(primary_expression()); }

// Applies postfix operators from left to right, each taking the result so far as its operand.
// Callers enter with a primary expression or with a compound literal.
ExprNode* Parser::postfix_tail(ExprNode* e) {
  for (;;) {
    switch (cur().kind) {
      case TokKind::LBracket: {
        advance();
        ExprNode* i = expression();
        expect(TokKind::RBracket, "']'");
        std::int32_t lt = e ? value_type(e->type) : 0;
        ExprNode* base = e;
        ExprNode* index = i;
        if (types_.skind(lt) != TypeKind::Pointer && i &&
            types_.skind(value_type(i->type)) == TypeKind::Pointer) {
          // C allows the pointer on either side of a subscript. Only the type is taken from the
          // index here; the operands stay in written order in the node.
          lt = value_type(i->type);  // i[a]
        }
        e = node(kOpIndex, types_.target(lt), base, index);
        e->flags |= kNodeLvalue;
        break;
      }
      case TokKind::LParen: e = call(e); break;
      case TokKind::Dot: e = member(e, false); break;
      case TokKind::Arrow: e = member(e, true); break;
      case TokKind::DotStar: e = member_pointer_selection(e, false); break;
      case TokKind::ArrowStar: e = member_pointer_selection(e, true); break;
      case TokKind::Inc: advance(); e = unary(kOpPostInc, e); break;
      case TokKind::Dec: advance(); e = unary(kOpPostDec, e); break;
      default: return e;
    }
  }
}

// The called expression may be a function or a pointer to one; anything else is treated as
// returning int. The callee is the node's first operand and the arguments follow it on the next
// chain.
ExprNode* Parser::call(ExprNode* fn) {
  advance();  // '('
  std::int32_t ft = fn ? types_.strip(fn->type) : 0;
  if (types_.kind(ft) == TypeKind::Pointer) ft = types_.strip(types_.target(ft));
  std::int32_t rt = types_.kind(ft) == TypeKind::Function ? types_.target(ft) : types_.basic(TypeKind::Int);
  bool lvalue = cpp_ && types_.skind(rt) == TypeKind::Reference;  // f() returning T&
  if (cpp_) rt = unreferenced(rt);
  ExprNode* n = node(kOpCall, rt, fn);
  n->flags |= kNodeSideEffects | (lvalue ? kNodeLvalue : 0u);
  ExprNode* last = fn;
  // Stopping at a semicolon or the end of input keeps a call without its closing parenthesis from
  // swallowing the following statement; the expect after the loop then deals with the missing
  // token.
  while (!at(TokKind::RParen) && !at(TokKind::End) && !at(TokKind::Semicolon)) {
    ExprNode* a = assignment_expression();
    if (a && last) {
      last->next = a;
      last = a;
    }
    if (!accept(TokKind::Comma)) break;
  }
  expect(TokKind::RParen, "')'");
  // An atomic builtin yields a value of the type its first argument points to.
  if (fn && fn->op == kOpName && fn->symbol && fn->symbol->value == kBuiltinPointeeResult &&
      (fn->symbol->decl_flags & kDeclLibrary) && fn->next &&
      types_.skind(value_type(fn->next->type)) == TypeKind::Pointer)
    n->type = types_.target(types_.strip(value_type(fn->next->type)));
  // Overload choice needs the complete argument list, and the check of the call has to see the
  // function that was chosen, so this order matters.
  if (cpp_) choose_overload(n);
  check_call(n);
  order_.call(n);
  return n;
}

// Builds a selection from the object and a name leaf; the member's symbol is stored in both the
// leaf and the selection node. For an arrow the object decays first, so an array works on the left
// of -> as well.
ExprNode* Parser::member(ExprNode* object, bool arrow) {
  advance();
  std::int32_t t = object ? object->type : 0;
  if (arrow) t = types_.target(value_type(t));
  Symbol* m = nullptr;
  ExprNode* leaf = node(kOpName, 0);
  if (cpp_ && at(TokKind::Tilde) && peek().is(TokKind::Identifier)) {  // p->~C()
    advance();
    std::string name = "~" + std::string(cur().name());
    Scope* members = class_scope_of(t);
    if (members) m = symbols_.find(members, name, LookupMode::LookupOnly);
    advance();
  } else if (at(TokKind::Identifier)) {
    Scope* members = symbols_.class_scope(types_.member_scope_slot(t));
    if (members && cpp_) m = class_member_lookup(members, cur().name(), false, nullptr);
    else if (members) m = symbols_.lookup(members, cur().name(), kSearchStartOnly | kSearchAnonymous);
    advance();
  } else {
    syntax_error("a member name");
  }
  leaf->symbol = m;
  // A member that was not found leaves type 0, which arithmetic_type answers with the other
  // operand's type.
  leaf->type = m ? (cpp_ ? unreferenced(m->type) : m->type) : 0;
  ExprNode* n = node(arrow ? kOpArrow : kOpDot, leaf->type, object, leaf);
  n->symbol = m;
  n->flags |= kNodeLvalue;
  return n;
}

ExprNode* Parser::primary_expression() {
  if (cpp_) {
    // In C++ the language's own forms are tried first. The flag, not the returned pointer, says
    // whether the tokens were taken.
    bool handled = false;
    ExprNode* e = cxx_primary(&handled);
    if (handled) return e;
  }
  const ParseToken& t = cur();
  switch (t.kind) {
    case TokKind::Identifier:
      switch (t.kw) {
        case Kw::None: return name_expression();
        case Kw::BuiltinOffsetof: return builtin_offsetof();
        case Kw::Generic: return generic_selection();
        case Kw::BuiltinTypesCompatible: {
          advance();
          expect(TokKind::LParen, "'('");
          std::int32_t a = type_name();
          expect(TokKind::Comma, "','");
          std::int32_t b = type_name();
          expect(TokKind::RParen, "')'");
          return constant(types_.compare(types_.qualified(a, 0, true), types_.qualified(b, 0, true)) == 0,
                          types_.basic(TypeKind::Int));
        }
        case Kw::BuiltinVaArg: {
          advance();
          expect(TokKind::LParen, "'('");
          ExprNode* ap = assignment_expression();
          expect(TokKind::Comma, "','");
          std::int32_t ty = type_name();
          expect(TokKind::RParen, "')'");
          return node(kOpConvert, ty, ap);
        }
        default: break;
      }
      break;
    case TokKind::Number: {
      std::int32_t ty;
      switch (t.num_type) {
        case NumType::Unsigned: ty = types_.basic(TypeKind::UnsignedInt); break;
        case NumType::Long: ty = types_.basic(TypeKind::Long); break;
        case NumType::UnsignedLong: ty = types_.basic(TypeKind::UnsignedLong); break;
        case NumType::LongLong: ty = types_.basic(TypeKind::Int64); break;
        case NumType::UnsignedLongLong: ty = types_.basic(TypeKind::UnsignedInt64); break;
        case NumType::Float: ty = types_.basic(TypeKind::Float); break;
        case NumType::Double: ty = types_.basic(TypeKind::Double); break;
        case NumType::LongDouble: ty = types_.basic(TypeKind::LongDouble); break;
        default: ty = types_.basic(TypeKind::Int); break;
      }
      bool floating = t.num_type == NumType::Float || t.num_type == NumType::Double ||
                      t.num_type == NumType::LongDouble;
      // A floating constant gets its own flag and no value. Without kNodeConstant, fold leaves
      // expressions that contain it alone.
      ExprNode* n = floating ? node(kOpConstant, ty) : constant(static_cast<std::int64_t>(t.int_value), ty);
      if (floating) n->flags |= kNodeFloatConstant;
      advance();
      return n;
    }
    case TokKind::Char: case TokKind::WideChar: {
      // Where plain char is the kind TypeKind::Char, '\xe9' is read as 233 and becomes 233 - 256 =
      // -23. Wide characters keep their value.
      auto v = static_cast<std::int64_t>(t.int_value);
      // A one-character constant has the value of a plain char.
      if (t.kind == TokKind::Char && v >= 0x80 && v <= 0xff && types_.plain_char_kind() == TypeKind::Char)
        v -= 0x100;
      ExprNode* n = constant(v, types_.basic(TypeKind::Int));
      advance();
      return n;
    }
    case TokKind::String: case TokKind::WideString: {
      bool wide = t.kind == TokKind::WideString;
      std::uint32_t length = 0;
      // Adjacent literals form one string, and a single wide piece makes the whole wide. "ab"
      // "cde" has 2 + 3 characters and, with the terminator added below, the type of a 6-element
      // array.
      while (at(TokKind::String) || at(TokKind::WideString)) {
        length += cur().string_length;
        wide = wide || at(TokKind::WideString);
        advance();
      }
      std::int32_t elem = wide ? types_.basic(TypeKind::Wchar) : types_.plain_char();
      ExprNode* n = node(kOpConstant, types_.array_of(elem, length + 1));
      return n;
    }
    case TokKind::LParen: {
      // Tested before the parenthesis is consumed, because statement_expression takes it itself.
      if (peek().is(TokKind::LBrace)) return statement_expression();
      advance();
      ExprNode* e = expression();
      expect(TokKind::RParen, "')'");
      // Parentheses make no node of their own; the mark goes on the inner node.
      if (e) e->flags |= kNodeParenthesized;
      return e;
    }
    default: break;
  }
  ++counts.syntax_errors;
  messages_.issue(Msg::ExpectedExpressionFound26, {t.kind == TokKind::End ? std::string_view("end of file") : t.name()});
  // Closing and separating tokens stay for the caller that is waiting for them. Any other token is
  // skipped, so that a loop calling this again makes progress.
  switch (t.kind) {
    case TokKind::Semicolon: case TokKind::RBrace: case TokKind::RParen: case TokKind::RBracket:
    case TokKind::Comma: case TokKind::End: case TokKind::LBrace:
      break;
    default:
      advance();
  }
  return constant(0, types_.basic(TypeKind::Int));
}

// Resolves a name in a fixed order: the scopes, the parameters of a prototype still being read,
// the predeclared function name strings, the builtins, and last a symbol declared on the spot. The
// line is saved at the start because the name is consumed before name_node runs.
ExprNode* Parser::name_expression() {
  std::string_view name = cur().name();
  long line = cur().line;
  Symbol* s = cpp_ ? symbols_.lookup(symbols_.current_ordinary, name, kSearchAnonymous | kSearchCompanionTags,
                                     lookup_class())
                   : symbols_.lookup(symbols_.current_ordinary, name, kSearchAnonymous);
  bool call_follows = peek().is(TokKind::LParen);
  if (!s && param_list_begin_ >= 0) {
    // An earlier parameter of the prototype being read (a variable array
    // bound): it has no symbol outside a definition.
    for (std::size_t i = static_cast<std::size_t>(param_list_begin_); i < params_.size(); ++i) {
      // For a prototype such as f(int n, int a[n]) only the type of n matters, so a node without
      // symbol or value is enough.
      if (params_[i].name && name == params_[i].name) {
        std::int32_t t = params_[i].type;
        advance();
        return node(kOpConstant, t);
      }
    }
  }
  if (!s && function_ && function_name_identifier(name)) {
    // A string of the function's name: no symbol, no event.
    std::size_t length = std::strlen(function_->name);
    advance();
    // In main the array has 4 + 1 elements of const char.
    std::int32_t elem = types_.qualified(types_.plain_char(), kQualConst);
    return node(kOpConstant, types_.array_of(elem, static_cast<std::uint32_t>(length + 1)));
  }
  if (!s) {
    if (is_builtin_name(name)) s = builtin_function(name);
    if (!s) s = call_follows ? implicit_function(name, line) : undeclared_identifier(name, line);
  }
  advance();
  if (!s) return constant(0, types_.basic(TypeKind::Int));
  // A type name in an expression is an error unless C++ reads it as a cast, T(x) or T{x}. The zero
  // returned has the named type, so the enclosing expression still gets a type.
  if (s->kind == SymbolKind::Type) {
    if (cpp_ && (at(TokKind::LParen) || at(TokKind::LBrace))) return functional_cast(*s);
    messages_.issue(Msg::SymbolTypedefedUsedExpression, {s->name, location_of(*s)});
    return constant(0, s->type);
  }
  return name_node(s, line);
}

// A function the compiler predeclares: in the file scope, no records.
Symbol* Parser::builtin_function(std::string_view name) {
  // Returns null for a name not in the table, and name_expression then falls back to an implicit
  // declaration.
  for (const BuiltinEntry& b : kBuiltins) {
    if (name != b.name) continue;
    TypeKind k;
    std::int32_t rt;
    switch (b.result) {
      case 'v': k = TypeKind::Void; break;
      case 'u': k = TypeKind::UnsignedInt; break;
      case 'h': k = TypeKind::UnsignedShort; break;
      case 'q': k = TypeKind::UnsignedInt64; break;
      // For 'g' long is only provisional: call replaces it once the first argument is known. Given
      // a pointer to unsigned short, the call's type becomes unsigned short.
      case 'l': case 'g': k = TypeKind::Long; break;
      case 'd': k = TypeKind::Double; break;
      case 'f': k = TypeKind::Float; break;
      case 'e': k = TypeKind::LongDouble; break;
      default: k = TypeKind::Int; break;
    }
    rt = types_.basic(k);
    // The letters p, c and z pass through the switch as int and get their real types here.
    if (b.result == 'p') rt = types_.pointer_to(types_.basic(TypeKind::Void));
    if (b.result == 'c') rt = types_.pointer_to(types_.qualified(types_.plain_char(), kQualConst));
    if (b.result == 'z') rt = types_.size_type();
    // The symbol is entered in the file scope, so later uses find it by the ordinary lookup and
    // don't come back here.
    Symbol* s = symbols_.find(symbols_.file_ordinary, name, LookupMode::FindOrCreate);
    if (!s) return nullptr;
    s->kind = SymbolKind::Function;
    s->type = types_.function_of(rt, types_.param_list(nullptr, 0, false, false));
    s->decl_flags |= kDeclLibrary;
    s->value = b.result == 'g' ? kBuiltinPointeeResult : 0;
    register_external(*s, false);
    return s;
  }
  return nullptr;
}

// A call of an undeclared function: declared in the file scope as a
// function returning int, with 718 (1055 in C++) and the implicit
// declaration record.
Symbol* Parser::implicit_function(std::string_view name, long line) {
  // A builtin prefix without a table entry gets the message once per name and leaves no implicit
  // declaration record; other names get both.
  bool builtin = is_builtin_name(name);
  if (!builtin || reported_builtins_.insert(std::string(name)).second) {
    if (cpp_) messages_.issue(Msg::UndeclaredAssumedReturnInt1055, {name});
    else messages_.issue(Msg::UndeclaredAssumedReturnInt718, {name});
  }
  Symbol* s = symbols_.find(symbols_.file_ordinary, name, LookupMode::FindOrCreate);
  if (!s) return nullptr;
  s->kind = SymbolKind::Function;
  s->type = types_.function_of(types_.basic(TypeKind::Int), types_.param_list(nullptr, 0, false, false));
  s->decl_flags |= kDeclImplicit;
  if (!cpp_) s->member_flags |= kMemberCLinkage;
  register_external(*s, false);
  if (builtin) return s;
  record_event(kRecImplicit, *s, line);
  return s;
}

Symbol* Parser::undeclared_identifier(std::string_view name, long line) {
  messages_.issue(Msg::UndeclaredIdentifier, {name});
  // The name is declared as an int variable in the current scope, so further uses there find it
  // and the message isn't repeated.
  Symbol* s = symbols_.find(symbols_.current_ordinary, name, LookupMode::FindOrCreate);
  if (!s) return nullptr;
  s->kind = SymbolKind::Auto;
  s->type = types_.basic(TypeKind::Int);
  s->decl_flags |= kDeclImplicit;
  record_event(kRecImplicit, *s, line);
  return s;
}

// __builtin_offsetof(type, member-designator): the offset as a constant.
ExprNode* Parser::builtin_offsetof() {
  advance();
  expect(TokKind::LParen, "'('");
  std::int32_t t = type_name();
  expect(TokKind::Comma, "','");
  // Follows the designator, adding each step to the offset while t tracks the type reached. For
  // a[2], with a at offset 8 and 4-byte elements, the sum is 8 + 2 * 4 = 16.
  std::int64_t offset = 0;
  bool first = true;
  while (!at(TokKind::RParen) && !at(TokKind::End) && !at(TokKind::Semicolon)) {
    // The first member name has no dot before it; the later ones must have one.
    if (at(TokKind::Dot) || first) {
      if (!first) advance();
      first = false;
      if (!at(TokKind::Identifier)) break;
      Scope* members = symbols_.class_scope(types_.member_scope_slot(t));
      Symbol* m = members ? symbols_.lookup(members, cur().name(), kSearchStartOnly | kSearchAnonymous) : nullptr;
      // An unknown member adds nothing and leaves the type as it was, so reading goes on to the
      // closing parenthesis.
      if (m) {
        offset += m->value;
        t = m->type;
      }
      advance();
    } else if (at(TokKind::LBracket)) {
      advance();
      std::int64_t i = constant_expression();
      expect(TokKind::RBracket, "']'");
      std::int32_t elem = types_.target(types_.strip(t));
      offset += i * static_cast<std::int64_t>(types_.size_of(elem));
      t = elem;
    } else {
      break;
    }
  }
  expect(TokKind::RParen, "')'");
  return constant(offset, types_.size_type());
}

// _Generic(controlling, type: expr, ..., default: expr)
ExprNode* Parser::generic_selection() {
  advance();
  expect(TokKind::LParen, "'('");
  // The controlling expression matters only for its type. It is read like a sizeof operand and
  // never joins the resulting tree.
  ++sizeof_depth_;
  ExprNode* c = assignment_expression();
  --sizeof_depth_;
  // The type decays before it is compared, so a string literal matches an association for char *.
  std::int32_t ct = c ? types_.qualified(value_type(c->type), 0, true) : 0;
  ExprNode* chosen = nullptr;
  ExprNode* fallback = nullptr;
  while (accept(TokKind::Comma)) {
    bool is_default = at_kw(Kw::Default);
    std::int32_t t = 0;
    if (is_default) advance();
    else t = type_name();
    expect(TokKind::Colon, "':'");
    ExprNode* e = assignment_expression();
    // The default is only remembered, so it may stand anywhere in the list. Of several matching
    // types the first wins, and the expressions not chosen are parsed but left out of the result.
    if (is_default) fallback = e;
    else if (!chosen && types_.compare(types_.qualified(t, 0, true), ct) == 0) chosen = e;
  }
  expect(TokKind::RParen, "')'");
  ExprNode* r = chosen ? chosen : fallback;
  return r ? r : constant(0, types_.basic(TypeKind::Int));
}

// ({ statements }): the statements are analysed as they are read; the
// value is that of the last expression statement.
ExprNode* Parser::statement_expression() {
  advance();  // '('
  // The saved type makes nesting work: an inner statement expression must not change what the
  // outer one has recorded. Starting from void gives an empty block the type void.
  std::int32_t saved = last_statement_type_;
  last_statement_type_ = types_.basic(TypeKind::Void);
  compound_statement(true);
  expect(TokKind::RParen, "')'");
  // Made after the block is read, because each full expression inside releases the nodes it
  // created.
  ExprNode* n = node(kOpDone, last_statement_type_);
  last_statement_type_ = saved;
  n->flags |= kNodeSideEffects;
  return n;
}

// Reads one complete expression, converts it to the target if there is one, walks it and frees its
// nodes. The result is never null, but it points to a member that the next full expression
// overwrites, so callers must use it before parsing further.
ExprNode* Parser::full_expression(std::uint32_t root_flags, bool comma, const ConversionTarget* target) {
  ++counts.expressions;
  // The mark is taken on entry, so a full expression nested in another, such as a subscript in
  // offsetof, frees only its own nodes.
  NodePool::Mark m = nodes_.mark();
  ExprNode* e = comma ? expression() : assignment_expression();
  if (e && target) convert(e, target->type, target->context, target->symbol);
  if (e && sizeof_depth_ == 0) walk(e, root_flags);
  // Only the root is copied. Its links to operands lead to released nodes and must not be
  // followed, which is why the called function's symbol is picked out before the release.
  last_value_ = e ? *e : ExprNode{};
  last_call_ = e && e->op == kOpCall && e->first && e->first->op == kOpName ? e->first->symbol : nullptr;
  nodes_.release(m);
  return &last_value_;
}

// A non-constant expression yields 0, the same as a real zero; a caller that has to tell them
// apart must pass ok.
std::int64_t Parser::constant_expression(bool* ok) {
  ExprNode* e = full_expression(kAccRead, false);
  if (ok) *ok = e->constant();
  return e->constant() ? e->value : 0;
}

}  // namespace skern1

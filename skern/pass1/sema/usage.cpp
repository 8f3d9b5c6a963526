// The usage walk: one pass from the root of a finished expression tree,
// passing down how each value is used (AccessFlags), turning that into
// the usage event of every name it reaches, in walk order.
#include "parser.h"

namespace skern1 {

namespace {

// Records come out in the order walk() reaches the operands, so swapping two walk calls changes
// the output. At a name, name_event lets event_code pick one code from the flags and the type, and
// record_event writes it. At a dereference, deref_bits turns the direct access into an indirect
// one for the pointer below. Calls go through walk_call, and runs of one operator through
// walk_chain, whose nested uses share the member walk_chain_ as a stack.
constexpr std::uint32_t kUpperByte = 0xff00;
constexpr std::uint32_t kCompoundKeep = 0x9fc0;
constexpr std::uint32_t kEscapeBits = kAccEscapeNonConst | kAccEscapeConst | kAccEscapeConstParam;

}  // namespace

void Parser::record_event(int code, Symbol& sym, long line) {
  if (sym.decl_flags & kDeclNoRecords) return;
  records_.write_symbol_record(code, record_symbol(sym), TagKind::None, line);
}

// The event code of a name reached with flags f.
int Parser::event_code(const ExprNode* n, std::uint32_t f) const {
  const Symbol* s = n->symbol;
  // The node's own type comes first, since it can differ from the symbol's. The symbol's type only
  // fills in when the node has none.
  TypeKind k = types_.skind(n->type ? n->type : (s ? s->type : 0));
  // An array reached through a pointer operation is reported by what happens to its elements. For
  // an array arr, arr->x = 1 gives kRecAssigned, but *arr = 1 also carries kAccThroughDeref, which
  // is tested first, and gives kRecArrayDeref.
  if (k == TypeKind::Array && (f & kAccRead) && (f & kAccIndirectBits)) {
    if (f & kAccThroughDeref) return kRecArrayDeref;
    if (f & kEscapeBits) return kRecAddress;
    if (f & kAccModifiedIndirect) return f & kAccReadIndirect ? kRecReadModified : kRecModified;
    if (f & kAccAssignedIndirect) return kRecAssigned;
    return kRecRead;
  }
  // Several flags can be set at once and the first match wins. In s.x = 1 the name s is both
  // member object and assigned, and is reported as kRecMemberObject; x gets the assignment.
  if (f & kAccMemberObject) return kRecMemberObject;
  if (f & kAccAssigned) return kRecAssigned;
  if (f & kAccAddress) return kRecAddress;
  if (f & kAccCalled) return kRecCall;
  if (f & kAccModified) return f & kAccRead ? kRecReadModified : kRecModified;
  // A name with no access flag gives 0 and no record, such as a in the comma expression (a, b).
  if (!(f & kAccRead)) return 0;
  if (k == TypeKind::Function || k == TypeKind::Array) return kRecAddress;
  return kRecRead;
}

void Parser::name_event(ExprNode* n, std::uint32_t f) {
  if (!n->symbol) return;
  int code = event_code(n, f);
  if (code) record_event(code, *n->symbol, n->line);
}

// The access through a pointer being dereferenced.
std::uint32_t Parser::deref_bits(std::uint32_t f, const ExprNode* operand,
                                 const ExprNode* result) const {
  bool to_function = operand && types_.skind(types_.target(types_.strip(operand->type))) == TypeKind::Function;
  // Taking an address or naming a function through a pointer touches no pointed-to object, so bits
  // from further out pass down unchanged.
  if ((f & kAccAddress) || ((f & kAccRead) && to_function)) return f & kAccIndirectBits;
  // Reading an array result only yields its address. With p a pointer to an array, **p reads one
  // element, and that indirect read must survive the inner dereference.
  if ((f & (kAccRead | kAccModified)) && result && types_.skind(result->type) == TypeKind::Array)
    return f & kAccIndirectBits;
  // Bits from further out are dropped here. In **p = 1 with p an int**, the inner pointer is
  // assigned through, while p itself is only read through.
  std::uint32_t bits = 0;
  if (f & kAccAssigned) bits |= kAccAssignedIndirect;
  if (f & kAccRead) bits |= kAccReadIndirect;
  if (f & kAccModified) bits |= kAccModifiedIndirect;
  return bits;
}

void Parser::walk(ExprNode* n, std::uint32_t f) {
  check_stack();
  if (!n) return;
  std::uint32_t keep = f & (kAccConditional | kAccPassedOn);
  std::uint32_t read = keep | kAccRead;
  ExprNode* a = n->first;
  ExprNode* b = a ? a->next : nullptr;
  switch (n->op) {
    case kOpName: name_event(n, f); return;
    case kOpCall: walk_call(n, f); return;
    case kOpConstant: case kOpDone: return;
    case kOpAssign: {
      // When the target is a pointer, the right side's value stays reachable through it. Whether
      // the pointed-to type is const selects the escape flag.
      std::uint32_t escape = 0;
      if (a && types_.skind(a->type) == TypeKind::Pointer)
        escape = types_.qualifiers(types_.target(types_.strip(a->type))) & kQualConst
                     ? kAccEscapeConst : kAccEscapeNonConst;
      // The right side goes first, so x = y records the read of y before the assignment of x.
      walk(b, kAccRead | escape);
      walk(a, kAccAssigned | keep);
      return;
    }
    case kOpPreInc: case kOpPostInc: case kOpPreDec: case kOpPostDec:
      // The read flag comes from the context: x++ as a statement is a plain modification, while y
      // = x++ makes x read and modified.
      walk(a, kAccModified | (f & kAccRead) | keep);
      return;
    case kOpAddress:
      walk(a, kAccAddress | (f & kUpperByte & ~0x6000u));
      return;
    case kOpDeref: {
      std::uint32_t ind = deref_bits(f, a, n);
      // The copy without a symbol makes event_code judge the result of the dereference alone. For
      // an int result, *p = 1 puts kRecAssigned in the begin record, while a plain read is written
      // as 0.
      ExprNode probe = *n;
      probe.symbol = nullptr;
      int code = event_code(&probe, f);
      records_.writer().write_record(kRecDerefBegin, static_cast<std::uint32_t>(code == kRecRead ? 0 : code),
                            std::nullopt, n->line);
      walk(a, kAccThroughDeref | ind | read);
      records_.writer().write_record(kRecDerefEnd, 0, std::nullopt, n->line);
      return;
    }
    case kOpIndex: {
      bool array = a && types_.skind(a->type) == TypeKind::Array;
      // An element belongs to its array, so a[i] = 1 assigns an array a. A pointer base is merely
      // read.
      walk(a, array ? f : kAccRead);
      if (f & kAccMemberObject) records_.writer().write_record(kRecDerefBegin, 0, std::nullopt, n->line);
      walk(b, kAccRead);
      if (f & kAccMemberObject) records_.writer().write_record(kRecDerefEnd, 0, std::nullopt, n->line);
      return;
    }
    case kOpArrow: {
      // For &p->x nothing behind p is accessed, so p gets a plain read without indirect bits.
      std::uint32_t ind = f & kAccAddress ? 0 : deref_bits(f, a, b);
      walk(a, ind | read);
      walk(b, f | (a && (a->flags & kNodeSideEffects) ? kAccSideEffectLeft : 0u));
      return;
    }
    case kOpDot: {
      if (f & kAccCalled) {
        walk(a, kAccAddress);
      } else {
        std::uint32_t of = kAccMemberObject | (f & 0xff);
        // Using an array member takes its address instead of reading it. This matters further
        // down: for (*p).arr, deref_bits then adds no indirect read to p.
        if (b && types_.skind(b->type) == TypeKind::Array) of = (of & ~(kAccRead | kAccAddress)) | kAccAddress;
        walk(a, of);
      }
      walk(b, f);
      return;
    }
    case kOpComma:
      // Only the last operand yields the value and takes f. The earlier ones get no read flag,
      // though side effects such as i++ are still recorded.
      walk_chain(n, keep, keep, f);
      return;
    case kOpAndAnd: case kOpOrOr: {
      // The leftmost operand always runs; each later one depends on those before it and is marked
      // conditional.
      std::uint32_t right = kAccConditional | kAccRead | (f & kAccPassedOn);
      walk_chain(n, read, right, right);
      return;
    }
    case kOpCond:
      walk(a, kAccRead);
      walk(b, f | kAccConditional);
      walk(b ? b->next : nullptr, f | kAccConditional);
      return;
    case kOpPtrPlusInt: case kOpPtrMinusInt:
      walk(a, a && types_.skind(a->type) == TypeKind::Array ? f | kAccAddress : f);
      walk(b, read);
      return;
    case kOpIntPlusPtr:
      // The pointer operand is walked first although it stands on the right, so its record
      // precedes the integer's, as for kOpPtrPlusInt.
      walk(b, b && types_.skind(b->type) == TypeKind::Array ? f | kAccAddress : f);
      walk(a, read);
      return;
    case kOpPtrMinusPtr:
      walk(a, read);
      walk(b, read);
      return;
    case kOpCast: case kOpConvert: {
      TypeKind tk = types_.skind(n->type);
      if (tk == TypeKind::Pointer || tk == TypeKind::Reference) {
        walk(a, f);
      } else if (a && a->op == kOpName &&
                 (types_.skind(a->type) == TypeKind::Pointer || types_.skind(a->type) == TypeKind::Array)) {
        // A pointer or array name converted to another kind of type counts as a non-const escape,
        // because the new type no longer shows what is pointed to.
        walk(a, kAccEscapeNonConst | kAccRead | keep);
      } else {
        walk(a, read);
      }
      return;
    }
    default:
      if (is_compound_assignment(n->op)) {
        // Unlike plain assignment, the left side comes first: x += y records x before y.
        walk(a, kAccModified | (f & kAccRead) | (f & kCompoundKeep));
        walk(b, read);
        return;
      }
      if (n->op >= 0x200) walk_chain(n, read, read, read);
      else walk(a, read);
      return;
  }
}

// A binary operator whose left operand is the same operator, down the chain
// (a + b + c + ..., a || b || c ..., a, b, c ...): the leftmost operand, then
// the right operands from the innermost out, as the recursion would visit
// them. Every inner level passes the same flags on (`right`; the outermost
// right operand takes `outer_right`), so the chain is walked from a list and
// a long expression does not run the stack out.
void Parser::walk_chain(ExprNode* n, std::uint32_t left, std::uint32_t right,
                        std::uint32_t outer_right) {
  // Walking an operand can enter walk_chain again and push onto the same vector. base marks where
  // this call's entries start, and the resize at the end restores the size the caller had.
  std::size_t base = walk_chain_.size();
  walk_chain_.push_back(n);
  ExprNode* a = n->first;
  while (a && a->op == n->op && a->first) {
    walk_chain_.push_back(a);
    a = a->first;
  }
  walk(a, left);
  // Entries are read by index because a nested push may move the vector's storage. For a + b + c
  // the list holds the whole sum, then a + b; going backwards visits b, then c, and index base is
  // the outermost operator.
  for (std::size_t i = walk_chain_.size(); i-- > base;)
    walk(walk_chain_[i]->second(), i == base ? outer_right : right);
  walk_chain_.resize(base);
}

void Parser::walk_call(ExprNode* n, std::uint32_t f) {
  ExprNode* fn = n->first;
  std::uint32_t keep = f & (kAccConditional | kAccPassedOn);
  if (!fn) return;
  call_return_mode(n, f);
  bool designates_function = types_.skind(fn->type) == TypeKind::Function;
  // A function named directly is recorded as called. A call through a pointer only reads the
  // pointer.
  walk(fn, designates_function ? kAccCalled | keep : kAccRead | keep);
  const FunctionRule* rule = function_rule(n);
  std::int32_t ft = called_function_type(n);
  int number = 0;
  for (ExprNode* arg = fn->next; arg; arg = arg->next) {
    // Arguments are numbered from 1. The same flags go to argument_semantics and then to the walk,
    // so both see one view of the argument.
    std::uint32_t af = argument_flags(ft, rule, ++number);
    argument_semantics(n, arg, af, number);
    walk(arg, af);
  }
}

}  // namespace skern1

// Expression trees of skern1: the ExprNode records built while operands
// are typed, their operator codes, the AccessFlags word the usage walk
// passes down, and the node pool that a full expression takes its nodes
// from and gives back at its end.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace skern1 {

struct Symbol;

// Operator codes: unary below 0x100, binary 0x2xx, compound assignments
// 0x3xx, leaves 0x4xx.
enum ExprOp : std::uint16_t {
  kOpNegate = 0x22, kOpComplement = 0x28, kOpPlus = 0x2b,
  kOpDeref = 0x41, kOpNot = 0x42, kOpAddress = 0x43,
  kOpPreInc = 0x49, kOpPostInc = 0x4a, kOpPreDec = 0x4b, kOpPostDec = 0x4c,
  kOpSizeof = 0x51, kOpCast = 0x55, kOpConvert = 0x59,
  kOpShr = 0x209, kOpShl = 0x20a, kOpGt = 0x211, kOpLt = 0x212, kOpEq = 0x213,
  kOpLe = 0x215, kOpGe = 0x216, kOpNe = 0x217,
  kOpAdd = 0x221, kOpSub = 0x223, kOpMul = 0x224, kOpDiv = 0x225, kOpOr = 0x226,
  kOpAnd = 0x227, kOpXor = 0x229, kOpMod = 0x22a,
  kOpAssign = 0x244, kOpCond = 0x245, kOpAndAnd = 0x247, kOpOrOr = 0x248,
  kOpArrow = 0x24d, kOpDot = 0x24e, kOpComma = 0x24f, kOpIndex = 0x250,
  kOpPtrPlusInt = 0x281, kOpPtrMinusInt = 0x282, kOpIntPlusPtr = 0x283, kOpPtrMinusPtr = 0x284,
  kOpCompound = 0x100,              // added to a binary code: its compound assignment
  kOpPtrAddAssign = 0x381, kOpPtrSubAssign = 0x382,
  kOpCall = 0x412, kOpName = 0x413, kOpConstant = 0x414,
  // A statement expression or an initializer list: its events were
  // written when its parts were walked.
  kOpDone = 0x415,
};

inline bool is_compound_assignment(std::uint16_t op) { return op >= 0x300 && op < 0x400; }
// The operators whose value is a Boolean: comparisons, logical operators.
inline bool is_boolean_operator(std::uint16_t op) {
  switch (op) {
    case kOpLt: case kOpGt: case kOpLe: case kOpGe: case kOpEq: case kOpNe:
    case kOpAndAnd: case kOpOrOr: case kOpNot:
      return true;
    default:
      return false;
  }
}

// The name a message prints for an operator, or "unknown".
const char* operator_name(std::uint16_t op);

// How a value is used, passed down the walk.
enum : std::uint32_t {
  kAccAssigned = 0x01,
  kAccRead = 0x02,
  kAccModified = 0x04,
  kAccAddress = 0x08,
  kAccCalled = 0x10,
  kAccMemberObject = 0x20,
  kAccAssignedIndirect = 0x40,
  kAccEscapeNonConst = 0x80,
  kAccEscapeConst = 0x100,
  kAccReadIndirect = 0x200,
  kAccModifiedIndirect = 0x400,
  kAccEscapeConstParam = 0x800,
  kAccConditional = 0x1000,
  kAccThroughDeref = 0x8000,
  kAccArgNotNull = 0x10000,         // an argument the callee's semantics say must not be null
  kAccSideEffectLeft = 0x20000,
  kAccPassedOn = 0x80000,
  kAccReturned = 0x200000,
  kAccIndirectBits = kAccAssignedIndirect | kAccReadIndirect | kAccModifiedIndirect,
};

// Node flags.
enum : std::uint32_t {
  kNodeSideEffects = 0x01,
  kNodeConstant = 0x02,       // an integral constant expression: `value` holds it
  kNodeFloatConstant = 0x04,
  kNodeUndefinedName = 0x08,
  kNodeLvalue = 0x100,
  kNodeNullPointer = 0x200,   // a constant 0 or a (void *) 0
  kNodeParenthesized = 0x400, // written in parentheses
  kNodeInexactDivision = 0x800,  // a constant integer division that left a remainder
};

struct ExprNode {
  ExprNode* first;            // first operand; the second is its next sibling
  ExprNode* next;             // next sibling
  std::uint16_t op;
  std::uint16_t display_op;
  Symbol* symbol;             // name leaves; a member selection's member
  std::int32_t type;
  std::int32_t line;
  std::int64_t value;         // the value of a constant
  std::uint32_t flags;
  // Significant bits of an integral value: how many magnitude bits it can
  // use and whether it may be negative (sign 1 never, 2 maybe). Sign 0: not
  // tracked, the value may use every bit of its type (a constant: of its value).
  std::uint8_t bits;
  std::uint8_t sign;

  ExprNode* second() const { return first ? first->next : nullptr; }
  bool constant() const { return flags & kNodeConstant; }
};

// The nodes of the expressions being parsed. Nodes come from blocks that
// are kept for the run; a full expression takes a mark when it starts and
// gives everything above it back when it ends, so nested full expressions
// (statement expressions) keep their outer tree.
class NodePool {
 public:
  NodePool() = default;
  NodePool(const NodePool&) = delete;
  NodePool& operator=(const NodePool&) = delete;

  struct Mark {
    std::size_t block, used;
  };

  ExprNode* make() {
    if (used_ == kBlockNodes) {
      ++block_;
      used_ = 0;
    }
    if (block_ == blocks_.size()) blocks_.push_back(std::make_unique<ExprNode[]>(kBlockNodes));
    ExprNode* n = &blocks_[block_][used_++];
    *n = ExprNode{};
    return n;
  }
  Mark mark() const { return {block_, used_}; }
  void release(Mark m) {
    block_ = m.block;
    used_ = m.used;
  }
  std::size_t blocks() const { return blocks_.size(); }

 private:
  static constexpr std::size_t kBlockNodes = 512;
  std::vector<std::unique_ptr<ExprNode[]>> blocks_;
  std::size_t block_ = 0;
  std::size_t used_ = 0;
};

}  // namespace skern1

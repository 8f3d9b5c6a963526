// The checks skern1 makes on operators while it types an expression:
// operand types per operator class (56, 57, 79, 655, 656, 641), constant
// folding (54, 648, 649, 778, 941), comparisons (568, 775, 650, 777, 779,
// 81, 62), pointer subtraction (83), shifts (504, 572, 701-704), Boolean
// confusion (503, 514, 731, 720, 506), side effects (931, 505), the unary
// operators (50, 74, 77, 545, 546, 52, 111, 501, 502, 51, 53), casts (792,
// 643, 740, 741, 1920, 653) and sizeof (84, 139). The parser calls one
// entry per operator once the node is made and typed; nothing here
// allocates.
#pragma once

#include <cstdint>

#include "expr.h"
#include "messages.h"
#include "options.h"
#include "types.h"

namespace skern1 {

// The statement whose controlling condition is checked.
enum class ConditionOf : std::uint8_t { If, While, Do, For };

class OperatorChecks {
 public:
  OperatorChecks(Pass1Settings& settings, MessageLayer& messages, TypeTable& types)
      : settings_(settings), messages_(messages), types_(types) {}

  void set_language(bool cpp) { cpp_ = cpp; }

  // A binary operator (arithmetic, bitwise, shift, relational, equality,
  // logical, pointer arithmetic) after typing and folding; `common` is the
  // type its arithmetic operands are brought to (0 when they are not).
  void binary(ExprNode* n, std::int32_t common);
  void unary(const ExprNode* n);
  void cast(const ExprNode* n);
  // `=` and the compound assignments.
  void assignment(const ExprNode* n);
  void comma(const ExprNode* n);
  // The condition of `?:`.
  void conditional(const ExprNode* n);
  // The condition of if, while, do and for (the root of its expression).
  void controlling_condition(const ExprNode* e, ConditionOf statement);
  // A value converted to `target` (a cast, an assignment, an
  // initialization, a return, an argument): 653 for a lost fraction.
  void fraction(const ExprNode* source, std::int32_t target);
  // The type sizeof or alignof is taken of.
  void size_operand(std::int32_t type);

 private:
  enum class Class : std::uint8_t { Unknown, Integral, Enum, Floating, Pointer, Record, Void };

  bool on(Msg m) const { return messages_.enabled(msg_number(m)); }
  Class operand_class(const ExprNode* e) const;
  bool is_boolean(const ExprNode* e) const;
  bool non_negative(const ExprNode* e) const;
  bool is_string(const ExprNode* e) const;
  bool is_lvalue(const ExprNode* e) const;
  bool unsigned_type(std::int32_t t) const;
  bool signed_integral(std::int32_t t) const;
  std::int32_t pointee(std::int32_t t) const;  // of a pointer, array or function value
  std::uint32_t width(std::int32_t t) const;   // bits of an integral type or bit field

  void boolean_operand(const ExprNode* e);
  void operand_types(const ExprNode* n, Class ca, Class cb);
  void boolean_misuse(const ExprNode* n);
  void comparison(const ExprNode* n, std::int32_t common);
  void zero_comparison(const ExprNode* n);
  void constant_range(const ExprNode* n, std::int32_t common);
  void pointer_comparison(const ExprNode* n);
  void shift(const ExprNode* n);
  void shift_count(const ExprNode* count, std::int32_t shifted);
  void folded(ExprNode* n);
  static bool unsigned_overflow(std::uint16_t op, std::int64_t x, std::int64_t y, std::uint32_t bits);
  static bool signed_overflow(std::uint16_t op, std::int64_t x, std::int64_t y, std::uint32_t bits);
  void address_of(const ExprNode* operand);
  void increment(const ExprNode* operand);
  void pointer_cast(std::int32_t to, std::int32_t from);

  Pass1Settings& settings_;
  MessageLayer& messages_;
  TypeTable& types_;
  bool cpp_ = false;
};

}  // namespace skern1

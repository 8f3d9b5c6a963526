// Order of evaluation: the variables an operand reads, modifies and
// reaches as volatile, compared between the two sides of an assignment
// and between the arguments of a call. A variable modified on one side
// and used on the other raises 564, as does a volatile variable accessed
// by two arguments. The lists are gathered from the finished operands
// into scratch space that is kept for the run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "expr.h"
#include "messages.h"
#include "symbols.h"
#include "types.h"

namespace skern1 {

class EvaluationOrder {
 public:
  EvaluationOrder(MessageLayer& messages, TypeTable& types) : messages_(messages), types_(types) {}

  // `=` and the compound assignments: the target counts as read on its
  // own side.
  void assignment(const ExprNode* n);
  // A call: each argument against the arguments before it.
  void call(const ExprNode* n);

 private:
  enum : std::uint8_t { kRead = 1, kModified = 2, kVolatile = 4 };
  // How an operand is reached: its value is used, its address is taken
  // (a lone name is not read), or it is modified (read and modified).
  enum class Reach : std::uint8_t { Value, Address, Modified };
  struct Use {
    const Symbol* symbol;
    std::uint8_t how;
  };
  struct Pending {
    const ExprNode* node;
    Reach reach;
  };

  bool enabled() const;
  void collect(const ExprNode* e, Reach reach);
  void add(const ExprNode* name, std::uint8_t how);
  void volatile_through(const ExprNode* pointer);
  bool conflict(std::size_t a_begin, std::size_t a_end, std::size_t b_begin, std::size_t b_end,
                bool volatiles);
  void report(const Symbol* s);

  // Bounds that keep one check linear on huge expressions.
  static constexpr std::size_t kMaxUses = 512;
  static constexpr std::size_t kMaxNodes = 4096;

  MessageLayer& messages_;
  TypeTable& types_;
  std::vector<Use> uses_;
  std::vector<Pending> pending_;
  std::vector<std::size_t> bounds_;
  std::vector<const Symbol*> reported_;
  std::size_t visited_ = 0;
};

}  // namespace skern1

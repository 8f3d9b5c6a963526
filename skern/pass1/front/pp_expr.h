// The constant-expression evaluator of #if and #elif: integer arithmetic
// over the integer sizes the options configure, with the usual promotions
// and conversions, every C operator, short-circuit evaluation (an operand
// that is not evaluated reports nothing) and division by zero reported.
// It is the first piece of the expression machinery; the parser's full
// constant folder builds on the same value rules.
#pragma once

#include <cstdint>
#include <string_view>

#include "messages.h"
#include "options.h"

namespace skern1 {

// The widths in bits of the three integer ranks, and what else changes the
// reading of a #if line.
struct PpIntWidths {
  int int_bits = 32;
  int long_bits = 32;
  int llong_bits = 64;
  bool char_unsigned = false;  // fcu: plain char constants are unsigned
  bool cpp = false;            // true and false are 1 and 0
};

// The widths from the size options (bytes times bits per byte).
PpIntWidths pp_int_widths(const Pass1Settings& settings, bool cpp);

// A value of integer type: the bits sign-extended (signed types) or
// zero-extended (unsigned types) to 64 bits, its rank and signedness.
struct PpValue {
  std::uint64_t bits = 0;
  std::uint8_t rank = 0;  // 0 int, 1 long, 2 long long
  bool is_unsigned = false;

  std::int64_t as_signed() const { return static_cast<std::int64_t>(bits); }
  bool nonzero() const { return bits != 0; }
};

struct PpEvalResult {
  bool ok = true;  // false after a message about the expression
  PpValue value;
};

// Nesting deeper than this (parentheses, unary operators, conditional
// arms) stops the evaluation with message 793.
constexpr int kPpExprDepthLimit = 1024;

// Evaluates the text of a #if line after macro expansion and after
// `defined` and predicate tests were replaced by 1 or 0. Identifiers left
// in the text evaluate to 0. Problems are messages: 26 (an operand is
// missing), 10 (a ')' or ':' is missing, or text follows the expression),
// 25 (a floating or malformed constant), 54 (division by zero), 793 (too
// deeply nested). A failed expression evaluates to 0.
PpEvalResult evaluate_pp_expression(std::string_view text, const PpIntWidths& widths,
                                    MessageLayer& messages);

}  // namespace skern1

// The memory-model and calling-convention words of the compilers skern1
// emulates (near, far, huge, interrupt, pascal, cdecl, _loadds ...): they
// are modifiers only while the reserved-word table holds them, and only
// where a modifier can stand, before a name, a type or a '*'; elsewhere
// (`int near = 0;`, `far(x)`) they stay the names real code uses them as.
#include "parser.h"

namespace skern1 {

namespace {

// The qualifier bit of each word, by its spelling without leading
// underscores; the words of no bit (_saveregs, _based, _seg ...) are read
// and dropped.
struct ModifierWord {
  std::string_view stem;
  std::uint32_t bit;
};
constexpr ModifierWord kModifierWords[] = {
    {"near", kQualNear},       {"far", kQualFar},         {"huge", kQualHuge},
    {"interrupt", kQualInterrupt}, {"pascal", kQualPascal}, {"pascal_", kQualPascal},
    {"fortran", kQualFortran}, {"cdecl", kQualCdecl},     {"fastcall", kQualFastcall},
    {"stdcall", kQualStdcall}, {"loadds", kQualLoadds},   {"export", kQualExport},
};

// Marks a modifier word in the result of modifier_here (a word of no bit
// gives the mark alone).
constexpr std::uint32_t kModifierMark = 0x80000000u;

std::uint32_t bit_of(std::string_view word) {
  while (!word.empty() && word.front() == '_') word.remove_prefix(1);
  for (const ModifierWord& w : kModifierWords)
    if (w.stem == word) return w.bit;
  return 0;
}

bool is_based(std::string_view word) {
  while (!word.empty() && word.front() == '_') word.remove_prefix(1);
  return word == "based";
}

}  // namespace

// The current token as a modifier: its bits with the mark, or 0 when it is
// no modifier word or stands where a name does.
std::uint32_t Parser::modifier_here() {
  const ParseToken& t = cur();
  if (!reserved_words || t.kind != TokKind::Identifier || t.kw != Kw::None) return 0;
  std::uint16_t code = reserved_words->find(t.name()) & kRwCodeMask;
  if (code != kRwModifier && code != kRwCallingConv) return 0;
  const ParseToken& n = peek();
  bool based = is_based(t.name()) && n.is(TokKind::LParen);
  if (!based && !n.is(TokKind::Identifier) && !n.is_op(Op::Mul)) return 0;
  // A name the module declared is a name.
  if (symbols_.lookup(symbols_.current_ordinary, t.name())) return 0;
  return bit_of(t.name()) | kModifierMark;
}

// Reads the modifier at the current token (with the argument of _based):
// its qualifier bits.
std::uint32_t Parser::read_modifier(std::uint32_t modifier) {
  bool based = is_based(cur().name());
  advance();
  if (based && at(TokKind::LParen)) skip_balanced();
  return modifier & ~kModifierMark;
}

}  // namespace skern1

// The record-kind catalogue as skern2 looks it up: one entry per kind
// number, filled from skern/record_kinds.def at compile time.
#include <array>

#include "pass2.h"

namespace skern2 {
namespace {

// The catalogue's column words, as the values skern2 keeps.
struct Column {
  static constexpr bool Symbol = true;
  static constexpr bool Plain = false;
  static constexpr UsageCode None = kNoUsageCode;
  static constexpr UsageCode FunctionDefined = kFunctionDefined;
  static constexpr UsageCode FunctionInvoked = kFunctionInvoked;
  static constexpr UsageCode SymbolDeclared = kSymbolDeclared;
  static constexpr UsageCode AddressTaken = kAddressTaken;
  static constexpr UsageCode SymbolUsed = kSymbolUsed;
  static constexpr UsageCode SymbolAssigned = kSymbolAssigned;
  static constexpr UsageCode MacroDefined = kMacroDefined;
  static constexpr UsageCode MacroUsed = kMacroUsed;
  static constexpr UsageCode MacroUndefined = kMacroUndefined;
  static constexpr UsageCode DefinedByUsage = kDefinedByUsage;
};

constexpr unsigned kKindNumbers = 256;  // kinds above 255 are never valid

constexpr std::array<KindInfo, kKindNumbers> make_kinds() {
  std::array<KindInfo, kKindNumbers> t{};
#define SK_RECORD(kind, name, fields, number, usage) \
  t[kind] = KindInfo{true, fields, Column::number, Column::usage};
#include "skern/record_kinds.def"
#undef SK_RECORD
  return t;
}

constexpr std::array<KindInfo, kKindNumbers> kKinds = make_kinds();
constexpr KindInfo kInvalid{};

}  // namespace

const KindInfo& kind_info(unsigned kind) { return kind < kKindNumbers ? kKinds[kind] : kInvalid; }

}  // namespace skern2

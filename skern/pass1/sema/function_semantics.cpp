// The function semantics table: the built-in rules of the standard library
// from function_semantics.def, changed by the -function options in order.
#include "function_semantics.h"

#include <algorithm>
#include <initializer_list>

namespace skern1 {

namespace {

// Argument numbers count from 1 and must lie in 1 to 32, the width of the mask: {1, 3} sets bits 0
// and 2 and gives 5, while an empty list gives 0.
constexpr std::uint32_t argument_mask(std::initializer_list<int> arguments) {
  std::uint32_t m = 0;
  for (int a : arguments) m |= std::uint32_t{1} << (a - 1);
  return m;
}

struct BuiltinRule {
  const char* name;
  std::uint32_t not_null;
};
constexpr BuiltinRule kBuiltinRules[] = {
#define SK_FUNCTION(name, ...) {#name, argument_mask({__VA_ARGS__})},
#include "function_semantics.def"
#undef SK_FUNCTION
};

}  // namespace

FunctionSemantics::FunctionSemantics() {
  entries_.reserve(sizeof kBuiltinRules / sizeof kBuiltinRules[0]);
  for (const BuiltinRule& b : kBuiltinRules) entries_.push_back({b.name, FunctionRule{b.not_null}});
  // Both binary searches rely on this order, so the .def file may list its functions in any order.
  std::sort(entries_.begin(), entries_.end(),
            [](const Entry& a, const Entry& b) { return a.name < b.name; });
}

const FunctionRule* FunctionSemantics::find(std::string_view name) const {
  auto it = std::lower_bound(entries_.begin(), entries_.end(), name,
                             [](const Entry& e, std::string_view n) { return e.name < n; });
  // The search stops at the first name not below the one sought, so equality is still to be
  // tested. The pointer goes into the vector and lasts only until an insertion or removal.
  return it != entries_.end() && it->name == name ? &it->rule : nullptr;
}

// Gives `name` the rule (a copy), or takes its rule away (nullptr).
void FunctionSemantics::set(std::string_view name, const FunctionRule* rule) {
  auto it = std::lower_bound(entries_.begin(), entries_.end(), name,
                             [](const Entry& e, std::string_view n) { return e.name < n; });
  bool present = it != entries_.end() && it->name == name;
  if (!rule) {
    if (present) entries_.erase(it);
  } else if (present) {
    it->rule = *rule;
  } else {
    // Inserting at the lower bound keeps the names sorted.
    entries_.insert(it, Entry{std::string(name), *rule});
  }
}

void FunctionSemantics::update(const std::vector<FunctionOption>& options) {
  for (; applied_ < options.size(); ++applied_) {
    const FunctionOption& o = options[applied_];
    if (o.remove) {
      set(o.model, nullptr);
      continue;
    }
    const FunctionRule* model = find(o.model);
    // Copied because adding a function may move the entries, model's own among them.
    FunctionRule copy = model ? *model : FunctionRule{};
    // A model without a rule takes away the rules of the functions listed.
    for (const std::string& f : o.functions) set(f, model ? &copy : nullptr);
  }
}

}  // namespace skern1

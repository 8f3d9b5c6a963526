// Function semantics of skern1: what the first pass knows about a function
// beyond its type, by name. The built-in table (function_semantics.def)
// covers the standard C library; -function(f0,f1...) makes f1... behave like
// f0 and -function(f0) takes f0's semantics away. Looking a name up costs a
// binary search and no allocation, so every call may ask.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "options.h"

namespace skern1 {

struct FunctionRule {
  // Bit n-1: argument n must not be a null pointer.
  std::uint32_t not_null = 0;
};

class FunctionSemantics {
 public:
  FunctionSemantics();

  // Applies the -function options given since the last call (they only
  // ever grow in number).
  void update(const std::vector<FunctionOption>& options);
  // The rule of a function, or nullptr when it has none.
  const FunctionRule* find(std::string_view name) const;

 private:
  struct Entry {
    std::string name;
    FunctionRule rule;
  };
  void set(std::string_view name, const FunctionRule* rule);

  std::vector<Entry> entries_;   // sorted by name
  std::size_t applied_ = 0;      // -function options applied
};

}  // namespace skern1

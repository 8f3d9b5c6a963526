// Ends the temporary suppressions (-e(...), -e{...}, --e(...), --e{...}) at
// the end of the construct they govern, as the token stream shows it: an
// expression form at the next ';' or brace, a statement form at the ';'
// that ends its statement or at the '}' that closes the block after it.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "lexer.h"
#include "messages.h"

namespace skern1 {

class TemporaryScopes {
 public:
  explicit TemporaryScopes(MessageLayer& messages) : messages_(messages) {}
  // Called with every token of the module, in order.
  void token(const Token& t);
  // A new module: no open braces, nothing pushed.
  void reset();

 private:
  void adopt_new_sets();
  void pop_where(TempStack which, bool (*ended)(int pushed_depth, int depth));

  MessageLayer& messages_;
  int depth_ = 0;                                 // open braces
  std::array<std::vector<int>, 4> pushed_depth_;  // brace depth of each pushed set
};

}  // namespace skern1

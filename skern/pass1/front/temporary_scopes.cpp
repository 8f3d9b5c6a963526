// The token-stream ends of the temporary suppression sets.
#include "temporary_scopes.h"

namespace skern1 {

void TemporaryScopes::reset() {
  depth_ = 0;
  for (auto& d : pushed_depth_) d.clear();
}

// Sets pushed by lint comments since the last token belong to the current
// brace depth; sets popped by someone else are forgotten.
void TemporaryScopes::adopt_new_sets() {
  for (std::size_t i = 0; i < pushed_depth_.size(); ++i) {
    std::size_t have = messages_.temp[i].size();
    while (pushed_depth_[i].size() > have) pushed_depth_[i].pop_back();
    while (pushed_depth_[i].size() < have) pushed_depth_[i].push_back(depth_);
  }
}

void TemporaryScopes::pop_where(TempStack which, bool (*ended)(int pushed_depth, int depth)) {
  auto& depths = pushed_depth_[static_cast<std::size_t>(which)];
  while (!depths.empty() && ended(depths.back(), depth_)) {
    depths.pop_back();
    messages_.pop_temporary(which);
  }
}

void TemporaryScopes::token(const Token& t) {
  adopt_new_sets();
  bool semicolon = t.kind == TokKind::Semicolon;
  bool open = t.kind == TokKind::LBrace, close = t.kind == TokKind::RBrace;
  if (!semicolon && !open && !close) return;
  auto always = [](int, int) { return true; };
  pop_where(TempStack::Expression, always);
  pop_where(TempStack::OuterExpression, always);
  if (open) {
    ++depth_;
    return;
  }
  if (close && depth_ > 0) --depth_;
  // A ';' ends a statement begun at its own depth; a '}' ends the block
  // statement begun at the depth it returns to, and everything inside it.
  auto ended = semicolon ? +[](int pushed, int depth) { return pushed == depth; }
                         : +[](int pushed, int depth) { return pushed >= depth; };
  pop_where(TempStack::Statement, ended);
  pop_where(TempStack::OuterStatement, ended);
}

}  // namespace skern1

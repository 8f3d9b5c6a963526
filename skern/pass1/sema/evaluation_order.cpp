// Order of evaluation (564): the uses of variables gathered from the
// operands of an assignment or the arguments of a call, and the
// comparison of those lists.
#include "evaluation_order.h"

namespace skern1 {

bool EvaluationOrder::enabled() const {
  return messages_.enabled(msg_number(Msg::VariableDependsOrderEvaluation));
}

void EvaluationOrder::assignment(const ExprNode* n) {
  const ExprNode* a = n->first;
  const ExprNode* b = a ? a->next : nullptr;
  // Only an operand with side effects can modify a variable.
  if (!a || !b || !((a->flags | b->flags) & kNodeSideEffects) || !enabled()) return;
  uses_.clear();
  visited_ = 0;
  if (a->op == kOpName) add(a, kRead);
  else collect(a, Reach::Value);
  std::size_t mid = uses_.size();
  collect(b, Reach::Value);
  reported_.clear();
  conflict(0, mid, mid, uses_.size(), false);
}

void EvaluationOrder::call(const ExprNode* n) {
  const ExprNode* fn = n->first;
  if (!fn || !fn->next || !fn->next->next || !enabled()) return;
  uses_.clear();
  bounds_.clear();
  visited_ = 0;
  std::uint8_t all = 0;
  for (const ExprNode* arg = fn->next; arg; arg = arg->next) {
    bounds_.push_back(uses_.size());
    collect(arg, Reach::Value);
  }
  bounds_.push_back(uses_.size());
  for (const Use& u : uses_) all |= u.how;
  if (!(all & (kModified | kVolatile))) return;
  reported_.clear();
  for (std::size_t k = 1; k + 1 < bounds_.size(); ++k)
    conflict(0, bounds_[k], bounds_[k], bounds_[k + 1], true);
}

// Reports each variable used in both ranges and modified in at least one
// of them (or, with `volatiles`, volatile in both).
bool EvaluationOrder::conflict(std::size_t a_begin, std::size_t a_end, std::size_t b_begin,
                               std::size_t b_end, bool volatiles) {
  bool any = false;
  for (std::size_t j = b_begin; j < b_end; ++j) {
    const Use& u = uses_[j];
    for (std::size_t i = a_begin; i < a_end; ++i) {
      const Use& w = uses_[i];
      if (w.symbol != u.symbol) continue;
      bool modified = (u.how | w.how) & kModified;
      bool both_volatile = volatiles && (u.how & w.how & kVolatile);
      if (modified || both_volatile) {
        report(u.symbol);
        any = true;
        break;
      }
    }
  }
  return any;
}

void EvaluationOrder::report(const Symbol* s) {
  for (const Symbol* r : reported_)
    if (r == s) return;
  reported_.push_back(s);
  messages_.issue(Msg::VariableDependsOrderEvaluation, {s->name ? s->name : ""});
}

// A variable (automatic, static or external data that is not an array).
void EvaluationOrder::add(const ExprNode* name, std::uint8_t how) {
  const Symbol* s = name->symbol;
  if (!s || (s->kind != SymbolKind::Auto && s->kind != SymbolKind::StaticData)) return;
  TypeKind k = types_.skind(s->type);
  if (k == TypeKind::Array || k == TypeKind::Function || uses_.size() >= kMaxUses) return;
  if ((how & kRead) && (types_.qualifiers(s->type) & kQualVolatile)) how |= kVolatile;
  uses_.push_back({s, how});
}

// An access through a pointer variable to volatile objects.
void EvaluationOrder::volatile_through(const ExprNode* pointer) {
  if (!pointer || pointer->op != kOpName || !pointer->symbol || uses_.size() >= kMaxUses) return;
  std::int32_t target = types_.target(pointer->type);
  if (target && (types_.qualifiers(target) & kQualVolatile)) uses_.push_back({pointer->symbol, kVolatile});
}

// The uses of one operand, walked with a list of pending nodes.
void EvaluationOrder::collect(const ExprNode* e, Reach reach) {
  pending_.clear();
  if (e) pending_.push_back({e, reach});
  while (!pending_.empty() && visited_ < kMaxNodes) {
    Pending p = pending_.back();
    pending_.pop_back();
    const ExprNode* n = p.node;
    ++visited_;
    const ExprNode* a = n->first;
    const ExprNode* b = a ? a->next : nullptr;
    switch (n->op) {
      case kOpName:
        if (p.reach == Reach::Value) add(n, kRead);
        else if (p.reach == Reach::Modified) add(n, kRead | kModified);
        break;
      case kOpConstant: case kOpDone:
        break;
      case kOpAssign:
        if (b) pending_.push_back({b, Reach::Value});
        if (a) pending_.push_back({a, Reach::Modified});
        break;
      case kOpPreInc: case kOpPostInc: case kOpPreDec: case kOpPostDec:
        if (a) pending_.push_back({a, Reach::Modified});
        break;
      case kOpAddress:
        if (a) pending_.push_back({a, Reach::Address});
        break;
      case kOpDot:  // the object, not its member
        if (a) pending_.push_back({a, Reach::Address});
        break;
      case kOpArrow:
        volatile_through(a);
        if (a) pending_.push_back({a, Reach::Value});
        break;
      case kOpDeref: case kOpIndex:
        volatile_through(a);
        for (const ExprNode* c = a; c; c = c->next) pending_.push_back({c, Reach::Value});
        break;
      case kOpCall:
        for (const ExprNode* c = a; c; c = c->next)
          if (c != a || types_.skind(c->type) != TypeKind::Function) pending_.push_back({c, Reach::Value});
        break;
      default:
        if (is_compound_assignment(n->op)) {
          if (b) pending_.push_back({b, Reach::Value});
          if (a) pending_.push_back({a, Reach::Modified});
          break;
        }
        for (const ExprNode* c = a; c; c = c->next) pending_.push_back({c, Reach::Value});
        break;
    }
  }
}

}  // namespace skern1

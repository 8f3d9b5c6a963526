// C++ lambda expressions: `[captures](params) specifiers -> R { body }`.
// The body is read as part of the enclosing function (its calls and uses
// are that function's), with a flow and a return type of its own; the
// closure is an object of an unnamed class of its own.
#include "parser.h"

namespace skern1 {

// `[` not followed by `[` where an expression begins.
bool Parser::at_lambda() {
  return cpp_ && at(TokKind::LBracket) && !peek().is(TokKind::LBracket);
}

ExprNode* Parser::lambda_expression() {
  check_stack();
  std::size_t pbase = params_.size();
  symbols_.open_block(false);
  lambda_captures();
  Declarator d;
  if (at(TokKind::LParen)) {
    advance();
    parameter_list(d, true);
    declare_parameters(d);
  }
  std::int32_t returns = 0;
  for (;;) {
    if (at_kw(Kw::Mutable) || at_kw(Kw::Constexpr) || at_kw(Kw::Static)) {
      advance();
    } else if (at_kw(Kw::Noexcept) || at_kw(Kw::Throw)) {
      advance();
      if (at(TokKind::LParen)) skip_balanced();
    } else if (at_standard_attribute() || at_kw(Kw::Attribute)) {
      skip_attributes();
    } else if (at(TokKind::Arrow)) {
      advance();
      returns = type_name();
    } else {
      break;
    }
  }
  lambda_body(returns);
  symbols_.close_block();
  params_.resize(pbase);
  ExprNode* n = node(kOpDone, closure_type());
  n->flags |= kNodeSideEffects;
  return n;
}

// [=, &a, b, c = init, this, *this, pack...]: an init capture declares its
// name for the body, its initializer read here.
void Parser::lambda_captures() {
  advance();  // '['
  while (!at(TokKind::RBracket) && !at(TokKind::End)) {
    bool prefix = cur().is_op(Op::And) || cur().is_op(Op::Mul) ||
                  (at(TokKind::Assign) && cur().op == Op::None);
    if (prefix) advance();
    if (at(TokKind::Identifier)) {
      const char* name = symbols_.mod_strings.add(cur().name());
      long line = cur().line;
      FileEntry* file = cur().file;
      advance();
      if (at(TokKind::Ellipsis)) advance();
      if (at(TokKind::Assign) && cur().op == Op::None) {
        advance();
        NodePool::Mark m = nodes_.mark();
        ExprNode* e = assignment_expression();
        if (e && sizeof_depth_ == 0) walk(e, kAccRead);
        std::int32_t type = e ? unreferenced(e->type) : types_.basic(TypeKind::Int);
        nodes_.release(m);
        symbols_.declare_at(line, file);
        if (Symbol* s = symbols_.find(symbols_.current_ordinary, name, LookupMode::CreateUnique)) {
          s->kind = SymbolKind::Auto;
          s->type = type;
          record_event(kRecObjectDef, *s, line);
        }
      }
    } else if (!prefix || !(at(TokKind::Comma) || at(TokKind::RBracket))) {
      syntax_error("a capture");
      while (!at(TokKind::RBracket) && !at(TokKind::End) && !at(TokKind::Semicolon)) advance();
      break;
    }
    if (!accept(TokKind::Comma)) break;
  }
  expect(TokKind::RBracket, "']'");
}

// The body: a flow of its own, returns against `returns` (0 when deduced,
// so unchecked); the enclosing function's return mode stays untouched.
void Parser::lambda_body(std::int32_t returns) {
  if (!at(TokKind::LBrace)) {
    syntax_error("'{'");
    return;
  }
  std::int32_t saved_return = return_type_;
  bool saved_in_lambda = in_lambda_;
  FlowState saved_flow = flow_;
  return_type_ = returns;
  in_lambda_ = true;
  flow_ = FlowState{};
  flow_.control_base = control_.size();
  flow_.indent_base = indents_.size();
  std::int32_t saved_statement_type = last_statement_type_;
  compound_statement(false);
  last_statement_type_ = saved_statement_type;
  control_.resize(flow_.control_base);
  indents_.resize(flow_.indent_base);
  flow_ = saved_flow;
  in_lambda_ = saved_in_lambda;
  return_type_ = saved_return;
}

// Each closure has a class of its own, without a name.
std::int32_t Parser::closure_type() {
  int slot = 0;
  Scope* members = symbols_.new_class_scope("", nullptr, 0, &slot);
  if (!members) return types_.basic(TypeKind::Int);
  std::int32_t t = types_.new_aggregate(TypeKind::Struct, slot);
  members->self.kind = SymbolKind::Type;
  members->self.type = t;
  types_.complete_aggregate(t, 1, 1);
  return t;
}

}  // namespace skern1

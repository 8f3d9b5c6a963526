// Statements: function bodies with their parameters, blocks and the
// declarations in them, the statement dispatcher, if and the loops with
// their conditions, labels and goto, try blocks, reachability, and
// resynchronisation at statement level after a syntax error. The switch
// statement, return and the indentation checks have files of their own.
#include "parser.h"

namespace skern1 {

namespace {

// The tokens an expression statement can begin with, besides identifiers.
bool starts_expression(const ParseToken& t) {
  switch (t.kind) {
    case TokKind::Number: case TokKind::Char: case TokKind::WideChar: case TokKind::String:
    case TokKind::WideString: case TokKind::LParen: case TokKind::Tilde: case TokKind::Not:
    case TokKind::Inc: case TokKind::Dec: case TokKind::ColonColon:
      return true;
    case TokKind::Operator:  // unary * & + -, and && of a label's address
      return t.op == Op::Mul || t.op == Op::And || t.op == Op::Add || t.op == Op::Sub ||
             t.op == Op::AndAnd;
    default:
      return false;
  }
}

}  // namespace

void Parser::function_body(Symbol& fn, const Declarator& d) {
  Symbol* saved = function_;
  std::int32_t saved_return = return_type_;
  function_ = &fn;
  return_type_ = types_.target(types_.strip(fn.type));
  std::string saved_name = messages_.current_function;
  messages_.current_function = fn.name ? fn.name : "";
  symbols_.open_block(true);
  declare_parameters(d);
  sync_position();
  // A nested function (GNU) has a flow of its own.
  FlowState saved_flow = flow_;
  flow_ = FlowState{};
  flow_.control_base = control_.size();
  flow_.indent_base = indents_.size();
  settings_.unreachable = false;  // said before the body: no point of it
  if (cpp_ && at(TokKind::Colon)) member_initializers();
  if (at(TokKind::LBrace)) {
    advance();
    while (!at(TokKind::RBrace) && !at(TokKind::End)) block_item();
    take_unreachable_mark();
    long end_line = cur().line;
    if (!flow_.unreachable) body_return_mode(ReturnMode::NoValue, true);  // the end is reached
    expect(TokKind::RBrace, "'}'");
    record_event(kRecFunctionEnd, fn, end_line);
  }
  symbols_.close_block();
  control_.resize(flow_.control_base);
  indents_.resize(flow_.indent_base);
  flow_ = saved_flow;
  messages_.current_function = saved_name;
  function_ = saved;
  return_type_ = saved_return;
}

// The parameters of a definition, its body's first declarations.
void Parser::declare_parameters(const Declarator& d) {
  for (int i = d.params_begin; i < d.params_end; ++i) {
    const ParamInfo p = params_[static_cast<std::size_t>(i)];
    if (!p.name) continue;
    symbols_.declare_at(p.line, p.file);
    Symbol* s = symbols_.find(symbols_.current_ordinary, p.name, LookupMode::CreateUnique);
    if (!s) continue;
    s->kind = SymbolKind::Auto;
    s->type = p.type;
    if (p.is_register) s->decl_flags |= kDeclRegister;
    if (p.declared_array) s->decl_flags |= kDeclArrayParameter;
    record_event(kRecObjectDef, *s, p.line);
  }
}

void Parser::compound_statement(bool opens_block) {
  check_stack();
  if (!expect(TokKind::LBrace, "'{'")) return;
  if (opens_block) symbols_.open_block(false);
  while (!at(TokKind::RBrace) && !at(TokKind::End)) block_item();
  take_unreachable_mark();
  if (cur().white & kWsFallThrough) flow_.falls_through = true;
  flow_.ended_pending = false;  // a statement after the block is not after its last one
  expect(TokKind::RBrace, "'}'");
  if (opens_block) symbols_.close_block();
}

void Parser::block_item() {
  if (at_kw(Kw::LocalLabel)) {  // __label__ a, b;
    while (!at(TokKind::Semicolon) && !at(TokKind::End)) advance();
    accept(TokKind::Semicolon);
    return;
  }
  if (at_kw(Kw::StaticAssert)) {
    static_assert_declaration();
    return;
  }
  if (cpp_ && at_kw(Kw::Using)) {
    using_declaration();
    return;
  }
  if ((at_kw(Kw::Attribute) || (at(TokKind::LBracket) && peek().is(TokKind::LBracket))) &&
      attribute_statement())
    return;
  if (starts_declaration()) {
    declaration(DeclContext::Block);
    return;
  }
  statement();
}

// `__attribute__((fallthrough));` or `[[fallthrough]];`: an empty statement
// that marks the flow into the next case as intended. False when the
// attributes (now read) belong to the declaration or statement that follows.
bool Parser::attribute_statement() {
  bool fallthrough = false;
  for (;;) {
    bool gnu = at_kw(Kw::Attribute);
    if (gnu) advance();
    else if (!(at(TokKind::LBracket) && peek().is(TokKind::LBracket))) break;
    TokKind open = gnu ? TokKind::LParen : TokKind::LBracket;
    TokKind close = gnu ? TokKind::RParen : TokKind::RBracket;
    if (!at(open)) break;
    int depth = 0;
    do {
      if (at(open)) ++depth;
      else if (at(close)) --depth;
      else if (at(TokKind::End)) return true;
      else if (at(TokKind::Identifier) && (cur().name() == "fallthrough" || cur().name() == "__fallthrough__"))
        fallthrough = true;
      advance();
    } while (depth > 0);
  }
  if (!at(TokKind::Semicolon)) return false;
  advance();
  if (fallthrough) flow_.falls_through = true;
  return true;
}

// 527 for a statement the flow cannot reach; labels, case, default, a
// statement that begins with an identifier and loops are exempt, and so is
// a break after a call of a function that does not return.
void Parser::check_reachable(bool exempt) {
  // An exempt statement raises nothing but is no more reachable for that
  // (labels and case labels make the flow reachable themselves).
  // After the message the statements that follow are not reported again,
  // but the flow stays unreachable (the end of the body among them).
  if (!flow_.unreachable) {
    flow_.reported = flow_.after_noreturn_call = false;
    return;
  }
  if (exempt || flow_.reported) return;
  bool break_after_noreturn = flow_.after_noreturn_call && at_kw(Kw::Break) && innermost(true);
  if (!break_after_noreturn) messages_.issue(Msg::Unreachable);
  flow_.reported = true;
}

// -unreachable (or a NOTREACHED comment) read since the last statement:
// the point is not reached, as the user says, so nothing is reported
// about what follows.
void Parser::take_unreachable_mark() {
  if (!settings_.unreachable) return;
  settings_.unreachable = false;
  flow_.unreachable = flow_.reported = true;
  flow_.after_noreturn_call = false;
}

bool Parser::ends_flow() const {
  return last_call_ && ((last_call_->decl_flags | record_symbol(*last_call_).decl_flags) & kDeclNoreturn);
}

ControlEntry* Parser::innermost(bool switch_only) {
  for (std::size_t i = control_.size(); i-- > flow_.control_base;)
    if (!switch_only || control_[i].keyword == Kw::Switch) return &control_[i];
  return nullptr;
}

void Parser::statement() {
  check_stack();
  ++statement_depth_;
  take_unreachable_mark();
  const ParseToken& t = cur();
  bool keyword = t.kind == TokKind::Identifier && t.kw != Kw::None;
  bool is_case = keyword && (t.kw == Kw::Case || t.kw == Kw::Default);
  bool is_label = t.kind == TokKind::Identifier && t.kw == Kw::None && peek().is(TokKind::Colon);
  bool exempt = t.kind == TokKind::Identifier &&
                (t.kw == Kw::None || is_case || t.kw == Kw::Do || t.kw == Kw::For || t.kw == Kw::While);
  check_reachable(exempt);
  check_indentation(t.kind == TokKind::LBrace || is_label || is_case);
  if (!is_label && !is_case) flow_.falls_through = false;
  if (t.kind == TokKind::LBrace) {
    compound_statement(true);
  } else if (t.kind == TokKind::Semicolon) {
    advance();
  } else if (keyword) {
    switch (t.kw) {
      case Kw::If: if_statement(); break;
      case Kw::While: while_statement(); break;
      case Kw::Do: do_statement(); break;
      case Kw::For: for_statement(); break;
      case Kw::Switch: switch_statement(); break;
      case Kw::Case: case Kw::Default: case_label(); break;
      case Kw::Return: return_statement(); break;
      case Kw::Goto: goto_statement(); break;
      case Kw::Asm: asm_statement(); break;
      case Kw::Try: try_statement(); break;
      case Kw::Template:  // templates are declared at file scope: read past it
        messages_.issue(Msg::ATemplateDeclarationMustMadeFile);
        template_declaration();
        break;
      case Kw::Break: case Kw::Continue: {
        bool is_break = t.kw == Kw::Break;
        if (is_break) {
          if (ControlEntry* c = innermost(false)) c->left_by_break = true;
        }
        advance();
        if (!expect(TokKind::Semicolon, "';'")) resync_statement();
        flow_.unreachable = true;
        break;
      }
      case Kw::Else:  // an else without its if
        messages_.issue(Msg::ExpectedStatement);
        ++counts.syntax_errors;
        resync_statement();
        break;
      default: {
        // A keyword that begins an expression (sizeof, __extension__, ...).
        full_expression(0);
        last_statement_type_ = last_value_.type;
        if (!expect(TokKind::Semicolon, "';'")) resync_statement();
        break;
      }
    }
  } else if (is_label) {
    std::string name(t.name());
    long line = t.line;
    advance();
    advance();
    label(name, line);
    flow_.unreachable = false;
    flow_.after_label = true;
    skip_attributes();
    if (!at(TokKind::RBrace)) statement();
  } else if (t.kind == TokKind::Identifier && !cpp_ && t.name() == "try" && peek().is(TokKind::LBrace)) {
    try_statement();
  } else if (t.kind == TokKind::Identifier || starts_expression(t) || at_lambda()) {
    full_expression(0);
    last_statement_type_ = last_value_.type;
    if (ends_flow()) flow_.unreachable = flow_.after_noreturn_call = true;
    if (!expect(TokKind::Semicolon, "';'")) resync_statement();
  } else {
    messages_.issue(Msg::ExpectedStatement);
    ++counts.syntax_errors;
    if (t.kind != TokKind::RBrace && t.kind != TokKind::End) resync_statement();
  }
  if (!is_label && !is_case) flow_.after_label = false;
  --statement_depth_;
}

// The keyword and its parenthesised condition, checked for a constant
// value; null (and the statement skipped) when the '(' is missing.
ExprNode* Parser::condition(const char* keyword) {
  advance();
  if (!expect(TokKind::LParen, "'('")) {
    resync_statement();
    return nullptr;
  }
  ExprNode* c = full_expression(kAccRead);
  if (keyword) constant_condition(c, keyword);
  expect(TokKind::RParen, "')'");
  return c;
}

// 774 for a condition whose value is known: a constant, or the address of
// an object or function (never null).
void Parser::constant_condition(const ExprNode* c, const char* keyword) {
  const char* value = nullptr;
  TypeKind k = types_.skind(c->type);
  if (c->constant()) value = c->value ? "True" : "False";
  else if (c->op == kOpAddress || (c->op == kOpConstant && k == TypeKind::Array)) value = "True";
  else if (c->op == kOpName && c->symbol && (k == TypeKind::Array || k == TypeKind::Function)) value = "True";
  if (value) messages_.issue(Msg::BooleanWithinAlwaysEvaluates, {keyword, value});
}

void Parser::if_statement() {
  open_indentation();
  ExprNode* c = condition("if");
  if (!c) {
    close_indentation();
    return;
  }
  checks_.controlling_condition(c, ConditionOf::If);
  bool empty_body = at(TokKind::Semicolon);
  if (empty_body) messages_.issue(Msg::SuspiciousUse721);
  statement();
  bool then_ends = flow_.unreachable;
  flow_.unreachable = false;
  if (at_kw(Kw::Else)) {
    flow_.ended_pending = false;  // the else body is inside the if
    advance();
    statement();
    flow_.unreachable = then_ends && flow_.unreachable;
  } else if (empty_body) {
    messages_.issue(Msg::ElseExpected);
  }
  close_indentation();
}

// The body of a loop; afterwards the flow goes on unless the condition is
// always true and no break left the loop.
void Parser::loop_body(Kw keyword, bool constant_true) {
  if (at(TokKind::Semicolon) && keyword != Kw::Do) messages_.issue(Msg::SuspiciousUse722);
  control_.push_back({keyword, constant_true});
  statement();
  ControlEntry c = control_.back();
  control_.pop_back();
  flow_.unreachable = c.constant_true && !c.left_by_break;
}

void Parser::while_statement() {
  open_indentation();
  ExprNode* c = condition("while");
  if (c) {
    checks_.controlling_condition(c, ConditionOf::While);
    loop_body(Kw::While, c->constant() && c->value != 0);
  }
  close_indentation();
}

void Parser::do_statement() {
  open_indentation();
  advance();
  control_.push_back({Kw::Do});
  statement();
  ControlEntry entry = control_.back();
  control_.pop_back();
  close_indentation();
  if (!at_kw(Kw::While)) {
    syntax_error("while");
    resync_statement();
    return;
  }
  ExprNode* c = condition("while");
  if (!c) return;
  checks_.controlling_condition(c, ConditionOf::Do);
  bool always = c->constant() && c->value != 0;
  if (!expect(TokKind::Semicolon, "';'")) resync_statement();
  flow_.unreachable = always && !entry.left_by_break;
}

void Parser::for_statement() {
  open_indentation();
  advance();
  if (!expect(TokKind::LParen, "'('")) {
    resync_statement();
    close_indentation();
    return;
  }
  symbols_.open_block(false);
  bool always = true;  // no condition: always true
  if (at(TokKind::RParen)) {  // for (): read as for (;;)
    messages_.issue(Msg::TokenUnexpected, {")", ", ';;)' assumed"});
    advance();
  } else {
    range_for_variable_ = false;
    if (starts_declaration()) {
      range_for_allowed_ = cpp_;
      declaration(DeclContext::Block);
      range_for_allowed_ = false;
    } else {
      if (!at(TokKind::Semicolon)) full_expression(0);
      expect(TokKind::Semicolon, "';'");
    }
    if (range_for_variable_) {
      range_for_variable_ = false;
      range_for_rest();
      always = false;
    } else {
      if (!at(TokKind::Semicolon)) {
        ExprNode* c = full_expression(kAccRead);
        constant_condition(c, "for");
        checks_.controlling_condition(c, ConditionOf::For);
        always = c->constant() && c->value != 0;
      }
      expect(TokKind::Semicolon, "';'");
      if (!at(TokKind::RParen)) full_expression(0);
      expect(TokKind::RParen, "')'");
    }
  }
  loop_body(Kw::For, always);
  symbols_.close_block();
  close_indentation();
}

// `: range)` of a range-for, its variable declared: the range is read
// (a braced list's elements too).
void Parser::range_for_rest() {
  advance();
  if (at(TokKind::LBrace)) initializer(nullptr, 0);
  else full_expression(kAccRead);
  expect(TokKind::RParen, "')'");
}

// try { ... } catch (declaration) { ... } ...: C++ only (149 in C, where
// the block and its handlers are still read).
void Parser::try_statement() {
  if (!cpp_) messages_.issue(Msg::CincConstructFoundCCode, {"try"});
  open_indentation();
  advance();
  compound_statement(true);
  bool can_complete = !flow_.unreachable;
  auto at_catch = [this] {
    return at_kw(Kw::Catch) || (!cpp_ && at(TokKind::Identifier) && cur().kw == Kw::None &&
                                cur().name() == "catch" && peek().is(TokKind::LParen));
  };
  while (at_catch()) {
    advance();
    symbols_.open_block(false);
    if (expect(TokKind::LParen, "'('")) {
      if (at(TokKind::Ellipsis)) advance();
      else if (starts_declaration()) handler_parameter();
      expect(TokKind::RParen, "')'");
    }
    flow_.unreachable = false;
    if (at(TokKind::LBrace)) compound_statement(true);
    else syntax_error("'{'");
    can_complete = can_complete || !flow_.unreachable;
    symbols_.close_block();
  }
  flow_.unreachable = !can_complete;
  close_indentation();
}

// The parameter of a handler: an automatic variable of the handler's block.
void Parser::handler_parameter() {
  DeclSpec ds;
  if (!declaration_specifiers(ds, DeclContext::Block)) return;
  std::size_t base = params_.size();
  Declarator d;
  declarator(d, true);
  d.type = apply_declarator(ds.type, d);
  params_.resize(base);
  if (!d.name_len) return;
  if (Symbol* s = declare(ds, d, DeclContext::Block, true, false)) declaration_event(*s, ds, false, d.line);
}

void Parser::goto_statement() {
  advance();
  if (cur().is_op(Op::Mul)) {  // goto *expression;
    advance();
    full_expression(kAccRead);
  } else if (at(TokKind::Identifier)) {
    Symbol* l = label_symbol(cur().name());
    if (l) record_event(kRecLabelUsed, *l, cur().line);
    advance();
  } else {
    syntax_error("a label");
  }
  if (!expect(TokKind::Semicolon, "';'")) resync_statement();
  flow_.unreachable = true;
}

Symbol* Parser::label_symbol(std::string_view name) {
  if (!symbols_.label_scope) return nullptr;
  Symbol* l = symbols_.find(symbols_.label_scope, name, LookupMode::FindOrCreate);
  if (l && l->kind == SymbolKind::None) l->kind = SymbolKind::Label;
  return l;
}

void Parser::label(std::string_view name, long line) {
  Symbol* l = label_symbol(name);
  if (!l) return;
  l->decl_flags |= kDeclValueFixed;
  l->decl_line = static_cast<std::int32_t>(line);
  record_event(kRecLabelDef, *l, line);
}

void Parser::asm_statement() {
  skip_asm();
  if (!expect(TokKind::Semicolon, "';'")) resync_statement();
}

}  // namespace skern1

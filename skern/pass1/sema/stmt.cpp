// Statements: function bodies with their parameters, blocks and the
// declarations in them, the statement dispatcher, labels and goto, and
// resynchronisation at statement level after a syntax error.
#include "parser.h"

namespace skern1 {

namespace {


}  // namespace

void Parser::function_body(Symbol& fn, const Declarator& d) {
  Symbol* saved = function_;
  std::int32_t saved_return = return_type_;
  function_ = &fn;
  return_type_ = types_.target(types_.strip(fn.type));
  std::string saved_name = messages_.current_function;
  messages_.current_function = fn.name ? fn.name : "";
  symbols_.open_block(true);
  // The parameters are the body's first declarations.
  for (int i = d.params_begin; i < d.params_end; ++i) {
    const ParamInfo p = params_[static_cast<std::size_t>(i)];
    if (!p.name) continue;
    symbols_.declare_at(p.line, p.file);
    Symbol* s = symbols_.find(symbols_.current_ordinary, p.name, LookupMode::CreateUnique);
    if (!s) continue;
    s->kind = SymbolKind::Auto;
    s->type = p.type;
    if (p.is_register) s->decl_flags |= kDeclRegister;
    record_event(kRecObjectDef, *s, p.line);
  }
  sync_position();
  std::vector<ControlEntry> saved_control;
  saved_control.swap(control_);
  bool saved_unreachable = unreachable_;
  unreachable_ = after_noreturn_call_ = false;
  if (cpp_ && at(TokKind::Colon)) member_initializers();
  if (at(TokKind::LBrace)) {
    advance();
    while (!at(TokKind::RBrace) && !at(TokKind::End)) block_item();
    long end_line = cur().line;
    // The reachable end of a function that returns a value.
    if (!unreachable_ && return_type_ && types_.skind(return_type_) != TypeKind::Void &&
        !(fn.name && std::string_view(fn.name) == "main"))
      messages_.issue(Msg::FunctionShouldReturnValueSee, {fn.name, "", location_of(fn)});
    expect(TokKind::RBrace, "'}'");
    record_event(kRecFunctionEnd, fn, end_line);
  }
  symbols_.close_block();
  control_.swap(saved_control);
  unreachable_ = saved_unreachable;
  messages_.current_function = saved_name;
  function_ = saved;
  return_type_ = saved_return;
}

void Parser::compound_statement(bool opens_block) {
  check_stack();
  if (!expect(TokKind::LBrace, "'{'")) return;
  if (opens_block) symbols_.open_block(false);
  while (!at(TokKind::RBrace) && !at(TokKind::End)) block_item();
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
  if (starts_declaration()) {
    declaration(DeclContext::Block);
    return;
  }
  statement();
}

// 527 for a statement the flow cannot reach; labels, case, default, a
// statement that begins with an identifier and loops are exempt, and so is
// a break after a call of a function that does not return.
void Parser::check_reachable(bool exempt) {
  // An exempt statement raises nothing but is no more reachable for that
  // (labels and case labels make the flow reachable themselves).
  // After the message the statements that follow are not reported again,
  // but the flow stays unreachable (the end of the body among them).
  if (!unreachable_) {
    unreachable_reported_ = after_noreturn_call_ = false;
    return;
  }
  if (exempt || unreachable_reported_) return;
  bool break_after_noreturn = after_noreturn_call_ && at_kw(Kw::Break) && innermost(true);
  if (!break_after_noreturn) messages_.issue(Msg::Unreachable);
  unreachable_reported_ = true;
}

bool Parser::ends_flow() const {
  return last_call_ && ((last_call_->decl_flags | record_symbol(*last_call_).decl_flags) & kDeclNoreturn);
}

// 534 for a statement that calls a declared function and drops its value.
void Parser::discarded_result() {
  if (!last_call_ || (last_call_->decl_flags & kDeclImplicit)) return;
  std::int32_t ret = types_.target(types_.strip(last_call_->type));
  if (!ret || types_.skind(ret) == TypeKind::Void || !messages_.enabled(534)) return;
  messages_.issue(Msg::IgnoringReturnValueCompare, {last_call_->name, location_of(record_symbol(*last_call_))});
}

ControlEntry* Parser::innermost(bool switch_only) {
  for (auto it = control_.rbegin(); it != control_.rend(); ++it)
    if (!switch_only || it->keyword == Kw::Switch) return &*it;
  return nullptr;
}

void Parser::statement() {
  check_stack();
  ++statement_depth_;
  const ParseToken& t = cur();
  bool exempt = t.kind == TokKind::Identifier &&
                (t.kw == Kw::None || t.kw == Kw::Case || t.kw == Kw::Default || t.kw == Kw::Do ||
                 t.kw == Kw::For || t.kw == Kw::While);
  check_reachable(exempt);
  if (t.kind == TokKind::LBrace) {
    compound_statement(true);
  } else if (t.kind == TokKind::Semicolon) {
    advance();
  } else if (t.kind == TokKind::Identifier && t.kw != Kw::None) {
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
      case Kw::Break: case Kw::Continue: {
        bool is_break = t.kw == Kw::Break;
        if (is_break) {
          if (ControlEntry* c = innermost(false)) c->left_by_break = true;
        }
        advance();
        if (!expect(TokKind::Semicolon, "';'")) resync_statement();
        unreachable_ = true;
        break;
      }
      default: {
        // A keyword that begins an expression (sizeof, __extension__, ...).
        full_expression(0);
        last_statement_type_ = last_value_.type;
        if (!expect(TokKind::Semicolon, "';'")) resync_statement();
        break;
      }
    }
  } else if (t.kind == TokKind::Identifier && peek().is(TokKind::Colon)) {
    std::string name(t.name());
    long line = t.line;
    advance();
    advance();
    label(name, line);
    unreachable_ = false;
    skip_attributes();
    if (!at(TokKind::RBrace)) statement();
  } else if (t.kind == TokKind::RBrace || t.kind == TokKind::End) {
    messages_.issue(Msg::ExpectedStatement);
    ++counts.syntax_errors;
  } else {
    full_expression(0);
    last_statement_type_ = last_value_.type;
    discarded_result();
    if (ends_flow()) unreachable_ = after_noreturn_call_ = true;
    if (!expect(TokKind::Semicolon, "';'")) resync_statement();
  }
  --statement_depth_;
}

// The keyword and its parenthesised condition; null (and the statement
// skipped) when the '(' is missing.
ExprNode* Parser::condition() {
  advance();
  if (!expect(TokKind::LParen, "'('")) {
    resync_statement();
    return nullptr;
  }
  ExprNode* c = full_expression(kAccRead);
  expect(TokKind::RParen, "')'");
  return c;
}

void Parser::if_statement() {
  ExprNode* c = condition();
  if (!c) return;
  checks_.controlling_condition(c, ConditionOf::If);
  bool empty_body = at(TokKind::Semicolon);
  if (empty_body) messages_.issue(Msg::SuspiciousUse721);
  statement();
  bool then_ends = unreachable_;
  unreachable_ = false;
  if (at_kw(Kw::Else)) {
    advance();
    statement();
    unreachable_ = then_ends && unreachable_;
  } else if (empty_body) {
    messages_.issue(Msg::ElseExpected);
  }
}

// The body of a loop; afterwards the flow goes on unless the condition is
// always true and no break left the loop.
void Parser::loop_body(Kw keyword, bool constant_true) {
  if (at(TokKind::Semicolon) && keyword != Kw::Do) messages_.issue(Msg::SuspiciousUse722);
  control_.push_back({keyword, constant_true});
  statement();
  ControlEntry c = control_.back();
  control_.pop_back();
  unreachable_ = c.constant_true && !c.left_by_break;
}

void Parser::while_statement() {
  ExprNode* c = condition();
  if (!c) return;
  checks_.controlling_condition(c, ConditionOf::While);
  loop_body(Kw::While, c->constant() && c->value != 0);
}

void Parser::do_statement() {
  advance();
  control_.push_back({Kw::Do});
  statement();
  ControlEntry entry = control_.back();
  control_.pop_back();
  if (!at_kw(Kw::While)) {
    syntax_error("while");
    resync_statement();
    return;
  }
  advance();
  expect(TokKind::LParen, "'('");
  ExprNode* c = full_expression(kAccRead);
  checks_.controlling_condition(c, ConditionOf::Do);
  bool always = c->constant() && c->value != 0;
  expect(TokKind::RParen, "')'");
  if (!expect(TokKind::Semicolon, "';'")) resync_statement();
  unreachable_ = always && !entry.left_by_break;
}

void Parser::for_statement() {
  advance();
  if (!expect(TokKind::LParen, "'('")) {
    resync_statement();
    return;
  }
  symbols_.open_block(false);
  if (starts_declaration()) declaration(DeclContext::Block);
  else {
    if (!at(TokKind::Semicolon)) full_expression(0);
    expect(TokKind::Semicolon, "';'");
  }
  bool always = true;  // no condition: always true
  if (!at(TokKind::Semicolon)) {
    ExprNode* c = full_expression(kAccRead);
    checks_.controlling_condition(c, ConditionOf::For);
    always = c->constant() && c->value != 0;
  }
  expect(TokKind::Semicolon, "';'");
  if (!at(TokKind::RParen)) full_expression(0);
  expect(TokKind::RParen, "')'");
  loop_body(Kw::For, always);
  symbols_.close_block();
}

void Parser::switch_statement() {
  if (!condition()) return;
  control_.push_back({Kw::Switch});
  statement();
  ControlEntry c = control_.back();
  control_.pop_back();
  if (!c.has_case) messages_.issue(Msg::SwitchStatementDoesNotHaveCase);
  if (!c.has_default) messages_.issue(Msg::SwitchStatementHasNoDefault);
  // Without a default the flow can pass the switch; with one, only when
  // the last statement completes or a break left it.
  unreachable_ = c.has_default && unreachable_ && !c.left_by_break;
}

// case e:, case low ... high:, default:
void Parser::case_label() {
  bool is_default = at_kw(Kw::Default);
  ControlEntry* sw = innermost(true);
  if (!sw) messages_.issue(Msg::NeedSwitch);
  else if (control_.back().keyword != Kw::Switch)
    messages_.issue(Msg::CaseDefaultWithinLoopMayHave,
                    {control_.back().keyword == Kw::Do ? "do" : control_.back().keyword == Kw::For ? "for" : "while"});
  if (sw) (is_default ? sw->has_default : sw->has_case) = true;
  unreachable_ = false;
  advance();
  if (!is_default) {
    constant_expression();
    if (accept(TokKind::Ellipsis)) constant_expression();
  }
  if (!expect(TokKind::Colon, "':'")) {
    resync_statement();
    return;
  }
  if (!at(TokKind::RBrace)) statement();
}

void Parser::return_statement() {
  advance();
  bool void_function = !return_type_ || types_.skind(return_type_) == TypeKind::Void;
  if (!at(TokKind::Semicolon)) {
    ConversionTarget returned{return_type_, kConvReturn, nullptr};
    ExprNode* e = full_expression(kAccRead | kAccReturned, true, void_function ? nullptr : &returned);
    bool void_value = types_.skind(e->type) == TypeKind::Void;
    if (void_function && !void_value && function_)
      messages_.issue(Msg::ReturnExpIllegalVoidFunction);
  } else if (!void_function && function_) {
    messages_.issue(Msg::FunctionShouldReturnValueSee, {function_->name, "", location_of(*function_)});
  }
  if (!expect(TokKind::Semicolon, "';'")) resync_statement();
  unreachable_ = true;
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
  unreachable_ = true;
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

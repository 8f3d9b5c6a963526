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
  if (at(TokKind::LBrace)) {
    advance();
    while (!at(TokKind::RBrace) && !at(TokKind::End)) block_item();
    long end_line = cur().line;
    expect(TokKind::RBrace, "'}'");
    record_event(kRecFunctionEnd, fn, end_line);
  }
  symbols_.close_block();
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

void Parser::resync_statement() {
  int depth = 0;
  while (!at(TokKind::End)) {
    switch (cur().kind) {
      case TokKind::Semicolon:
        if (depth == 0) {
          advance();
          return;
        }
        break;
      case TokKind::LParen: case TokKind::LBracket: case TokKind::LBrace: ++depth; break;
      case TokKind::RParen: case TokKind::RBracket:
        if (depth > 0) --depth;
        break;
      case TokKind::RBrace:
        if (depth == 0) return;
        --depth;
        break;
      default: break;
    }
    advance();
  }
}

void Parser::statement() {
  check_stack();
  ++statement_depth_;
  const ParseToken& t = cur();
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
      case Kw::Break: case Kw::Continue:
        advance();
        if (!expect(TokKind::Semicolon, "';'")) resync_statement();
        break;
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
    skip_attributes();
    if (!at(TokKind::RBrace)) statement();
  } else if (t.kind == TokKind::RBrace || t.kind == TokKind::End) {
    messages_.issue(Msg::ExpectedStatement);
    ++counts.syntax_errors;
  } else {
    full_expression(0);
    last_statement_type_ = last_value_.type;
    if (!expect(TokKind::Semicolon, "';'")) resync_statement();
  }
  --statement_depth_;
}

void Parser::if_statement() {
  advance();
  if (!expect(TokKind::LParen, "'('")) {
    resync_statement();
    return;
  }
  full_expression(kAccRead);
  expect(TokKind::RParen, "')'");
  statement();
  if (at_kw(Kw::Else)) {
    advance();
    statement();
  }
}

void Parser::while_statement() {
  advance();
  if (!expect(TokKind::LParen, "'('")) {
    resync_statement();
    return;
  }
  full_expression(kAccRead);
  expect(TokKind::RParen, "')'");
  statement();
}

void Parser::do_statement() {
  advance();
  statement();
  if (!at_kw(Kw::While)) {
    syntax_error("while");
    resync_statement();
    return;
  }
  advance();
  expect(TokKind::LParen, "'('");
  full_expression(kAccRead);
  expect(TokKind::RParen, "')'");
  if (!expect(TokKind::Semicolon, "';'")) resync_statement();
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
  if (!at(TokKind::Semicolon)) full_expression(kAccRead);
  expect(TokKind::Semicolon, "';'");
  if (!at(TokKind::RParen)) full_expression(0);
  expect(TokKind::RParen, "')'");
  statement();
  symbols_.close_block();
}

void Parser::switch_statement() {
  advance();
  if (!expect(TokKind::LParen, "'('")) {
    resync_statement();
    return;
  }
  full_expression(kAccRead);
  expect(TokKind::RParen, "')'");
  statement();
}

// case e:, case low ... high:, default:
void Parser::case_label() {
  bool is_default = at_kw(Kw::Default);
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
  if (!at(TokKind::Semicolon)) full_expression(kAccRead | kAccReturned);
  if (!expect(TokKind::Semicolon, "';'")) resync_statement();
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

// C++ expressions: qualified names (C::f, N::x, ::x), this, true, false,
// nullptr, the four named casts and functional casts, new and delete (as
// calls of the allocation functions and of the constructor or destructor),
// throw, typeid, member pointer selection (.* and ->*), and references as
// the objects they name.
#include "parser.h"

namespace skern1 {

std::int32_t Parser::unreferenced(std::int32_t t) const {
  if (types_.skind(t) != TypeKind::Reference) return t;
  const TypeRecord* r = types_.at(types_.strip(t));
  return r ? r->base : t;
}

// The C++ primary expressions; *handled is false for the others.
ExprNode* Parser::cxx_primary(bool* handled) {
  *handled = true;
  const ParseToken& t = cur();
  if (t.is(TokKind::ColonColon) ||
      (t.kind == TokKind::Identifier && t.kw == Kw::None && peek().is(TokKind::ColonColon)))
    return qualified_name_expression();
  if (at_lambda()) return lambda_expression();
  if (t.kind == TokKind::Identifier) {
    switch (t.kw) {
      case Kw::This: return this_expression();
      case Kw::True: case Kw::False: {
        ExprNode* n = constant(t.kw == Kw::True ? 1 : 0, types_.basic(TypeKind::Bool));
        advance();
        return n;
      }
      case Kw::Nullptr: {
        ExprNode* n = constant(0, types_.pointer_to(types_.basic(TypeKind::Void)));
        advance();
        return n;
      }
      case Kw::New: return new_expression();
      case Kw::Delete: return delete_expression();
      case Kw::StaticCast: case Kw::DynamicCast: case Kw::ConstCast: case Kw::ReinterpretCast:
        return cxx_cast();
      case Kw::Typeid: {  // its operand is not evaluated
        advance();
        if (at(TokKind::LParen)) skip_balanced();
        return node(kOpConstant, types_.basic(TypeKind::Int));
      }
      case Kw::Char: case Kw::Short: case Kw::Int: case Kw::Long: case Kw::Float: case Kw::Double:
      case Kw::Signed: case Kw::Unsigned: case Kw::Bool: case Kw::Wchar: case Kw::Void: {
        // int(x), unsigned long(x): a functional cast to a basic type
        DeclSpec ds;
        declaration_specifiers(ds, DeclContext::Parameter);
        ExprNode* e = nullptr;
        if (accept(TokKind::LParen)) {
          if (!at(TokKind::RParen)) e = expression();
          expect(TokKind::RParen, "')'");
        } else if (at(TokKind::LBrace)) {
          brace_initializer(ds.type);
        } else {
          syntax_error("'('");
        }
        return node(kOpCast, ds.type, e);
      }
      case Kw::Throw: {
        advance();
        ExprNode* e = at(TokKind::Semicolon) || at(TokKind::RParen) || at(TokKind::Comma) ||
                              at(TokKind::Colon)
                          ? nullptr : assignment_expression();
        ExprNode* n = node(kOpConvert, types_.basic(TypeKind::Void), e);
        n->flags |= kNodeSideEffects;
        return n;
      }
      default: break;
    }
  }
  *handled = false;
  return nullptr;
}

// A name leaf: an enumeration constant carries its value; a reference
// stands for the object it refers to.
ExprNode* Parser::name_node(Symbol* s, long line) {
  ExprNode* n = node(kOpName, cpp_ ? unreferenced(s->type) : s->type);
  n->symbol = s;
  n->line = static_cast<std::int32_t>(line);
  if (s->kind == SymbolKind::EnumConstant) {
    n->value = s->value;
    n->flags |= kNodeConstant | (s->value == 0 ? kNodeNullPointer : 0u);
    n->type = types_.basic(TypeKind::Int);
  } else {
    n->flags |= kNodeLvalue;
  }
  return n;
}

// C::m, N::x, ::x (and C::operator=): the name looked up in its
// qualifier; a type followed by ( or { is a functional cast.
ExprNode* Parser::qualified_name_expression() {
  long line = cur().line;
  bool global = false;
  Scope* q = qualifier_prefix(&global);
  std::string name;
  if (at_kw(Kw::Operator)) {
    Declarator d;
    operator_name(d);
    name.assign(d.text());
  } else if (at(TokKind::Tilde) && peek().is(TokKind::Identifier)) {
    advance();
    name = "~" + std::string(cur().name());
    advance();
  } else if (at(TokKind::Identifier)) {
    name.assign(cur().name());
    advance();
  } else {
    syntax_error("an identifier");
    return constant(0, types_.basic(TypeKind::Int));
  }
  Symbol* s = q ? name_in(q, name) : nullptr;
  if (!s) {
    if (q && q->in_class_table) messages_.issue(Msg::SymbolNotFoundClass, {name});
    else messages_.issue(Msg::UndeclaredIdentifier, {name});
    return constant(0, types_.basic(TypeKind::Int));
  }
  if (s->kind == SymbolKind::Type) {
    if (at(TokKind::LParen) || at(TokKind::LBrace)) return functional_cast(*s);
    return constant(0, s->type);
  }
  return name_node(s, line);
}

ExprNode* Parser::this_expression() {
  advance();
  Scope* c = member_class_;
  if (!c) {
    messages_.issue(Msg::ThisMustUsedClassMemberFunction);
    return constant(0, types_.basic(TypeKind::Int));
  }
  return node(kOpConstant, types_.pointer_to(c->self.type));
}

// static_cast<T>(e) and the others: a cast to T.
ExprNode* Parser::cxx_cast() {
  advance();
  std::int32_t t = types_.basic(TypeKind::Int);
  if (cur().is_op(Op::Lt)) {
    advance();
    t = type_name();
    if (cur().is_op(Op::Gt)) advance();
    else syntax_error("'>'");
  } else {
    syntax_error("'<'");
  }
  ExprNode* e = nullptr;
  if (expect(TokKind::LParen, "'('")) {
    e = expression();
    expect(TokKind::RParen, "')'");
  }
  return node(kOpCast, t, e);
}

// T(args) or T{args}: a value of type T made from the arguments.
ExprNode* Parser::functional_cast(Symbol& type_symbol) {
  type_symbol_used(type_symbol, cur().line);
  std::int32_t t = type_symbol.value ? type_symbol.value : type_symbol.type;
  ExprNode* e = nullptr;
  if (at(TokKind::LBrace)) {
    brace_initializer(t);
  } else {
    advance();
    if (!at(TokKind::RParen)) e = expression();
    expect(TokKind::RParen, "')'");
  }
  return node(kOpCast, t, e);
}

// A call of fn (by name) with the argument chain `args`.
ExprNode* Parser::call_of(Symbol* fn, ExprNode* args, std::int32_t type) {
  ExprNode* f = fn ? name_node(fn, cur().line) : constant(0, types_.basic(TypeKind::Int));
  ExprNode* n = node(kOpCall, type, f);
  f->next = args;
  n->flags |= kNodeSideEffects;
  return n;
}

// new [(placement)] T [dimensions] [(args) | {args}]: a call of operator
// new with the placement arguments and the dimensions, then of T's
// constructor with the arguments.
ExprNode* Parser::new_expression() {
  advance();
  ExprNode* first = nullptr;
  ExprNode* last = nullptr;
  auto append = [&](ExprNode* e) {
    if (!e) return;
    if (last) last->next = e;
    else first = e;
    last = e;
  };
  std::int32_t t = 0;
  if (at(TokKind::LParen)) {
    const ParseToken& n = peek();
    bool type = n.kind == TokKind::Identifier &&
                ((n.kw != Kw::None && is_specifier_keyword(n.kw)) || (n.kw == Kw::None && is_typedef_name(n.name())));
    advance();
    if (type) {
      t = type_name();
    } else {
      while (!at(TokKind::RParen) && !at(TokKind::End) && !at(TokKind::Semicolon)) {
        append(assignment_expression());
        if (!accept(TokKind::Comma)) break;
      }
    }
    expect(TokKind::RParen, "')'");
  }
  if (!t) {
    DeclSpec ds;
    if (!declaration_specifiers(ds, DeclContext::Parameter)) {
      messages_.issue(Msg::ExpectedTypeAfterNew);
      return constant(0, types_.basic(TypeKind::Int));
    }
    Declarator d;
    pointer_part(d.ops, d.nops);
    t = apply_declarator(ds.type, d);
  }
  while (accept(TokKind::LBracket)) {
    append(expression());
    expect(TokKind::RBracket, "']'");
  }
  std::int32_t result = types_.pointer_to(t);
  ExprNode* args = nullptr;
  ExprNode* args_last = nullptr;
  if (at(TokKind::LBrace)) {
    brace_initializer(t);
  } else if (accept(TokKind::LParen)) {
    while (!at(TokKind::RParen) && !at(TokKind::End) && !at(TokKind::Semicolon)) {
      ExprNode* a = assignment_expression();
      if (a && args_last) args_last->next = a;
      else if (a) args = a;
      if (a) args_last = a;
      if (!accept(TokKind::Comma)) break;
    }
    expect(TokKind::RParen, "')'");
  }
  Scope* cls = class_scope_of(t);
  Symbol* ctor = cls && types_.skind(t) != TypeKind::Enum ? symbols_.find(cls, cls->name(), LookupMode::LookupOnly) : nullptr;
  if (!ctor || ctor->kind != SymbolKind::MemberFunction) {
    append(args);  // no constructor: the arguments are only evaluated
    return call_of(operator_new_, first, result);
  }
  ExprNode* alloc = call_of(operator_new_, first, result);
  return node(kOpComma, result, alloc, call_of(ctor, args, types_.basic(TypeKind::Void)));
}

// delete p, delete[] p: a call of the destructor, then of operator delete
// with p.
ExprNode* Parser::delete_expression() {
  advance();
  if (at(TokKind::LBracket)) {
    advance();
    if (!at(TokKind::RBracket)) {
      messages_.issue(Msg::ExpressionWithinBracketsIgnored);
      while (!at(TokKind::RBracket) && !at(TokKind::End) && !at(TokKind::Semicolon)) advance();
    }
    expect(TokKind::RBracket, "']'");
  }
  ExprNode* e = cast_expression();
  std::int32_t v = types_.basic(TypeKind::Void);
  ExprNode* release = call_of(operator_delete_, e, v);
  Scope* cls = e ? class_scope_of(types_.target(value_type(e->type))) : nullptr;
  std::string dtor_name = cls ? "~" + std::string(cls->name()) : std::string();
  Symbol* dtor = cls ? symbols_.find(cls, dtor_name, LookupMode::LookupOnly) : nullptr;
  if (!dtor || dtor->kind != SymbolKind::MemberFunction) return release;
  return node(kOpComma, v, call_of(dtor, nullptr, v), release);
}

// o.*pm, p->*pm: the member the pointer to member selects.
ExprNode* Parser::member_pointer_selection(ExprNode* object, bool arrow) {
  advance();
  ExprNode* pm = cast_expression();
  const TypeRecord* t = pm ? types_.at(types_.strip(pm->type)) : nullptr;
  std::int32_t member = t && t->kind == TypeKind::PtrToMem ? t->base : types_.basic(TypeKind::Int);
  ExprNode* selected = node(kOpConvert, member, pm);
  ExprNode* n = node(arrow ? kOpArrow : kOpDot, member, object, selected);
  n->flags |= kNodeLvalue;
  return n;
}

// The scope whose table holds `s` (the overloads of a name lie in it).
Scope* Parser::scope_holding(const Symbol& s) const {
  auto holds = [&s](Scope* c) { return c && c->symbol(s.slot) == &s; };
  if (s.member_of) {
    Scope* c = class_scope_of(s.member_of);
    return holds(c) ? c : nullptr;
  }
  for (Scope* c = symbols_.current_ordinary; c; c = c->enclosing)
    if (holds(c)) return c;
  for (Scope* c : namespace_scopes_)
    if (holds(c)) return c;
  return holds(symbols_.file_ordinary) ? symbols_.file_ordinary : nullptr;
}

// A call of an overloaded name: the first function of its set that takes
// the number of arguments given (its default arguments counted) is the
// one called.
void Parser::choose_overload(ExprNode* call) {
  ExprNode* fn = call->first;
  ExprNode* leaf = fn && (fn->op == kOpDot || fn->op == kOpArrow) ? fn->second() : fn;
  Symbol* s = leaf && leaf->op == kOpName ? leaf->symbol : nullptr;
  if (!s || !s->next_overload) return;
  Scope* scope = scope_holding(*s);
  if (!scope) return;
  int count = 0;
  for (const ExprNode* a = fn->next; a; a = a->next) ++count;
  // The first whose parameters the arguments match, else the first that
  // takes their number.
  Symbol* by_count = nullptr;
  Symbol* o = s;
  for (int guard = 0; o && guard <= scope->symbols.highest(); ++guard) {
    const TypeRecord* t = types_.at(types_.strip(o->type));
    if (t && t->kind == TypeKind::Function) {
      const ParamList& l = types_.params(t->extra);
      if ((count <= l.count || l.varargs) && count >= required_arguments(o, l.count)) {
        if (arguments_match(call, l)) break;
        if (!by_count) by_count = o;
      }
    }
    o = o->next_overload ? scope->symbol(o->next_overload) : nullptr;
  }
  if (!o) o = by_count;
  if (!o || o == s) return;
  leaf->symbol = o;
  leaf->type = o->type;
  if (fn != leaf) {
    fn->symbol = o;
    fn->type = o->type;
  }
  std::int32_t rt = types_.target(types_.strip(o->type));
  call->flags = (call->flags & ~kNodeLvalue) | (types_.skind(rt) == TypeKind::Reference ? kNodeLvalue : 0u);
  call->type = unreferenced(rt);
}

// Does each argument have its parameter's type (qualifiers and references
// aside)?
bool Parser::arguments_match(const ExprNode* call, const ParamList& params) {
  int i = 0;
  for (const ExprNode* a = call->first->next; a && i < params.count; a = a->next, ++i) {
    std::int32_t p = types_.qualified(unreferenced(types_.param_type(params, i)), 0, true);
    std::int32_t v = types_.qualified(value_type(a->type), 0, true);
    if (types_.compare(p, v) & ~kDiffQualification) return false;
  }
  return true;
}

// operator new and operator delete, in every C++ module's file scope.
void Parser::predeclare_allocation() {
  auto declare_fn = [this](const char* name, std::int32_t ret, std::int32_t param) {
    Symbol* s = symbols_.find(symbols_.file_ordinary, name, LookupMode::FindOrCreate);
    if (!s) return s;
    s->kind = SymbolKind::Function;
    // The type of the first module's declaration: size_t may have changed.
    Symbol* x = symbols_.linker ? symbols_.find(symbols_.linker, name, LookupMode::LookupOnly) : nullptr;
    s->type = x ? x->type : types_.function_of(ret, types_.param_list(&param, 1, false, true));
    s->decl_flags |= kDeclLibrary;
    register_external(*s, false);
    return s;
  };
  std::int32_t void_pointer = types_.pointer_to(types_.basic(TypeKind::Void));
  operator_new_ = declare_fn("operator new", void_pointer, types_.size_type());
  operator_delete_ = declare_fn("operator delete", types_.basic(TypeKind::Void), void_pointer);
}

}  // namespace skern1

// C++ declarations: the function specifiers, qualified names (A::b, ::b),
// the declarator names C++ adds (constructors, destructors, operator and
// conversion functions), references and member pointers, the qualifiers
// after a member function's parameters, namespaces, using-declarations and
// -directives, linkage specifications, template declarations (passed
// over), "C" linkage across declarations and the checks of references and
// of objects of classes without data.
#include <cstring>

#include "parser.h"

namespace skern1 {

namespace {

// Components of a qualified name read ahead (A::B::...::name): two tokens
// each, inside the parser's look-ahead ring.
constexpr int kMaxLookahead = 13;
constexpr std::size_t kMaxNamespaceName = 80;

bool is_class_kind(TypeKind k) { return k == TypeKind::Struct || k == TypeKind::Union; }

}  // namespace

bool Parser::cxx_specifier(DeclSpec& ds) {
  switch (cur().kw) {
    case Kw::Virtual: ds.is_virtual = true; break;
    case Kw::Explicit: ds.is_explicit = true; break;
    case Kw::Friend: ds.is_friend = true; break;
    case Kw::Mutable: case Kw::Constexpr: case Kw::Typename: break;
    default: return false;
  }
  ds.any = true;
  advance();
  return true;
}

// The class whose members are in view: the class being defined, else the
// class of the member function whose body is read.
Scope* Parser::lookup_class() const {
  if (!class_stack_.empty()) return class_stack_.back();
  return member_class_;
}

// A type name (typedef, class or namespace name) as C++ looks it up: the
// blocks, the members of the class in view, the enclosing scopes and
// their tags.
Symbol* Parser::cxx_type_symbol(std::string_view name) const {
  Symbol* s = symbols_.lookup(symbols_.current_ordinary, name, kSearchCompanionTags, lookup_class());
  return s ? injected_class_name(s) : nullptr;
}

// Inside a class its own name is its constructor's, and also the class's:
// where a type or a qualifier is looked for, the class's tag.
Symbol* Parser::injected_class_name(Symbol* s) const {
  if (!(s->member_flags & kMemberConstructor)) return s;
  Scope* cls = class_scope_of(s->member_of);
  const auto* info = cls ? static_cast<const ClassInfo*>(cls->class_info) : nullptr;
  return info && info->tag ? info->tag : s;
}

// A type name used as a type (or as a qualifier): the tag's use (a class
// name) or the typedef's.
void Parser::type_symbol_used(Symbol& s, long line, bool as_qualifier) {
  if (s.decl_flags & kDeclTagName) {
    Symbol& r = record_symbol(s);
    TypeKind k = types_.skind(r.type);
    TagKind tk = k == TypeKind::Union ? TagKind::Union : k == TypeKind::Enum ? TagKind::Enum : TagKind::None;
    records_.write_symbol_record(kRecStructUsed, r, tk, line, as_qualifier);
  } else if (!(s.member_flags & kMemberTypedefNoRecord)) {
    record_event(kRecTypedefUsed, s, line);
  }
}

Scope* Parser::class_scope_of(std::int32_t type) const {
  TypeKind k = types_.skind(type);
  if (!is_class_kind(k) && k != TypeKind::Enum) return nullptr;
  return symbols_.class_scope(types_.member_scope_slot(type));
}

// The scope a qualifier names: a class (through a tag or a typedef) or a
// namespace.
Scope* Parser::scope_named_by(Symbol* s) const {
  if (!s) return nullptr;
  if (s->kind == SymbolKind::Namespace)
    return s->aux_tag == kAuxNamespaceScope ? static_cast<Scope*>(s->aux) : nullptr;
  if (s->kind != SymbolKind::Type) return nullptr;
  return class_scope_of(s->value ? s->value : s->type);
}

// A name looked up in a qualifying scope (a class with its bases, or a
// namespace with its tags), or unqualified when `in` is null.
Symbol* Parser::name_in(Scope* in, std::string_view name) {
  if (!in) return cxx_type_symbol(name);
  if (in->in_class_table) {
    Symbol* s = class_member_lookup(in, name, false, nullptr);
    return s ? injected_class_name(s) : nullptr;
  }
  Symbol* s = symbols_.find(in, name, LookupMode::LookupOnly);
  if (!s && in->companion_tag) s = symbols_.find(in->companion_tag, name, LookupMode::LookupOnly);
  if (!s) s = in->using_namespaces.empty() ? nullptr : symbols_.lookup(in, name, kSearchStartOnly | kSearchCompanionTags);
  return s;
}

// Reads ahead from token `start` over [::] A :: B :: ... name without
// consuming: the number of tokens of the qualified name when it names a
// type (its type and symbol in *type, *named), else 0. A class's own name
// after its qualifier (C::C) is a constructor, not a type.
int Parser::qualified_type_ahead(std::int32_t* type, Symbol** named, int start) {
  int k = start;
  Scope* in = nullptr;
  if (token_at(k).is(TokKind::ColonColon)) {
    in = symbols_.file_ordinary;
    ++k;
  }
  while (k < kMaxLookahead) {
    const ParseToken& t = token_at(k);
    if (t.kind != TokKind::Identifier || t.kw != Kw::None) return 0;
    std::string name(t.name());
    if (token_at(k + 1).is(TokKind::ColonColon)) {
      Scope* next = scope_named_by(name_in(in, name));
      if (!next) return 0;
      in = next;
      k += 2;
      continue;
    }
    Symbol* s = name_in(in, name);
    if (!s || (s->kind != SymbolKind::Type && s->kind != SymbolKind::ClassTemplate)) return 0;
    if (in && in->in_class_table && name == in->name() && token_at(k + 1).is(TokKind::LParen)) return 0;
    if (type) *type = s->value ? s->value : s->type;
    if (named) *named = s;
    return k + 1 - start;
  }
  return 0;
}

// Consumes [::] A :: B :: up to the last name; returns the scope they name
// (the file scope for a leading ::). A qualifier that names no class or
// namespace is message 1001. A class qualifier is a use of its tag.
Scope* Parser::qualifier_prefix(bool* global) {
  Scope* in = nullptr;
  if (at(TokKind::ColonColon)) {
    advance();
    in = symbols_.file_ordinary;
    if (global) *global = true;
  }
  while (at(TokKind::Identifier) && cur().kw == Kw::None && peek().is(TokKind::ColonColon)) {
    std::string name(cur().name());
    long line = cur().line;
    Symbol* s = name_in(in, name);
    Scope* next = scope_named_by(s);
    if (!next) {
      messages_.issue(Msg::ScopeMustStructClassName, {name});
    } else {
      if (s->kind == SymbolKind::Type && (s->decl_flags & kDeclTagName)) type_symbol_used(*s, line, true);
      in = next;
    }
    advance();
    advance();
  }
  return in;
}

// Do the tokens ahead name a constructor, destructor or operator function
// written without a return type ([::] C :: C (, ~C (, C ( inside class C,
// operator ...)?
bool Parser::constructor_ahead() {
  int k = token_at(0).is(TokKind::ColonColon) ? 1 : 0;
  std::string last;
  while (k < kMaxLookahead) {
    const ParseToken& t = token_at(k);
    if (t.is(TokKind::Tilde)) return token_at(k + 1).is(TokKind::Identifier) && token_at(k + 2).is(TokKind::LParen);
    if (t.kind == TokKind::Identifier && t.kw == Kw::Operator) return true;
    if (t.kind != TokKind::Identifier || t.kw != Kw::None) return false;
    if (token_at(k + 1).is(TokKind::ColonColon)) {
      last.assign(t.name());
      k += 2;
      continue;
    }
    if (!token_at(k + 1).is(TokKind::LParen)) return false;
    if (!last.empty()) return t.name() == last;
    Scope* c = class_stack_.empty() ? nullptr : class_stack_.back();
    return c && t.name() == c->name();
  }
  return false;
}

void Parser::set_declarator_name(Declarator& d, std::string_view name, long line, FileEntry* file) {
  std::size_t n = std::min(name.size(), kMaxIdent);
  std::memcpy(d.name, name.data(), n);
  d.name[n] = 0;
  d.name_len = static_cast<std::uint8_t>(n);
  d.line = line;
  d.file = file;
}

// The name part of a C++ declarator: a qualified name, ~C, operator ...;
// false when the current token is none of these (a plain identifier).
bool Parser::cxx_declarator_name(Declarator& d) {
  bool qualified = at(TokKind::ColonColon) ||
                   (at(TokKind::Identifier) && cur().kw == Kw::None && peek().is(TokKind::ColonColon));
  if (!qualified && !at(TokKind::Tilde) && !at_kw(Kw::Operator)) return false;
  if (qualified) {
    bool global = false;
    d.qualifier = qualifier_prefix(&global);
    d.global_qualified = global;
  }
  long line = cur().line;
  FileEntry* file = cur().file;
  if (at(TokKind::Tilde) && peek().is(TokKind::Identifier)) {
    advance();
    std::string name = "~" + std::string(cur().name());
    set_declarator_name(d, name, line, file);
    d.destructor = true;
    advance();
  } else if (at_kw(Kw::Operator)) {
    operator_name(d);
  } else if (at(TokKind::Identifier) && cur().kw == Kw::None) {
    set_declarator_name(d, cur().name(), line, file);
    d.constructor = d.qualifier && d.qualifier->in_class_table && d.text() == d.qualifier->name();
    advance();
  } else if (!qualified) {
    return false;
  }
  return true;
}

// operator followed by an operator's spelling, new/delete ([]), () or [],
// or a type (a conversion function, whose name is "operator <type>").
void Parser::operator_name(Declarator& d) {
  long line = cur().line;
  FileEntry* file = cur().file;
  advance();
  std::string name = "operator";
  if (at_kw(Kw::New) || at_kw(Kw::Delete)) {
    name.append(at_kw(Kw::New) ? " new" : " delete");
    advance();
    if (at(TokKind::LBracket) && peek().is(TokKind::RBracket)) {
      name.append("[]");
      advance();
      advance();
    }
  } else if ((at(TokKind::LParen) && peek().is(TokKind::RParen)) ||
             (at(TokKind::LBracket) && peek().is(TokKind::RBracket))) {
    name.append(at(TokKind::LParen) ? "()" : "[]");
    advance();
    advance();
  } else if (at(TokKind::Operator) || at(TokKind::Assign) || at(TokKind::Not) || at(TokKind::Tilde) ||
             at(TokKind::Inc) || at(TokKind::Dec) || at(TokKind::Arrow) || at(TokKind::ArrowStar) ||
             at(TokKind::Comma)) {
    name.append(cur().name());
    advance();
  } else {
    DeclSpec cs;
    if (!declaration_specifiers(cs, DeclContext::Parameter)) {
      syntax_error("an operator");
      set_declarator_name(d, name, line, file);
      return;
    }
    Declarator inner;
    pointer_part(inner.ops, inner.nops);
    d.conversion_type = apply_declarator(cs.type, inner);
    d.conversion = true;
    name.append(" ").append(text_.type_text(d.conversion_type));
  }
  set_declarator_name(d, name, line, file);
}

// In a declarator's pointer part: & and && (references) and C::* (a
// member pointer, with its qualifiers). False when none is here.
bool Parser::member_pointer_part(DeclOp* ops, int& nops) {
  if (cur().is_op(Op::And) || cur().is_op(Op::AndAnd)) {
    advance();
    if (nops < kMaxDeclOps) ops[nops++] = {TypeKind::Reference, 0, 0};
    return true;
  }
  int k = at(TokKind::ColonColon) ? 1 : 0;
  while (k < kMaxLookahead && token_at(k).kind == TokKind::Identifier &&
         token_at(k + 1).is(TokKind::ColonColon))
    k += 2;
  if (k == 0 || !token_at(k).is_op(Op::Mul) || !token_at(k - 1).is(TokKind::ColonColon)) return false;
  Scope* cls = qualifier_prefix(nullptr);
  advance();  // '*'
  std::uint32_t q = 0;
  for (;; advance()) {
    if (at_kw(Kw::Const)) q |= kQualConst;
    else if (at_kw(Kw::Volatile)) q |= kQualVolatile;
    else break;
  }
  if (nops < kMaxDeclOps) ops[nops++] = {TypeKind::PtrToMem, q, cls ? cls->self.type : 0};
  return true;
}

// After a function declarator's parameters: const, volatile, & and &&,
// noexcept, throw(...), override, final, and a trailing return type.
void Parser::function_qualifiers(Declarator& d) {
  for (;;) {
    if (at_kw(Kw::Const)) {
      d.member_cv |= kQualConst;
    } else if (at_kw(Kw::Volatile)) {
      d.member_cv |= kQualVolatile;
    } else if (cur().is_op(Op::And) || cur().is_op(Op::AndAnd)) {
    } else if (at_kw(Kw::Noexcept) || at_kw(Kw::Throw)) {
      advance();
      if (at(TokKind::LParen)) skip_balanced();
      continue;
    } else if (at(TokKind::Identifier) && cur().kw == Kw::None &&
               (cur().name() == "override" || cur().name() == "final")) {
    } else if (at(TokKind::Arrow)) {
      advance();
      type_name();
      continue;
    } else {
      return;
    }
    advance();
  }
}

// Is the '(' after a declarator's name the start of a parameter list (a
// function is declared) rather than of initializers?
bool Parser::parameter_list_ahead() {
  const ParseToken& n = peek();
  if (n.is(TokKind::RParen) || n.is(TokKind::Ellipsis)) return true;
  if (n.is(TokKind::LBracket) && peek_at(2).is(TokKind::LBracket)) return true;  // [[attribute]]
  if (n.is(TokKind::ColonColon)) return qualified_type_ahead(nullptr, nullptr, 1) > 0;
  if (n.kind != TokKind::Identifier) return false;
  if (n.kw != Kw::None) return is_specifier_keyword(n.kw);
  if (peek_at(2).is(TokKind::ColonColon)) return qualified_type_ahead(nullptr, nullptr, 1) > 0;
  return is_typedef_name(n.name());
}

// C++: the function of the overload set of `first` that a declaration of
// `type` declares: the one with its parameter list, else a new overload
// (a "C" function has no overloads). Anything else is `first` itself.
Symbol* Parser::overload_of(Scope* scope, Symbol& first, std::int32_t type) {
  const TypeRecord* want = types_.at(types_.strip(type));
  if (first.kind != SymbolKind::Function || !want || want->kind != TypeKind::Function) return &first;
  if (linkage_c_ || (first.member_flags & kMemberCLinkage)) return &first;
  Symbol* o = &first;
  for (int guard = 0; o && guard <= scope->symbols.highest(); ++guard) {
    const TypeRecord* have = types_.at(types_.strip(o->type));
    if (!have || have->kind != TypeKind::Function || have->extra == want->extra) return o;
    // Old-style lists match anything: no overload.
    if (!types_.params(have->extra).prototype || !types_.params(want->extra).prototype) return o;
    o = o->next_overload ? scope->symbol(o->next_overload) : nullptr;
  }
  Symbol* added = symbols_.add_overload(scope, first);
  if (added) added->decl_flags |= kDeclOverload;
  return added;
}

// A function declared with default arguments keeps where they begin, on
// the symbol its records stand for (a later declaration may add defaults:
// the earliest position stays).
void Parser::note_default_arguments(Symbol& fn, const Declarator& d) {
  if (d.first_default < 0) return;
  Symbol& r = record_symbol(fn);
  if (r.aux_tag != 0 && r.aux_tag != kAuxDefaults) return;
  auto position = static_cast<std::uintptr_t>(d.first_default);
  if (r.aux_tag == kAuxDefaults && reinterpret_cast<std::uintptr_t>(r.aux) <= position) return;
  r.aux = reinterpret_cast<void*>(position);
  r.aux_tag = kAuxDefaults;
}

// The fewest arguments a call of fn must give: those before its first
// default argument.
int Parser::required_arguments(const Symbol* fn, int parameters) {
  if (!fn || !cpp_) return parameters;
  const Symbol& r = record_symbol(const_cast<Symbol&>(*fn));
  if (r.aux_tag != kAuxDefaults) return parameters;
  auto position = static_cast<int>(reinterpret_cast<std::uintptr_t>(r.aux));
  return position < parameters ? position : parameters;
}

// T x(a, b) or T x{a, b}: the initializers are read and walked.
void Parser::direct_initializer(std::int32_t type) {
  if (at(TokKind::LBrace)) {
    brace_initializer(type);
    return;
  }
  bool bind = types_.skind(type) == TypeKind::Reference;
  advance();  // '('
  while (!at(TokKind::RParen) && !at(TokKind::End) && !at(TokKind::Semicolon)) {
    NodePool::Mark m = nodes_.mark();
    ++counts.expressions;
    ExprNode* e = assignment_expression();
    if (e && sizeof_depth_ == 0) walk(e, bind ? kAccAddress : kAccRead);
    nodes_.release(m);
    if (!accept(TokKind::Comma)) break;
  }
  expect(TokKind::RParen, "')'");
}

// A declarator qualified by a class (C::f, C::x: the member declared in the
// class) or by a namespace (N::f: declared in the namespace).
Symbol* Parser::declare_qualified(const DeclSpec& ds, Declarator& d, bool definition) {
  Scope* q = d.qualifier ? d.qualifier : symbols_.file_ordinary;
  d.qualifier = nullptr;
  d.global_qualified = false;
  if (!q->in_class_table) {
    Scope* saved = symbols_.current_ordinary;
    std::string saved_prefix = name_prefix_;
    symbols_.current_ordinary = q;
    name_prefix_ = q == symbols_.file_ordinary ? std::string() : std::string(q->name()) + "::";
    Symbol* s = declare(ds, d, DeclContext::File, definition, definition);
    symbols_.current_ordinary = saved;
    name_prefix_ = saved_prefix;
    return s;
  }
  Symbol* first = symbols_.find(q, d.text(), LookupMode::LookupOnly);
  if (!first || first->kind == SymbolKind::Type) {
    messages_.issue(Msg::IsNotMemberClass, {d.text(), q->name()});
    return declare(ds, d, DeclContext::File, definition, definition);
  }
  // The overload with this parameter list, one not yet defined first.
  Symbol* sym = nullptr;
  bool fn = types_.skind(d.type) == TypeKind::Function;
  const TypeRecord* want = fn ? types_.at(types_.strip(d.type)) : nullptr;
  for (Symbol* o = first; o; o = o->next_overload ? q->symbol(o->next_overload) : nullptr) {
    const TypeRecord* have = types_.at(types_.strip(o->type));
    bool same = !want || (have && have->kind == TypeKind::Function && have->extra == want->extra);
    if (same && (!sym || ((sym->decl_flags & kDeclDefined) && !(o->decl_flags & kDeclDefined)))) sym = o;
  }
  if (!sym) sym = first;
  if (ds.storage == Kw::Static) messages_.issue(Msg::StaticMemberGlobalCannotRedefined, {sym->name});
  merge_type(*sym, d.type, definition);
  if (definition || (!fn && ds.storage != Kw::Extern)) sym->decl_flags |= kDeclDefined;
  return sym;
}

// The body of a function, in its class's scope when it is a member.
void Parser::member_function_body(Symbol& fn, const Declarator& d) {
  Scope* saved = member_class_;
  if (Scope* cls = fn.member_of ? class_scope_of(fn.member_of) : nullptr) member_class_ = cls;
  function_body(fn, d);
  member_class_ = saved;
  if (at(TokKind::Semicolon)) messages_.issue(Msg::UselessFollowsFunctionDefinition);
}

// namespace N { ... }, namespace { ... } and namespace A = B;
void Parser::namespace_definition() {
  advance();
  skip_attributes();
  std::string name;
  long line = cur().line;
  if (at(TokKind::Identifier) && cur().kw == Kw::None) {
    name.assign(cur().name());
    advance();
  }
  skip_attributes();
  if (at(TokKind::Assign) && cur().op == Op::None && !name.empty()) {
    advance();
    Scope* in = qualifier_prefix(nullptr);
    Symbol* target = at(TokKind::Identifier) ? name_in(in, cur().name()) : nullptr;
    if (at(TokKind::Identifier)) advance();
    if (!target || target->kind != SymbolKind::Namespace) {
      messages_.issue(Msg::ExpectedNamespaceIdentifier);
    } else if (Symbol* alias = symbols_.find(symbols_.current_tag, name, LookupMode::FindOrCreate)) {
      alias->kind = SymbolKind::Namespace;
      alias->aux = target->aux;
      alias->aux_tag = kAuxNamespaceScope;
    }
    if (!expect(TokKind::Semicolon, "';'")) resync_declaration();
    return;
  }
  if (!at(TokKind::LBrace)) {
    syntax_error("'{'");
    resync_declaration();
    return;
  }
  bool anonymous = name.empty();
  if (anonymous) {
    name = "__ns_";
    if (cur().file) {
      std::string_view file = cur().file->name;
      std::size_t slash = file.find_last_of("/\\");
      name.append(slash == std::string_view::npos ? file : file.substr(slash + 1));
    }
    if (name.size() > kMaxNamespaceName) name.erase(kMaxNamespaceName);
  }
  Symbol* ns = symbols_.find(symbols_.current_tag, name, LookupMode::LookupOnly);
  Scope* body = ns && ns->kind == SymbolKind::Namespace && ns->aux_tag == kAuxNamespaceScope
                    ? static_cast<Scope*>(ns->aux) : nullptr;
  if (!body) {
    symbols_.declare_at(line);
    ns = symbols_.find(symbols_.current_tag, name, LookupMode::FindOrCreate);
    std::string full = name_prefix_ + name;
    body = symbols_.new_scope(full, symbols_.current_ordinary, &symbols_.mod_strings, 0);
    Scope* tags = symbols_.new_scope(full, symbols_.current_tag, &symbols_.mod_strings, kScopeTag);
    if (!ns || !body || !tags) {
      skip_balanced();
      return;
    }
    body->companion_tag = tags;
    ns->kind = SymbolKind::Namespace;
    ns->aux = body;
    ns->aux_tag = kAuxNamespaceScope;
    namespace_scopes_.push_back(body);
    if (anonymous) symbols_.current_ordinary->using_namespaces.push_back(body);
  }
  advance();  // '{'
  Scope* saved_ordinary = symbols_.current_ordinary;
  Scope* saved_tag = symbols_.current_tag;
  std::string saved_prefix = name_prefix_;
  symbols_.current_ordinary = body;
  symbols_.current_tag = body->companion_tag;
  name_prefix_ = std::string(body->name()) + "::";
  while (!at(TokKind::RBrace) && !at(TokKind::End)) external_declaration();
  symbols_.current_ordinary = saved_ordinary;
  symbols_.current_tag = saved_tag;
  name_prefix_ = saved_prefix;
  expect(TokKind::RBrace, "'}'");
}

// At the end of the module its namespaces' scopes go, innermost first (the
// file scope's using-directives name only them).
void Parser::close_namespaces() {
  if (namespace_scopes_.empty()) return;
  if (symbols_.file_ordinary) symbols_.file_ordinary->using_namespaces.clear();
  for (auto it = namespace_scopes_.rbegin(); it != namespace_scopes_.rend(); ++it) {
    Scope* tags = (*it)->companion_tag;
    symbols_.close_scope(*it);
    if (tags) symbols_.close_scope(tags);
  }
  namespace_scopes_.clear();
}

// using namespace N; using N::name; using T = type;
// using enum E;: E's enumerators are found from here on as if declared
// here, the way a using-directive finds a namespace's names.
void Parser::using_enum() {
  advance();
  Scope* in = qualifier_prefix(nullptr);
  Symbol* e = at(TokKind::Identifier) ? name_in(in, cur().name()) : nullptr;
  if (at(TokKind::Identifier)) advance();
  Scope* members = e && types_.skind(e->type) == TypeKind::Enum
                       ? symbols_.class_scope(types_.member_scope_slot(types_.strip(e->type)))
                       : nullptr;
  if (members) symbols_.current_ordinary->using_namespaces.push_back(members);
  else syntax_error("an enumeration");
  if (!expect(TokKind::Semicolon, "';'")) resync_declaration();
}

void Parser::using_declaration() {
  advance();
  if (at_kw(Kw::Namespace)) {
    advance();
    Scope* in = qualifier_prefix(nullptr);
    Symbol* ns = at(TokKind::Identifier) ? name_in(in, cur().name()) : nullptr;
    if (at(TokKind::Identifier)) advance();
    if (ns && ns->kind == SymbolKind::Namespace && ns->aux_tag == kAuxNamespaceScope)
      symbols_.current_ordinary->using_namespaces.push_back(static_cast<Scope*>(ns->aux));
    else
      messages_.issue(Msg::ExpectedNamespaceIdentifier);
    if (!expect(TokKind::Semicolon, "';'")) resync_declaration();
    return;
  }
  if (at_kw(Kw::Enum)) {
    using_enum();
    return;
  }
  if (at(TokKind::Identifier) && cur().kw == Kw::None && peek().is(TokKind::Assign)) {
    DeclSpec ds;
    ds.storage = Kw::Typedef;
    ds.any = ds.type_given = true;
    Declarator d;
    set_declarator_name(d, cur().name(), cur().line, cur().file);
    advance();
    advance();
    ds.type = d.type = type_name();
    Scope* cls = class_stack_.empty() ? nullptr : class_stack_.back();
    Scope* saved = symbols_.current_ordinary;
    if (cls) symbols_.current_ordinary = cls;
    if (Symbol* s = declare(ds, d, cls ? DeclContext::Member : DeclContext::File, false, false))
      declaration_event(*s, ds, false, d.line);
    symbols_.current_ordinary = saved;
    if (!expect(TokKind::Semicolon, "';'")) resync_declaration();
    return;
  }
  if (at_kw(Kw::Typename)) advance();
  Scope* in = qualifier_prefix(nullptr);
  std::string name = at(TokKind::Identifier) ? std::string(cur().name()) : std::string();
  Symbol* target = name.empty() || !in ? nullptr : name_in(in, name);
  if (!name.empty()) advance();
  Scope* into = class_stack_.empty() ? symbols_.current_ordinary : class_stack_.back();
  if (target && target->kind != SymbolKind::Deleted) {
    Symbol* alias = symbols_.find(into, name, LookupMode::FindOrCreate);
    if (alias && alias != target && alias->kind == SymbolKind::None) {
      alias->kind = target->kind;
      alias->type = target->type;
      alias->value = target->value;
      alias->member_of = target->member_of;
      alias->decl_flags |= target->decl_flags & (kDeclTagName | kDeclDefined);
      alias->aux = &record_symbol(*target);
      alias->aux_tag = kAuxRecordAs;
    }
  }
  if (!expect(TokKind::Semicolon, "';'")) resync_declaration();
}

// extern "C" declaration, extern "C" { ... } (and "C++").
void Parser::linkage_specification() {
  advance();
  bool c = cur().name() == "\"C\"";
  advance();
  bool saved = linkage_c_;
  linkage_c_ = c;
  if (accept(TokKind::LBrace)) {
    while (!at(TokKind::RBrace) && !at(TokKind::End)) external_declaration();
    expect(TokKind::RBrace, "'}'");
  } else {
    external_declaration();
  }
  linkage_c_ = saved;
}

// template <...> declaration: passed over to its end. A template that
// declares neither a class nor a function is 1062, unless it defines a
// static data member already declared (or one of a class template).
void Parser::template_declaration() {
  advance();
  if (!cur().is_op(Op::Lt)) {  // an explicit instantiation
    resync_declaration();
    return;
  }
  int depth = 0;
  do {
    if (cur().is_op(Op::Lt)) ++depth;
    else if (cur().is_op(Op::Gt)) --depth;
    else if (cur().is_op(Op::Shr)) depth -= 2;
    else if (at(TokKind::LParen)) {
      skip_balanced();
      continue;
    } else if (at(TokKind::End) || at(TokKind::LBrace) || at(TokKind::Semicolon)) {
      break;
    }
    advance();
  } while (depth > 0);
  Kw first = at(TokKind::Identifier) ? cur().kw : Kw::None;
  bool declares_class_or_more = first == Kw::Class || first == Kw::Struct || first == Kw::Union ||
                                first == Kw::Template || first == Kw::Friend || first == Kw::Using ||
                                first == Kw::Typename || first == Kw::Enum;
  // The rest, noting a parameter list or a qualified name before the first
  // '=', ';' or '{' at the outer depth, and the last name there.
  bool function = false, qualified = false, ended = false;
  std::string name;
  int angle = 0;
  while (!at(TokKind::End) && !ended) {
    if (at(TokKind::Semicolon) || at(TokKind::LBrace) || (at(TokKind::Assign) && cur().op == Op::None)) {
      ended = true;
      break;
    }
    if (cur().is_op(Op::Lt)) ++angle;
    else if (cur().is_op(Op::Gt) && angle > 0) --angle;
    else if (at(TokKind::LParen)) {
      if (angle == 0) function = true;
      skip_balanced();
      continue;
    } else if (at(TokKind::ColonColon) && angle == 0) {
      qualified = true;
    } else if (at(TokKind::Identifier) && cur().kw == Kw::None && angle == 0) {
      name.assign(cur().name());
    }
    advance();
  }
  if (!declares_class_or_more && !function && !qualified && !name.empty()) {
    Symbol* s = symbols_.lookup(symbols_.current_ordinary, name);
    if (!s || s->kind != SymbolKind::StaticData) messages_.issue(Msg::TemplateMustEitherClassFunction);
  }
  resync_declaration();
}

// "C" linkage of a declaration `local` against the earlier one of the same
// external name: 1065 (not "C" here, "C" before) and 1066 (the reverse);
// 1708 and 1709 for typedefs.
void Parser::linkage_agreement(const Symbol& earlier, const Symbol& local, bool c_here,
                               bool typedef_name) {
  bool c_before = earlier.member_flags & kMemberCLinkage;
  if (c_here == c_before) return;
  // The same declaration read again in another context (a header included
  // inside and outside extern "C") is no inconsistency of the source.
  if (earlier.decl_line == static_cast<std::int32_t>(declaring_line_) && declaring_file_ &&
      earlier.decl_file == declaring_file_->number)
    return;
  std::string_view name = local.name;
  std::string where = "conflicts with " + location_of(earlier);
  if (typedef_name && c_before) messages_.issue(Msg::TypedefNotDeclaredC, {name, where});
  else if (typedef_name) messages_.issue(Msg::TypedefDeclaredC, {name, where});
  else if (c_before) messages_.issue(Msg::NotDeclaredC, {name, where});
  else messages_.issue(Msg::DeclaredC, {name, where});
}

// The name of an external in the linker scope: qualified by the
// namespaces (and classes) around it.
std::string Parser::linker_name(std::string_view name) const {
  std::string out = name_prefix_;
  out.append(name);
  return out;
}

// The name of a tag in the external tag scope: qualified by the namespaces
// and the classes it is nested in.
std::string Parser::tag_linker_name(std::string_view name) const {
  std::string out = name_prefix_;
  for (const Scope* c : class_stack_) out.append(c->name()).append("::");
  out.append(name);
  return out;
}

// A reference declared without an initializer: 1072.
void Parser::reference_initialization_check(const Declarator& d, const DeclSpec& ds,
                                            DeclContext ctx, bool has_initializer) {
  if (has_initializer || types_.skind(d.type) != TypeKind::Reference) return;
  if (ds.storage == Kw::Extern || ds.storage == Kw::Typedef) return;
  if (ctx != DeclContext::File && ctx != DeclContext::Block) return;
  messages_.issue(Msg::ReferenceVariableMustInitialized, {d.text()});
}

// An object defined of a C++ class that has no data members: 1502.
void Parser::no_data_members_check(const Symbol& sym, const DeclSpec& ds, DeclContext ctx) {
  if (sym.kind != SymbolKind::StaticData && sym.kind != SymbolKind::Auto) return;
  if (ds.storage == Kw::Extern || ds.storage == Kw::Typedef) return;
  if (ctx != DeclContext::File && ctx != DeclContext::Block) return;
  Scope* cls = class_scope_of(sym.type);
  const ClassInfo* info = cls ? static_cast<const ClassInfo*>(cls->class_info) : nullptr;
  if (!info || info->has_data || !types_.is_complete(sym.type) ||
      types_.skind(sym.type) == TypeKind::Enum)
    return;
  messages_.issue(Msg::DefinedObjectHasNoDataMembers, {sym.name});
}

}  // namespace skern1

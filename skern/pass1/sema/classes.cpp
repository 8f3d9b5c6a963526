// C++ classes: the class record beside the member scope (bases, friends,
// the class it is nested in, whether it has data), the base clause, access
// sections, member functions declared and defined in the class (their
// bodies recorded as tokens and analysed once the outermost class being
// defined is complete), static members, member typedefs, friends, member
// lookup through the bases and the enclosing classes, and the class
// definition records with their base, friend and access records.
#include "layout.h"
#include "parser.h"

namespace skern1 {

namespace {

constexpr int kMaxClassDepth = 32;   // bases and enclosing classes followed in a lookup

// What cxx_member did with a member declarator.
enum : int { kMemberNotHandled = 0, kMemberDeclared = 1, kMemberEnded = 2 };

std::uint32_t access_flags(int access) {
  return access == kAccessPrivate ? kMemberPrivate : access == kAccessProtected ? kMemberProtected : 0u;
}

int access_of(const Symbol& m) {
  if (m.member_flags & kMemberPrivate) return kAccessPrivate;
  if (m.member_flags & kMemberProtected) return kAccessProtected;
  return kAccessPublic;
}

int access_record(int access) {
  return access == kAccessPrivate ? kRecPrivate : access == kAccessProtected ? kRecProtected : kRecPublic;
}

int base_record(int access) {
  return access == kAccessPrivate ? kRecBasePrivate
         : access == kAccessProtected ? kRecBaseProtected : kRecBasePublic;
}

}  // namespace

ClassInfo* Parser::class_info(Scope* cls) {
  if (!cls) return nullptr;
  if (!cls->class_info) {
    class_infos_.push_back(std::make_unique<ClassInfo>());
    cls->class_info = class_infos_.back().get();
  }
  return static_cast<ClassInfo*>(cls->class_info);
}

// A member of a class: its own members and anonymous members, then its
// bases in declaration order, then (with `outer`) the classes it is
// nested in.
Symbol* Parser::class_member_lookup(Scope* cls, std::string_view name, bool outer, Scope** found_in,
                                    int depth) {
  if (!cls || depth > kMaxClassDepth) return nullptr;
  Symbol* h = symbols_.find(cls, name, LookupMode::LookupOnly);
  if (!h && cls->anon_count) h = symbols_.lookup(cls, name, kSearchStartOnly | kSearchAnonymous);
  if (h) {
    if (found_in) *found_in = cls;
    return h;
  }
  const auto* info = static_cast<const ClassInfo*>(cls->class_info);
  if (!info) return nullptr;
  for (const BaseEntry& b : info->bases)
    if (Symbol* s = class_member_lookup(class_scope_of(b.type), name, false, found_in, depth + 1)) return s;
  if (outer && info->outer) return class_member_lookup(info->outer, name, true, found_in, depth + 1);
  return nullptr;
}

// Is the class `derived` (through any path of bases) derived from the
// class `base`?
bool Parser::derives_from(std::int32_t derived, std::int32_t base) const {
  Scope* target = class_scope_of(base);
  Scope* start = class_scope_of(derived);
  if (!target || !start || types_.skind(base) == TypeKind::Enum) return false;
  std::vector<Scope*> todo{start};
  for (std::size_t i = 0; i < todo.size() && i < static_cast<std::size_t>(kMaxClassDepth) * 8; ++i) {
    const auto* info = static_cast<const ClassInfo*>(todo[i]->class_info);
    if (!info) continue;
    for (const BaseEntry& b : info->bases) {
      Scope* bs = class_scope_of(b.type);
      if (bs == target) return true;
      if (bs) todo.push_back(bs);
    }
  }
  return false;
}

// Where the enumerators of an enumeration go besides its own scope: in a
// class, the class.
Scope* Parser::enumerator_scope() const {
  return cpp_ && !class_stack_.empty() ? class_stack_.back() : symbols_.current_ordinary;
}

// Where a tag defined or declared here goes: in a class, the class.
Scope* Parser::nested_tag_scope() const {
  return cpp_ && !class_stack_.empty() ? class_stack_.back() : symbols_.current_tag;
}

// A tag named inside a class or a member function: the classes in view
// first.
Symbol* Parser::cxx_tag_lookup(std::string_view name) const {
  Scope* c = lookup_class();
  if (!c) return nullptr;
  Symbol* s = const_cast<Parser*>(this)->class_member_lookup(c, name, true, nullptr);
  return s && (s->decl_flags & kDeclTagName) ? s : nullptr;
}

// Before the body of a class: the base clause, and the class becomes the
// one being defined.
void Parser::begin_class(Symbol& tag, Scope* members, Layout& layout) {
  ClassInfo* info = class_info(members);
  info->bases.clear();
  info->friend_functions.clear();
  info->friend_classes.clear();
  info->has_data = false;
  info->outer = class_stack_.empty() ? nullptr : class_stack_.back();
  info->tag = &record_symbol(tag);
  info->tag->decl_flags |= kDeclTagName;
  bool is_class = tag.member_flags & kMemberClassTag;
  if (is_class) {  // the records and the type text say "class"
    record_symbol(tag).member_flags |= kMemberClassTag;
    members->self.member_flags |= kMemberClassTag;
  }
  if (at(TokKind::Colon)) base_clause(members, is_class, layout);
  class_stack_.push_back(members);
  access_stack_.push_back(is_class ? kAccessPrivate : kAccessPublic);
}

// : [virtual] [public|protected|private] Base, ...
void Parser::base_clause(Scope* members, bool is_class, Layout& layout) {
  ClassInfo* info = class_info(members);
  advance();  // ':'
  for (;;) {
    int access = 0;
    bool is_virtual = false;
    for (;; advance()) {
      if (at_kw(Kw::Public)) access = kAccessPublic;
      else if (at_kw(Kw::Protected)) access = kAccessProtected;
      else if (at_kw(Kw::Private)) access = kAccessPrivate;
      else if (at_kw(Kw::Virtual)) is_virtual = true;
      else break;
    }
    if (!access) {
      access = is_class ? kAccessPrivate : kAccessPublic;
      messages_.issue(Msg::NoAccessSpecifierProvidedAssumed, {is_class ? "private" : "public"});
    }
    std::int32_t type = 0;
    Symbol* named = nullptr;
    int n = qualified_type_ahead(&type, &named);
    if (n > 0) {
      for (int i = 0; i < n; ++i) advance();
    } else {
      if (at(TokKind::Identifier)) messages_.issue(Msg::SymbolSupposedDenoteClass, {cur().name()});
      while (!at(TokKind::Comma) && !at(TokKind::LBrace) && !at(TokKind::End) && !at(TokKind::Semicolon))
        advance();
    }
    Scope* b = type ? class_scope_of(type) : nullptr;
    if (b && b != members) {
      Symbol* tag = named && (named->decl_flags & kDeclTagName) ? &record_symbol(*named) : nullptr;
      info->bases.push_back({b->self.type, access, is_virtual, tag});
      layout.ordinary(types_.size_of(b->self.type), types_.align_of(b->self.type));
      const auto* bi = static_cast<const ClassInfo*>(b->class_info);
      if (!bi || bi->has_data) info->has_data = true;
    } else if (named) {
      messages_.issue(Msg::SymbolSupposedDenoteClass, {named->name});
    }
    if (!accept(TokKind::Comma)) break;
  }
}

// After the body of a class: the class is no longer being defined; at the
// end of the outermost one, the member function bodies are analysed.
void Parser::end_class(Symbol& tag, Scope* members) {
  (void)tag;
  (void)members;
  if (!class_stack_.empty()) class_stack_.pop_back();
  if (!access_stack_.empty()) access_stack_.pop_back();
  if (class_stack_.empty()) replay_pending_bodies();
}

// Access labels, friends, using-declarations and member templates of a
// class body; false for an ordinary member declaration.
bool Parser::class_member_special(Scope* members) {
  if ((at_kw(Kw::Public) || at_kw(Kw::Protected) || at_kw(Kw::Private)) && peek().is(TokKind::Colon)) {
    int access = at_kw(Kw::Public) ? kAccessPublic : at_kw(Kw::Protected) ? kAccessProtected : kAccessPrivate;
    if (!access_stack_.empty()) access_stack_.back() = access;
    advance();
    advance();
    return true;
  }
  if (at_kw(Kw::Using)) {
    using_declaration();
    return true;
  }
  if (at_kw(Kw::Template)) {
    template_declaration();
    return true;
  }
  if (at_kw(Kw::Friend)) {
    friend_declaration(members);
    return true;
  }
  return false;
}

// friend class X; friend declaration; friend definition { ... }.
void Parser::friend_declaration(Scope* members) {
  ClassInfo* info = class_info(members);
  advance();  // friend
  if ((at_kw(Kw::Class) || at_kw(Kw::Struct) || at_kw(Kw::Union)) && peek().is(TokKind::Identifier) &&
      peek_at(2).is(TokKind::Semicolon)) {
    advance();
  }
  if (at(TokKind::Identifier) && cur().kw == Kw::None && peek().is(TokKind::Semicolon)) {
    Symbol* tag = cxx_tag_lookup(cur().name());
    if (!tag) tag = symbols_.lookup(symbols_.current_tag, cur().name(), kSearchTags);
    if (tag) info->friend_classes.push_back(&record_symbol(*tag));
    advance();
    advance();
    return;
  }
  DeclSpec ds;
  declaration_specifiers(ds, DeclContext::Member);
  if (!ds.any && constructor_ahead()) ds.type = types_.basic(TypeKind::Void);
  for (;;) {
    std::size_t pbase = params_.size();
    Declarator d;
    declarator(d, false);
    d.type = apply_declarator(ds.type, d);
    if (!d.name_len || types_.skind(d.type) != TypeKind::Function) {
      params_.resize(pbase);
      break;
    }
    // A friend of a class is a function of the scope around it.
    std::vector<Scope*> saved_classes;
    saved_classes.swap(class_stack_);
    bool body = at(TokKind::LBrace);
    Symbol* fn = declare(ds, d, DeclContext::File, body, false);
    saved_classes.swap(class_stack_);
    if (fn) {
      info->friend_functions.push_back(&record_symbol(*fn));
      if (body) {
        fn->decl_flags |= kDeclDefined;
        record_symbol(*fn).decl_flags |= kDeclDefined;
        record_member_body(*fn, members, d);
        params_.resize(pbase);
        return;
      }
      declaration_event(*fn, ds, false, d.line);
    }
    params_.resize(pbase);
    if (!accept(TokKind::Comma)) break;
  }
  if (!expect(TokKind::Semicolon, "';'")) resync_declaration();
}

// A member declarator of a C++ class that is no data member of the layout:
// member functions, static members, member typedefs.
int Parser::cxx_member(Scope* members, DeclSpec& ds, Declarator& d, std::int32_t type) {
  bool fn = types_.skind(type) == TypeKind::Function;
  if (fn && (d.constructor || d.destructor || d.text() == members->name())) {
    d.constructor = !d.destructor;
    type = apply_declarator(types_.basic(TypeKind::Void), d);
  } else if (fn && d.conversion) {
    type = apply_declarator(d.conversion_type, d);
  }
  if (!d.name_len) return kMemberNotHandled;
  if (ds.storage == Kw::Typedef) {
    symbols_.declare_at(d.line, d.file);
    Symbol* t = symbols_.find(members, d.text(), LookupMode::FindOrCreate);
    if (t) {
      t->kind = SymbolKind::Type;
      t->member_of = members->self.type;
      typedef_declared(*t, type);
      record_event(kRecTypedef, *t, d.line);
    }
    return kMemberDeclared;
  }
  if (fn) {
    Symbol* sym = member_function(members, ds, d, type);
    if (at(TokKind::Assign) && cur().op == Op::None) {  // = 0, = default, = delete
      advance();
      if (at(TokKind::Number) && cur().int_value == 0) d.pure = true;
      if (!at(TokKind::Semicolon) && !at(TokKind::Comma)) advance();
      return kMemberDeclared;
    }
    if (sym && (at(TokKind::LBrace) || at(TokKind::Colon) || at_kw(Kw::Try))) {
      sym->decl_flags |= kDeclDefined;
      sym->member_flags |= kMemberInline;
      record_member_body(*sym, members, d);
      if (at(TokKind::Semicolon)) messages_.issue(Msg::UselessFollowsFunctionDefinition);
      return kMemberEnded;
    }
    return kMemberDeclared;
  }
  if (ds.storage != Kw::Static) return kMemberNotHandled;
  symbols_.declare_at(d.line, d.file);
  Symbol* m = symbols_.find(members, d.text(), LookupMode::LookupOnly);
  if (m) {
    messages_.issue(Msg::MemberPreviouslyDeclared, {d.text(), location_of(*m)});
  } else if ((m = symbols_.find(members, d.text(), LookupMode::FindOrCreate))) {
    m->kind = SymbolKind::StaticData;
    m->type = type;
    m->member_of = members->self.type;
    m->member_flags |= access_stack_.empty() ? 0u : access_flags(access_stack_.back());
    symbols_.append_member(members, m);
  }
  if (at(TokKind::Assign) && cur().op == Op::None) {  // static const int n = 4;
    advance();
    initializer(m, type);
  }
  return kMemberDeclared;
}

// A member function declared in its class: a new member, the member it
// redeclares, or a further overload of its name.
Symbol* Parser::member_function(Scope* members, const DeclSpec& ds, const Declarator& d,
                                std::int32_t type) {
  symbols_.declare_at(d.line, d.file);
  Symbol* first = symbols_.find(members, d.text(), LookupMode::LookupOnly);
  Symbol* sym = nullptr;
  if (!first) {
    sym = symbols_.find(members, d.text(), LookupMode::FindOrCreate);
  } else if (first->kind != SymbolKind::MemberFunction && first->kind != SymbolKind::Function) {
    messages_.issue(Msg::MemberPreviouslyDeclared, {d.text(), location_of(*first)});
    return nullptr;
  } else {
    sym = symbols_.add_overload(members, *first);
  }
  if (!sym) return nullptr;
  sym->kind = ds.storage == Kw::Static ? SymbolKind::Function : SymbolKind::MemberFunction;
  sym->type = type;
  sym->member_of = members->self.type;
  sym->member_flags |= access_stack_.empty() ? 0u : access_flags(access_stack_.back());
  if (ds.is_inline) sym->member_flags |= kMemberInline;
  if (ds.is_virtual) sym->member_flags |= kMemberVirtual;
  if (d.constructor) sym->member_flags |= kMemberConstructor;
  if (d.destructor) sym->member_flags |= kMemberDestructor;
  symbols_.append_member(members, sym);
  note_default_arguments(*sym, d);
  return sym;
}

// A data member of a C++ class: its access, 1725 for a reference, its
// braced default initializer; the class has data.
void Parser::data_member_declared(Scope* members, Symbol& m) {
  m.member_flags |= access_stack_.empty() ? 0u : access_flags(access_stack_.back());
  if (types_.skind(m.type) == TypeKind::Reference) messages_.issue(Msg::ClassMemberReference, {m.name});
  class_info(members)->has_data = true;
  // A default member initializer: = value or { values }.
  if (at(TokKind::Assign) && cur().op == Op::None) {
    advance();
    initializer(&m, m.type);
  } else if (at(TokKind::LBrace)) {
    brace_initializer(m.type);
  }
}

// The tokens of a member function body written in its class (with a
// constructor's member initializers), kept to be analysed when the class
// is complete.
void Parser::record_member_body(Symbol& fn, Scope* members, const Declarator& d) {
  PendingBody pb;
  pb.fn = &fn;
  pb.cls = members;
  pb.line = d.line;
  pb.file = d.file;
  pb.params.assign(params_.begin() + d.params_begin, params_.begin() + d.params_end);
  bool try_block = at_kw(Kw::Try);
  if (try_block) advance();
  // Member initializers up to the body's '{' (a '{' right after a name is
  // a member's braced initializer).
  bool after_name = false;
  int depth = 0;
  while (at(TokKind::Colon) || !pb.tokens.empty()) {
    if (at(TokKind::End) || (at(TokKind::LBrace) && depth == 0 && !after_name)) break;
    if (at(TokKind::LBrace)) {
      record_braces(pb.tokens);
      after_name = false;
      continue;
    }
    if (at(TokKind::LParen) || at(TokKind::LBracket)) ++depth;
    else if ((at(TokKind::RParen) || at(TokKind::RBracket)) && depth > 0) --depth;
    after_name = (at(TokKind::Identifier) && cur().kw == Kw::None) || cur().is_op(Op::Gt);
    pb.tokens.push_back(cur());
    advance();
  }
  record_braces(pb.tokens);
  if (try_block) {
    while (at_kw(Kw::Catch)) {
      advance();
      if (at(TokKind::LParen)) skip_balanced();
      if (at(TokKind::LBrace)) skip_balanced();
    }
  }
  pending_bodies_.push_back(std::move(pb));
}

// From a '{' past its '}', the tokens kept in `out`.
void Parser::record_braces(std::vector<ParseToken>& out) {
  int braces = 0;
  do {
    if (at(TokKind::LBrace)) ++braces;
    else if (at(TokKind::RBrace)) --braces;
    out.push_back(cur());
    advance();
  } while (braces > 0 && !at(TokKind::End));
}

// The member function bodies of the class just completed, read from their
// tokens as function definitions in their class's scope.
void Parser::replay_pending_bodies() {
  std::vector<PendingBody> bodies;
  bodies.swap(pending_bodies_);
  for (PendingBody& pb : bodies) {
    ParseToken saved_ring[kRing];
    for (int i = 0; i < kRing; ++i) saved_ring[i] = ring_[i];
    int saved_head = head_, saved_ahead = ahead_;
    const std::vector<ParseToken>* saved_replay = replay_;
    std::size_t saved_pos = replay_pos_;
    Scope* saved_class = member_class_;
    replay_ = &pb.tokens;
    replay_pos_ = 0;
    head_ = 0;
    ahead_ = 0;
    fill(ring_[head_]);
    sync_position();

    std::size_t base = params_.size();
    params_.insert(params_.end(), pb.params.begin(), pb.params.end());
    Declarator d;
    d.has_params = true;
    d.params_begin = static_cast<int>(base);
    d.params_end = static_cast<int>(params_.size());
    d.line = pb.line;
    d.file = pb.file;
    member_class_ = pb.cls;
    record_event(kRecFunctionDef, *pb.fn, pb.line);
    function_body(*pb.fn, d);
    member_class_ = saved_class;
    params_.resize(base);

    for (int i = 0; i < kRing; ++i) ring_[i] = saved_ring[i];
    head_ = saved_head;
    ahead_ = saved_ahead;
    replay_ = saved_replay;
    replay_pos_ = saved_pos;
    sync_position();
  }
}

// : member(args), Base(args), member{args} before a constructor's body:
// the arguments are read and walked.
void Parser::member_initializers() {
  advance();  // ':'
  while (!at(TokKind::LBrace) && !at(TokKind::End)) {
    qualifier_prefix(nullptr);
    if (at(TokKind::Identifier)) advance();
    if (cur().is_op(Op::Lt)) {  // Base<args>
      int depth = 0;
      do {
        if (cur().is_op(Op::Lt)) ++depth;
        else if (cur().is_op(Op::Gt)) --depth;
        advance();
      } while (depth > 0 && !at(TokKind::End) && !at(TokKind::LBrace));
    }
    if (at(TokKind::LBrace)) {
      brace_initializer(0);
    } else if (accept(TokKind::LParen)) {
      while (!at(TokKind::RParen) && !at(TokKind::End) && !at(TokKind::Semicolon)) {
        full_expression(kAccRead, false);
        if (!accept(TokKind::Comma)) break;
      }
      expect(TokKind::RParen, "')'");
    } else {
      syntax_error("'('");
      return;
    }
    if (!accept(TokKind::Comma)) break;
  }
}

// 52 (56 for a class), the bases (177-179), the friends (165, 164), the
// members with an access record (161-163) where the access changes, 16 for
// member functions and 32 for the others, then 53 (57).
void Parser::class_definition_records(Symbol& tag) {
  Symbol& r = record_symbol(tag);
  TypeKind kind = types_.skind(tag.type);
  TagKind tk = kind == TypeKind::Union ? TagKind::Union : TagKind::None;
  if (!records_.write_symbol_record(kRecStructBegin, r, tk, r.decl_line)) return;
  Scope* members = symbols_.class_scope(types_.member_scope_slot(tag.type));
  const auto* info = members ? static_cast<const ClassInfo*>(members->class_info) : nullptr;
  if (info) {
    for (const BaseEntry& b : info->bases)
      if (b.tag) records_.write_symbol_record(base_record(b.access), *b.tag, TagKind::None, r.decl_line);
    for (Symbol* f : info->friend_classes)
      records_.write_symbol_record(kRecFriendClass, *f, TagKind::None, r.decl_line);
    for (Symbol* f : info->friend_functions)
      records_.write_symbol_record(kRecFriendFunction, *f, TagKind::None, r.decl_line);
  }
  int access = (tag.member_flags & kMemberClassTag) ? kAccessPrivate : kAccessPublic;
  symbols_.for_each_member(members, [&](Symbol& m) {
    if (access_of(m) != access) {
      access = access_of(m);
      records_.writer().write_record(access_record(access), 0, std::nullopt, m.decl_line);
    }
    bool function = m.kind == SymbolKind::MemberFunction || m.kind == SymbolKind::Function;
    records_.write_symbol_record(function ? kRecFunctionDecl : kRecObjectDef, m, TagKind::None,
                                 m.decl_line);
  });
  records_.write_symbol_record(kRecStructEnd, r, tk, cur().line);
}

}  // namespace skern1

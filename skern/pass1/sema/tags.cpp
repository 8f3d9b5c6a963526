// Struct, union and enum specifiers: tag heads, member declarations with
// their layout (no padding, shared bit-field units), enumerators, and the
// definition records. A definition read again from the same file and line
// by a later module reuses the type made the first time.
#include "layout.h"
#include "parser.h"

namespace skern1 {

namespace {

constexpr int kAnsiStructNesting = 15;
constexpr int kAnsiMembers = 127;
constexpr std::size_t kMaxAnonymousName = 80;

TagKind tag_kind_of(TypeKind k) {
  return k == TypeKind::Enum ? TagKind::Enum : k == TypeKind::Union ? TagKind::Union : TagKind::None;
}

}  // namespace

std::string Parser::anonymous_tag_name(long line) const {
  // Built from the file the tag is written in, its line and the column of
  // its body, so that a header's unnamed tag is one tag in every module.
  const FileEntry* f = cur().file;
  std::string name = "___";
  if (f) name.append(f->name);
  name.push_back('_');
  name.append(std::to_string(line));
  name.push_back('_');
  name.append(std::to_string(cur().column));
  if (name.size() > kMaxAnonymousName) name.erase(0, name.size() - kMaxAnonymousName);
  return name;
}

// Finds or makes the tag symbol and its type.
Symbol* Parser::tag_symbol(std::string_view name, TypeKind kind, bool defining, bool forward,
                           long line) {
  std::string anon;
  bool anonymous = name.empty();
  if (anonymous) {
    anon = anonymous_tag_name(line);
    name = anon;
  }
  Symbol* local = nullptr;
  Scope* where = cpp_ && (defining || forward) ? nested_tag_scope() : symbols_.current_tag;
  if (defining || forward) {
    local = symbols_.find(where, name, LookupMode::LookupOnly);
  } else {
    if (cpp_) local = cxx_tag_lookup(name);
    if (!local) local = symbols_.lookup(symbols_.current_tag, name, kSearchTags);
    if (!local && function_) {
      messages_.issue(Msg::TagNotPreviouslySeenAssumedFile, {name});
      where = symbols_.file_tag;
    } else if (!local && struct_depth_ == 0 && symbols_.block_depth() > 0) {
      where = symbols_.file_tag;
    }
  }
  if (local) {
    if (types_.kind(local->type) != kind && types_.kind(local->type) != TypeKind::None)
      messages_.issue(Msg::InconsistentUseTag407, {type_kind_name(static_cast<int>(kind)), name});
    else
      return local;
  }
  local = symbols_.find(where, name, LookupMode::FindOrCreate);
  if (!local) return nullptr;
  local->kind = SymbolKind::Type;
  local->decl_line = static_cast<std::int32_t>(line);
  if (cpp_) local->decl_flags |= kDeclTagName;
  register_tag(*local, kind, anonymous ? 1 : 0);
  return local;
}

// A definition that an earlier module read from the same file and line:
// its type is complete already and its body is only passed over.
bool Parser::reuse_definition(Symbol& tag, TypeKind kind) {
  (void)kind;
  Symbol& x = record_symbol(tag);
  if (&x == &tag || !(x.decl_flags & kDeclValueFixed) || !types_.is_complete(tag.type)) return false;
  return x.decl_file == (cur().file ? cur().file->number : -1) &&
         x.decl_line == static_cast<std::int32_t>(cur().line);
}

// The keyword, attributes and the tag's name ("" for an unnamed tag);
// `line` is the name's line, else the keyword's.
std::string Parser::tag_head(long& line) {
  line = cur().line;
  bool is_enum = at_kw(Kw::Enum);
  advance();
  scoped_enum_ = cpp_ && is_enum && (at_kw(Kw::Class) || at_kw(Kw::Struct));
  if (scoped_enum_) advance();  // enum class E: its enumerators stay in E
  skip_attributes();
  std::string name;
  if (at(TokKind::Identifier) && cur().kw == Kw::None) {
    name = std::string(cur().name());
    line = cur().line;
    advance();
  }
  skip_attributes();
  return name;
}

std::int32_t Parser::struct_specifier(DeclSpec& ds, DeclContext ctx) {
  (void)ctx;
  Kw kw = cur().kw;
  TypeKind kind = kw == Kw::Union ? TypeKind::Union : TypeKind::Struct;
  long line = 0;
  std::string name = tag_head(line);
  if (!cpp_ && at(TokKind::Colon)) c_base_clause();
  bool body = at(TokKind::LBrace) || (cpp_ && at(TokKind::Colon) && !peek().is(TokKind::Colon));
  bool forward = !body && at(TokKind::Semicolon) && !name.empty();
  if (!body && name.empty()) {
    syntax_error("'{'");
    return types_.basic(TypeKind::Int);
  }
  Symbol* tag = tag_symbol(name, kind, body, forward, line);
  if (!tag) {
    if (body) skip_balanced();
    return types_.basic(TypeKind::Int);
  }
  if (kw == Kw::Class) tag->member_flags |= kMemberClassTag;
  ds.tag = tag;
  if (body) {
    ds.tag_body = true;
    if (reuse_definition(*tag, kind)) {
      while (cpp_ && !at(TokKind::LBrace) && !at(TokKind::End) && !at(TokKind::Semicolon)) advance();  // bases
      // The enumerators of an enum written inside it belong to the
      // enclosing scope: each such enum specifier is read again.
      skip_balanced(true);
    } else {
      struct_body(*tag, kind);
    }
    skip_attributes();
  } else if (!forward) {
    compare_with_cross_module_tag(*tag);
    records_.write_symbol_record(kRecStructUsed, record_symbol(*tag), tag_kind_of(kind), line);
  }
  return tag->type;
}

// `struct d : b {` in C: base classes are C++ (149); the clause is passed
// over to the body.
void Parser::c_base_clause() {
  messages_.issue(Msg::CincConstructFoundCCode, {"base class"});
  while (!at(TokKind::LBrace) && !at(TokKind::Semicolon) && !at(TokKind::RBrace) &&
         !at(TokKind::End)) {
    if (at(TokKind::LParen) || at(TokKind::LBracket)) skip_balanced();
    else advance();
  }
}

// The member scope a definition fills: the tag's own while it is not yet
// defined, else (a second definition in this run from another place) a
// scope and type of its own. Marks the tag defined here; null when no scope
// can be made.
Scope* Parser::definition_scope(Symbol& tag, TypeKind kind) {
  Scope* members = symbols_.class_scope(types_.member_scope_slot(tag.type));
  const Symbol& earlier = record_symbol(tag);
  if ((earlier.decl_flags & kDeclValueFixed) && types_.is_complete(earlier.type) &&
      symbols_.current_tag == symbols_.file_tag)
    messages_.issue(Msg::RedefinitionSymbol39, {tag.name, location_of(earlier)});
  if (!members || (earlier.decl_flags & kDeclValueFixed)) {
    int slot = 0;
    members = symbols_.new_class_scope(tag.name, nullptr, 0, &slot);
    if (!members) return nullptr;
    tag.type = types_.new_aggregate(kind, slot);
    tag.aux = nullptr;
    tag.aux_tag = 0;
  }
  members->self.kind = SymbolKind::Type;
  members->self.type = tag.type;
  Symbol& r = record_symbol(tag);
  r.decl_file = cur().file ? cur().file->number : -1;
  r.decl_line = static_cast<std::int32_t>(cur().line);
  r.decl_flags |= kDeclValueFixed;
  return members;
}

void Parser::struct_body(Symbol& tag, TypeKind kind) {
  check_stack();
  Scope* members = definition_scope(tag, kind);
  if (!members) {
    skip_balanced();
    return;
  }
  if (++struct_depth_ == kAnsiStructNesting + 1 && !cpp_)
    messages_.issue(Msg::AnsiLimitExceeded, {"15", "", "levels of nested structures"});
  Layout layout;
  layout.kind = kind;
  layout.bits_per_byte = static_cast<std::uint32_t>(settings_.size(Size::b));
  if (cpp_) begin_class(tag, members, layout);
  if (!expect(TokKind::LBrace, "'{'")) {
    --struct_depth_;
    if (cpp_) end_class(tag, members);
    return;
  }
  while (!at(TokKind::RBrace) && !at(TokKind::End)) {
    if (accept(TokKind::Semicolon)) continue;
    if (at_kw(Kw::StaticAssert)) {
      static_assert_declaration();
      continue;
    }
    if (cpp_ && class_member_special(members)) continue;
    member_declaration(members, kind, layout);
  }
  --struct_depth_;
  std::uint32_t size = layout.end();
  if (cpp_ && size == 0) size = 1;  // an empty C++ class
  types_.complete_aggregate(tag.type, size, layout.align);
  definition_records(tag, kind);
  closing_brace_line_check();
  if (cpp_) end_class(tag, members);
  expect(TokKind::RBrace, "'}'");
}

// A body's '}' that ends its line leaves the declaration's rest (a
// declarator or its ';') to the lines below.
void Parser::closing_brace_line_check() {
  if (!at(TokKind::RBrace)) return;
  long line = cur().line;
  const FileEntry* file = cur().file;
  const ParseToken& next = peek();
  if (next.kind == TokKind::End || next.line != line || next.file != file) {
    sync_position();
    messages_.issue(Msg::NothingFollowsLineWithinStructUnion);
  }
}

// A small bit field of a signed kind holds few positive values: with the
// unsigned-bit-field setting it becomes `unsigned int`, otherwise 806.
std::int32_t Parser::small_signed_bit_field(std::int32_t type, std::int64_t width,
                                            std::uint32_t bits_per_byte) {
  int k = static_cast<int>(types_.skind(type));
  if (k > kLastBasicKind || !(kind_attributes(k) & kAttrSigned)) return type;
  std::int64_t int_bits = settings_.size(Size::i) * static_cast<std::int64_t>(bits_per_byte);
  if (width <= 0 || width >= int_bits) return type;
  if (settings_.on(Flag::fbu)) return types_.basic(TypeKind::UnsignedInt);
  messages_.issue(Msg::SmallBitFieldSignedRatherThan);
  return type;
}

// A storage class on a member: C has none there (149); `static` and
// `typedef` are C++'s, any other is ignored (1513).
void Parser::member_storage_check(const DeclSpec& ds) {
  if (ds.storage == Kw::None) return;
  if (!cpp_) messages_.issue(Msg::CincConstructFoundCCode, {"storage class within struct"});
  if (ds.storage != Kw::Static && ds.storage != Kw::Typedef) messages_.issue(Msg::StorageClassIgnored);
}

// An anonymous struct or union member: C reads it under +fan; a union
// without the flag is taken as one all the same (658), a struct is 19.
void Parser::anonymous_member_check(TypeKind k) {
  if (cpp_ || settings_.on(Flag::fan)) return;
  if (k == TypeKind::Union) messages_.issue(Msg::AnonymousUnionAssumedUseFlagFan);
  else messages_.issue(Msg::UselessDeclaration);
}

// Checks of an ordinary (not bit-field) member when its struct is defined:
// a member that takes no space (43, 1501 in C++), and the note on a plain
// int member of a struct (935). An array of unknown size is the flexible
// array member of C99.
void Parser::member_type_checks(std::string_view name, std::int32_t type, TypeKind aggregate) {
  TypeKind k = types_.skind(type);
  bool flexible = k == TypeKind::Array && types_.at(types_.strip(type))->extra == 0;
  bool function = k == TypeKind::Function;
  if (types_.size_of(type) == 0 && !flexible && !(cpp_ && function)) {
    if (cpp_) messages_.issue(Msg::DataMemberHasZeroSize, {name});
    else messages_.issue(Msg::VacuousTypeVariable, {name});
  }
  if (aggregate != TypeKind::Struct) return;
  // Through qualifiers, not through a typedef name.
  std::int32_t t = type;
  for (const TypeRecord* r = types_.at(t); r && r->kind == TypeKind::Qual && !(r->qual & kQualTypedefCopy);
       r = types_.at(t))
    t = r->base;
  TypeKind plain = types_.kind(t);
  if (plain == TypeKind::Int || plain == TypeKind::UnsignedInt) messages_.issue(Msg::IntWithinStruct);
}

void Parser::member_declaration(Scope* members, TypeKind kind, Layout& layout) {
  DeclSpec ds;
  bool have = declaration_specifiers(ds, DeclContext::Member);
  if (cpp_ && !ds.type_given && constructor_ahead()) {  // C(...), ~C(), operator T()
    ds.type = types_.basic(TypeKind::Void);
    have = true;
  }
  if (!have) {
    syntax_error("a member declaration");
    resync_declaration();
    return;
  }
  member_storage_check(ds);
  if (at(TokKind::Semicolon)) {
    // A member without a declarator: an anonymous struct or union. Its
    // messages stand at the ';'.
    TypeKind k = types_.skind(ds.type);
    Scope* inner = symbols_.class_scope(types_.member_scope_slot(ds.type));
    if (ds.tag && ds.tag_body && (k == TypeKind::Struct || k == TypeKind::Union) && inner &&
        (inner->flags & kScopeAnonymous)) {
      anonymous_member_check(k);
      Symbol* p = symbols_.add_anonymous_member(members, inner, ds.type);
      if (p) p->value = static_cast<std::int32_t>(layout.ordinary(types_.size_of(ds.type), types_.align_of(ds.type)));
    } else if (!(cpp_ && ds.tag)) {  // C++: a nested type
      messages_.issue(Msg::UselessDeclaration);
    }
    advance();
    return;
  }
  for (;;) {
    std::size_t pbase = params_.size();
    Declarator d;
    if (!at(TokKind::Colon)) declarator(d, true);
    params_.resize(pbase);
    std::int32_t type = apply_declarator(ds.type, d);
    if (cpp_) {
      int handled = cxx_member(members, ds, d, type);
      if (handled == 2) return;  // a member function's body was read
      if (handled == 1) {
        if (accept(TokKind::Comma)) continue;
        break;
      }
    }
    std::uint32_t offset;
    if (accept(TokKind::Colon)) {
      bool ok = false;
      std::int64_t width = constant_expression(&ok);
      if (width < 0) width = 0;
      TypeKind bk = types_.skind(type);
      if (!is_integral_kind(static_cast<int>(bk)) && bk != TypeKind::Enum)
        messages_.issue(Msg::FieldTypeShouldInt);
      type = small_signed_bit_field(type, width, layout.bits_per_byte);
      std::uint32_t unit = types_.size_of(type);
      if (width > static_cast<std::int64_t>(unit * layout.bits_per_byte) && unit)
        messages_.issue(Msg::FieldSizeTooLarge, {d.text()});
      if (width == 0 && d.name_len) messages_.issue(Msg::FieldSizeMemberShouldNotZero, {d.text()});
      offset = layout.bit_field(unit, static_cast<std::uint32_t>(width), types_.align_of(type));
      type = types_.bit_field(type, static_cast<std::uint32_t>(width));
      if (!d.name_len) symbols_.add_unnamed_bit_field(members, type, static_cast<std::int32_t>(offset));
    } else {
      if (d.name_len) member_type_checks(d.text(), type, kind);
      offset = layout.ordinary(types_.size_of(type), types_.align_of(type));
    }
    skip_attributes();
    if (!cpp_) default_value();  // C++ reads a member's initializer with the member
    if (d.name_len) {
      Symbol* m = symbols_.find(members, d.text(), LookupMode::LookupOnly);
      if (m) {
        messages_.issue(Msg::MemberPreviouslyDeclared, {d.text(), location_of(*m)});
      } else {
        symbols_.declare_at(d.line);
        m = symbols_.find(members, d.text(), LookupMode::FindOrCreate);
        if (m) {
          m->kind = SymbolKind::Member;
          m->type = type;
          m->value = static_cast<std::int32_t>(offset);
          m->member_of = members->self.type;
          m->decl_flags |= kDeclValueFixed;
          symbols_.append_member(members, m);
          if (cpp_) data_member_declared(members, *m);
          if (members->count == kAnsiMembers + 1 && !cpp_)
            messages_.issue(Msg::AnsiLimitExceeded, {"127", "", "structure members"});
        }
      }
    }
    if (!accept(TokKind::Comma)) break;
  }
  if (!expect(TokKind::Semicolon, "';'")) resync_declaration();
}

std::int32_t Parser::enum_specifier(DeclSpec& ds) {
  long line = 0;
  std::string name = tag_head(line);
  bool scoped = scoped_enum_;
  if (accept(TokKind::Colon)) type_name();  // an underlying type
  bool body = at(TokKind::LBrace);
  bool forward = !body && at(TokKind::Semicolon) && !name.empty();
  if (!body && name.empty()) {
    syntax_error("'{'");
    return types_.basic(TypeKind::Int);
  }
  Symbol* tag = tag_symbol(name, TypeKind::Enum, body, forward, line);
  if (!tag) {
    if (body) skip_balanced();
    return types_.basic(TypeKind::Int);
  }
  ds.tag = tag;
  if (body) {
    ds.tag_body = true;
    entering_scoped_enum_ = scoped;
    if (reuse_definition(*tag, TypeKind::Enum) && symbols_.class_scope(types_.member_scope_slot(tag->type))) {
      enum_body_again(*tag);
    } else {
      enum_body(*tag);
    }
    entering_scoped_enum_ = false;
    skip_attributes();
  } else if (!forward) {
    records_.write_symbol_record(kRecStructUsed, record_symbol(*tag), TagKind::Enum, line);
  }
  return tag->type;
}

void Parser::enum_body(Symbol& tag) {
  Scope* members = definition_scope(tag, TypeKind::Enum);
  if (!members) {
    skip_balanced();
    return;
  }
  advance();  // '{'
  enumerator_list(tag, members, false);
  types_.complete_aggregate(tag.type, static_cast<std::uint32_t>(settings_.size(Size::i)),
                            static_cast<std::uint8_t>(settings_.size(Size::i)));
  definition_records(tag, TypeKind::Enum);
  closing_brace_line_check();
  if (!expect(TokKind::RBrace, "'}'")) resync_declaration();
}

// An enumerator in the enumeration's scope, and its copy in the current
// ordinary scope (whose records stand for the first). With no scope only
// the copy is made, with its own value.
Symbol* Parser::enter_enumerator(Scope* members, std::string_view name, std::int32_t value,
                                 std::int32_t type, long line) {
  symbols_.declare_at(line);
  Symbol* m = members ? symbols_.find(members, name, LookupMode::FindOrCreate) : nullptr;
  if (m && m->kind == SymbolKind::None) {
    m->kind = SymbolKind::EnumConstant;
    m->value = value;
    m->type = type;
    m->decl_flags |= kDeclValueFixed;
    symbols_.append_member(members, m);
  }
  if (entering_scoped_enum_) return m;
  Symbol* copy = symbols_.find(enumerator_scope(), name, LookupMode::FindOrCreate);
  if (!copy || (members && !m)) return m;
  std::int32_t own = m ? m->value : value;
  if (copy->kind == SymbolKind::EnumConstant && (copy->decl_flags & kDeclValueFixed) && copy->value != own)
    messages_.issue(Msg::RedefinitionSymbol38, {copy->name});
  else if (copy->kind != SymbolKind::None)
    set_kind(*copy, SymbolKind::EnumConstant);
  copy->kind = SymbolKind::EnumConstant;
  copy->value = own;
  copy->type = type;
  copy->decl_flags |= kDeclValueFixed;
  if (m) {
    symbols_.share_number(*copy, *m);
    copy->aux = m;
    copy->aux_tag = kAuxRecordAs;
  }
  return m;
}

// The enumerators of a body, entered with their values. Read `again` (the
// body of an enumeration an earlier module defined at this file and
// line), each must come in the same order with the same value as before
// (else 113, and this module keeps its own values).
void Parser::enumerator_list(Symbol& tag, Scope* members, bool again) {
  std::int32_t expected = again && members ? members->first_member : 0;
  bool consistent = true;
  std::int64_t value = 0;
  while (at(TokKind::Identifier) && cur().kw == Kw::None) {
    std::string name(cur().name());
    long line = cur().line;
    advance();
    skip_attributes();
    if (at(TokKind::Assign) && cur().op == Op::None) {
      advance();
      value = constant_expression();
    }
    Scope* shared = members;
    if (again) {
      Symbol* m = expected ? members->symbol(expected) : nullptr;
      bool same = m && m->name && name == m->name && m->value == static_cast<std::int32_t>(value);
      if (!same && consistent) messages_.issue(Msg::InconsistentEnumDeclaration);
      consistent = consistent && same;
      if (!same) shared = nullptr;
      if (m) expected = m->next_member;
    }
    enter_enumerator(shared, name, static_cast<std::int32_t>(value), tag.type, line);
    ++value;
    if (!accept(TokKind::Comma)) break;
    if (at(TokKind::RBrace)) messages_.issue(Msg::ExtraneousCommaIgnored);
  }
  if (expected && consistent) messages_.issue(Msg::InconsistentEnumDeclaration);
}

// An enumeration's body read again by a later module: compared, not
// defined anew.
void Parser::enum_body_again(Symbol& tag) {
  advance();  // '{'
  enumerator_list(tag, symbols_.class_scope(types_.member_scope_slot(tag.type)), true);
  closing_brace_line_check();
  if (!expect(TokKind::RBrace, "'}'")) resync_declaration();
}

// 52 (54, 56, 144) for the tag, 32 or 16 for each member, 53 (...) at the end.
void Parser::definition_records(Symbol& tag, TypeKind kind) {
  if (cpp_ && kind != TypeKind::Enum) {
    class_definition_records(tag);
    return;
  }
  Symbol& r = record_symbol(tag);
  TagKind tk = tag_kind_of(kind);
  if (!records_.write_symbol_record(kRecStructBegin, r, tk, r.decl_line)) return;
  Scope* members = symbols_.class_scope(types_.member_scope_slot(tag.type));
  if (members) {
    for (std::int32_t slot = members->first_member; slot;) {
      Symbol* m = members->symbol(slot);
      if (!m) break;
      int code = types_.skind(m->type) == TypeKind::Function ? kRecFunctionDecl : kRecObjectDef;
      records_.write_symbol_record(code, *m, TagKind::None, m->decl_line);
      slot = m->next_member;
    }
  }
  records_.write_symbol_record(kRecStructEnd, r, tk, cur().line);
}

}  // namespace skern1

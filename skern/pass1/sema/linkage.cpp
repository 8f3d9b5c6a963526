// Redeclaration and cross-module identity: set kind, merge type, and the
// linker scope and external tag scope that give every external name and
// every tag one symbol (and one symbol number) across the run.
#include <vector>

#include "parser.h"

namespace skern1 {

namespace {


// Differences that make two declarations of one name incompatible.
constexpr std::uint32_t kIncompatible = kDiffBasic | kDiffSize | kDiffSigned | kDiffVoid |
                                        kDiffArgCount | kDiffEllipsis | kDiffIntEnum |
                                        kDiffEnumEnum;

}  // namespace

Symbol& Parser::record_symbol(Symbol& sym) const {
  if (sym.aux_tag == kAuxRecordAs && sym.aux) return *static_cast<Symbol*>(sym.aux);
  return sym;
}

// The location text of a line of a file: "line 12, file a.c".
std::string Parser::location_at(int file, long line) const {
  std::string s = "line ";
  s.append(std::to_string(line));
  const FileEntry* f = files ? files->at(file) : nullptr;
  if (f) s.append(", file ").append(FileTable::printed_name(*f, settings_.on(Flag::ffn)));
  return s;
}

std::string Parser::location_of(const Symbol& sym) const {
  return location_at(sym.decl_file, sym.decl_line);
}

// With `typedef_semantics` (a declaration in the ordinary scope), a change
// to or from a typedef name is 623 and the symbol keeps its kind.
void Parser::set_kind(Symbol& sym, SymbolKind kind, bool typedef_semantics) {
  if (sym.kind == kind) {
    if (kind == SymbolKind::Auto && symbols_.block_depth() > 0)
      messages_.issue(Msg::Redeclared18, {sym.name, "auto vs. auto", location_of(sym)});
    return;
  }
  if (sym.kind == SymbolKind::None) {
    sym.kind = kind;
    return;
  }
  bool typedef_change = typedef_semantics && (kind == SymbolKind::Type || sym.kind == SymbolKind::Type);
  std::string where = location_of(sym), kinds = symbol_kinds_text(kind, sym.kind);
  if (typedef_change) {
    messages_.issue(Msg::RedefiningStorageClassSymbol623, {sym.name, where, kinds});
    return;
  }
  messages_.issue(Msg::RedefiningStorageClassSymbol36, {sym.name, where, kinds});
  sym.kind = kind;
}

void Parser::merge_type(Symbol& sym, std::int32_t type, bool definition) {
  if (sym.type == type || !type) return;
  bool below = false;
  std::uint32_t d = types_.compare(sym.type, type, &below);
  if (d & kIncompatible) {
    messages_.issue(Msg::Redeclared18, {sym.name, difference_text(d, below), location_of(sym)});
    if (definition) sym.type = type;
    return;
  }
  if (d & kDiffQualification)
    messages_.issue(Msg::InconsistentUseQualifiersType, {sym.name, text_.type_text(sym.type), location_of(sym)});
  sym.type = types_.composite(sym.type, type);
}

// A function declared inline where its earlier declaration `earlier` was
// not (1727), or the reverse (1728).
void Parser::inline_agreement(const Symbol& earlier, const Symbol& sym, bool is_inline) {
  bool was_inline = earlier.member_flags & kMemberInline;
  if (is_inline == was_inline) return;
  if (is_inline) messages_.issue(Msg::InlineNotPreviouslyDefinedInline, {sym.name, location_of(earlier)});
  else messages_.issue(Msg::WasPreviouslyDefinedInline, {sym.name, location_of(earlier)});
}

// Two prototypes of one function whose return types agree but whose
// parameter lists do not: 515 for a different count, else 516 for the first
// parameter of an incompatible type. False when the conflict is elsewhere.
bool Parser::prototype_conflict(const Symbol& earlier, const Symbol& sym) {
  const TypeRecord* a = types_.at(types_.strip(earlier.type));
  const TypeRecord* b = types_.at(types_.strip(sym.type));
  if (!a || !b || a->kind != TypeKind::Function || b->kind != TypeKind::Function) return false;
  const ParamList& la = types_.params(a->extra);
  const ParamList& lb = types_.params(b->extra);
  if (!la.prototype || !lb.prototype || (types_.compare(a->base, b->base) & kIncompatible)) return false;
  if (la.count != lb.count || la.varargs != lb.varargs) {
    std::string counts = std::to_string(lb.count) + (lb.varargs ? "+" : "") + " vs. " +
                         std::to_string(la.count) + (la.varargs ? "+" : "");
    messages_.issue(Msg::HasArgCountConflict, {sym.name, counts, location_of(earlier)});
    return true;
  }
  for (int i = 0; i < la.count; ++i) {
    if (!(types_.compare(types_.param_type(la, i), types_.param_type(lb, i)) & kIncompatible)) continue;
    messages_.issue(Msg::HasArgTypeConflictArgNo, {sym.name, std::to_string(i + 1), location_of(earlier)});
    return true;
  }
  return false;
}

// The linker-scope symbol of an external object, function or typedef: the
// local symbol borrows its number, and records are written for it.
void Parser::register_external(Symbol& local, bool typedef_name) {
  Scope* lk = symbols_.linker;
  if (!lk || !local.name) return;
  std::string name = linker_name(local.name);
  // The declaration's linkage: every name of C, and in C++ those in extern "C".
  bool c_here = !cpp_ || linkage_c_;
  Symbol* x = symbols_.find(lk, name, LookupMode::LookupOnly);
  // Library headers are the compiler's business: their linkage is not checked.
  if (x && cpp_ && !((local.decl_flags | x->decl_flags) & (kDeclLibrary | kDeclImplicit)))
    linkage_agreement(*x, local, c_here, typedef_name);
  if (!x) {
    symbols_.handed_number = local.number;
    x = symbols_.find(lk, name, LookupMode::FindOrCreate);
    symbols_.handed_number = 0;
    if (!x) return;
    x->kind = local.kind;
    x->type = local.type;
    x->value = local.value;
    x->decl_file = local.decl_file;
    x->decl_line = local.decl_line;
    x->decl_flags = local.decl_flags;
    x->member_flags = local.member_flags;
    if (c_here) x->member_flags |= kMemberCLinkage;
    local.usage_flags |= kUseSharedNumber;
    x->usage_flags |= local.usage_flags & kUsePublished;
  } else if (&record_symbol(local) != x) {
    if (x->kind == SymbolKind::None) x->kind = local.kind;
    if (local.kind == SymbolKind::Function) inline_agreement(*x, local, local.member_flags & kMemberInline);
    bool below = false;
    std::uint32_t d = types_.compare(x->type, local.type, &below);
    if ((d & kIncompatible) && !typedef_name && prototype_conflict(*x, local)) {
      // the earlier prototype stays the cross-module one
    } else if (d & kIncompatible) {
      std::string where = location_of(*x), diff = difference_text(d, below);
      if (typedef_name) messages_.issue(Msg::TypedefRedeclared, {local.name, where, diff});
      else messages_.issue(Msg::Redeclared15, {local.name, where, diff});
    } else if (!typedef_name) {
      x->type = types_.composite(x->type, local.type);
    }
    symbols_.share_number(local, *x);
  } else {
    // The same local symbol again: its type may have been completed.
    if (!typedef_name) x->type = types_.composite(x->type, local.type);
  }
  x->decl_flags |= local.decl_flags & (kDeclDefined | kDeclNoreturn);
  x->member_flags |= local.member_flags & kMemberInline;
  local.aux = x;
  local.aux_tag = kAuxRecordAs;
}

// The external-tag-scope symbol of a tag: a tag of one name and kind has
// one type and one number across the run, unless a module defines it
// differently.
void Parser::register_tag(Symbol& local, TypeKind kind, int anonymous) {
  Scope* xt = symbols_.xtag;
  std::string name = tag_linker_name(local.name);
  Symbol* x = xt ? symbols_.find(xt, name, LookupMode::LookupOnly) : nullptr;
  if (x && types_.kind(x->type) != kind) {
    messages_.issue(Msg::InconsistentUseTag781, {type_kind_name(static_cast<int>(kind)), local.name});
    x = nullptr;
    xt = nullptr;  // this module's tag stays on its own
  }
  if (!x) {
    int slot = 0;
    Scope* members = symbols_.new_class_scope(local.name, nullptr,
                                              anonymous ? kScopeAnonymous : 0, &slot);
    local.type = types_.new_aggregate(kind, slot);
    if (members) {
      members->self.kind = SymbolKind::Type;
      members->self.type = local.type;
    }
    if (!xt) return;
    symbols_.handed_number = local.number;
    x = symbols_.find(xt, name, LookupMode::FindOrCreate);
    symbols_.handed_number = 0;
    if (!x) return;
    x->kind = SymbolKind::Type;
    x->type = local.type;
    x->decl_file = local.decl_file;
    x->decl_line = local.decl_line;
    local.usage_flags |= kUseSharedNumber;
  } else {
    local.type = x->type;
    symbols_.share_number(local, *x);
  }
  local.aux = x;
  local.aux_tag = kAuxRecordAs;
}

// A tag this module defined apart from the cross-module tag of its name,
// used where both definitions are complete: 770 when their members agree
// (names, offsets and types), else 631.
void Parser::compare_with_cross_module_tag(Symbol& local) {
  Scope* xt = symbols_.xtag;
  Symbol* x = xt && local.name ? symbols_.find(xt, local.name, LookupMode::LookupOnly) : nullptr;
  if (!x || &record_symbol(local) == x || types_.kind(x->type) != types_.kind(local.type)) return;
  if (!types_.is_complete(local.type) || !types_.is_complete(x->type)) return;
  struct Member {
    std::string_view name;
    std::int32_t type;
    std::int32_t offset;
  };
  auto members_of = [this](std::int32_t type) {
    std::vector<Member> out;
    symbols_.for_each_member(symbols_.class_scope(types_.member_scope_slot(type)), [&](Symbol& m) {
      out.push_back({m.name ? std::string_view(m.name) : std::string_view(), m.type, m.value});
    });
    return out;
  };
  std::vector<Member> a = members_of(x->type), b = members_of(local.type);
  bool same = a.size() == b.size() && types_.size_of(x->type) == types_.size_of(local.type);
  for (std::size_t i = 0; same && i < a.size(); ++i)
    same = a[i].name == b[i].name && a[i].offset == b[i].offset &&
           !(types_.compare(a[i].type, b[i].type) & kIncompatible);
  if (same) messages_.issue(Msg::TagDefinedIdentically, {local.name, location_of(*x)});
  else messages_.issue(Msg::TagDefinedDifferently, {local.name, location_of(*x)});
}

}  // namespace skern1

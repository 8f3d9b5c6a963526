// The targets of a brace initializer's elements: a cursor over the array
// elements or the struct members (in C) a brace list initializes, moved by each
// element and by designators, so that each element's value is converted to
// the type it initializes. Where the list leaves the structure the cursor
// can follow (braces elided around an inner aggregate, nested designators,
// anonymous members), the cursor gives up and the rest of the list goes
// unchecked.
#include "parser.h"

namespace skern1 {

namespace {

bool aggregate_kind(TypeKind k) {
  return k == TypeKind::Struct || k == TypeKind::Union || k == TypeKind::Array;
}

}  // namespace

// The first data member of a member scope from `slot` on.
static Symbol* data_member_from(const Scope* members, std::int32_t slot) {
  while (slot) {
    Symbol* m = members->symbol(slot);
    if (!m) return nullptr;
    if (m->kind == SymbolKind::Member) return m;
    slot = m->next_member;
  }
  return nullptr;
}

InitCursor Parser::init_cursor(std::int32_t type) const {
  InitCursor c;
  c.type = type;
  c.kind = types_.skind(type);
  if (c.kind == TypeKind::Struct || c.kind == TypeKind::Union) {
    // A C++ class may be initialized through its constructors.
    c.members = cpp_ ? nullptr : symbols_.class_scope(types_.member_scope_slot(type));
    if (!c.members || (c.members->flags & kScopeHasAnonMembers)) c.lost = true;
    else c.member = data_member_from(c.members, c.members->first_member);
  } else if (!type) {
    c.lost = true;
  }
  return c;
}

std::int32_t Parser::cursor_target(const InitCursor& c) const {
  if (c.lost) return 0;
  switch (c.kind) {
    case TypeKind::Array: return types_.target(types_.strip(c.type));
    case TypeKind::Struct: case TypeKind::Union: return c.member ? c.member->type : 0;
    default: return c.index == 0 ? c.type : 0;  // a scalar in braces
  }
}

void Parser::cursor_next(InitCursor& c) const {
  ++c.index;
  if (c.lost || !c.member) return;
  c.member = c.kind == TypeKind::Union ? nullptr : data_member_from(c.members, c.member->next_member);
}

void Parser::cursor_member(InitCursor& c, std::string_view name) const {
  if (c.lost) return;
  Symbol* m = c.members ? symbols_.find(c.members, name, LookupMode::LookupOnly) : nullptr;
  if (m && m->kind == SymbolKind::Member) c.member = m;
  else c.lost = true;
}

// One element that is an expression: converted to the type it initializes.
void Parser::initialize_element(InitCursor& c, ExprNode* e) {
  std::int32_t t = cursor_target(c);
  if (!t || !e) return;
  TypeKind tk = types_.skind(t);
  bool string = e->op == kOpConstant && types_.skind(e->type) == TypeKind::Array;
  if (string && !aggregate_kind(tk)) return;  // the whole character array in braces
  if (aggregate_kind(tk) && !string && types_.compare(types_.strip(t), types_.strip(e->type))) {
    c.lost = true;  // the braces of an inner aggregate are elided
    return;
  }
  convert(e, t, kConvInitialization, nullptr);
}

}  // namespace skern1

// Type and declaration text: the template language and the inside-out
// printer of types.
#include "type_text.h"

namespace skern1 {

namespace {

// Modifier names in printing order with their qualifier bits.
struct ModifierName {
  std::uint32_t bit;
  const char* name;
};
// Rows are tested from first to last, so their order and not the bit value fixes the printed
// order: 0x3 gives "volatile const", and interrupt (0x200) comes before _fastcall (0x100).
// kQualTypedefCopy (0x400) has no row and so never prints.
constexpr ModifierName kModifiers[] = {
    {0x1, "volatile"}, {0x2, "const"},     {0x4, "pascal"},    {0x8, "fortran"},
    {0x10, "cdecl"},   {0x20, "near"},     {0x40, "far"},      {0x80, "huge"},
    {0x200, "interrupt"}, {0x100, "_fastcall"}, {0x2000, "_loadds"}, {0x1000, "_export"},
    {0x4000, "__stdcall"},
};

constexpr int kMaxTypeDepth = 64;       // deeper types print what they reached
constexpr int kMaxTagDepth = 4;         // unnamed tags inside unnamed tags

void append_modifiers(std::string& out, std::uint32_t qual, std::uint32_t mask, bool blank_after) {
  for (const ModifierName& m : kModifiers) {
    if (!(qual & mask & m.bit)) continue;
    if (!blank_after) out.push_back(' ');
    out.append(m.name);
    if (blank_after) out.push_back(' ');
  }
}

// True when `s` holds a '*' outside parentheses.
bool star_outside_parens(std::string_view s) {
  // "*p" gives true and "(*p)[3]" gives false, because there the star stands at depth 1; text
  // already wrapped is not wrapped again.
  int depth = 0;
  for (char c : s) {
    if (c == '(') ++depth;
    else if (c == ')') --depth;
    else if (c == '*' && depth == 0) return true;
  }
  return false;
}

bool is_basic(TypeKind k) { return static_cast<int>(k) >= 1 && static_cast<int>(k) <= kLastBasicKind; }
bool is_tag(TypeKind k) {
  return k == TypeKind::Struct || k == TypeKind::Union || k == TypeKind::Enum || k == TypeKind::Namespace;
}

}  // namespace

std::string TypeText::assemble(std::string_view tmpl, std::initializer_list<std::string_view> args,
                               std::uint32_t qual) const {
  std::string out;
  auto next = args.begin();
  bool trim = false;
  for (std::size_t i = 0; i < tmpl.size(); ++i) {
    char c = tmpl[i];
    if (c != '$' || i + 1 == tmpl.size()) {
      out.push_back(c);
      continue;
    }
    char code = tmpl[++i];
    switch (code) {
      case 's':
      case 'p': {
        if (next == args.end()) {
          messages_.issue(Msg::TooManyTextArguments);
          break;
        }
        std::string_view a = *next++;
        bool wrap = code == 'p' && star_outside_parens(a);
        if (wrap) out.push_back('(');
        out.append(a);
        if (wrap) out.push_back(')');
        break;
      }
      case 'A': append_modifiers(out, qual, kQualGroup, true); break;
      case 'a': append_modifiers(out, qual, kQualGroup, false); break;
      case 'M': append_modifiers(out, qual, kQualMemoryGroup, true); break;
      case 'm': append_modifiers(out, qual, kQualMemoryGroup, false); break;
      // Only sets a flag; the trimming runs after the loop on the whole text. For int with an
      // empty declarator "$A$s $M$s$T" first yields "int " and then "int".
      case 'T': trim = true; break;
      default: messages_.issue(Msg::BadTextCode); break;
    }
  }
  if (trim)
    while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// Walks from the outermost type to its base and wraps `d` at each step. A pointer to an array of 3
// int named p goes "*p", then "(*p)[3]", then "int (*p)[3]".
std::string TypeText::type_text(std::int32_t type, std::string_view declarator) const {
  std::string d(declarator);
  std::uint32_t carried = 0;  // qualifiers of QUAL wrappers on the way in
  for (int depth = 0; depth < kMaxTypeDepth; ++depth) {
    if (type < 0) {
      const char* name = type == -1 ? "..." : type == -2 || type == -3 ? "long" : "int";
      return assemble("$A$s $M$s$T", {name, d});
    }
    const TypeRecord* t = types_.at(type);
    if (!t) return assemble("$s $s$T", {"Unknown", d});
    std::uint32_t q = t->qual | carried;
    // A typedef name prints with the qualifiers added to it, not those it
    // stands for.
    if ((t->qual & kQualTypedefCopy) && t->name) return assemble("$A$s $M$s$T", {t->name, d}, carried);
    if (is_basic(t->kind))
      return assemble("$A$s $M$s$T", {type_kind_name(static_cast<int>(t->kind)), d}, q);
    switch (t->kind) {
      case TypeKind::Qual:
      case TypeKind::Qual1:
        // The `continue` skips the reset of `carried` after the switch, so the bits of nested
        // wrappers add up until a type that is no wrapper takes them.
        carried = q & ~kQualTypedefCopy;
        type = t->base;
        continue;
      case TypeKind::Pointer:
        d = assemble("*$A$M$s$T", {d}, q);
        break;
      case TypeKind::Reference:
        d = assemble("&$A$M$s$T", {d}, q);
        break;
      case TypeKind::PtrToMem:
        d = assemble("$s::*$A$M$s$T", {tag_text(t->extra, false), d}, q);
        break;
      case TypeKind::Array: {
        std::string dim = t->extra ? std::to_string(t->extra) : std::string();
        d = assemble("$p[$s]", {d, dim});
        break;
      }
      case TypeKind::Function: {
        // Memory-model and calling names go in front of the declarator before the parentheses are
        // decided: "*f" with kQualFar becomes "far *f" and then "(far *f)(int)" for one int
        // parameter.
        std::string inner = assemble("$M$s", {d}, q);
        d = assemble("$A$p($s)", {inner, parameter_list_text(type)}, q);
        break;
      }
      case TypeKind::BitField:
        // `size` is the width in bits here. The recursion prints the whole base around the name
        // first, so width 3 gives "int b:3".
        return assemble("$s:$s", {type_text(t->base, d), std::to_string(t->size)});
      case TypeKind::Struct:
      case TypeKind::Union:
      case TypeKind::Enum:
      case TypeKind::Namespace:
        return assemble("$A$s $M$s$T", {tag_text(type), d}, q);
      default:
        messages_.issue(Msg::BadTypeKindForText);
        return {};
    }
    // The wrapper's bits belong to the derivation just printed. Left set, they would land on its
    // base too: a far wrapper over a function must not make the return type far as well.
    carried = 0;
    type = t->base;
  }
  return d;
}

std::string TypeText::parameter_list_text(std::int32_t function_type, int limit) const {
  const TypeRecord* t = types_.at(types_.strip(function_type));
  if (!t || t->kind != TypeKind::Function) return {};
  const ParamList& l = types_.params(t->extra);
  // An old-style declaration prints empty parentheses, which keeps it apart from a prototype
  // without parameters, "(void)".
  if (!l.prototype) return {};
  if (l.count == 0 && !l.varargs) return "void";
  std::string out;
  for (int i = 0; i < l.count && i < limit; ++i) {
    if (i) out.append(", ");
    out.append(type_text(types_.param_type(l, i)));
  }
  if (l.varargs) out.append(l.count ? ", ..." : "...");
  return out;
}

std::string TypeText::tag_text(std::int32_t type, bool keyword) const {
  const TypeRecord* t = types_.at(types_.strip(type));
  if (!t || !is_tag(t->kind)) return "UnKnown";
  // For a tag type `base` is a scope slot and not a type index.
  const Scope* members = symbols_.class_scope(t->base);
  std::string out;
  if (keyword) {
    bool is_class = members && (members->self.member_flags & kMemberClassTag);
    out.append(is_class ? "class" : type_kind_name(static_cast<int>(t->kind))).push_back(' ');
  }
  if (!members) return out + "UnKnown";
  if (!(members->flags & kScopeAnonymous)) return out + members->name();
  return out + member_list_text(type);
}

std::string TypeText::member_list_text(std::int32_t type) const {
  const TypeRecord* t = types_.at(types_.strip(type));
  const Scope* members = t && is_tag(t->kind) ? symbols_.class_scope(t->base) : nullptr;
  if (!members) return "{}";
  // Returns before the increment, so `tag_depth` stays balanced. The count spans the recursion
  // through type_text and tag_text, which is how a tag met again inside its own member list comes
  // to an end.
  if (tag_depth >= kMaxTagDepth) return "{...}";
  ++tag_depth;
  std::string out = "{";
  std::int64_t expected = 0;
  bool first = true;
  // The anonymous struct and union members and the unnamed bit fields stand
  // among the others in the order of their slots (the order they were
  // declared in); an unnamed bit field prints without a name ("int:3").
  int numbered = 1;
  // `numbered` lives across the calls, so each slot is looked at once at most, and each call stops
  // just before the named member about to print.
  auto numbered_members_before = [&](int slot) {
    for (; numbered < slot && numbered <= members->symbols.highest(); ++numbered) {
      const Symbol* p = members->symbol(numbered);
      if (p && (p->usage_flags & (kUseAnonymousMember | kUseUnnamedBitField)))
        out.append(type_text(p->type)).push_back(';');
    }
  };
  for (std::int32_t slot = members->first_member; slot;) {
    const Symbol* m = members->symbol(slot);
    if (!m) break;
    numbered_members_before(slot);
    if (t->kind == TypeKind::Enum) {
      if (!first) out.push_back(',');
      out.append(m->name ? m->name : "");
      // A value prints only where it breaks the run: A=0, B=5, C=6 gives "{A,B = 5,C}", since
      // after B `expected` is 6.
      if (m->value != expected) out.append(" = ").append(std::to_string(m->value));
      expected = static_cast<std::int64_t>(m->value) + 1;
    } else {
      out.append(type_text(m->type, m->name ? m->name : "")).push_back(';');
    }
    first = false;
    slot = m->next_member;
  }
  // Picks up unnamed members declared after the last named one; the +1 takes in the highest slot
  // too.
  numbered_members_before(members->symbols.highest() + 1);
  out.push_back('}');
  --tag_depth;
  return out;
}

}  // namespace skern1

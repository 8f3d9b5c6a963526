// Declarations: the specifier combiner, declarators (pointer, array and
// function parts, nesting, abstract declarators, prototype and old-style
// parameter lists), storage classes, init declarators, initializers and
// function definitions.
#include "parser.h"

#include <cstring>

namespace skern1 {

namespace {

// Compared with the number of parts in the whole outermost declarator, so pointer, array and
// function parts all count. The message at that test spells the limit out as a string, so the two
// must change together.
constexpr int kAnsiDeclaratorLevels = 12;
constexpr int kAnsiExternalIdentifiers = 511;
// Bounds the recursion of declarator() through nested parentheses. The declarators inside a
// parameter list start a count of their own; there parameter_list() guards the depth with
// check_stack().
constexpr int kMaxDeclaratorDepth = 50;

// Words that give a type, alone or as part of one, so signed, unsigned, short and long belong here
// too. In the specifier loop they are the keywords that count as a type following a memory
// modifier.
bool is_type_keyword(Kw k) {
  switch (k) {
    case Kw::Void: case Kw::Char: case Kw::Short: case Kw::Int: case Kw::Long: case Kw::Float:
    case Kw::Double: case Kw::Signed: case Kw::Unsigned: case Kw::Bool: case Kw::Wchar:
    case Kw::Complex: case Kw::Struct: case Kw::Union: case Kw::Enum: case Kw::Class:
    case Kw::Typeof: case Kw::Int128: case Kw::Float128: case Kw::Float32: case Kw::Float64:
    case Kw::VaList: case Kw::AutoType:
      return true;
    default:
      return false;
  }
}

// The extended floating types: keywords of some compilers, typedef names
// that headers declare for the others. After a type they are a name.
bool is_soft_keyword(Kw k) { return k == Kw::Float32 || k == Kw::Float64 || k == Kw::Float128; }

// Words of which a declaration may have one. Inline, Noreturn and ThreadLocal are left out on
// purpose of the count: they set their own fields in DeclSpec, so `static inline` is not reported
// as two storage classes.
bool is_storage_keyword(Kw k) {
  return k == Kw::Typedef || k == Kw::Extern || k == Kw::Static || k == Kw::Auto ||
         k == Kw::Register;
}

}  // namespace

// Also the test for "a type starts here" after '(' in typeof_specifier() and new_expression(), so
// a word added here changes how those parentheses are read. declaration_specifiers() needs a case
// for a new word as well, or its default branch steps over it without effect.
bool is_specifier_keyword(Kw k) {
  if (is_type_keyword(k)) return true;
  switch (k) {
    case Kw::Typedef: case Kw::Extern: case Kw::Static: case Kw::Auto: case Kw::Register:
    case Kw::ThreadLocal: case Kw::Inline: case Kw::Noreturn: case Kw::Const: case Kw::Volatile:
    case Kw::Restrict: case Kw::Atomic: case Kw::Alignas: case Kw::Attribute: case Kw::Extension:
    case Kw::Cdecl: case Kw::Stdcall: case Kw::Fastcall:
    case Kw::Virtual: case Kw::Explicit: case Kw::Mutable: case Kw::Friend: case Kw::Constexpr:
    case Kw::Typename: case Kw::Decltype:
      return true;
    default:
      return false;
  }
}

// The kind is tested on the symbol the lookup returns, with no further search. When that symbol is
// an object that has taken over a typedef's name, the answer is null and the name is read as part
// of an expression or a declarator.
Symbol* Parser::typedef_symbol(std::string_view name) const {
  Symbol* s = cpp_ ? cxx_type_symbol(name) : symbols_.lookup(symbols_.current_ordinary, name);
  return s && (s->kind == SymbolKind::Type || s->kind == SymbolKind::ClassTemplate) ? s : nullptr;
}

bool Parser::is_typedef_name(std::string_view name) const { return typedef_symbol(name) != nullptr; }

// Does the current token begin a declaration (in a block, a for, a cast)?
bool Parser::starts_declaration() {
  const ParseToken& t = cur();
  // A qualified name may begin a type or an expression, so the lookahead decides and returns at
  // once. The null arguments say that neither the type nor its symbol is wanted here, just whether
  // a type of at least one token lies ahead.
  if (cpp_ && (t.is(TokKind::ColonColon) || (t.kind == TokKind::Identifier && peek().is(TokKind::ColonColon))))
    return qualified_type_ahead(nullptr, nullptr) > 0;
  if (at_standard_attribute()) return true;
  if (t.kind != TokKind::Identifier) return false;
  // This word can stand before an expression as well as before a declaration, so it proves nothing
  // by itself and the token after it decides.
  if (t.kw == Kw::Extension) {
    const ParseToken& n = peek();
    return n.kind == TokKind::Identifier && (is_specifier_keyword(n.kw) ||
                                            (n.kw == Kw::None && is_typedef_name(n.name())));
  }
  // A static assertion is no specifier, yet it stands where a declaration does, so it is added
  // here and not in is_specifier_keyword().
  if (t.kw != Kw::None) return is_specifier_keyword(t.kw) || t.kw == Kw::StaticAssert;
  if (modifier_here()) return true;
  if (!is_typedef_name(t.name())) return false;
  return !peek().is(TokKind::Colon);  // a label that has a typedef's name
}

// The base kind with its modifiers applied (unsigned, signed, long, short).
std::int32_t Parser::combine_base(int base_kind, int signs, int unsigneds, int shorts, int longs,
                                  std::int32_t named_type) {
  // A named type (typedef, struct, enum, typeof) takes no base and no modifiers. For `T unsigned
  // x` the conflict is reported and T is kept.
  if (named_type) {
    if (base_kind || signs || unsigneds || shorts || longs) messages_.issue(Msg::ConflictingTypes);
    return named_type;
  }
  // No base word means int, so `unsigned` alone works on 11. The arithmetic below relies on the
  // order of TypeKind: signed and unsigned partners lie one apart, and the next longer form lies
  // two further on. Signedness is settled first, and steps of two then keep it: where
  // kind_attributes() allows both steps, `unsigned long` goes from 11 to 12 to 14.
  int k = base_kind ? base_kind : static_cast<int>(TypeKind::Int);
  // Plain char is a kind of its own, 3 or 4, distinct from explicit signed char (5) and unsigned
  // char (6). It is therefore mapped directly and not by the step to a partner.
  bool plain_char = k == 3 || k == 4;
  if (unsigneds) {
    if (plain_char) k = 6;
    else if (kind_attributes(k) & kAttrSigned) k = k + 1;
    else if (!(kind_attributes(k) & kAttrUnsigned)) messages_.issue(Msg::BadType13);
  }
  // On a kind up to 16 that is unsigned by itself, `signed` steps down to the partner. The test of
  // `unsigneds` keeps this from undoing a step that the block above has just made. Kinds above 16,
  // such as double (18), have no signed form and are reported.
  if (signs) {
    if (plain_char) k = 5;
    else if (k <= 16 && (kind_attributes(k) & kAttrUnsigned) && !unsigneds) k = k - 1;
    else if (k > 16) messages_.issue(Msg::BadType13);
  }
  // `long double` is handled by itself because 18 goes to 19, a step of one. For the integers the
  // second `long` is tried after the first has moved k, so `long long` goes from 11 to 13 and then
  // to 15 if 13 also has a long form. With flc on, plain char 3 and signed char 5 both become 7,
  // and 4 and 6 both become 8.
  if (longs) {
    if (k == 18) k = 19;
    else if (kind_attributes(k) & kAttrLongForm) {
      k += 2;
      if (longs > 1 && (kind_attributes(k) & kAttrLongForm)) k += 2;
    } else if (settings_.on(Flag::flc) && k <= 4) k += 4;
    else if (settings_.on(Flag::flc) && k <= 6) k += 2;
    else messages_.issue(Msg::BadType13);
  }
  // The mirror of the step for long: int at 11 becomes 9, and unsigned int at 12 becomes 10.
  if (shorts) {
    if (kind_attributes(k) & kAttrShortForm) k -= 2;
    else messages_.issue(Msg::BadType13);
  }
  return types_.basic(static_cast<TypeKind>(k));
}

// typeof(type-name) or typeof(expression): the expression is not evaluated.
std::int32_t Parser::typeof_specifier() {
  // typeof can nest inside its own operand, through type_name() or expression(), so the depth of
  // the stack is checked on entry.
  check_stack();
  advance();
  if (!expect(TokKind::LParen, "'('")) return types_.basic(TypeKind::Int);
  std::int32_t t;
  const ParseToken& c = cur();
  if (c.kind == TokKind::Identifier &&
      (is_specifier_keyword(c.kw) || (c.kw == Kw::None && is_typedef_name(c.name())))) {
    t = type_name();
  } else {
    // A nonzero sizeof_depth_ marks the operand as not evaluated: the initializer readers below
    // leave out walk() while it is set. The type index is copied out before release() gives the
    // nodes back, since e must not be used after that.
    ++sizeof_depth_;
    NodePool::Mark m = nodes_.mark();
    ExprNode* e = expression();
    t = e ? e->type : 0;
    nodes_.release(m);
    --sizeof_depth_;
  }
  expect(TokKind::RParen, "')'");
  return t ? t : types_.basic(TypeKind::Int);
}

// Counts the specifier words in whatever order they come and combines them once at the end, so
// `long unsigned int` and `int long unsigned` give the same type. It stops at the first token that
// is no specifier, which is where the declarator starts. False means that no specifier was found;
// ds.type is then not set and the caller must supply one or give up.
bool Parser::declaration_specifiers(DeclSpec& ds, DeclContext ctx) {
  int base = 0, signs = 0, unsigneds = 0, shorts = 0, longs = 0;
  std::int32_t named = 0;
  std::uint32_t qual = 0;
  bool memory_model = false, early_reported = false;
  // After the message the later base replaces the earlier one: `char int x` is read on as int.
  auto set_base = [&](int k) {
    if (base || named) messages_.issue(Msg::ConflictingTypes);
    base = k;
    ds.type_given = true;
  };
  // A type after near, far or huge needs +fem.
  auto type_follows = [&] {
    // One message for each specifier list is enough: `far unsigned int` has two type words after
    // the modifier and is reported at the first.
    if (!memory_model || early_reported || settings_.on(Flag::fem)) return;
    messages_.issue(Msg::TypeAppearsAfterModifierUseFem);
    early_reported = true;
  };
  for (;;) {
    const ParseToken& t = cur();
    if (cpp_ && !ds.type_given && !base && !named && !signs && !unsigneds && !shorts && !longs &&
        (t.is(TokKind::ColonColon) || (t.kind == TokKind::Identifier && t.kw == Kw::None &&
                                       peek().is(TokKind::ColonColon)))) {
      // A qualified type name (N::T, C::Inner, ::T); anything else
      // qualified is the declarator's name.
      Symbol* q = nullptr;
      // Gives the number of tokens in the qualified type name without consuming them. With none,
      // the loop ends with the tokens still in place, so `C::C(...)` can be recognized by
      // constructor_ahead() in declaration().
      int n = qualified_type_ahead(&named, &q);
      if (n <= 0) break;
      for (int i = 0; i < n; ++i) advance();
      if (q) type_symbol_used(*q, t.line);
      ds.type_given = ds.any = true;
      continue;
    }
    if (at_standard_attribute()) {  // [[noreturn]] before the declaration
      Declarator words;
      skip_attributes(&words);
      ds.noreturn = ds.noreturn || words.noreturn;
      continue;
    }
    if (t.kind != TokKind::Identifier) break;
    Kw kw = t.kw;
    if (kw == Kw::None) {
      if (std::uint32_t m = modifier_here()) {
        std::uint32_t bits = read_modifier(m);
        // Remembered apart from `qual` because type_follows() asks about the order of the words: a
        // type before the modifier is accepted without +fem, a type after it is not.
        memory_model |= (bits & kQualMemoryModel) != 0;
        qual |= bits;
        ds.any = true;
        continue;
      }
      // A typedef name, unless a type has been given: then it is the
      // declarator's name.
      if (ds.type_given || base || named || signs || unsigneds || shorts || longs) break;
      Symbol* td = typedef_symbol(t.name());
      if (!td) break;
      if (cpp_ && constructor_ahead()) break;  // C(...): a constructor's name
      type_follows();
      // typedef_declared() keeps the typedef's own copy of its type in `value`. A type symbol that
      // has no such copy gives its plain type.
      named = td->value ? td->value : td->type;
      if (cpp_) type_symbol_used(*td, t.line);
      else if (!(td->member_flags & kMemberTypedefNoRecord)) record_event(kRecTypedefUsed, *td, t.line);
      ds.type_given = ds.any = true;
      advance();
      continue;
    }
    if (!is_specifier_keyword(kw)) break;
    if (is_soft_keyword(kw) && (ds.type_given || base || named)) break;
    ds.any = true;
    if (is_type_keyword(kw)) type_follows();
    if (is_storage_keyword(kw)) {
      // The later word wins: `static extern int x` is reported and then treated as extern. Typedef
      // is exempt from the second message, so `int typedef T` is accepted.
      if (ds.storage != Kw::None) messages_.issue(Msg::TooManyStorageClassSpecifiers);
      else if (ds.type_given && kw != Kw::Typedef) messages_.issue(Msg::StorageClassSpecifiedAfterType);
      ds.storage = kw;
      advance();
      continue;
    }
    switch (kw) {
      case Kw::ThreadLocal: ds.thread_local_ = true; advance(); break;
      case Kw::Inline: ds.is_inline = true; advance(); break;
      case Kw::Noreturn: ds.noreturn = true; advance(); break;
      case Kw::Const: qual |= kQualConst; advance(); break;
      case Kw::Volatile: qual |= kQualVolatile; advance(); break;
      case Kw::Restrict: case Kw::Extension: advance(); break;
      case Kw::Cdecl: qual |= kQualCdecl; advance(); break;
      case Kw::Stdcall: qual |= kQualStdcall; advance(); break;
      case Kw::Fastcall: qual |= kQualFastcall; advance(); break;
      case Kw::Attribute: skip_attributes(); break;
      case Kw::Alignas:
        advance();
        if (at(TokKind::LParen)) skip_balanced();
        break;
      // With a parenthesis this is a complete type and conflicts with any other base. Without one
      // it is a mere qualifier, and it leaves no mark on the type.
      case Kw::Atomic:
        advance();
        if (at(TokKind::LParen)) {  // _Atomic(type-name)
          advance();
          if (base || named) messages_.issue(Msg::ConflictingTypes);
          named = type_name();
          ds.type_given = true;
          expect(TokKind::RParen, "')'");
        }
        break;
      case Kw::Void: set_base(20); advance(); break;
      case Kw::Char: set_base(static_cast<int>(types_.plain_char_kind())); advance(); break;
      case Kw::Int: set_base(11); advance(); break;
      case Kw::Float: set_base(17); advance(); break;
      case Kw::Double: set_base(18); advance(); break;
      case Kw::Bool: set_base(2); advance(); break;
      case Kw::Wchar:
        // A header's own `typedef ... wchar_t;` while wchar_t is built in:
        // the declaration ends here, silently.
        if (ds.type_given && ds.storage == Kw::Typedef && settings_.wchar_reserved) {
          // The token is not consumed. The test after the switch leaves the loop, and
          // declaration() sees the flag and lets resync_declaration() drop the rest, so no
          // conflict is reported between the two types.
          ds.ends_here = true;
          break;
        }
        set_base(static_cast<int>(settings_.on(Flag::fwu) ? TypeKind::UnsignedWchar : TypeKind::Wchar));
        advance();
        break;
      case Kw::Int128: set_base(15); advance(); break;
      case Kw::Float128: set_base(19); advance(); break;
      case Kw::Float32: set_base(17); advance(); break;
      case Kw::Float64: set_base(18); advance(); break;
      case Kw::AutoType: set_base(11); advance(); break;
      // Marks that a type was given but sets no base, so a `double` before or after it still sets
      // the base without a conflict.
      case Kw::Complex: ds.type_given = true; advance(); break;
      case Kw::Signed: ++signs; ds.type_given = true; advance(); break;
      case Kw::Unsigned: ++unsigneds; ds.type_given = true; advance(); break;
      case Kw::Short: ++shorts; ds.type_given = true; advance(); break;
      case Kw::Long: ++longs; ds.type_given = true; advance(); break;
      case Kw::VaList: {
        if (base || named) messages_.issue(Msg::ConflictingTypes);
        named = types_.typedef_copy(types_.pointer_to(types_.plain_char()), "__builtin_va_list");
        ds.type_given = true;
        advance();
        break;
      }
      case Kw::Struct: case Kw::Union: case Kw::Class: case Kw::Enum: {
        if (base || named) messages_.issue(Msg::ConflictingTypes);
        named = kw == Kw::Enum ? enum_specifier(ds) : struct_specifier(ds, ctx);
        ds.type_given = true;
        break;
      }
      case Kw::Virtual: case Kw::Explicit: case Kw::Mutable: case Kw::Friend: case Kw::Constexpr:
      case Kw::Typename:
        cxx_specifier(ds);
        break;
      case Kw::Typeof: case Kw::Decltype:
        if (base || named) messages_.issue(Msg::ConflictingTypes);
        named = typeof_specifier();
        ds.type_given = true;
        break;
      default:
        advance();
        break;
    }
    if (ds.ends_here) break;
  }
  // `any` is not set by a standard attribute, so a list of nothing but `[[...]]` also returns
  // false, with the attributes already read and their noreturn kept in ds.
  if (!ds.any) return false;
  // Not reported here, because the message depends on the declarator: init_declarators() treats
  // objects and functions differently. A C++ `auto x = e` also comes through here as int, and
  // deduced_declaration() replaces that type later.
  if (!ds.type_given) ds.implicit_int = true;
  ds.type = combine_base(base, signs, unsigneds, shorts, longs, named);
  // Qualifiers go on last, since combine_base() computes with bare kinds. For `const T` this adds
  // const on top of whatever T already carries.
  if (qual) ds.type = types_.qualified(ds.type, qual);
  return true;
}

// '*' with its qualifiers, repeated.
void Parser::pointer_part(DeclOp* ops, int& nops) {
  // Appends the parts in source order; declarator() reverses them later. In C++
  // member_pointer_part() reads a reference or a member pointer and appends it itself, hence the
  // continue below. new_expression() calls this without declarator(), so that a '(' after the type
  // is left for the constructor's arguments.
  while (cur().is_op(Op::Mul) || (cpp_ && member_pointer_part(ops, nops))) {
    if (!cur().is_op(Op::Mul)) continue;  // a reference or member pointer was read
    advance();
    std::uint32_t q = 0;
    for (;;) {
      Kw k = cur().kind == TokKind::Identifier ? cur().kw : Kw::None;
      if (k == Kw::Const) q |= kQualConst;
      else if (k == Kw::Volatile) q |= kQualVolatile;
      else if (k == Kw::Cdecl) q |= kQualCdecl;
      else if (k == Kw::Stdcall) q |= kQualStdcall;
      else if (k == Kw::Restrict || k == Kw::Atomic || k == Kw::Extension) {
      } else if (k == Kw::Attribute || at_standard_attribute()) {
        // skip_attributes() and read_modifier() consume their own tokens. These branches must
        // therefore go round the advance() at the end of the loop, or the token after them would
        // be lost.
        skip_attributes();
        continue;
      } else if (std::uint32_t m = modifier_here()) {
        q |= read_modifier(m);
        continue;
      } else {
        break;
      }
      advance();
    }
    // Parts beyond kMaxDeclOps are read but not stored. The parser stays in step with the text,
    // and the type built from such a declarator has fewer levels than were written.
    if (nops < kMaxDeclOps) ops[nops++] = {TypeKind::Pointer, q, 0};
  }
}

// Collects the parts of a declarator in d.ops from the name outwards: what a nested declarator
// holds, then the suffixes, then the pointers of this level. In `int *(*fp)(int)` the outer '*'
// waits in ptrs while the nested level stores its Pointer. The Function suffix follows, then the
// outer Pointer. apply_declarator() reads this list from its end, so int becomes pointer to int,
// then a function returning that, then a pointer to the function.
void Parser::declarator(Declarator& d, bool abstract_allowed, int depth) {
  if (depth > kMaxDeclaratorDepth) {
    messages_.fatal(Msg::StackOverflow301);
    return;
  }
  DeclOp ptrs[kMaxDeclOps];
  int nptrs = 0;
  skip_attributes(&d);
  // `(far *fp)`: a modifier before the first '*' is that pointer's.
  std::uint32_t lead = 0;
  while (std::uint32_t m = modifier_here()) lead |= read_modifier(m);
  pointer_part(ptrs, nptrs);
  if (nptrs > 0) ptrs[0].qual |= lead;
  skip_attributes(&d);
  bool name_here = false;
  if (at(TokKind::LParen)) {
    // A declarator that must have a name opens with '(' only for a nested
    // declarator: `T (T);` declares an object T of the typedef type T.
    const ParseToken& n = peek();
    // In an abstract declarator '(' may open a parameter list instead. `int (*)` and `int (x)`
    // with an ordinary name x are nested declarators, while `int (T)` with a typedef name T is a
    // function taking a T.
    bool nested = !abstract_allowed || n.is_op(Op::Mul) || n.is(TokKind::LParen) ||
                  (n.kind == TokKind::Identifier &&
                   (n.kw == Kw::Attribute || n.kw == Kw::Cdecl || n.kw == Kw::Stdcall ||
                    (n.kw == Kw::None && !is_typedef_name(n.name())))) ||
                  (cpp_ && (n.is_op(Op::And) || n.is_op(Op::AndAnd) || n.is(TokKind::ColonColon) ||
                            (n.kind == TokKind::Identifier && peek_at(2).is(TokKind::ColonColon))));
    if (nested) {
      // Kept to see whether the nested level added any part. `(f)(int a)` adds none and still
      // names a function directly; `(*fp)(int a)` adds a pointer, so its parameters are not those
      // of a definition.
      int outer_ops = d.nops;
      advance();
      declarator(d, abstract_allowed, depth + 1);
      expect(TokKind::RParen, "')'");
      // "(name)(params)": the parentheses hold the name alone, so the
      // parameters are still those of a definition.
      name_here = d.nops == outer_ops && d.name_len > 0 && !d.has_params;
    }
  } else if (cpp_ && cxx_declarator_name(d)) {
    name_here = true;
  } else if (at(TokKind::Identifier) && (cur().kw == Kw::None || is_soft_keyword(cur().kw))) {
    std::string_view n = cur().name();
    std::memcpy(d.name, n.data(), n.size());
    d.name[n.size()] = 0;
    d.name_len = static_cast<std::uint8_t>(n.size());
    d.line = cur().line;
    d.file = cur().file;
    name_here = true;
    advance();
  }
  // An abstract declarator has no name to take a position from, so it gets that of the token where
  // the name would have stood. A position that a nested level has already set is kept.
  if (!name_here && d.line == 0) {
    d.line = cur().line;
    d.file = cur().file;
  }
  int before = d.nops;
  // Starting at 1 when the suffix does not follow the name itself makes declarator_suffixes() pass
  // false to parameter_list(), which then discards the parameter names. It also rules out reading
  // '(' as a direct initializer.
  declarator_suffixes(d, d.ops, d.nops, name_here ? 0 : 1);
  (void)before;
  // The pointer nearest the name must come first, so the source order is reversed. In `int *const
  // *p` the plain pointer is stored before the const one, and p becomes a pointer to a const
  // pointer to int.
  for (int i = nptrs - 1; i >= 0; --i)
    if (d.nops < kMaxDeclOps) d.ops[d.nops++] = ptrs[i];
  if (d.nops >= kAnsiDeclaratorLevels && !cpp_ && depth == 0)
    messages_.issue(Msg::AnsiLimitExceeded, {"12", "", "declarator levels"});
  skip_attributes(&d);
}

// Array and function parts after the name, left to right; `first` is 0
// when they follow the name itself (a function part there gives the
// parameters of a definition).
void Parser::declarator_suffixes(Declarator& d, DeclOp* ops, int& nops, int first) {
  for (int i = first;; ++i) {
    if (at_standard_attribute()) {
      skip_attributes(&d);
      continue;
    }
    if (at(TokKind::LBracket)) {
      advance();
      // Zero stands for an unknown size. It results from `[]`, from `[*]`, from a bound that is
      // not constant and from one that is zero, negative or too large. init_declarators() and
      // initializer() test for this zero to decide whether the initializer supplies the size.
      std::int32_t dim = 0;
      // C allows these words inside the brackets of a parameter. They do not affect the array type
      // built here, so they are passed over.
      while (at_kw(Kw::Static) || at_kw(Kw::Const) || at_kw(Kw::Volatile) || at_kw(Kw::Restrict))
        advance();
      if (!at(TokKind::RBracket)) {
        if (cur().is_op(Op::Mul) && peek().is(TokKind::RBracket)) {
          advance();  // [*]: a variable length array of unknown size
        } else {
          bool ok = false;
          std::int64_t v = constant_expression(&ok);
          if (ok && v > 0 && v < 0x7fffffff) dim = static_cast<std::int32_t>(v);
        }
      }
      if (!expect(TokKind::RBracket, "']'")) return;
      if (nops < kMaxDeclOps) ops[nops++] = {TypeKind::Array, 0, dim};
    } else if (at(TokKind::LParen)) {
      // C++: T x(args) initializes x, it declares no function.
      if (cpp_ && i == 0 && direct_init_allowed_ && !parameter_list_ahead()) return;
      advance();
      std::int32_t list = parameter_list(d, i == 0);
      if (nops < kMaxDeclOps) ops[nops++] = {TypeKind::Function, 0, list};
      if (cpp_) function_qualifiers(d);
    } else {
      return;
    }
  }
}

// After '(': the parameters to ')'. Returns the interned list.
std::int32_t Parser::parameter_list(Declarator& d, bool next_to_name) {
  check_stack();
  // params_ is one stack shared by all lists being read, and this list owns the entries from
  // `begin` up. They either stay, with their range noted in d, or are cut off again below.
  // param_list_begin_ is saved because a parameter may contain a list of its own.
  std::size_t begin = params_.size();
  long saved_begin = param_list_begin_;
  param_list_begin_ = static_cast<long>(begin);
  std::int32_t types[256];
  int count = 0;
  int first_default = -1;  // C++: the first parameter with a default argument
  bool varargs = false, prototype = true, old_style = false;
  if (at(TokKind::RParen)) {
    // Empty parentheses say nothing about the parameters in C, but declare that there are none in
    // C++.
    prototype = cpp_;
  } else if (at_kw(Kw::Void) && peek().is(TokKind::RParen)) {
    advance();
  } else if (at(TokKind::Identifier) && cur().kw == Kw::None && !is_typedef_name(cur().name())) {
    // An identifier list: the types come from the declarations before the body.
    prototype = false;
    // Here the names go into params_ as int, and `count` stays 0, so the interned type carries no
    // parameters. old_style_parameters() fills in the declared types afterwards.
    old_style = true;
    while (at(TokKind::Identifier)) {
      params_.push_back({symbols_.mod_strings.add(cur().name()), types_.basic(TypeKind::Int),
                         cur().line, cur().file, false});
      advance();
      if (!accept(TokKind::Comma)) break;
    }
  } else {
    for (;;) {
      if (accept(TokKind::Ellipsis)) {
        varargs = true;
        break;
      }
      DeclSpec ps;
      if (!declaration_specifiers(ps, DeclContext::Parameter)) {
        syntax_error("a parameter type");
        break;
      }
      // For a parameter such as `int (*cb)(int a)` any entries pushed while its declarator is read
      // are cut off before cb itself is pushed. Without this the range would no longer hold one
      // entry for each parameter, in order.
      std::size_t inner = params_.size();
      Declarator pd;
      declarator(pd, true);
      params_.resize(inner);
      // Noted while the '=' is still the current token, since default_value() consumes it. For
      // `f(int a, int b = 2)` the index is 1.
      if (cpp_ && next_to_name && first_default < 0 && at(TokKind::Assign) && cur().op == Op::None)
        first_default = count;
      default_value();
      std::int32_t t = apply_declarator(ps.type, pd);
      // C adjusts a parameter of array type to a pointer to its element, and one of function type
      // to a pointer to the function. k keeps the kind from before the change, which is how
      // declared_array can still be set below.
      TypeKind k = types_.skind(t);
      if (k == TypeKind::Array) t = types_.pointer_to(types_.target(types_.strip(t)));
      else if (k == TypeKind::Function) t = types_.pointer_to(t);
      if (count < 256) types[count++] = t;
      params_.push_back({pd.name_len ? symbols_.mod_strings.add(pd.text()) : nullptr, t,
                         pd.line ? pd.line : cur().line, pd.file ? pd.file : cur().file,
                         ps.storage == Kw::Register});
      params_.back().declared_array = k == TypeKind::Array;
      if (!accept(TokKind::Comma)) break;
    }
  }
  // Stops also at ';' and '{', so that after a broken list the end of the declaration or the
  // function's body can still be found.
  if (!expect(TokKind::RParen, "')'")) {
    while (!at(TokKind::End) && !at(TokKind::RParen) && !at(TokKind::Semicolon) && !at(TokKind::LBrace))
      advance();
    accept(TokKind::RParen);
  }
  param_list_begin_ = saved_begin;
  // The first list next to the name wins and leaves its entries on the stack for a function
  // definition. Whoever called declarator() must cut params_ back when done with them. For any
  // other list the interned types are enough.
  if (next_to_name && !d.has_params) {
    d.has_params = true;
    d.first_default = first_default;
    d.old_style = old_style;
    d.params_begin = static_cast<int>(begin);
    d.params_end = static_cast<int>(params_.size());
  } else {
    params_.resize(begin);
  }
  return types_.param_list(types, count, varargs, prototype);
}

// Works from the last part to the first, that is from the base type inwards to the name. `int
// *a[3]` has the parts Array 3, Pointer: int becomes pointer to int, and then an array of three of
// those.
std::int32_t Parser::apply_declarator(std::int32_t base, const Declarator& d) {
  std::int32_t t = base;
  for (int i = d.nops - 1; i >= 0; --i) {
    const DeclOp& op = d.ops[i];
    switch (op.kind) {
      case TypeKind::Pointer: t = types_.pointer_to(t, op.qual); if (op.qual) t = types_.qualified(t, op.qual); break;
      case TypeKind::Array: t = types_.array_of(t, static_cast<std::uint32_t>(op.extra)); break;
      case TypeKind::Function: t = types_.function_of(t, op.extra); break;
      case TypeKind::Reference: t = types_.reference_to(t); break;
      case TypeKind::PtrToMem: t = types_.member_pointer(t, op.extra); break;
      default: break;
    }
  }
  return t;
}

// A type name (casts, sizeof, typeof, _Generic): specifiers and an
// abstract declarator.
std::int32_t Parser::type_name() {
  DeclSpec ds;
  if (!declaration_specifiers(ds, DeclContext::Parameter)) {
    syntax_error("a type");
    return types_.basic(TypeKind::Int);
  }
  std::size_t base = params_.size();
  Declarator d;
  declarator(d, true);
  // A type name declares nothing, so parameter names inside it, as in `int (*)(int a)`, are
  // dropped at once.
  params_.resize(base);
  return apply_declarator(ds.type, d);
}

// Reads the specifiers and hands the rest to init_declarators(). The cases in between are those
// where the specifiers did not yield a type, and their order matters: a constructor must be
// recognized before the rule that an unknown name followed by '(' is a function returning int. The
// branches that give up call resync_declaration() so that reading can go on with a later
// declaration.
void Parser::declaration(DeclContext ctx) {
  ++counts.declarations;
  DeclSpec ds;
  bool have = declaration_specifiers(ds, ctx);
  if (ds.ends_here) {
    resync_declaration();
    return;
  }
  // Constructors, destructors and conversion functions have no specifiers to take a type from, so
  // void stands in as the base on which the function type is built.
  if (!have && cpp_ && constructor_ahead()) {  // C::C(...), C::~C(), operator T()
    ds.type = types_.basic(TypeKind::Void);
    init_declarators(ds, ctx, ctx == DeclContext::File);
    return;
  }
  if (!have) {
    // A declarator without specifiers: at file level a function defaults
    // to int; anything else is dropped.
    if (ctx == DeclContext::File && at(TokKind::Identifier) && cur().kw == Kw::None) {
      if (peek().is(TokKind::LParen)) {
        ds.type = types_.basic(TypeKind::Int);
        ds.implicit_int = true;
        std::string name(cur().name());
        messages_.issue(Msg::ReturnTypeDefaultsIntFunction, {name});
        if (name != "main") messages_.issue(Msg::FunctionHasNoExplicitTypeClass, {name});
        init_declarators(ds, ctx, true);
        return;
      }
      messages_.issue(Msg::DeclarationExpectedIdentifierIgnored, {cur().name()});
      ++counts.syntax_errors;
      resync_declaration();
      return;
    }
    syntax_error("a declaration");
    resync_declaration();
    return;
  }
  // `struct s;` is useful because it declares a tag; `int;` declares nothing and is reported.
  if (accept(TokKind::Semicolon)) {
    if (!ds.tag) messages_.issue(Msg::UselessDeclaration);
    return;
  }
  init_declarators(ds, ctx, ctx == DeclContext::File);
}

// Each round reads one declarator with its initializer, and all rounds share ds. A function body
// is accepted in the first round alone, and ends the declaration without a ';'. params_ is cut
// back to pbase on each way out of a round; for a definition this happens after the body, which
// needs the entries.
void Parser::init_declarators(DeclSpec& ds, DeclContext ctx, bool first_may_be_definition) {
  // The permission is used up at once, so a declaration read inside this one, for example in its
  // initializer, does not inherit it.
  bool range_for = range_for_allowed_;
  range_for_allowed_ = false;
  for (bool first = true;; first = false) {
    std::size_t pbase = params_.size();
    Declarator d;
    // Set just while the declarator is read. It lets declarator_suffixes() leave the '(' of `T
    // x(1)` unread, and the test for `direct` below then finds it. Members and parameters are
    // excluded.
    direct_init_allowed_ = cpp_ && (ctx == DeclContext::File || ctx == DeclContext::Block);
    declarator(d, false);
    direct_init_allowed_ = false;
    if (!d.name_len) {
      syntax_error("an identifier");
      params_.resize(pbase);
      resync_declaration();
      return;
    }
    while (at_kw(Kw::Asm) || at_kw(Kw::Attribute) || at_standard_attribute()) {
      if (at_kw(Kw::Asm)) skip_asm();
      else skip_attributes(&d);
    }
    d.type = apply_declarator(ds.type, d);
    if (range_for && first && at(TokKind::Colon)) {
      // for (T x : range): x takes each element in turn.
      if (Symbol* s = declare(ds, d, ctx, true, true)) declaration_event(*s, ds, true, d.line);
      params_.resize(pbase);
      range_for_variable_ = true;
      return;
    }
    bool function = types_.skind(d.type) == TypeKind::Function;
    // Besides '{', a body may be announced by the parameter declarations of an old-style
    // definition and, in C++, by the ':' of a constructor's initializers or by a function try
    // block.
    if (function && first && first_may_be_definition &&
        (at(TokKind::LBrace) || (d.old_style && starts_declaration()) ||
         (cpp_ && (at(TokKind::Colon) || at_kw(Kw::Try))))) {
      function_definition(ds, d, ctx);
      params_.resize(pbase);
      return;
    }
    if (function && first && nested_function_allowed(ctx) && at(TokKind::LBrace)) {
      function_definition(ds, d, ctx);
      params_.resize(pbase);
      return;
    }
    if (function && d.old_style && d.params_end > d.params_begin)
      messages_.issue(Msg::OldStyleFunctionDeclarationFunction, {d.text()});
    if (ds.implicit_int && !function) messages_.issue(Msg::NoExplicitTypeIntAssumed, {d.text()});
    bool init = at(TokKind::Assign) && cur().op == Op::None;
    // These words are not values. With `init` cleared, the function is declared like any other
    // without a definition, and no expression is read.
    if (init && function && cpp_ && peek().kind == TokKind::Identifier &&
        (peek().kw == Kw::Default || peek().kw == Kw::Delete)) {
      advance();  // C::~C() = default; f() = delete;
      advance();
      init = false;
    }
    if (init && !initializer_allowed(ds, function)) {
      // Nothing can be initialized here: the '=' and what follows it are
      // read and dropped.
      messages_.issue(Msg::IllegalUse);
      advance();
      initializer(nullptr, 0);
      init = false;
    }
    bool direct = cpp_ && !function && (at(TokKind::LParen) || at(TokKind::LBrace));
    // Must come before declare(): here the type of the symbol depends on the initializer, so the
    // expression has to be read first.
    if (init && !function && deduced_type_here(ds, d)) {
      deduced_declaration(ds, d, ctx);
      params_.resize(pbase);
      if (accept(TokKind::Comma)) continue;
      if (!expect(TokKind::Semicolon, "';'")) resync_declaration();
      return;
    }
    if (cpp_) reference_initialization_check(d, ds, ctx, init || direct);
    // Declared before the initializer is read, because a name is in scope within its own
    // initializer: in `struct n *p = malloc(sizeof *p)` the second p must be found.
    Symbol* s = declare(ds, d, ctx, init || direct, init || direct);
    if (s && cpp_) no_data_members_check(*s, ds, ctx);
    // An array of unknown size takes its size from the initializer: its
    // record follows the initializer.
    bool sized_by_init = init && types_.skind(d.type) == TypeKind::Array &&
                         types_.at(types_.strip(d.type))->extra == 0;
    if (s && !sized_by_init) declaration_event(*s, ds, init, d.line);
    params_.resize(pbase);
    if (direct) {
      direct_initializer(d.type);
    } else if (init) {
      advance();
      initializer(s, d.type);
      if (s && sized_by_init) {
        // initializer() has completed the type of s. record_symbol() may return another symbol
        // than s, so that one gets the new type too, before the event is recorded.
        record_symbol(*s).type = s->type;
        declaration_event(*s, ds, init, d.line);
      }
    }
    if (accept(TokKind::Comma)) continue;
    if (!expect(TokKind::Semicolon, "';'")) resync_declaration();
    return;
  }
}

// C++ `auto x = e`, `auto& r = e`, `auto* p = e` (and const forms): the
// type comes from the initializer.
bool Parser::deduced_type_here(const DeclSpec& ds, const Declarator& d) const {
  // `auto` is read as a storage class, so it means deduction just when no type word came with it.
  // `auto int x` keeps its old meaning.
  if (!cpp_ || ds.storage != Kw::Auto || ds.type_given) return false;
  return d.nops == 0 ||
         (d.nops == 1 && (d.ops[0].kind == TypeKind::Reference || d.ops[0].kind == TypeKind::Pointer));
}

// Reads `= e` first, then declares the symbol with the type deduced from
// e: its value type for an object, its own type for a reference, what it
// points to for a pointer; the specifiers' qualifiers are kept.
void Parser::deduced_declaration(DeclSpec& ds, Declarator& d, DeclContext ctx) {
  advance();  // '='
  // The nodes are held until after walk(), and then given back in one step; what is needed beyond
  // that is the type index alone.
  NodePool::Mark m = nodes_.mark();
  ++counts.expressions;
  ExprNode* e = assignment_expression();
  bool reference = d.nops == 1 && d.ops[0].kind == TypeKind::Reference;
  std::int32_t base = types_.basic(TypeKind::Int);
  if (e && e->type) {
    base = reference ? e->type : value_type(e->type);
    // For `auto *p = &i` the value has type pointer to int. One level is taken off here because
    // apply_declarator() puts the '*' back; otherwise p would become a pointer to a pointer.
    if (d.nops == 1 && d.ops[0].kind == TypeKind::Pointer && types_.skind(base) == TypeKind::Pointer)
      base = types_.target(types_.strip(base));
  }
  if (std::uint32_t q = types_.qualifiers(ds.type)) base = types_.qualified(base, q);
  // Works on a copy because ds serves the declarators that follow: in `auto a = 1, b = 2.0` each
  // takes the type of its own initializer.
  DeclSpec deduced = ds;
  deduced.type = base;
  deduced.implicit_int = false;
  d.type = apply_declarator(base, d);
  Symbol* s = declare(deduced, d, ctx, true, true);
  // Binding a reference takes the address of the object without reading it, so the access differs
  // from that of a copied value.
  if (e && sizeof_depth_ == 0) walk(e, reference ? kAccAddress : kAccRead);
  nodes_.release(m);
  if (s) declaration_event(*s, deduced, true, d.line);
}

// A typedef takes no initializer, nor does a function in C (C++ reads
// `= 0`, `= default` and `= delete` there).
bool Parser::initializer_allowed(const DeclSpec& ds, bool function) const {
  if (ds.storage == Kw::Typedef) return false;
  return !function || cpp_;
}

// `= value` after a parameter or a member, where C has no default: 20 in
// C, and the value is read and dropped.
void Parser::default_value() {
  if (!at(TokKind::Assign) || cur().op != Op::None) return;
  if (!cpp_) messages_.issue(Msg::IllegalUse);
  advance();
  initializer(nullptr, 0);
}

// The declarations with `extern` or `static` of a module: C90 promises
// 511 of them.
void Parser::count_external_identifier() {
  // The test is for equality, so the message comes once, when the count reaches 511, and not again
  // for the declarations after it.
  if (++external_identifiers_ == kAnsiExternalIdentifiers && !cpp_)
    messages_.issue(Msg::AnsiLimitExceeded, {"511", "", "external identifiers"});
}

// Chooses the symbol's kind and also sets flags on it. declare() calls this before it changes
// sym.kind, and the branch for static depends on that: a kind other than None shows an earlier
// declaration, whose flag tells whether it was static too.
SymbolKind Parser::storage_kind(const DeclSpec& ds, std::int32_t type, DeclContext ctx,
                                Symbol& sym) {
  bool fn = types_.skind(type) == TypeKind::Function;
  bool block = ctx == DeclContext::Block;
  bool param = ctx == DeclContext::Parameter || ctx == DeclContext::OldStyleParameter;
  switch (ds.storage) {
    case Kw::Typedef:
      if (param) messages_.issue(Msg::InappropriateStorageClass116);
      return SymbolKind::Type;
    case Kw::Auto:
      if (param) messages_.issue(Msg::InappropriateStorageClass116);
      else if (!block) messages_.issue(Msg::InappropriateStorageClass117);
      // `auto int inner(int);` declares a nested function ahead.
      return fn && block && nested_function_allowed(ctx) ? SymbolKind::Function : SymbolKind::Auto;
    case Kw::Register:
      if (!block && !param) messages_.issue(Msg::InappropriateStorageClass117);
      if (fn) messages_.issue(Msg::BadUseRegister);
      sym.decl_flags |= kDeclRegister;
      return fn ? SymbolKind::Function : SymbolKind::Auto;
    case Kw::Static:
      if (sym.kind != SymbolKind::None && !(sym.decl_flags & kDeclStatic) && !block) {
        if (sym.member_of) messages_.issue(Msg::StaticMemberGlobalCannotRedefined, {sym.name});
        else messages_.issue(Msg::SymbolNotPreviouslyDeclaredStatic, {sym.name, location_of(sym)});
      }
      sym.decl_flags |= kDeclStatic;
      // In a block, static gives an object a lasting place but no linkage beyond the block, which
      // kDeclLocalStatic marks. A function there is reported instead.
      if (block) {
        if (fn) messages_.issue(Msg::StaticClassFunctionNonStandard, {sym.name});
        else sym.decl_flags |= kDeclLocalStatic;
      }
      count_external_identifier();
      return fn ? SymbolKind::Function : SymbolKind::StaticData;
    case Kw::Extern:
      if (param) messages_.issue(Msg::InappropriateStorageClass116);
      count_external_identifier();
      return fn ? SymbolKind::Function : SymbolKind::StaticData;
    default:
      if (fn) return SymbolKind::Function;
      return block || param ? SymbolKind::Auto : SymbolKind::StaticData;
  }
}

// Finds or creates the symbol, settles its kind, merges its type with an earlier declaration and
// registers it if it is visible outside the module. It returns null when no symbol could be had,
// so callers must test the result. `definition` and `has_initializer` are separate because a
// function body defines without initializing.
Symbol* Parser::declare(const DeclSpec& ds, Declarator& d, DeclContext ctx, bool definition,
                        bool has_initializer) {
  if (cpp_ && (d.qualifier || d.global_qualified)) return declare_qualified(ds, d, definition);
  Scope* scope = symbols_.current_ordinary;
  // The parser is already past the declarator, so the symbol table is given the declarator's own
  // line and file for the lookup that may create the symbol.
  symbols_.declare_at(d.line, d.file);
  declaring_line_ = d.line;
  declaring_file_ = d.file;
  Symbol* sym = symbols_.find(scope, d.text(), LookupMode::FindOrCreate);
  sync_position();
  if (!sym) return nullptr;
  if (cpp_) sym = overload_of(scope, *sym, d.type);
  if (!sym) return nullptr;
  // Kind None means that this is the first declaration. It has to be noted now, because the kind
  // is filled in just below and the tests for redeclarations further down still need the answer.
  bool fresh = sym->kind == SymbolKind::None;
  SymbolKind kind = storage_kind(ds, d.type, ctx, *sym);
  if (fresh) {
    sym->kind = kind;
    sym->type = d.type;
  } else {
    set_kind(*sym, kind, true);
    kind = sym->kind;  // a typedef name and an object do not turn into each other
    merge_type(*sym, d.type, definition);
  }
  bool fn = kind == SymbolKind::Function;
  if (ds.storage == Kw::Extern && has_initializer) messages_.issue(Msg::ExternUsedDefinition509);
  if (!fresh && fn) inline_agreement(*sym, *sym, ds.is_inline);
  if (ds.is_inline) sym->member_flags |= kMemberInline;
  if (cpp_ && linkage_c_) sym->member_flags |= kMemberCLinkage;
  if (ds.storage == Kw::Extern && !fn && kind != SymbolKind::Type) extern_of_incomplete_check(d.type);
  if (d.noreturn || ds.noreturn) sym->decl_flags |= kDeclNoreturn;
  if (kind == SymbolKind::Auto && ctx == DeclContext::Block &&
      (types_.qualifiers(d.type) & kQualMemoryModel))
    messages_.issue(Msg::AutoSymbolHasUnusualTypeModifier, {sym->name});
  // A file-level object without extern is a (tentative) definition.
  bool tentative = ctx == DeclContext::File && kind == SymbolKind::StaticData && ds.storage != Kw::Extern;
  // An automatic variable's 0x40 says register: its definition sets the
  // mark of the other kinds.
  if ((definition || tentative) && kind != SymbolKind::Type)
    sym->decl_flags |= kind == SymbolKind::Auto ? kDeclValueFixed : kDeclDefined;
  // C++: a const object at file level without a storage class is internal.
  if (cpp_ && ctx == DeclContext::File && kind == SymbolKind::StaticData && ds.storage == Kw::None &&
      (types_.qualifiers(d.type) & kQualConst)) {
    sym->decl_flags |= kDeclStatic;
    sym->member_flags |= kMemberConstInternal;
  }
  // Read after the C++ rule for const, which may have just set the flag: `const int n = 3;` at
  // file level is thereby kept from being registered as external.
  bool internal = sym->decl_flags & kDeclStatic;
  bool external = false;
  if (kind == SymbolKind::Type) {
    external = ctx == DeclContext::File;
  } else if (ctx == DeclContext::File) {
    external = !internal;
  } else if (ctx == DeclContext::Block) {
    // A nested function (defined here, or declared `auto`) has no linkage.
    bool nested = fn && (definition || ds.storage == Kw::Auto);
    external = !internal && !nested && (fn || ds.storage == Kw::Extern);
  }
  // A further overload keeps to its module: the linker scope holds the
  // first function of each name.
  if (external && !(sym->decl_flags & kDeclOverload)) register_external(*sym, kind == SymbolKind::Type);
  if (cpp_ && fn) note_default_arguments(*sym, d);
  if (kind == SymbolKind::Type) typedef_declared(*sym, d.type);
  return sym;
}

// `type` keeps the type as declared, and `value` a copy that carries the typedef's name;
// declaration_specifiers() prefers the copy. The name handed to typedef_copy() comes from the
// record symbol if that is a separate one, else from the permanent strings. A separate record
// symbol is given the same pair.
void Parser::typedef_declared(Symbol& sym, std::int32_t type) {
  Symbol& named = record_symbol(sym);
  const char* permanent = &named != &sym ? named.name : symbols_.permanent.add(sym.name);
  size_typedef_check(sym.name ? sym.name : "", type);
  sym.type = type;
  sym.value = types_.typedef_copy(type, permanent);
  if (&named != &sym) {
    named.type = sym.type;
    named.value = sym.value;
  }
}

// `size_t` and `ptrdiff_t` typedefs tell the integer types that sizeof and
// pointer differences have: a type other than the size options expect is
// reported and taken over by those options.
void Parser::size_typedef_check(std::string_view name, std::int32_t type) {
  // The length is tested first because substr() throws when size() - 2 wraps around, as it would
  // for a name of one letter.
  if (name.size() <= 4 || name.substr(name.size() - 2) != "_t") return;
  bool is_size = name == "size_t";
  if (!is_size && name != "ptrdiff_t") return;
  TypeKind k = types_.skind(type);
  bool is_long = k == TypeKind::Long || k == TypeKind::UnsignedLong;
  // The options can express int and long alone, so another type is reported and changes nothing.
  if (!is_long && k != TypeKind::Int && k != TypeKind::UnsignedInt) {
    if (is_size) messages_.issue(Msg::SizeTNotWhatWasExpected, {text_.type_text(type)});
    else messages_.issue(Msg::PtrdiffTNotWhatWasExpected, {text_.type_text(type)});
    return;
  }
  auto set_flag = [this](Flag f, bool on) { settings_.flags[static_cast<int>(f)] = on ? 1 : 0; };
  if (is_size) {
    // Compared before any flag is changed. If the options expect another type, `typedef unsigned
    // long size_t;` is reported and sets both fzl and fzu. For ptrdiff_t just the length is taken
    // over.
    if (types_.strip(type) == types_.size_type()) return;
    messages_.issue(Msg::SizeTNotWhatWasExpected, {text_.type_text(type)});
    set_flag(Flag::fzl, is_long);
    set_flag(Flag::fzu, k == TypeKind::UnsignedInt || k == TypeKind::UnsignedLong);
  } else {
    if (types_.strip(type) == types_.ptrdiff_type()) return;
    messages_.issue(Msg::PtrdiffTNotWhatWasExpected, {text_.type_text(type)});
    set_flag(Flag::fdl, is_long);
  }
}

// `extern struct s x;` with `s` not defined (yet).
void Parser::extern_of_incomplete_check(std::int32_t type) {
  TypeKind k = types_.skind(type);
  if ((k == TypeKind::Struct || k == TypeKind::Union) && !types_.is_complete(type))
    messages_.issue(Msg::UndefinedStructUsedExtern);
}

// Chooses the kind of record. An extern object with an initializer counts as a definition, so
// `extern int x = 1;` is recorded as kRecObjectDef and `extern int x;` as kRecObjectDecl.
void Parser::declaration_event(Symbol& sym, const DeclSpec& ds, bool has_initializer, long line) {
  int code;
  if (sym.kind == SymbolKind::Type) code = kRecTypedef;
  else if (sym.kind == SymbolKind::Function) code = kRecFunctionDecl;
  else if (ds.storage == Kw::Extern && !has_initializer) code = kRecObjectDecl;
  else code = kRecObjectDef;
  record_event(code, sym, line);
}

// GNU C reads a function definition inside a block as a nested function:
// a local function with no linkage that sees the enclosing block's names.
bool Parser::nested_function_allowed(DeclContext ctx) const {
  return ctx == DeclContext::Block && function_ && !cpp_;
}

// The types of old-style parameters are filled in first, since their declarations stand before the
// '{'. The function is declared before its body is read, so it can call itself. The body reader
// gets d, whose parameter range is valid until the caller cuts params_ back.
void Parser::function_definition(DeclSpec& ds, Declarator& d, DeclContext ctx) {
  ++counts.functions;
  if (d.old_style) {
    messages_.issue(Msg::OldStyleFunctionDefinitionFunction, {d.text()});
    old_style_parameters(d);
  }
  Symbol* fn = declare(ds, d, ctx, true, false);
  if (!fn) {
    skip_balanced();
    return;
  }
  // The definition's position replaces that of an earlier declaration, such as a prototype in a
  // header. If the declarator has no file, the number already there is kept.
  Symbol& r = record_symbol(*fn);
  r.decl_flags |= kDeclDefined;
  r.decl_file = d.file ? d.file->number : r.decl_file;
  r.decl_line = static_cast<std::int32_t>(d.line);
  record_event(kRecFunctionDef, *fn, d.line);
  if (cpp_) member_function_body(*fn, d);
  else function_body(*fn, d);
}

// The declarations of an old-style definition's parameters, before '{';
// a parameter they leave out is an int (938).
void Parser::old_style_parameters(Declarator& d) {
  std::vector<bool> declared(static_cast<std::size_t>(d.params_end - d.params_begin), false);
  while (starts_declaration()) {
    DeclSpec ps;
    declaration_specifiers(ps, DeclContext::OldStyleParameter);
    for (;;) {
      std::size_t inner = params_.size();
      Declarator pd;
      declarator(pd, false);
      params_.resize(inner);
      std::int32_t t = apply_declarator(ps.type, pd);
      bool array = types_.skind(t) == TypeKind::Array;
      // The same adjustment as in parameter_list(): `char s[10];` makes s a pointer to char, and
      // declared_array remembers how it was written.
      if (array) t = types_.pointer_to(types_.target(types_.strip(t)));
      bool found = false;
      for (int i = d.params_begin; i < d.params_end; ++i) {
        ParamInfo& p = params_[static_cast<std::size_t>(i)];
        if (p.name && pd.text() == p.name) {
          p.type = t;
          p.line = pd.line;
          p.is_register = ps.storage == Kw::Register;
          p.declared_array = array;
          declared[static_cast<std::size_t>(i - d.params_begin)] = true;
          found = true;
        }
      }
      // The declaration names something that is not in the identifier list, so there is no
      // parameter to give the type to.
      if (!found && pd.name_len) messages_.issue(Msg::UnexpectedDeclaration);
      if (!accept(TokKind::Comma)) break;
    }
    if (!expect(TokKind::Semicolon, "';'")) resync_declaration();
  }
  for (int i = d.params_begin; i < d.params_end; ++i) {
    const ParamInfo& p = params_[static_cast<std::size_t>(i)];
    if (p.name && !declared[static_cast<std::size_t>(i - d.params_begin)])
      messages_.issue(Msg::ParameterNotExplicitlyDeclared, {p.name});
  }
}

// Reads one initializer after the '='. `target` may be null when the value belongs to no symbol,
// as for default arguments; it is then read without completing a type. A size found here goes into
// target->type, not into the caller's `type`, so the caller must look at the symbol afterwards.
// For `int a[] = {1, 2, 3}` the count 3 makes it an array of three.
void Parser::initializer(Symbol* target, std::int32_t type) {
  if (at(TokKind::LBrace)) {
    int count = brace_initializer(type);
    if (target && types_.skind(type) == TypeKind::Array && types_.at(types_.strip(type))->extra == 0 &&
        count > 0)
      target->type = types_.array_of(types_.target(types_.strip(type)), static_cast<std::uint32_t>(count));
    return;
  }
  ExprNode* e = nullptr;
  NodePool::Mark m = nodes_.mark();
  ++counts.expressions;
  e = assignment_expression();
  if (e) convert(e, type, kConvInitialization, target);
  // A reference is bound to its initializer's object.
  bool bind = cpp_ && types_.skind(type) == TypeKind::Reference;
  if (e && sizeof_depth_ == 0) walk(e, bind ? kAccAddress : kAccRead);
  // An array of unknown size takes its size from a string.
  if (target && e && types_.skind(type) == TypeKind::Array && types_.at(types_.strip(type))->extra == 0 &&
      types_.skind(e->type) == TypeKind::Array) {
    // The size is the string's own, with its final zero: `char s[] = "abc"` becomes an array of
    // four. The element type stays that of the declaration.
    std::int32_t elem = types_.target(types_.strip(type));
    std::uint32_t n = types_.at(types_.strip(e->type))->extra;
    target->type = types_.array_of(elem, n);
  }
  nodes_.release(m);
}

// { designators = value, ... } to the matching '}'; returns the number of
// elements (the highest index given plus one).
int Parser::brace_initializer(std::int32_t type) {
  // Nested lists recurse, so the stack is checked. `index` follows the current element and `count`
  // keeps the highest reached plus one: `{1, [4] = 2, 3}` goes through 1, 5 and 6 and returns 6,
  // and a later `[0] = 9` would not lower it. Elements of inner lists are not counted. An empty
  // list returns 0, for which initializer() leaves the type unchanged.
  check_stack();
  InitCursor target = init_cursor(type);
  int count = 0, index = 0;
  advance();  // '{'
  while (!at(TokKind::RBrace) && !at(TokKind::End)) {
    // Designators: .member, [index], [low ... high]; and the old 'member:'.
    bool designated = false;
    for (;;) {
      if (at(TokKind::Dot)) {
        advance();
        // The cursor follows a single step. A second designator, as in `.a.b`, marks it as lost
        // instead of moving it to a member of the wrong type.
        if (designated || !at(TokKind::Identifier)) target.lost = true;
        else cursor_member(target, cur().name());
        if (at(TokKind::Identifier)) advance();
        designated = true;
      } else if (at(TokKind::LBracket)) {
        advance();
        std::int64_t at_index = constant_expression();
        // For a range the upper bound replaces the lower, since it decides the size: `[2 ... 5] =
        // 7` sets index to 5 and the count to at least 6.
        if (accept(TokKind::Ellipsis)) at_index = constant_expression();
        expect(TokKind::RBracket, "']'");
        // The first designator alone sets the position at this level: `[2][7] = 1` is element 2.
        // An index that is negative or too large leaves the running position as it was.
        if (!designated && at_index >= 0 && at_index < 0x7fffffff) index = static_cast<int>(at_index);
        if (designated || target.kind != TypeKind::Array) target.lost = true;
        designated = true;
      } else {
        break;
      }
    }
    if (designated) {
      // The '=' is optional, since an old form leaves it out after an index, as in `[3] 5`.
      if (at(TokKind::Assign) && cur().op == Op::None) advance();
    } else if (at(TokKind::Identifier) && cur().kw == Kw::None && peek().is(TokKind::Colon)) {
      cursor_member(target, cur().name());
      advance();
      advance();
    }
    if (at(TokKind::LBrace)) {
      brace_initializer(cursor_target(target));
    } else {
      // Nodes are given back after each element, so a long table does not hold the nodes of all
      // its values at once.
      NodePool::Mark m = nodes_.mark();
      ++counts.expressions;
      ExprNode* e = assignment_expression();
      initialize_element(target, e);
      if (e && sizeof_depth_ == 0) walk(e, kAccRead);
      nodes_.release(m);
    }
    cursor_next(target);
    if (++index > count) count = index;
    // After a trailing comma the loop test sees the '}' and ends, so `{1, 2,}` still counts two.
    if (!accept(TokKind::Comma)) break;
  }
  if (!expect(TokKind::RBrace, "'}'")) {
    // Past the rest of the list.
    while (!at(TokKind::End) && !at(TokKind::RBrace) && !at(TokKind::Semicolon)) {
      // Bracketed groups are passed as a whole, so that the '}' of an inner list is not mistaken
      // for the end of this one.
      if (at(TokKind::LBrace) || at(TokKind::LParen) || at(TokKind::LBracket)) skip_balanced();
      else advance();
    }
    accept(TokKind::RBrace);
  }
  return count;
}

}  // namespace skern1

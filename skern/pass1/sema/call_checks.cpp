// Calls: the checks made once a call's arguments are read (the argument
// count against the prototype, a call without prototype, the ANSI limit of
// arguments in C), every argument converted to its parameter, and the
// flags each argument is walked with, from its parameter's type and the
// callee's function semantics (an argument that must not be null).
#include <cstdio>

#include "parser.h"

namespace skern1 {

namespace {

constexpr int kAnsiArgumentLimit = 31;  // function arguments C compilers must accept

// The symbol a call's function expression names: a function, a pointer
// variable or a member.
const Symbol* callee_of(const ExprNode* call) {
  const ExprNode* fn = call->first;
  while (fn && fn->op == kOpDeref) fn = fn->first;  // (*fp)(...)
  if (!fn) return nullptr;
  if (fn->op == kOpName || fn->op == kOpDot || fn->op == kOpArrow) return fn->symbol;
  return nullptr;
}

}  // namespace

std::int32_t Parser::called_function_type(const ExprNode* call) const {
  const ExprNode* fn = call->first;
  std::int32_t ft = fn ? types_.strip(fn->type) : 0;
  if (types_.kind(ft) == TypeKind::Pointer) ft = types_.strip(types_.target(ft));
  return types_.kind(ft) == TypeKind::Function ? ft : 0;
}

void Parser::check_call(ExprNode* call) {
  const Symbol* callee = callee_of(call);
  if (callee && callee->name && is_builtin_name(callee->name)) return;  // the compiler knows them
  int count = 0;
  for (const ExprNode* a = call->first ? call->first->next : nullptr; a; a = a->next) ++count;
  char number[12];
  std::snprintf(number, sizeof number, "%d", kAnsiArgumentLimit);
  if (!cpp_ && count > kAnsiArgumentLimit)
    messages_.issue(Msg::AnsiLimitExceeded, {number, "", "function arguments"});
  std::int32_t ft = called_function_type(call);
  if (!ft) return;
  const ParamList& list = types_.params(types_.at(ft)->extra);
  std::string_view name = callee && callee->name ? std::string_view(callee->name) : "unidentified function";
  if (!list.prototype) {
    messages_.issue(Msg::CallNotMadePresencePrototype, {name});
    return;
  }
  int i = 0;
  for (ExprNode* a = call->first->next; a; a = a->next) {
    ++i;
    if (i > list.count) break;
    std::int32_t param = list.count >= i ? types_.param_type(list, i - 1) : 0;
    convert(a, param, i, nullptr);
    TypeKind pk = types_.skind(param);
    if (pk == TypeKind::Reference) pk = types_.skind(types_.target(types_.strip(param)));
    if (is_boolean_operator(a->op) && pk != TypeKind::Bool) messages_.issue(Msg::BooleanArgumentFunction);
    // A near pointer parameter where far pointers are larger.
    int near_size = settings_.size(Size::pND), far_size = settings_.size(Size::pFD);
    if (pk == TypeKind::Pointer && far_size > near_size &&
        types_.size_of(param) == static_cast<std::uint32_t>(near_size) && !(a->constant() && a->value == 0)) {
      char buf[24];
      std::string_view where = conversion_context_name(i, buf);
      if (callee && library_symbol(*callee))
        messages_.issue(Msg::PassingNearPointerLibraryFunction, {where, name});
      if (types_.qualifiers(ft) & kQualFar) messages_.issue(Msg::PassingNearPointerFarFunction, {where});
    }
  }
  if (count > list.count && !list.varargs) {
    char given[12];
    std::snprintf(given, sizeof given, "%d", count);
    messages_.issue(Msg::TooManyArgumentsPrototype, {given, name});
  } else if (count < required_arguments(callee, list.count)) {
    char given[12];
    std::snprintf(given, sizeof given, "%d", count);
    messages_.issue(Msg::TooFewArgumentsPrototype, {given, name});
  }
}

// A symbol the compiler predeclares or a library header declared.
bool Parser::library_symbol(const Symbol& s) const {
  if (s.decl_flags & kDeclLibrary) return true;
  const FileEntry* f = files && s.decl_file > 0 ? files->at(s.decl_file) : nullptr;
  return f && (f->library_header || f->library_module);
}

const FunctionRule* Parser::function_rule(const ExprNode* call) {
  const Symbol* callee = callee_of(call);
  if (!callee || !callee->name || callee->kind != SymbolKind::Function) return nullptr;
  semantics_.update(settings_.functions);
  return semantics_.find(callee->name);
}

std::uint32_t Parser::argument_flags(std::int32_t function_type, const FunctionRule* rule,
                                     int number) const {
  std::uint32_t f = kAccRead;
  if (rule && number <= 32 && (rule->not_null >> (number - 1)) & 1) f |= kAccArgNotNull;
  if (!function_type) return f;
  const ParamList& list = types_.params(types_.at(function_type)->extra);
  if (!list.prototype || number > list.count) return f;
  std::int32_t param = types_.param_type(list, number - 1);
  TypeKind pk = types_.skind(param);
  if (pk == TypeKind::Reference) return (f & ~kAccRead) | kAccAddress;
  if (pk == TypeKind::Pointer)
    f |= types_.qualifiers(types_.target(types_.strip(param))) & kQualConst ? kAccEscapeConstParam
                                                                            : kAccEscapeNonConst;
  return f;
}

// The semantic checks of one argument as the walk reaches it.
void Parser::argument_semantics(const ExprNode* call, const ExprNode* argument, std::uint32_t flags,
                                int number) {
  if (!(flags & kAccArgNotNull)) return;
  if (!((argument->flags & kNodeNullPointer) || (argument->constant() && argument->value == 0))) return;
  const Symbol* callee = callee_of(call);
  char buf[24];
  messages_.issue(Msg::PassingNullPointerFunction,
                  {callee && callee->name ? callee->name : "", conversion_context_name(number, buf)});
}

}  // namespace skern1

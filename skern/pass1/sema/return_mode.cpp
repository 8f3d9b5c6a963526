// Return modes: whether a function gives a value back. Each return, the
// reachable end of a body and each call give one; a declared function is
// checked against its type at once (533 in its body, 534 for a call that
// drops its value), a function called where it has not been declared
// against the mode noted on its cross-module symbol (533, 144, 534).
#include "parser.h"

namespace skern1 {

void Parser::return_statement() {
  advance();
  bool void_function = !return_type_ || types_.skind(return_type_) == TypeKind::Void;
  bool deduced = in_lambda_ && !return_type_;  // a lambda's own return type
  ReturnMode mode = ReturnMode::NoValue;
  if (!at(TokKind::Semicolon)) {
    ConversionTarget returned{return_type_, kConvReturn, nullptr};
    ExprNode* e = full_expression(kAccRead | kAccReturned, true, void_function ? nullptr : &returned);
    bool void_value = types_.skind(e->type) == TypeKind::Void;
    if (void_function && !void_value && function_ && !deduced)
      messages_.issue(Msg::ReturnExpIllegalVoidFunction);
    if (!void_value) mode = ReturnMode::Value;
  }
  body_return_mode(mode);
  if (!expect(TokKind::Semicolon, "';'")) resync_statement();
  flow_.unreachable = true;
}

// A return mode given by the body of the function being defined: against
// the function's type (533; the end of main returns 0), then against a mode
// that calls noted where the function was not declared.
void Parser::body_return_mode(ReturnMode mode, bool at_end) {
  if (!function_ || !return_type_ || in_lambda_) return;
  Symbol& fn = *function_;
  bool check = messages_.enabled(533);
  bool returns_void = types_.skind(return_type_) == TypeKind::Void ||
                      (fn.member_flags & (kMemberConstructor | kMemberDestructor));
  bool main_end = at_end && fn.name && std::string_view(fn.name) == "main";
  const char* should = nullptr;  // the second argument of 533
  if (mode == ReturnMode::Value && returns_void) should = " not";
  else if (mode == ReturnMode::NoValue && !returns_void && !main_end) should = "";
  bool reported = check && should;
  if (reported) messages_.issue(Msg::FunctionShouldReturnValueSee, {fn.name, should, location_of(fn)});
  Symbol& shared = record_symbol(fn);
  if (&shared == &fn) return;  // no linkage: no call elsewhere notes it
  ReturnNote& note = return_notes_[&shared];
  if (check && !reported && note.strength < kNoteByBody && note.mode != ReturnMode::None && note.mode != mode)
    messages_.issue(Msg::FunctionShouldReturnValueSee,
                    {fn.name, mode == ReturnMode::Value ? " not" : "", location_at(note.file, note.line)});
  if (note.strength < kNoteByBody)
    note = {mode, kNoteByBody, cur().file ? cur().file->number : 0, cur().line};
}

// A call: its value used (any of the flags that read, assign, modify, take
// the address of or select from it) or dropped.
void Parser::call_return_mode(const ExprNode* call, std::uint32_t f) {
  const ExprNode* fn = call->first;
  if (!fn || fn->op != kOpName || !fn->symbol) return;
  Symbol& callee = *fn->symbol;
  if (types_.skind(callee.type) != TypeKind::Function) return;  // through a pointer: nothing known
  constexpr std::uint32_t kValueUsed = kAccAssigned | kAccRead | kAccModified | kAccAddress | kAccMemberObject;
  bool used = f & kValueUsed;
  if (!(callee.decl_flags & kDeclImplicit)) {
    std::int32_t ret = types_.target(types_.strip(callee.type));
    if (!used && ret && types_.skind(ret) != TypeKind::Void && messages_.enabled(534))
      messages_.issue(Msg::IgnoringReturnValueCompare, {callee.name, location_of(record_symbol(callee))});
    return;
  }
  ReturnMode mode = used ? ReturnMode::Value : ReturnMode::NoValue;
  ReturnNote& note = return_notes_[&record_symbol(callee)];
  if (note.mode != ReturnMode::None && note.mode != mode) {
    std::string where = location_at(note.file, note.line);
    if (used) messages_.issue(Msg::NonExistentReturnValueCompare, {callee.name, where});
    else messages_.issue(Msg::IgnoringReturnValueCompare, {callee.name, where});
  }
  if (note.strength < kNoteByCall)
    note = {mode, kNoteByCall, cur().file ? cur().file->number : 0, static_cast<long>(fn->line)};
}

}  // namespace skern1

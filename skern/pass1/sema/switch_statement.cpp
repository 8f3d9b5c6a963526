// The switch statement: its expression (130), its case and default labels
// (44, 646, 616 for a flow that falls into them, 408, 137 for an
// enumeration constant used twice) and the checks at its end (787/788 for
// the enumeration constants a switch on an enumeration leaves out, 764 and
// 744 for any other switch).
#include "parser.h"

namespace skern1 {

namespace {

const char* loop_keyword(Kw k) {
  switch (k) {
    case Kw::Do: return "do";
    case Kw::For: return "for";
    default: return "while";
  }
}

}  // namespace

// The enumeration a type is (typedef names and qualifiers seen through),
// or 0.
std::int32_t Parser::enumeration_of(std::int32_t type) const {
  std::int32_t t = types_.strip(type);
  return types_.kind(t) == TypeKind::Enum ? t : 0;
}

void Parser::switch_statement() {
  open_indentation();
  ExprNode* c = condition(nullptr);
  if (!c) {
    close_indentation();
    return;
  }
  TypeKind k = types_.skind(c->type);
  if (k != TypeKind::None && !is_integral_kind(static_cast<int>(k)) && k != TypeKind::Enum &&
      k != TypeKind::BitField)
    messages_.issue(Msg::ExpectedIntegralType130);
  ControlEntry entry{Kw::Switch};
  entry.expr_type = c->type;
  // An enumeration that an enclosing switch checks already is not checked again.
  entry.enum_type = enumeration_of(c->type);
  for (std::size_t i = flow_.control_base; entry.enum_type && i < control_.size(); ++i)
    if (control_[i].enum_type == entry.enum_type) entry.enum_type = 0;
  entry.first_case = cases_.size();
  control_.push_back(entry);
  flow_.after_label = true;  // the body is entered at its labels
  statement();
  ControlEntry sw = control_.back();
  control_.pop_back();
  switch_end(sw);
  cases_.resize(sw.first_case);
  // Without a default the flow can pass the switch; with one, only when
  // the last statement completes or a break left it.
  flow_.unreachable = sw.has_default && flow_.unreachable && !sw.left_by_break;
  close_indentation();
}

void Parser::switch_end(const ControlEntry& sw) {
  if (!sw.enum_type) {
    if (!sw.has_case) messages_.issue(Msg::SwitchStatementDoesNotHaveCase);
    if (!sw.has_default) messages_.issue(Msg::SwitchStatementHasNoDefault);
    return;
  }
  Scope* members = symbols_.class_scope(types_.member_scope_slot(sw.enum_type));
  if (!members) return;
  for (std::int32_t slot = members->first_member; slot;) {
    const Symbol* m = members->symbol(slot);
    if (!m) break;
    bool used = false;
    for (std::size_t i = sw.first_case; i < cases_.size() && !used; ++i)
      used = cases_[i].low <= m->value && m->value <= cases_[i].high;
    if (!used) {
      if (sw.has_default) messages_.issue(Msg::EnumConstantNotUsedWithinDefaulted, {m->name});
      else messages_.issue(Msg::EnumConstantNotUsedWithinSwitch, {m->name});
    }
    slot = m->next_member;
  }
}

// case e:, case low ... high:, default:
void Parser::case_label() {
  bool is_default = at_kw(Kw::Default);
  bool marked = (cur().white & kWsFallThrough) || flow_.falls_through;
  ControlEntry* sw = innermost(true);
  ControlEntry* inner = innermost(false);
  if (!sw) messages_.issue(Msg::NeedSwitch);
  else if (inner->keyword != Kw::Switch)
    messages_.issue(Msg::CaseDefaultWithinLoopMayHave, {loop_keyword(inner->keyword)});
  if (sw && !flow_.unreachable && !flow_.after_label && !marked)
    messages_.issue(Msg::ControlFlowsIntoCaseDefault);
  if (sw) (is_default ? sw->has_default : sw->has_case) = true;
  flow_.unreachable = false;
  flow_.after_label = true;
  advance();
  if (!is_default) {
    ExprNode low = *full_expression(kAccRead, false);
    std::int64_t high = low.constant() ? low.value : 0;
    if (accept(TokKind::Ellipsis)) high = constant_expression();
    // The switch is found again: the expressions may have opened others.
    if (sw) case_value(*innermost(true), low, high);
  }
  if (!expect(TokKind::Colon, "':'")) {
    resync_statement();
    return;
  }
  if (!at(TokKind::RBrace)) statement();
}

// A case constant: its type against the switch expression's (408); in a
// switch on an enumeration the constants it covers (137 for one covered
// before).
void Parser::case_value(ControlEntry& sw, const ExprNode& low, std::int64_t high) {
  const Symbol* enumerator =
      low.op == kOpName && low.symbol && low.symbol->kind == SymbolKind::EnumConstant ? low.symbol : nullptr;
  std::int32_t type = enumerator ? enumerator->type : low.type;
  if (low.constant() && enumeration_of(type) != enumeration_of(sw.expr_type))
    messages_.issue(Msg::TypeMismatchSwitchExpression);
  if (!sw.enum_type || !low.constant()) return;
  for (std::size_t i = sw.first_case; i < cases_.size(); ++i) {
    if (cases_[i].low <= low.value && low.value <= cases_[i].high) {
      std::string number = std::to_string(low.value);
      messages_.issue(Msg::ConstantUsedTwiceWithinSwitch, {enumerator ? enumerator->name : number.c_str()});
      break;
    }
  }
  cases_.push_back({low.value, high < low.value ? low.value : high});
}

}  // namespace skern1

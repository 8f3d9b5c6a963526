// The indentation checks of statements: a control statement pushes the
// indentation of the line it begins on; the first statement written on a
// line is compared with the innermost open one (525 to the left of it, 725
// at its column) and with one that has just ended (539 to the right of it).
#include "parser.h"

namespace skern1 {

// A statement begins at the current token; `equal_column_allowed` for a
// '{', a label, a case or a default.
void Parser::check_indentation(bool equal_column_allowed) {
  const ParseToken& t = cur();
  flow_.first_on_line = t.written_line != flow_.statement_line || t.file != flow_.statement_file;
  flow_.statement_line = t.written_line;
  flow_.statement_file = t.file;
  bool after_ended = flow_.ended_pending;
  flow_.ended_pending = false;
  if (!t.line_start) return;
  auto where = [this](const IndentEntry& e) { return location_at(e.file->number, e.line); };
  const IndentEntry& ended = flow_.ended;
  if (after_ended && ended.checked && t.file && ended.file == t.file && t.indent > ended.column)
    messages_.issue(Msg::DidNotExpectPositiveIndentationFrom, {where(ended)});
  if (indents_.size() <= flow_.indent_base) return;
  const IndentEntry& open = indents_.back();
  if (open.file != t.file || !t.file) return;
  if (t.indent < open.column) messages_.issue(Msg::NegativeIndentationFrom, {where(open)});
  else if (t.indent == open.column && !equal_column_allowed)
    messages_.issue(Msg::ExpectedPositiveIndentationFrom, {where(open)});
}

// A control statement begins at the current token (its statement start has
// been checked). Its line is checked when it is the first statement begun
// there, and not inside a macro's expansion, whose tokens all stand on the
// macro's lines.
void Parser::open_indentation() {
  const ParseToken& t = cur();
  indents_.push_back({t.indent, t.written_line, t.file, flow_.first_on_line && !t.in_expansion});
}

void Parser::close_indentation() {
  if (indents_.size() <= flow_.indent_base) return;
  flow_.ended = indents_.back();
  flow_.ended_pending = true;
  indents_.pop_back();
}

}  // namespace skern1

// The macro tables, definition parsing and the expansion of calls.
#include "macros.h"

#include <algorithm>

#include "pp_scan.h"

namespace skern1 {

// ------------------------------------------------------------------ table

Macro& MacroTable::enter(std::string_view name) {
  auto it = index_.find(name);
  if (it != index_.end()) return *it->second;
  Macro& m = entries_.emplace_back();
  m.name = std::string(name);
  index_.emplace(m.name, &m);
  return m;
}

int MacroTable::visible_count() const {
  int n = 0;
  for (const Macro& m : entries_)
    if (!m.undefined) ++n;
  return n;
}

void MacroTable::clear() {
  index_.clear();
  entries_.clear();
}

// ------------------------------------------------------------- definitions

namespace {

struct BodyItem {
  enum Kind : std::uint8_t { Text, Param, Stringize, Paste } kind;
  std::string_view text;  // Text
  int param = 0;
  bool space_before = false;
  bool raw = false;       // Param that is an operand of '##'
  bool literal = false;   // Text that is a string or character literal
};

int param_index(const Macro& m, std::string_view name) {
  for (std::size_t i = 0; i < m.params.size(); ++i)
    if (m.params[i] == name) return static_cast<int>(i);
  return -1;
}

void put_marker(std::string& out, unsigned char code, int index = -1) {
  out.push_back(static_cast<char>(kMarkByte));
  out.push_back(static_cast<char>(code));
  if (index >= 0) out.push_back(static_cast<char>(index));
}

// A string or character literal of the body, with the parameters named
// inside it reported (607) and, when asked, marked for substitution.
void string_with_params(std::string& out, std::string_view lit, const Macro& m,
                        DefineProblems& problems, bool substitute) {
  std::size_t i = 0;
  while (i < lit.size()) {
    unsigned char c = static_cast<unsigned char>(lit[i]);
    if (c == '\\' && i + 1 < lit.size()) {
      out.append(lit.substr(i, 2));
      i += 2;
      continue;
    }
    if (pp_ident_start(c) && (i == 0 || !pp_ident_char(static_cast<unsigned char>(lit[i - 1])))) {
      std::size_t j = i;
      while (j < lit.size() && pp_ident_char(static_cast<unsigned char>(lit[j]))) ++j;
      std::string_view word = lit.substr(i, j - i);
      int p = param_index(m, word);
      if (p >= 0 && i > 0) {
        if (std::find(problems.params_in_strings.begin(), problems.params_in_strings.end(), word) ==
            problems.params_in_strings.end())
          problems.params_in_strings.emplace_back(word);
        if (substitute) {
          put_marker(out, kMarkParamInString, p);
          i = j;
          continue;
        }
      }
      out.append(word);
      i = j;
      continue;
    }
    out.push_back(static_cast<char>(c));
    ++i;
  }
}

}  // namespace

bool parse_definition(std::string_view text, Macro& out, DefineProblems& problems,
                      bool substitute_in_strings) {
  const char* p = text.data();
  const char* end = p + text.size();
  PpTok name = pp_scan(p, end);
  if (name.kind != PpTokKind::Ident) {
    problems.no_name = true;
    return false;
  }
  if (name.text == "defined") {
    problems.illegal_name = true;
    return false;
  }
  out.name = std::string(name.text);
  out.params.clear();
  out.uses.clear();
  out.bare.clear();
  out.body.clear();
  out.variadic = false;
  out.flags = static_cast<std::uint8_t>(out.flags & ~kMacroFunction);
  out.param_count = 0;
  // A '(' right after the name opens the parameter list.
  if (p < end && *p == '(') {
    out.flags |= kMacroFunction;
    ++p;
    PpTok t = pp_scan(p, end);
    if (!(t.kind == PpTokKind::Punct && t.text == ")")) {
      for (;;) {
        if (t.kind == PpTokKind::Ident) {
          std::string pname(t.text);
          t = pp_scan(p, end);
          if (t.kind == PpTokKind::Punct && t.text == "...") {  // named variadic parameter
            out.variadic = true;
            t = pp_scan(p, end);
          }
          out.params.push_back(std::move(pname));
        } else if (t.kind == PpTokKind::Punct && t.text == "...") {
          out.variadic = true;
          out.params.emplace_back("__VA_ARGS__");
          t = pp_scan(p, end);
        } else {
          problems.bad_params = true;
          return false;
        }
        if (t.kind == PpTokKind::Punct && t.text == ")") break;
        if (out.variadic || !(t.kind == PpTokKind::Punct && t.text == ",")) {
          problems.bad_params = true;
          return false;
        }
        t = pp_scan(p, end);
      }
    }
    if (out.params.size() > static_cast<std::size_t>(kMaxMacroParams)) {
      problems.bad_params = true;
      return false;
    }
    out.param_count = static_cast<int>(out.params.size());
  }
  out.uses.assign(out.params.size(), 0);
  out.bare.assign(out.params.size(), false);

  // The replacement list as items.
  std::vector<BodyItem> items;
  bool fn = out.function_like();
  for (;;) {
    PpTok t = pp_scan(p, end);
    if (t.kind == PpTokKind::End) break;
    BodyItem it{BodyItem::Text, t.text, 0, t.space_before && !items.empty(), false,
                t.kind == PpTokKind::String || t.kind == PpTokKind::Char};
    if (t.kind == PpTokKind::Ident && fn) {
      int pi = param_index(out, t.text);
      if (pi >= 0) {
        if (!items.empty() && items.back().kind == BodyItem::Text && items.back().text == "#") {
          items.back() = BodyItem{BodyItem::Stringize, {}, pi, items.back().space_before, false, false};
          continue;
        }
        it.kind = BodyItem::Param;
        it.param = pi;
      }
    } else if (t.kind == PpTokKind::Punct && t.text == "##") {
      it.kind = BodyItem::Paste;
    }
    items.push_back(it);
  }
  // A '##' at either end joins nothing: it stays as text.
  if (!items.empty() && items.front().kind == BodyItem::Paste) items.front().kind = BodyItem::Text;
  if (items.size() > 1 && items.back().kind == BodyItem::Paste) items.back().kind = BodyItem::Text;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i].kind != BodyItem::Paste) continue;
    if (i > 0 && items[i - 1].kind == BodyItem::Param) items[i - 1].raw = true;
    if (i + 1 < items.size() && items[i + 1].kind == BodyItem::Param) items[i + 1].raw = true;
  }
  for (std::size_t i = 0; i < items.size(); ++i) {
    const BodyItem& it = items[i];
    if (it.space_before && it.kind != BodyItem::Paste &&
        !(i > 0 && items[i - 1].kind == BodyItem::Paste))
      out.body.push_back(' ');
    switch (it.kind) {
      case BodyItem::Text:
        if (fn && it.literal)
          string_with_params(out.body, it.text, out, problems, substitute_in_strings);
        else
          out.body.append(it.text);
        break;
      case BodyItem::Param: {
        put_marker(out.body, it.raw ? kMarkParamRaw : kMarkParam, it.param);
        if (!it.raw) {
          if (out.uses[it.param] < 255) ++out.uses[it.param];
          bool open = i > 0 && items[i - 1].kind == BodyItem::Text && items[i - 1].text == "(";
          bool close = i + 1 < items.size() && items[i + 1].kind == BodyItem::Text &&
                       items[i + 1].text == ")";
          if (!open || !close) out.bare[it.param] = true;
        }
        break;
      }
      case BodyItem::Stringize: put_marker(out.body, kMarkStringize, it.param); break;
      case BodyItem::Paste: put_marker(out.body, kMarkPaste); break;
    }
  }
  return true;
}

void stringize_argument(std::string& out, std::string_view raw) {
  out.push_back('"');
  for (char c : raw) {
    if (c == kJoinMark) continue;  // tokens that stood side by side
    if (c == '"' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  out.push_back('"');
}

// ------------------------------------------------------------- arguments

namespace {

bool is_operator_text(std::string_view t) {
  static constexpr std::string_view kOps[] = {
      "+", "-", "*", "/", "%", "<<", ">>", "<", ">", "<=", ">=", "==", "!=", "&", "^", "|",
      "&&", "||", "?", "=", "+=", "-=", "*=", "/=", "%=", "<<=", ">>=", "&=", "^=", "|="};
  for (std::string_view o : kOps)
    if (t == o) return true;
  return false;
}

}  // namespace

bool argument_is_expression(std::string_view arg) {
  const char* p = arg.data();
  const char* end = p + arg.size();
  int depth = 0;
  bool operand = false;
  for (PpTok t = pp_scan(p, end); t.kind != PpTokKind::End; t = pp_scan(p, end)) {
    if (t.kind == PpTokKind::Punct) {
      if (t.text == "(" || t.text == "[") ++depth;
      else if (t.text == ")" || t.text == "]") --depth, operand = true;
      else if (depth == 0 && operand && is_operator_text(t.text)) return true;
      else operand = false;
    } else {
      operand = true;
    }
  }
  return false;
}

// Operators written like calls that evaluate nothing: `sizeof(T)`.
bool is_unevaluated_operator(std::string_view name) {
  static constexpr std::string_view kNames[] = {"sizeof", "_Alignof", "alignof", "__alignof__",
                                                "__alignof", "typeof", "__typeof__", "__typeof"};
  for (std::string_view n : kNames)
    if (n == name) return true;
  return false;
}

bool argument_has_side_effects(std::string_view arg) {
  const char* p = arg.data();
  const char* end = p + arg.size();
  PpTok prev;
  for (PpTok t = pp_scan(p, end); t.kind != PpTokKind::End; t = pp_scan(p, end)) {
    if (t.kind == PpTokKind::Punct) {
      std::string_view s = t.text;
      if (s == "++" || s == "--") return true;
      if (s.size() >= 1 && s.back() == '=' && s != "==" && s != "!=" && s != "<=" && s != ">=")
        return true;
      // A call; a member access, a cast or sizeof is none.
      if (s == "(" && prev.kind == PpTokKind::Ident && !is_unevaluated_operator(prev.text)) return true;
    }
    prev = t;
  }
  return false;
}

void MacroExpander::split_arguments(std::string_view inside, std::vector<std::string>& args) {
  args.assign(1, std::string());
  const char* p = inside.data();
  const char* end = p + inside.size();
  int depth = 0;
  for (PpTok t = pp_scan(p, end); t.kind != PpTokKind::End; t = pp_scan(p, end)) {
    if (t.kind == PpTokKind::Punct) {
      if (t.text == "(") ++depth;
      else if (t.text == ")") --depth;
      else if (t.text == "," && depth == 0) {
        args.emplace_back();
        continue;
      }
    }
    pp_append_token(args.back(), t.text, t.space_before);
  }
}

bool MacroExpander::check_count(const Macro& m, std::vector<std::string>& args,
                                std::string_view where) {
  std::size_t want = static_cast<std::size_t>(m.param_count);
  if (want == 0 && args.size() == 1 && args[0].empty()) args.clear();
  if (m.variadic) {
    if (args.size() == want - 1) args.emplace_back();
    if (args.size() > want) {  // the extra arguments belong to __VA_ARGS__
      std::string rest = args[want - 1];
      for (std::size_t i = want; i < args.size(); ++i) {
        rest += ',';
        if (!args[i].empty()) rest += ' ';
        rest += args[i];
      }
      args.resize(want);
      args[want - 1] = std::move(rest);
    }
  }
  if (c_module && args.size() > 31) messages_.issue(Msg::AnsiLimitExceeded, {"31", "", "macro arguments"});
  if (args.size() != want) {
    messages_.issue(Msg::MacroCallSyntaxError, {m.name, std::string(where)});
    return false;
  }
  return true;
}

// ---------------------------------------------------------------- building

bool is_if_operator(std::string_view name) {
  static constexpr std::string_view kOperators[] = {
      "defined", "__has_include", "__has_include_next", "__has_attribute",
      "__has_c_attribute", "__has_cpp_attribute", "__has_declspec_attribute",
      "__has_builtin", "__has_feature", "__has_extension", "__has_warning",
  };
  for (std::string_view op : kOperators)
    if (op == name) return true;
  return false;
}

Macro* MacroExpander::lookup(std::string_view name) {
  if (first_table)
    if (Macro* m = first_table->find(name)) return m;
  return macros_.find(name);
}

bool MacroExpander::build(Macro& m, const std::vector<std::string_view>& args, std::string& out) {
  out.clear();
  std::vector<std::string> expanded(args.size());
  std::vector<bool> done(args.size(), false);
  const std::string& body = m.body;
  bool join = false;      // the next piece follows a '##' directly
  bool guard = false;     // the last piece was substituted: watch the next byte
  for (std::size_t i = 0; i < body.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(body[i]);
    if (c != kMarkByte || i + 1 >= body.size()) {
      if (guard && !join && !out.empty() && pp_would_paste(out.back(), static_cast<char>(c)))
        out.push_back(kJoinMark);
      guard = join = false;
      out.push_back(static_cast<char>(c));
      continue;
    }
    unsigned char code = static_cast<unsigned char>(body[++i]);
    int idx = -1;
    if (code >= kMarkParamInString && code <= kMarkParamRaw) {
      if (i + 1 < body.size()) idx = static_cast<unsigned char>(body[++i]);
    } else if (code == kMarkStringize && i + 1 < body.size()) {
      idx = static_cast<unsigned char>(body[++i]);
    }
    if (idx >= static_cast<int>(args.size())) idx = -1;
    std::string_view piece;
    std::string scratch;
    switch (code) {
      case kMarkParam:
        if (idx < 0) continue;
        if (!done[idx]) {
          expand_text(args[idx], expanded[idx]);
          done[idx] = true;
          if (m.uses.size() > static_cast<std::size_t>(idx)) {
            if (m.bare[idx] && argument_is_expression(args[idx]))
              messages_.issue(Msg::UnparenthesizedParameterGetsExpression, {m.params[idx], m.name});
            // Judged by what the argument becomes: V(a) that reads a member is no call.
            if (m.uses[idx] > 1 && argument_has_side_effects(expanded[idx]))
              messages_.issue(Msg::SideEffectsToRepeatedParameter, {m.params[idx], m.name});
          }
        }
        piece = expanded[idx];
        break;
      case kMarkParamRaw:
        if (idx < 0) continue;
        scratch = args[idx];
        pp_strip_paint(scratch);  // a pasted token is a new token
        piece = scratch;
        // ", ## __VA_ARGS__" with nothing for the variadic part drops the comma.
        if (join && piece.empty() && m.variadic && idx == m.param_count - 1 && !out.empty() &&
            out.back() == ',')
          out.pop_back();
        break;
      case kMarkParamInString:
        if (idx >= 0)
          for (char a : args[idx])
            if (a != kJoinMark) out.push_back(a);
        pp_strip_paint(out);
        continue;
      case kMarkStringize:
        if (idx < 0) continue;
        stringize_argument(scratch, args[idx]);
        pp_strip_paint(scratch);
        piece = scratch;
        break;
      case kMarkPaste:
        while (!out.empty() && (out.back() == ' ' || out.back() == kJoinMark)) out.pop_back();
        join = true;
        continue;
      case kMarkPlaceholder: continue;
      case kMarkTime: piece = kFixedTime; break;
      case kMarkDate: piece = kFixedDate; break;
      case kMarkFunc: piece = "\"function\""; break;
      case kMarkFile:
        scratch.push_back('"');
        for (char f : file_name) {
          if (f == '\\') scratch.push_back('\\');
          scratch.push_back(f);
        }
        scratch.push_back('"');
        piece = scratch;
        break;
      case kMarkLine:
        scratch = std::to_string(line);
        piece = scratch;
        break;
      case kMarkCounter:
        scratch = std::to_string(counter++);
        piece = scratch;
        break;
      default: continue;
    }
    if (join) out.append(piece);
    else pp_append_separated(out, piece);
    join = false;
    guard = true;
    if (out.size() > max_text) messages_.fatal(Msg::StringTooLong);
  }
  if (out.size() > max_text) messages_.fatal(Msg::StringTooLong);
  if (wrap) wrap(m, out);
  return true;
}

// -------------------------------------------------------- held-text expansion

namespace {

struct Segment {
  std::string text;
  std::size_t pos = 0;
  Macro* hides = nullptr;
};

}  // namespace

void MacroExpander::expand_text(std::string_view in, std::string& out, bool warn_no_call,
                                const TokenSource* source) {
  out.clear();
  if (++depth_ > 200) {  // calls nested in arguments beyond reason: the rest stays as written
    if (!budget_reported) {
      budget_reported = true;
      messages_.issue(Msg::ExcessiveSize);
    }
    spent = budget + 1;
  }
  std::vector<Segment> segs;
  segs.push_back(Segment{std::string(in), 0, nullptr});
  std::string text;
  std::vector<std::string> args;
  // Takes one more token from the reader as a segment of its own.
  auto pull = [&]() -> bool {
    std::string t;
    bool space = false;
    if (!source || !(*source)(t, space)) return false;
    if (space) t.insert(t.begin(), ' ');
    segs.push_back(Segment{std::move(t), 0, nullptr});
    return true;
  };
  // The next token of the innermost segment that has one; used-up
  // segments are dropped and their macro becomes visible again. With
  // `more`, the reader is asked when the segments are used up.
  // Where the last token came from (segment, its start and end), so that
  // tokens that stood side by side in one text go out side by side.
  struct Place {
    std::size_t segment = 0, start = 0, end = 0;
    unsigned generation = 0;
  } here, last_plain;
  unsigned generation = 1;  // changes whenever the segment stack does
  auto next = [&](PpTok& t, bool more) -> bool {
    bool space = false;
    for (;;) {
      while (!segs.empty()) {
        Segment& s = segs.back();
        const char* p = s.text.data() + s.pos;
        const char* end = s.text.data() + s.text.size();
        t = pp_scan(p, end);
        s.pos = static_cast<std::size_t>(p - s.text.data());
        if (t.kind != PpTokKind::End) {
          t.space_before = t.space_before || space;
          here = {segs.size(), static_cast<std::size_t>(t.text.data() - s.text.data()), s.pos, generation};
          return true;
        }
        space = space || t.space_before;
        if (s.hides) --s.hides->expanding;
        segs.pop_back();
        ++generation;
      }
      if (!more || !pull()) return false;
      ++generation;
    }
  };
  // The first character after white space, across segment ends (and from
  // the reader when the segments are used up).
  auto peek = [&]() -> int {
    for (;;) {
      while (!segs.empty()) {
        Segment& s = segs.back();
        while (s.pos < s.text.size() && pp_space(static_cast<unsigned char>(s.text[s.pos]))) ++s.pos;
        if (s.pos < s.text.size()) return static_cast<unsigned char>(s.text[s.pos]);
        if (s.hides) --s.hides->expanding;
        segs.pop_back();
      }
      if (!pull()) return -1;
    }
  };
  auto emit = [&](std::string_view piece, bool space) {
    if (space && !out.empty()) out.push_back(' ');
    pp_append_separated(out, piece);
  };
  // A name that is never expanded again in this outermost expansion.
  auto emit_painted = [&](std::string_view name, bool space) {
    if (space && !out.empty()) out.push_back(' ');
    char last = out.empty() ? '\0' : out.back();
    if (pp_would_paste(last, name.front())) out.push_back(kJoinMark);
    out.push_back(kPaintMark);
    out.append(name);
  };
  PpTok t;
  // The operand of `defined` or of a __has_ test on a #if line goes out as
  // written: one name, or everything up to the matching ')'. A header test
  // whose operand is not "name" or <name> has it expanded, as an #include
  // line has.
  auto copy_operand = [&](bool name_only, bool header) {
    if (peek() != '(') {
      if (name_only && next(t, false)) emit(t.text, t.space_before);
      return;
    }
    int depth = 0;
    if (header) {
      next(t, false);
      emit(t.text, t.space_before);
      int c = peek();
      if (c != '<' && c != '"') return;
      depth = 1;
    }
    while (next(t, false)) {
      emit(t.text, t.space_before);
      if (t.kind != PpTokKind::Punct) continue;
      if (t.text == "(") ++depth;
      else if (t.text == ")" && --depth == 0) break;
    }
  };
  while (next(t, false)) {
    Macro* m = nullptr;
    if (if_operators && t.kind == PpTokKind::Ident && is_if_operator(t.text) && !lookup(t.text)) {
      emit(t.text, t.space_before);
      copy_operand(t.text == "defined", t.text.substr(0, 13) == "__has_include");
      continue;
    }
    if (t.kind == PpTokKind::Ident && !t.painted) {
      m = spent <= budget ? lookup(t.text) : nullptr;
      if (!m) {
        // A name met inside its own expansion stays a name for good.
        Macro* e = first_table ? first_table->entry(t.text) : nullptr;
        if (!e || e->undefined) e = macros_.entry(t.text);
        if (e && !e->undefined && e->expanding > 0) {
          emit_painted(t.text, t.space_before);
          continue;
        }
      }
    }
    if (m && m->function_like()) {
      std::string name(t.text);
      bool space = t.space_before;
      if (peek() != '(') {
        if (warn_no_call) {
          std::string where = m->file + " line " + std::to_string(m->line);
          messages_.issue(Msg::MacroDefinedWithArguments, {m->name, where});
        }
        emit(name, space);
        continue;
      }
      next(t, true);  // the '('
      args.assign(1, std::string());
      int depth = 0;
      bool closed = false;
      std::string inside;
      while (next(t, true)) {
        if (t.kind == PpTokKind::Punct) {
          if (t.text == "(") {
            ++depth;
          } else if (t.text == ")" && depth-- == 0) {
            closed = true;
            break;
          } else if (t.text == "," && depth == 0) {
            args.emplace_back();
            inside += ',';
            continue;
          }
        }
        pp_append_token(args.back(), t.text, t.space_before);
        pp_append_token(inside, t.text, t.space_before);
      }
      std::string where = file_name + " line " + std::to_string(line);
      // A call that failed stays as written, its name painted: the texts
      // that hold it (an argument substituted twice, an outer expansion)
      // are read again, and the same call is not tried and reported again.
      if (!closed) {
        messages_.issue(Msg::MacroCallSyntaxError, {name, where});
        emit_painted(name, space);
        emit("(", false);
        emit(inside, false);
        break;
      }
      if (!check_count(*m, args, where)) {
        emit_painted(name, space);
        out += '(';
        out += inside;
        out += ')';
        continue;
      }
      ++spent;
      if (on_use) on_use(*m);
      std::vector<std::string> keep_args = std::move(args);  // build may come back here
      std::vector<std::string_view> views(keep_args.begin(), keep_args.end());
      if (!build(*m, views, text)) break;
      if (space) text.insert(text.begin(), ' ');
      ++m->expanding;
      segs.push_back(Segment{std::move(text), 0, m});
      ++generation;
      text = std::string();
      continue;
    }
    if (m) {
      ++spent;
      if (on_use) on_use(*m);
      if (!build(*m, {}, text)) break;
      if (t.space_before) text.insert(text.begin(), ' ');
      ++m->expanding;
      segs.push_back(Segment{std::move(text), 0, m});
      ++generation;
      text = std::string();
      continue;
    }
    if (spent > budget && !budget_reported && t.kind == PpTokKind::Ident) {
      budget_reported = true;
      messages_.issue(Msg::ExcessiveSize);
    }
    // Tokens written without white space between them in one text keep
    // it that way (a stringized argument reads as it was written); tokens
    // from different texts are kept apart where they would run together.
    bool adjacent = !t.space_before && last_plain.generation == here.generation &&
                    last_plain.segment == here.segment && last_plain.end == here.start;
    if (adjacent) out.append(t.text);
    else emit(t.text, t.space_before);
    last_plain = here;
  }
  // Stopped early: the rest of the segments goes out as it stands.
  while (!segs.empty()) {
    Segment& s = segs.back();
    if (s.pos < s.text.size()) {
      std::string_view rest(s.text.data() + s.pos, s.text.size() - s.pos);
      if (!out.empty()) out.push_back(' ');
      out.append(rest);
    }
    if (s.hides) --s.hides->expanding;
    segs.pop_back();
  }
  if (--depth_ == 0) pp_finish_text(out);
}

}  // namespace skern1

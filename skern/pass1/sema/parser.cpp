// The parser's token access (the current token and one of look-ahead,
// copied out of the lexer), keywords, resynchronisation after a syntax
// error, GNU attributes and asm, and the loop over a module's external
// declarations.
#include "parser.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace skern1 {

namespace {

constexpr unsigned kTickEvery = 256;   // tokens between interrupt tests

enum KeywordWhere : int { kBoth = 1, kCppOnly = 2, kCppOrBool = 3, kCOnly = 4, kCppOrWchar = 5 };

struct KeywordEntry {
  const char* text;
  Kw kw;
  int where;
};
constexpr KeywordEntry kKeywords[] = {
#define SK_KEYWORD(text, name, where) {text, Kw::name, where},
#include "keywords.def"
#undef SK_KEYWORD
};

const std::unordered_map<std::string_view, const KeywordEntry*>& keyword_map() {
  static const auto* map = [] {
    auto* m = new std::unordered_map<std::string_view, const KeywordEntry*>();
    for (const KeywordEntry& e : kKeywords) m->emplace(e.text, &e);
    return m;
  }();
  return *map;
}

}  // namespace

Parser::Parser(Pass1Settings& settings, MessageLayer& messages, SymbolTable& symbols,
               SymbolRecordWriter& records, TypeTable& types, TypeText& text)
    : settings_(settings), messages_(messages), symbols_(symbols), records_(records),
      types_(types), text_(text), checks_(settings, messages, types), order_(messages, types) {
  params_.reserve(64);
  symbols_.member_lookup = [this](Scope* cls, std::string_view name, unsigned, Scope** found_in) {
    return class_member_lookup(cls, name, true, found_in);
  };
}

// The stack grows down on every target.
void Parser::check_stack() {
  auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
  if (here < stack_base_ && stack_base_ - here > kStackBudget)
    messages_.fatal(Msg::StackOverflow301);
}

Kw Parser::keyword(std::string_view name) const {
  if (name.empty() || !(name[0] == '_' || (name[0] >= 'a' && name[0] <= 'z'))) return Kw::None;
  const auto& map = keyword_map();
  auto it = map.find(name);
  if (it == map.end()) return Kw::None;
  switch (it->second->where) {
    case kCppOnly: return cpp_ ? it->second->kw : Kw::None;
    case kCppOrBool: return cpp_ || settings_.on(Flag::fbo) ? it->second->kw : Kw::None;
    case kCOnly: return cpp_ ? Kw::None : it->second->kw;
    case kCppOrWchar: return cpp_ || settings_.wchar_reserved ? it->second->kw : Kw::None;
    default: return it->second->kw;
  }
}

// Copies the lexer's next token (or the next one of the tokens being
// replayed: a member function body read inside its class).
void Parser::fill(ParseToken& t) {
  if (replay_) {
    if (replay_pos_ < replay_->size()) {
      t = (*replay_)[replay_pos_++];
    } else {
      t.kind = TokKind::End;
      t.kw = Kw::None;
      t.len = 0;
      t.text[0] = 0;
    }
    return;
  }
  Token& lt = lexer_->next_token();
  if (on_token) on_token(tick_data, lt);
  t.kind = lt.kind;
  t.op = lt.op;
  t.num_type = lt.num_type;
  t.white = lt.white;
  t.int_value = lt.int_value;
  t.float_value = lt.float_value;
  t.line = lt.line;
  t.column = lt.column;
  t.first_column = lt.first_column;
  t.file = lexer_->current_file();
  t.indent = lt.written_indent;
  long written = lt.in_expansion ? lt.line : lt.written_line;
  t.written_line = written;
  t.in_expansion = lt.in_expansion;
  t.line_start = !lt.in_expansion && (written != written_line_ || t.file != written_file_);
  written_line_ = written;
  written_file_ = t.file;
  t.string_length = 0;
  t.kw = Kw::None;
  std::size_t n = 0;
  if (lt.kind == TokKind::Identifier) {
    n = std::min(lt.text.size(), kMaxIdent);
    std::memcpy(t.text, lt.text.data(), n);
    t.text[n] = 0;
    t.len = static_cast<std::uint8_t>(n);
    t.kw = keyword(t.name());
    return;
  }
  if (lt.kind == TokKind::String || lt.kind == TokKind::WideString)
    t.string_length = static_cast<std::uint32_t>(lt.value.size());
  n = std::min(lt.text.size(), kMaxIdent);
  if (n) std::memcpy(t.text, lt.text.data(), n);  // the end token has no text at all
  t.text[n] = 0;
  t.len = static_cast<std::uint8_t>(n);
}

const ParseToken& Parser::peek_at(int k) {
  while (ahead_ < k) {
    ++ahead_;
    fill(ring_[(head_ + ahead_) % kRing]);
  }
  return ring_[(head_ + k) % kRing];
}

void Parser::advance() {
  head_ = (head_ + 1) % kRing;
  if (ahead_ > 0) --ahead_;
  else fill(ring_[head_]);
  sync_position();
  if ((++tokens_ % kTickEvery) == 0 && tick) tick(tick_data);
}

// The current token is where messages, records and new symbols are: with a
// token read ahead, the lexer's position goes back to it.
void Parser::sync_position() {
  symbols_.declare_here();
  const FileEntry* file = cur().file;
  symbols_.reading_library_header = (file && file->library_header) || messages_.library_flag;
  if (ahead_ == 0 && !replay_) return;  // the lexer's position is the token's own
  const ParseToken& t = cur();
  lexer_->locate(t.file, t.line, t.column);
}

bool Parser::accept(TokKind k) {
  if (!at(k)) return false;
  advance();
  return true;
}

bool Parser::expect(TokKind k, const char* spelling) {
  if (accept(k)) return true;
  syntax_error(spelling);
  return false;
}

void Parser::syntax_error(const char* expected) {
  ++counts.syntax_errors;
  messages_.issue(Msg::Expecting, {expected});
}

// From an opening bracket to past its partner.
void Parser::skip_balanced(bool read_enums) {
  int depth = 0;
  do {
    switch (cur().kind) {
      case TokKind::LParen: case TokKind::LBracket: case TokKind::LBrace: ++depth; break;
      case TokKind::RParen: case TokKind::RBracket: case TokKind::RBrace: --depth; break;
      case TokKind::End: return;
      default:
        if (read_enums && cur().kw == Kw::Enum) {
          DeclSpec inner;
          enum_specifier(inner);
          continue;
        }
        break;
    }
    advance();
  } while (depth > 0);
}

// After a syntax error: past the next ';' at this depth, or up to the '}'
// that closes the construct being read. A declaration also ends after a
// body that closes at its depth (and a ';' after it); a statement goes on.
void Parser::resync(bool declaration) {
  int depth = 0;
  while (!at(TokKind::End)) {
    switch (cur().kind) {
      case TokKind::Semicolon:
        if (depth == 0) {
          advance();
          return;
        }
        break;
      case TokKind::LParen: case TokKind::LBracket: case TokKind::LBrace: ++depth; break;
      case TokKind::RParen: case TokKind::RBracket:
        if (depth > 0) --depth;
        break;
      case TokKind::RBrace:
        if (depth == 0) return;
        if (--depth == 0 && declaration) {
          advance();
          accept(TokKind::Semicolon);
          return;
        }
        break;
      default: break;
    }
    advance();
  }
}

// __attribute__((...)) and __declspec(...): skipped, except the words that
// carry meaning for the analysis (noreturn).
// C++ also has `[[...]]` and `alignas(...)` wherever these may stand.
void Parser::skip_attributes(Declarator* d) {
  for (;;) {
    if (at_standard_attribute()) {
      attribute_list(d, TokKind::LBracket, TokKind::RBracket);
    } else if (cpp_ && at_kw(Kw::Alignas)) {
      advance();
      if (at(TokKind::LParen)) skip_balanced();
    } else if (at_kw(Kw::Attribute)) {
      advance();
      if (!at(TokKind::LParen)) return;
      attribute_list(d, TokKind::LParen, TokKind::RParen);
    } else {
      return;
    }
  }
}

bool Parser::at_standard_attribute() {
  return cpp_ && at(TokKind::LBracket) && peek().is(TokKind::LBracket);
}

// The attribute words stand at depth 2 in both forms: ((noreturn)) and
// [[noreturn]].
void Parser::attribute_list(Declarator* d, TokKind open, TokKind close) {
  int depth = 0;
  do {
    if (at(open)) ++depth;
    else if (at(close)) --depth;
    else if (at(TokKind::End)) return;
    else if (d && depth == 2 && at(TokKind::Identifier) &&
             (cur().name() == "noreturn" || cur().name() == "__noreturn__"))
      d->noreturn = true;
    advance();
  } while (depth > 0);
}

// asm("..." : ...) after a declarator, or a file-level asm statement.
void Parser::skip_asm() {
  advance();
  while (at_kw(Kw::Volatile) || at_kw(Kw::Inline) || at_kw(Kw::Goto)) advance();
  if (at(TokKind::LParen)) skip_balanced();
}

void Parser::static_assert_declaration() {
  advance();
  if (!expect(TokKind::LParen, "'('")) {
    resync_declaration();
    return;
  }
  constant_expression();
  if (accept(TokKind::Comma))
    while (at(TokKind::String) || at(TokKind::WideString)) advance();
  if (!expect(TokKind::RParen, "')'") || !expect(TokKind::Semicolon, "';'")) resync_declaration();
}

void Parser::parse_module(Lexer& lexer, bool cpp) {
  lexer_ = &lexer;
  cpp_ = cpp;
  checks_.set_language(cpp);
  head_ = 0;
  ahead_ = 0;
  written_line_ = 0;
  written_file_ = nullptr;
  function_ = nullptr;
  struct_depth_ = 0;
  stack_base_ = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
  anonymous_tags_ = 0;
  external_identifiers_ = 0;
  class_stack_.clear();
  access_stack_.clear();
  member_class_ = nullptr;
  linkage_c_ = false;
  name_prefix_.clear();
  pending_bodies_.clear();
  replay_ = nullptr;
  types_.start(symbols_);
  fill(ring_[head_]);
  sync_position();
  if (cpp_) predeclare_allocation();
  while (!at(TokKind::End)) external_declaration();
  close_namespaces();
  lexer_ = nullptr;
}

void Parser::external_declaration() {
  if (accept(TokKind::Semicolon)) return;
  if (at_kw(Kw::Asm)) {
    skip_asm();
    accept(TokKind::Semicolon);
    return;
  }
  if (at_kw(Kw::StaticAssert)) {
    static_assert_declaration();
    return;
  }
  if (at_standard_attribute()) {
    skip_attributes();
    if (!at(TokKind::Semicolon)) external_declaration();
    return;
  }
  if (cpp_) {
    switch (cur().kind == TokKind::Identifier ? cur().kw : Kw::None) {
      case Kw::Namespace: namespace_definition(); return;
      case Kw::Inline:  // inline namespace N { ... }
        if (peek().kind == TokKind::Identifier && peek().kw == Kw::Namespace) {
          advance();
          namespace_definition();
          return;
        }
        break;
      case Kw::Using: using_declaration(); return;
      case Kw::Template: template_declaration(); return;
      case Kw::Extern:
        if (peek().is(TokKind::String)) {
          linkage_specification();
          return;
        }
        break;
      default: break;
    }
  }
  if (at(TokKind::RBrace)) {  // a stray '}' at file level
    syntax_error("a declaration");
    advance();
    return;
  }
  declaration(DeclContext::File);
}

}  // namespace skern1

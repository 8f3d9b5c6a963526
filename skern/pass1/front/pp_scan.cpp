// The preprocessor's tokenizer over held texts.
#include "pp_scan.h"

#include <algorithm>
#include <cstring>

namespace skern1 {

namespace {

// The punctuators of C and C++, longest first within each leading character.
constexpr std::string_view kPunct3[] = {"<<=", ">>=", "...", "->*"};
// Tried only after kPunct3 has failed, so "<<=" is not cut into "<<" and "=". The order inside
// this list does not matter, since every entry has two characters.
constexpr std::string_view kPunct2[] = {
    "->", "++", "--", "<<", ">>", "<=", ">=", "==", "!=", "&&", "||", "*=", "/=", "%=",
    "+=", "-=", "&=", "^=", "|=", "##", "::", ".*"};

bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }

}  // namespace

// p is the whole state of a scan: call again with the same p until kind is End. A token takes at
// least one character, so such a loop ends. The text is a view into the caller's buffer and lives
// no longer than that.
PpTok pp_scan(const char*& p, const char* end) {
  PpTok t;
  // White space and comments.
  for (;;) {
    while (p < end && (pp_space(static_cast<unsigned char>(*p)) || *p == kJoinMark)) {
      // A join mark parts two tokens but is not white space: in "1", mark, "." the second token
      // has space_before false.
      t.space_before = t.space_before || *p != kJoinMark;
      ++p;
    }
    if (p + 1 < end && p[0] == '/' && p[1] == '*') {
      const char* q = p + 2;
      while (q + 1 < end && !(q[0] == '*' && q[1] == '/')) ++q;
      p = (q + 1 < end) ? q + 2 : end;
      t.space_before = true;
      continue;
    }
    if (p + 1 < end && p[0] == '/' && p[1] == '/') {
      while (p < end && *p != '\n') ++p;
      t.space_before = true;
      continue;
    }
    break;
  }
  if (p >= end) {
    t.text = std::string_view(end, 0);
    return t;
  }
  const char* s = p;
  unsigned char c = static_cast<unsigned char>(*p);
  if (c == static_cast<unsigned char>(kPaintMark) && p + 1 < end &&
      pp_ident_start(static_cast<unsigned char>(p[1]))) {
    // The text keeps the paint mark in front, so copying the token into another expansion carries
    // the paint along. A mark with no identifier after it ends up as Other.
    p += 2;
    while (p < end && pp_ident_char(static_cast<unsigned char>(*p))) ++p;
    t.kind = PpTokKind::Ident;
    t.painted = true;
    t.text = std::string_view(s, static_cast<std::size_t>(p - s));
    return t;
  }
  // This must come before the identifier test, which would take the L of L"x" as a name. s still
  // points at the prefix, so the text includes it.
  if ((c == 'L' || c == 'u' || c == 'U') && p + 1 < end && (p[1] == '"' || p[1] == '\'')) {
    ++p;  // wide or unicode literal: the prefix belongs to the literal
    c = static_cast<unsigned char>(*p);
  } else if (c == 'u' && p + 2 < end && p[1] == '8' && p[2] == '"') {
    p += 2;  // u8 string
    c = '"';
  } else if (pp_ident_start(c)) {
    while (p < end && pp_ident_char(static_cast<unsigned char>(*p))) ++p;
    t.kind = PpTokKind::Ident;
    t.text = std::string_view(s, static_cast<std::size_t>(p - s));
    return t;
  }
  if (c == '"' || c == '\'') {
    ++p;
    // A newline ends an unclosed literal and is left for the next call. A backslash takes the next
    // character with it, so an escaped quote does not close the literal.
    while (p < end && *p != static_cast<char>(c) && *p != '\n') {
      if (*p == '\\' && p + 1 < end) ++p;
      ++p;
    }
    if (p < end && *p == static_cast<char>(c)) ++p;
    t.kind = c == '"' ? PpTokKind::String : PpTokKind::Char;
    t.text = std::string_view(s, static_cast<std::size_t>(p - s));
    return t;
  }
  if (is_digit(c) || (c == '.' && p + 1 < end && is_digit(static_cast<unsigned char>(p[1])))) {
    ++p;
    while (p < end) {
      unsigned char d = static_cast<unsigned char>(*p);
      // A sign belongs to the number after an exponent letter: "1e+5" is one token, "1+5" is
      // three. p[-1] is valid because the first character is already taken.
      if ((d == '+' || d == '-') && (p[-1] == 'e' || p[-1] == 'E' || p[-1] == 'p' || p[-1] == 'P')) {
        ++p;
      } else if (pp_ident_char(d) || d == '.') {
        ++p;
      } else {
        break;
      }
    }
    t.kind = PpTokKind::Number;
    t.text = std::string_view(s, static_cast<std::size_t>(p - s));
    return t;
  }
  std::size_t left = static_cast<std::size_t>(end - p);
  for (std::string_view op : kPunct3)
    if (left >= 3 && std::memcmp(p, op.data(), 3) == 0) {
      p += 3;
      t.kind = PpTokKind::Punct;
      t.text = std::string_view(s, 3);
      return t;
    }
  for (std::string_view op : kPunct2)
    if (left >= 2 && std::memcmp(p, op.data(), 2) == 0) {
      p += 2;
      t.kind = PpTokKind::Punct;
      t.text = std::string_view(s, 2);
      return t;
    }
  ++p;
  // strchr also finds the terminating zero of its string, so c is tested too and a zero byte
  // becomes Other.
  t.kind = std::strchr("()[]{},;:?~!%^&*-+=|<>/.#", c) && c ? PpTokKind::Punct : PpTokKind::Other;
  t.text = std::string_view(s, 1);
  return t;
}

// Errs towards true: '+' before '-' counts as joining though no such operator exists, which costs
// only a needless mark.
bool pp_would_paste(char last, char first) {
  auto ident = [](char c) { return pp_ident_char(static_cast<unsigned char>(c)) || c == '.'; };
  if (ident(last) && ident(first)) return true;
  if (last == '\0' || first == '\0') return false;
  static constexpr std::string_view kJoiners = "+-*/%<>=!&|^.#:";
  if (kJoiners.find(last) != std::string_view::npos && kJoiners.find(first) != std::string_view::npos)
    return true;
  // A quote after an identifier could make a wide literal (L"x").
  return ident(last) && (first == '"' || first == '\'');
}

void pp_append_separated(std::string& out, std::string_view piece) {
  if (piece.empty()) return;
  // Looks behind a paint mark at the character that would really touch the end of out; the mark
  // itself never counts as joining.
  char first = piece.front() == kPaintMark && piece.size() > 1 ? piece[1] : piece.front();
  if (!out.empty() && pp_would_paste(out.back(), first)) out.push_back(kJoinMark);
  out.append(piece);
}

void pp_append_token(std::string& out, std::string_view token, bool space) {
  // After this blank, pp_append_separated sees ' ' at the end of out and adds no join mark, so a
  // token gets one separator at most.
  if (!out.empty() && space) out.push_back(' ');
  pp_append_separated(out, token);
}

void pp_finish_text(std::string& text) {
  // Without the marks pp_scan no longer reports identifiers as painted, so this belongs after the
  // last rescan of the text.
  pp_strip_paint(text);
  std::replace(text.begin(), text.end(), kJoinMark, ' ');
}

void pp_strip_paint(std::string& text) {
  if (text.find(kPaintMark) == std::string::npos) return;
  text.erase(std::remove(text.begin(), text.end(), kPaintMark), text.end());
}

}  // namespace skern1

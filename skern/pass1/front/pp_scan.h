// The preprocessor's own tokenizer over texts it holds itself: macro bodies,
// collected arguments, expansion texts and #if lines. It cuts one token at
// a time out of a character range, without copying and without allocation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace skern1 {

enum class PpTokKind : std::uint8_t { End, Ident, Number, Char, String, Punct, Other };

struct PpTok {
  PpTokKind kind = PpTokKind::End;
  std::string_view text;
  bool space_before = false;  // white space (or a comment) came before it
  bool painted = false;       // an identifier that must not be expanded again
};

// Marks an identifier in an expansion text that was met while its macro
// was hidden: it stays unexpanded wherever the text goes. The mark is taken
// out of the final text.
constexpr char kPaintMark = '\x02';

// Keeps two tokens of an expansion text apart where written side by side
// they would run together ("1" from one macro, "." from another), without
// being white space: a stringized argument does not show it ("1.9.4").
// The final text has a blank in its place.
constexpr char kJoinMark = '\x03';

// Removes the paint marks from `text`.
void pp_strip_paint(std::string& text);

// The final text of an expansion: paint marks out, join marks blanks.
void pp_finish_text(std::string& text);

inline bool pp_ident_start(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$' || c >= 0x80;
}
inline bool pp_ident_char(unsigned char c) { return pp_ident_start(c) || (c >= '0' && c <= '9'); }
inline bool pp_space(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// The next token of [p, end); p moves past it. Comments count as white
// space. An unterminated literal runs to the end of the range.
PpTok pp_scan(const char*& p, const char* end);

// True when two texts written side by side would run together into one
// token (or start a comment) where they were meant as two: the expansion
// puts a blank between them.
bool pp_would_paste(char last, char first);

// Appends `piece` to `out`, with a join mark first when the two would run
// together.
void pp_append_separated(std::string& out, std::string_view piece);

// Appends a token to a text of tokens: a blank first where white space
// came before it, else a join mark where the two would run together.
void pp_append_token(std::string& out, std::string_view token, bool space);

}  // namespace skern1

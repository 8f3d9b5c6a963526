// The #if evaluator: precedence climbing over the preprocessor's tokens.
#include "pp_expr.h"

#include <cctype>
#include <string>

#include "pp_scan.h"

namespace skern1 {

// Derives the width of each integer type from the size options: size times bits per byte, so an
// int of 4 bytes of 8 bits is 32 bits wide. A size that is zero or negative falls back to the
// default given with it.
PpIntWidths pp_int_widths(const Pass1Settings& s, bool cpp) {
  PpIntWidths w;
  int byte = s.size(Size::b) > 0 ? s.size(Size::b) : 8;
  auto bits = [&](Size z, int fallback) {
    int n = s.size(z) * byte;
    if (n <= 0) n = fallback;
    // Values are held in 64 bits, so no type may be wider than that.
    return n > 64 ? 64 : n;
  };
  w.int_bits = bits(Size::i, 32);
  w.long_bits = bits(Size::l, 32);
  w.llong_bits = bits(Size::ll, 64);
  // Keeps the ranks in order, int <= long <= long long. long is raised first because long long is
  // then compared with the raised value: an int of 64 bits with a long of 32 makes both later
  // types at least 64.
  if (w.long_bits < w.int_bits) w.long_bits = w.int_bits;
  if (w.llong_bits < w.long_bits) w.llong_bits = w.long_bits;
  // +ppintmax: every integer of a #if line has the widest type (intmax_t
  // or uintmax_t), so (1<<31) is positive where long long has 64 bits.
  if (s.pp_intmax) w.int_bits = w.long_bits = w.llong_bits;
  w.char_unsigned = s.on(Flag::fcu);
  w.cpp = cpp;
  return w;
}

namespace {

// Recursive descent with one token of look-ahead in tok_. Every level parses and computes at once,
// and the live argument tells whether the result can matter. A dead operand is still parsed, and
// syntax errors in it are reported, but a division by zero there is silent. Once failed_ is set,
// the levels return empty values until run() ends.
class Evaluator {
 public:
  Evaluator(std::string_view text, const PpIntWidths& w, MessageLayer& m)
      : p_(text.data()), end_(text.data() + text.size()), w_(w), m_(m) {
    advance();
  }

  // Evaluates the whole line. A token left over, as in "1 2", is an error as well. After a failure
  // the value is a default one and ok is false; a division by zero alone leaves ok true.
  PpEvalResult run() {
    PpValue v = comma(true);
    if (!failed_ && tok_.kind != PpTokKind::End) fail(Msg::Expecting, "end of line");
    PpEvalResult r;
    r.ok = !failed_;
    r.value = failed_ ? PpValue{} : v;
    return r;
  }

 private:
  void advance() { tok_ = pp_scan(p_, end_); }
  bool is(std::string_view punct) const {
    return tok_.kind == PpTokKind::Punct && tok_.text == punct;
  }

  // The first problem is reported; the rest of the expression is not.
  void fail(OrdinaryMsg n, std::string_view arg = {}) {
    // failed_ is never reset, so one evaluator reports at most one syntax problem.
    if (failed_) return;
    failed_ = true;
    switch (static_cast<Msg>(n.number)) {
      case Msg::Expecting:
        m_.issue(n, {std::string(arg)});
        break;
      case Msg::ExpectedExpressionFound26:
        m_.issue(n, {tok_.kind == PpTokKind::End ? std::string_view("end of line") : tok_.text});
        break;
      case Msg::AnsiLimitExceeded:
        m_.issue(n, {std::to_string(kPpExprDepthLimit), "", "nesting levels of #if expressions"});
        break;
      default:
        m_.issue(n);
        break;
    }
  }

  int width(const PpValue& v) const {
    return v.rank == 0 ? w_.int_bits : v.rank == 1 ? w_.long_bits : w_.llong_bits;
  }
  // Cuts the bits to the width of the value's type and extends them back.
  PpValue norm(PpValue v) const {
    // All values are kept in this form, which lets the comparisons work on the full 64 bits. In a
    // 32-bit type 0xFFFFFFFF becomes all ones (-1) when signed and stays 4294967295 when unsigned.
    // The test for n < 64 is needed because a shift by 64 is undefined.
    int n = width(v);
    if (n < 64) {
      std::uint64_t mask = (std::uint64_t(1) << n) - 1;
      v.bits &= mask;
      if (!v.is_unsigned && (v.bits >> (n - 1)) & 1) v.bits |= ~mask;
    }
    return v;
  }
  PpValue make(std::uint64_t bits, int rank = 0, bool u = false) const {
    PpValue v;
    v.bits = bits;
    v.rank = static_cast<std::uint8_t>(rank);
    v.is_unsigned = u;
    return norm(v);
  }
  PpValue boolean(bool b) const { return make(b ? 1 : 0); }

  // The usual arithmetic conversions: the common type of two operands.
  void common(PpValue& a, PpValue& b) const {
    // t is worked out completely before a and b are changed, since u and s below refer to them.
    // With a 32-bit unsigned int and a signed long, a 64-bit long gives signed long, while a
    // 32-bit long cannot hold every unsigned value and gives unsigned long.
    PpValue t;
    if (a.is_unsigned == b.is_unsigned) {
      t.rank = a.rank > b.rank ? a.rank : b.rank;
      t.is_unsigned = a.is_unsigned;
    } else {
      const PpValue& u = a.is_unsigned ? a : b;
      const PpValue& s = a.is_unsigned ? b : a;
      if (u.rank >= s.rank) {
        t.rank = u.rank;
        t.is_unsigned = true;
      } else if (width(s) > width(u)) {
        t.rank = s.rank;
        t.is_unsigned = false;
      } else {
        t.rank = s.rank;
        t.is_unsigned = true;
      }
    }
    a.rank = b.rank = t.rank;
    a.is_unsigned = b.is_unsigned = t.is_unsigned;
    // The bits must be fitted to the new type: -1 meeting a 32-bit unsigned int becomes
    // 4294967295, so "-1 < 0u" is false.
    a = norm(a);
    b = norm(b);
  }

  // Bounds the recursion. Conditionals, parentheses and prefix operators each take a level, so
  // "(1)" reaches depth 3: the outer conditional, the parenthesis and the conditional inside it.
  // When this returns false the caller skips leave(); the count no longer matters because failed_
  // is set.
  bool enter() {
    if (++depth_ > kPpExprDepthLimit) {
      fail(Msg::AnsiLimitExceeded);
      return false;
    }
    return true;
  }
  void leave() { --depth_; }

  // Each operand is evaluated with the same live state, and the value and type of the last one are
  // the result.
  PpValue comma(bool live) {
    PpValue v = conditional(live);
    while (!failed_ && is(",")) {
      advance();
      v = conditional(live);
    }
    return v;
  }

  // Both arms are parsed, but only the chosen one is live, so "1 ? 2 : 1/0" gives 2 without a
  // message. The third operand calls conditional() again, which makes the operator group from the
  // right.
  PpValue conditional(bool live) {
    if (!enter()) return PpValue{};
    PpValue c = binary(1, live);
    if (!failed_ && is("?")) {
      advance();
      PpValue a = comma(live && c.nonzero());
      if (!failed_ && !is(":")) fail(Msg::Expecting, "':'");
      if (failed_) {
        leave();
        return PpValue{};
      }
      advance();
      PpValue b = conditional(live && !c.nonzero());
      // The result type depends on both arms, so they are converted before one is picked: "1 ? -1
      // : 0u" is a large unsigned value, not -1.
      common(a, b);
      c = c.nonzero() ? a : b;
    }
    leave();
    return c;
  }

  // Binding strength of the binary operator at the current token, 0 if none.
  int precedence() const {
    if (tok_.kind != PpTokKind::Punct) return 0;
    std::string_view t = tok_.text;
    if (t == "||") return 1;
    if (t == "&&") return 2;
    if (t == "|") return 3;
    if (t == "^") return 4;
    if (t == "&") return 5;
    if (t == "==" || t == "!=") return 6;
    if (t == "<" || t == ">" || t == "<=" || t == ">=") return 7;
    if (t == "<<" || t == ">>") return 8;
    if (t == "+" || t == "-") return 9;
    if (t == "*" || t == "/" || t == "%") return 10;
    return 0;
  }

  // Takes operators that bind at least as strongly as min_prec. The right operand is parsed with
  // prec + 1, which makes equal operators group from the left: in "8-4-2" the inner call returns 4
  // at the second minus, because 9 < 10, so the loop computes 8-4 and then 4-2 = 2.
  PpValue binary(int min_prec, bool live) {
    PpValue a = unary(live);
    for (;;) {
      if (failed_) return PpValue{};
      int prec = precedence();
      if (prec == 0 || prec < min_prec) return a;
      // The operator is taken before advance() replaces tok_.
      std::string_view op = tok_.text;
      advance();
      if (op == "&&") {
        // When the left side decides the result, the right side is parsed as dead, so "0 && 1/0"
        // gives 0 quietly.
        PpValue b = binary(prec + 1, live && a.nonzero());
        a = boolean(a.nonzero() && b.nonzero());
      } else if (op == "||") {
        PpValue b = binary(prec + 1, live && !a.nonzero());
        a = boolean(a.nonzero() || b.nonzero());
      } else {
        PpValue b = binary(prec + 1, live);
        if (failed_) return PpValue{};
        a = apply(op, a, b, live);
      }
    }
  }

  PpValue apply(std::string_view op, PpValue a, PpValue b, bool live) {
    if (op == "<<" || op == ">>") {
      // The result has the type of the left operand; counts out of range
      // give 0 (or the sign for a right shift of a negative value).
      std::int64_t count = b.is_unsigned && b.bits > 1000 ? 1000 : b.as_signed();
      int n = width(a);
      bool left = op == "<<";
      if (count < 0) {
        left = !left;
        count = -count;
      }
      if (count >= n) return make(!left && !a.is_unsigned && a.as_signed() < 0 ? ~0ull : 0, a.rank, a.is_unsigned);
      if (left) return make(a.bits << count, a.rank, a.is_unsigned);
      if (a.is_unsigned) return make(a.bits >> count, a.rank, true);
      std::int64_t s = a.as_signed();
      // Shifts a negative value with sign fill while only ever shifting a non-negative number: for
      // -5 >> 1, ~(-5) is 4, 4 >> 1 is 2 and ~2 is -3.
      return make(static_cast<std::uint64_t>(s < 0 ? ~(~s >> count) : s >> count), a.rank, false);
    }
    // Shifts have returned by now, as they must not convert their operands to a common type. From
    // here on a and b share one type, and testing a is enough.
    common(a, b);
    if (op == "==") return boolean(a.bits == b.bits);
    if (op == "!=") return boolean(a.bits != b.bits);
    if (op == "<" || op == ">" || op == "<=" || op == ">=") {
      bool lt, gt;
      if (a.is_unsigned) {
        lt = a.bits < b.bits;
        gt = a.bits > b.bits;
      } else {
        lt = a.as_signed() < b.as_signed();
        gt = a.as_signed() > b.as_signed();
      }
      if (op == "<") return boolean(lt);
      if (op == ">") return boolean(gt);
      if (op == "<=") return boolean(!gt);
      return boolean(!lt);
    }
    // Arithmetic is done on unsigned bits, where wrapping is defined, and make() cuts the result
    // to its type: 2147483647 + 1 in a 32-bit int gives -2147483648.
    std::uint64_t r = 0;
    if (op == "+") r = a.bits + b.bits;
    else if (op == "-") r = a.bits - b.bits;
    else if (op == "*") r = a.bits * b.bits;
    else if (op == "&") r = a.bits & b.bits;
    else if (op == "^") r = a.bits ^ b.bits;
    else if (op == "|") r = a.bits | b.bits;
    else {  // '/' or '%'
      // Division by zero yields 0 and evaluation goes on; it does not set failed_.
      if (b.bits == 0) {
        if (live) m_.issue(Msg::DivisionByZero);
        return make(0, a.rank, a.is_unsigned);
      }
      bool div = op == "/";
      if (a.is_unsigned) {
        r = div ? a.bits / b.bits : a.bits % b.bits;
      } else {
        std::int64_t x = a.as_signed(), y = b.as_signed();
        if (y == -1) r = div ? 0 - a.bits : 0;  // no overflow trap for the smallest value
        else r = static_cast<std::uint64_t>(div ? x / y : x % y);
      }
    }
    return make(r, a.rank, a.is_unsigned);
  }

  // Each prefix operator takes a nesting level, so a long run such as "!!!!1" is bounded too.
  // Minus and ~ keep the operand's type, so -1u is 4294967295 with a 32-bit int, whereas ! gives
  // an int.
  PpValue unary(bool live) {
    if (tok_.kind == PpTokKind::Punct &&
        (tok_.text == "-" || tok_.text == "+" || tok_.text == "~" || tok_.text == "!")) {
      char op = tok_.text[0];
      advance();
      if (!enter()) return PpValue{};
      PpValue v = unary(live);
      leave();
      if (failed_) return PpValue{};
      switch (op) {
        case '-': return make(0 - v.bits, v.rank, v.is_unsigned);
        case '~': return make(~v.bits, v.rank, v.is_unsigned);
        case '!': return boolean(!v.nonzero());
        default: return v;
      }
    }
    return primary(live);
  }

  // Numbers and characters are converted before advance(), because the conversion reads the text
  // of the current token.
  PpValue primary(bool live) {
    switch (tok_.kind) {
      case PpTokKind::Number: {
        PpValue v = number(tok_.text);
        advance();
        return v;
      }
      case PpTokKind::Char: {
        PpValue v = character(tok_.text);
        advance();
        return v;
      }
      case PpTokKind::Ident: {
        bool one = w_.cpp && tok_.text == "true";
        advance();
        return boolean(one);  // not a macro: 0
      }
      default: break;
    }
    if (is("(")) {
      advance();
      if (!enter()) return PpValue{};
      // Starts again at the lowest level, so a comma or a conditional may stand inside
      // parentheses.
      PpValue v = comma(live);
      leave();
      if (!failed_ && !is(")")) fail(Msg::Expecting, "')'");
      if (failed_) return PpValue{};
      advance();
      return v;
    }
    // The parser's message for a missing operand: an empty expression, or
    // a macro that expands to nothing ("#define E" then "#if E == 1").
    fail(Msg::ExpectedExpressionFound26);
    return PpValue{};
  }

  // An integer constant: the value and the first type of its list that
  // holds it.
  PpValue number(std::string_view t) {
    std::size_t i = 0;
    int base = 10;
    if (t.size() > 1 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
      base = 16;
      i = 2;
    } else if (t.size() > 1 && t[0] == '0' && (t[1] == 'b' || t[1] == 'B')) {
      base = 2;
      i = 2;
    } else if (t[0] == '0') {
      base = 8;
    }
    std::uint64_t v = 0;
    // Only the prefixes 0x and 0b still need a digit after them; this is how a bare "0x" is
    // rejected below.
    bool overflow = false, digits = base != 16 && base != 2;
    for (; i < t.size(); ++i) {
      char c = t[i];
      int d;
      if (c >= '0' && c <= '9') d = c - '0';
      else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
      else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
      else break;
      if (d >= base) {
        // An 8 or 9 in an octal constant is an error at once. Any other character too large for
        // the base ends the digits and goes to the suffix loop, which refuses it: the f of "1f" or
        // the 2 of "0b12".
        if (base == 10 || base == 16 || base == 2 || (c != '8' && c != '9')) break;
        fail(Msg::IllegalConstant25);
        return PpValue{};
      }
      digits = true;
      // Tests before multiplying, since the product would wrap unnoticed. Sixteen hexadecimal F
      // digits just pass; a seventeenth sets overflow.
      if (v > (~std::uint64_t(0) - static_cast<unsigned>(d)) / static_cast<unsigned>(base)) overflow = true;
      v = v * static_cast<unsigned>(base) + static_cast<unsigned>(d);
    }
    bool u = false;
    int l = 0;
    for (; i < t.size(); ++i) {
      char c = t[i];
      // One u and up to two l are accepted in either case. i64 counts as ll and must end the
      // constant, so "10ui64" is valid and "10i64u" is not.
      if ((c == 'u' || c == 'U') && !u) u = true;
      else if ((c == 'l' || c == 'L') && l < 2) ++l;
      else if (c == 'i' && t.substr(i) == "i64") { l = 2; break; }
      else {
        fail(Msg::IllegalConstant25);  // a floating constant or a bad suffix
        return PpValue{};
      }
    }
    if (!digits || overflow) {
      fail(Msg::IllegalConstant25);
      return PpValue{};
    }
    // A signed type has one bit less for the value. The room >= 64 test comes first because a
    // shift by 64 is undefined.
    auto fits = [&](int rank, bool uns) {
      int n = rank == 0 ? w_.int_bits : rank == 1 ? w_.long_bits : w_.llong_bits;
      int room = uns ? n : n - 1;
      return room >= 64 || v < (std::uint64_t(1) << room);
    };
    // Starts at the rank the suffix asks for. With 32-bit int and long and a 64-bit long long,
    // decimal 2147483648 becomes a signed long long, while 0x80000000 becomes an unsigned int,
    // since only u or a non-decimal base admits unsigned types.
    for (int rank = l; rank <= 2; ++rank) {
      if (!u && fits(rank, false)) return make(v, rank, false);
      if ((u || base != 10) && fits(rank, true)) return make(v, rank, true);
    }
    // Reached when no type in the list holds the value, such as decimal 18446744073709551615,
    // which then becomes an unsigned long long.
    return make(v, 2, true);
  }

  // A character constant: an int, its characters combined high to low.
  PpValue character(std::string_view t) {
    // A first character other than a quote is taken as a one-character prefix, so the contents
    // begin at index 2 instead of 1.
    bool wide = t[0] != '\'';
    std::size_t i = wide ? 2 : 1;
    std::uint64_t v = 0;
    int count = 0;
    while (i < t.size() && t[i] != '\'') {
      // The cast keeps a byte of 0x80 or more from being sign-extended into the higher bits.
      unsigned c = static_cast<unsigned char>(t[i++]);
      if (c == '\\' && i < t.size()) {
        char e = t[i++];
        switch (e) {
          case 'n': c = 10; break;
          case 't': c = 9; break;
          case 'r': c = 13; break;
          case 'a': c = 7; break;
          case 'b': c = 8; break;
          case 'f': c = 12; break;
          case 'v': c = 11; break;
          case 'x': {
            c = 0;
            while (i < t.size() && std::isxdigit(static_cast<unsigned char>(t[i]))) {
              char h = t[i++];
              c = c * 16 + static_cast<unsigned>(h <= '9' ? h - '0' : (h | 0x20) - 'a' + 10);
            }
            break;
          }
          default:
            if (e >= '0' && e <= '7') {
              c = static_cast<unsigned>(e - '0');
              // Two more digits at most, three in all, so '\101' is 65 and a fourth digit would be
              // a new character.
              for (int k = 0; k < 2 && i < t.size() && t[i] >= '0' && t[i] <= '7'; ++k)
                c = c * 8 + static_cast<unsigned>(t[i++] - '0');
            } else {
              // Any other escaped character stands for itself, which covers the quotes and the
              // backslash.
              c = static_cast<unsigned char>(e);
            }
        }
      }
      if (!wide) c &= 0xFF;
      // Earlier characters move up by one unit, so 'ab' is 0x6162, or 24930.
      v = (v << (wide ? 16 : 8)) | c;
      ++count;
    }
    // Rejects a constant without its closing quote and the empty ''.
    if (i >= t.size() || count == 0) {
      fail(Msg::IllegalConstant25);
      return PpValue{};
    }
    // A single narrow character takes the sign of plain char: '\xFF' is -1, or 255 when the fcu
    // flag is on. Constants of several characters are not extended.
    if (count == 1 && !wide && !w_.char_unsigned && (v & 0x80)) v |= ~std::uint64_t(0xFF);
    return make(v);
  }

  const char* p_;
  const char* end_;
  const PpIntWidths& w_;
  MessageLayer& m_;
  PpTok tok_;
  bool failed_ = false;
  int depth_ = 0;
};

}  // namespace

// The evaluator points into text and refers to widths, so one is made for each expression and ends
// with the call.
PpEvalResult evaluate_pp_expression(std::string_view text, const PpIntWidths& widths,
                                    MessageLayer& messages) {
  return Evaluator(text, widths, messages).run();
}

}  // namespace skern1

// Symbol names of the listing: the collating order, the sort order of two
// symbols, the display text of every name style and the heading date.
#include <array>
#include <cstring>

#include "pass2.h"
#include "platform/time.h"

namespace skern2 {
namespace {

// The collating order: each byte has a class (letters and their accented
// forms share one) and a rank (its place in the whole sequence).
struct Collation {
  std::array<std::uint16_t, 256> cls{};
  std::array<std::uint16_t, 256> rank{};
  Collation() {
    std::array<bool, 256> placed{};
    std::uint16_t next_class = 0, next_rank = 0;
    // One call makes one class: its bytes share a class number and take rising ranks as listed, so
    // 'A' ranks just before 'a'. The order of the calls below is the sort order.
    auto add = [&](std::initializer_list<unsigned> bytes) {
      for (unsigned b : bytes) {
        cls[b] = next_class;
        rank[b] = next_rank++;
        placed[b] = true;
      }
      ++next_class;
    };
    // Zero comes first and alone in its class because at() returns 0 past the end of a text; this
    // puts "AB" before "ABC".
    add({0});
    for (unsigned b = 4; b <= 31; ++b) add({b});
    add({3});
    add({'#'});
    add({'.'});
    add({'{'});
    add({'_'});
    add({'A', 'a', 0x8E, 0x83, 0x84, 0x85, 0x86, 0x8F});
    add({0x92, 0x91});
    add({'B', 'b'});
    add({'C', 'c', 0x80, 0x87});
    add({'D', 'd'});
    add({'E', 'e', 0x90, 0x82, 0x88, 0x89, 0x8A});
    add({'F', 'f'});
    add({'G', 'g'});
    add({'H', 'h'});
    add({'I', 'i', 0x8B, 0x8C, 0x8D});
    add({'J', 'j'});
    add({'K', 'k'});
    add({'L', 'l'});
    add({'M', 'm'});
    add({'N', 'n'});
    add({'O', 'o', 0x99, 0x93, 0x94, 0x95});
    add({'P', 'p'});
    add({'Q', 'q'});
    add({'R', 'r'});
    add({'S', 's'});
    add({'T', 't'});
    add({'U', 'u', 0x9A, 0x81, 0x96, 0x97});
    add({'V', 'v'});
    add({'W', 'w'});
    add({'X', 'x'});
    add({'Y', 'y', 0x98});
    add({'Z', 'z'});
    for (unsigned d = '0'; d <= '9'; ++d) add({d});
    // The blank, '~' and other bytes not placed above follow the digits in byte order; without
    // this they would keep class 0 and compare as the end of a text.
    for (unsigned b = 0; b < 256; ++b)
      if (!placed[b]) add({b});
  }
};

const Collation& collation() {
  static const Collation c;
  return c;
}

unsigned char at(std::string_view s, std::size_t i) {
  return i < s.size() ? static_cast<unsigned char>(s[i]) : 0;
}

// Parts of a symbol text.
struct Parts {
  std::string_view name;       // before 0x02 / 0x03
  std::string_view qualifier;  // after 0x02, before 0x03
  std::string_view container;  // the qualifier's last word
  std::string_view type;       // after the first 0x03
  bool has_type = false;
  bool has_qualifier = false;
};

// Cuts at the first field separator before looking for the qualifier, so a 0x02 inside the type
// text is not taken for one. The parts are views into t, which must outlive them.
Parts split(std::string_view t) {
  Parts p;
  std::size_t sep = t.find(kFieldSep);
  std::string_view head = t.substr(0, sep);
  if (sep != std::string_view::npos) {
    p.type = t.substr(sep + 1);
    p.has_type = !p.type.empty();  // "name#" carries no type text either
  }
  std::size_t q = head.find(kQualSep);
  p.name = head.substr(0, q);
  if (q != std::string_view::npos) {
    p.qualifier = head.substr(q + 1);
    p.has_qualifier = true;
    // "member of Foo" gives the container "Foo"; a qualifier without a blank is the container
    // itself.
    std::size_t blank = p.qualifier.rfind(' ');
    p.container = blank == std::string_view::npos ? p.qualifier : p.qualifier.substr(blank + 1);
  }
  return p;
}

// Leaves a leading '~' out of the first comparison, so "~Foo" lands beside "Foo"; on a tie the
// name without it goes first.
int compare_names(std::string_view a, std::string_view b) {
  bool ta = !a.empty() && a[0] == '~', tb = !b.empty() && b[0] == '~';
  if (int r = collate(ta ? a.substr(1) : a, tb ? b.substr(1) : b)) return r;
  return static_cast<int>(ta) - static_cast<int>(tb);
}

// The type tie-breaks: a symbol without type text after one with, then the
// parameter parts, then the parts before them.
int compare_types(const Parts& a, const Parts& b) {
  if (a.has_type != b.has_type) return a.has_type ? -1 : 1;
  // Expanded first, so types sort by their words: byte 12 compares as "int" and not as a control
  // byte.
  std::string ea = expand_type(a.type), eb = expand_type(b.type);
  std::size_t sa = ea.find(kFieldSep), sb = eb.find(kFieldSep);
  bool pa = sa != std::string::npos, pb = sb != std::string::npos;
  if (pa != pb) return pa ? 1 : -1;
  if (pa) {
    if (int r = collate(std::string_view(ea).substr(sa + 1), std::string_view(eb).substr(sb + 1)))
      return r;
  }
  return collate(std::string_view(ea).substr(0, pa ? sa : ea.size()),
                 std::string_view(eb).substr(0, pb ? sb : eb.size()));
}

bool container_first(int style) {
  int tens = style / 10;
  return tens == 1 || tens == 3;
}

}  // namespace

// The first pass compares classes over the whole text, so "ab" goes before "AC" whatever the case.
// Only if it finds no difference does the second pass use ranks, which puts "Ab" before "ab".
int collate(std::string_view a, std::string_view b) {
  const Collation& c = collation();
  std::size_t n = std::max(a.size(), b.size());
  for (std::size_t i = 0; i <= n; ++i) {
    unsigned ca = at(a, i), cb = at(b, i);
    if (c.cls[ca] != c.cls[cb]) return c.cls[ca] < c.cls[cb] ? -1 : 1;
    if (!ca && !cb) break;
  }
  for (std::size_t i = 0; i < n; ++i) {
    unsigned ca = at(a, i), cb = at(b, i);
    if (ca != cb) return c.rank[ca] < c.rank[cb] ? -1 : 1;
  }
  return 0;
}

// Bytes 5 to 18 index the word table, 5 giving "char" and 18 "volatile". Other bytes are copied,
// including the field separator, so callers can still split the result on it.
std::string expand_type(std::string_view t) {
  static const char* const words[] = {"char", "class", "const", "double", "enum",
                                      "float", "huge", "int", "long", "short",
                                      "struct", "union", "void", "volatile"};
  std::string out;
  out.reserve(t.size());
  for (char ch : t) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c >= 5 && c <= 18)
      out += words[c - 5];
    else
      out += ch;
  }
  return out;
}

// The first differing key decides. The style changes the order of the keys, so one sort must use a
// single name_style throughout.
int compare_symbols(const SymbolRecord& a, const SymbolRecord& b, int name_style) {
  Parts pa = split(a.text), pb = split(b.text);
  int r = 0;
  if (container_first(name_style)) {
    bool ca = pa.has_qualifier, cb = pb.has_qualifier;
    if (ca && cb) {
      if ((r = collate(pa.container, pb.container))) return r;
      if ((r = compare_names(pa.name, pb.name))) return r;
    } else if (ca || cb) {
      // The unqualified symbol's own name is matched against the other's container, so Foo sorts
      // with the members of Foo and, on a tie, ahead of them.
      r = ca ? collate(pa.container, pb.name) : collate(pa.name, pb.container);
      if (r) return r;
      return ca ? 1 : -1;
    } else if ((r = compare_names(pa.name, pb.name))) {
      return r;
    }
  } else {
    if ((r = compare_names(pa.name, pb.name))) return r;
    if (pa.has_qualifier != pb.has_qualifier) return pa.has_qualifier ? 1 : -1;
    if (pa.has_qualifier && (r = collate(pa.container, pb.container))) return r;
  }
  if ((r = compare_types(pa, pb))) return r;
  // Still equal: the first use's file, then its line.
  std::uint32_t fa = a.first ? a.first->file : 0, fb = b.first ? b.first->file : 0;
  if (fa != fb) return fa < fb ? -1 : 1;
  std::uint32_t la = a.first && a.first->count ? a.first->line[0] : 0;
  std::uint32_t lb = b.first && b.first->count ? b.first->line[0] : 0;
  if (la != lb) return la < lb ? -1 : 1;
  return 0;
}

// The units digit of name_style picks the layout: 1 is the name alone, 2 and 4 put the type after
// it, 3 and 5 before it, and 4 and 5 leave out the parameters. With R "int", P "char" and X
// "const", style 13 gives "int Foo::bar(char) const" and 12 gives "Foo::bar(char) const, returns
// int".
std::string display_text(std::string_view text, int name_style, bool type_data, bool macro,
                         bool local, bool flag_locals) {
  constexpr std::size_t kMaxDisplay = 449;
  constexpr std::size_t kOverflowAt = 430;
  constexpr std::size_t kMaxLeadingType = 350;
  static const char kOverflow[] = "NAME BUFFER OVERFLOW: Symbol shortened";

  Parts p = split(text);
  std::string type = expand_type(p.type);
  int u = name_style % 10;
  int tens = name_style / 10;
  if (u < 1 || u > 5 || tens > 4) return "Internal error - invalid namestyle";
  if (!type_data) u = 1;
  // Macros get no leading type: layouts 3 and 5 become their trailing counterparts 2 and 4.
  if (macro && u == 3) u = 2;
  if (macro && u == 5) u = 4;
  bool qualified = tens >= 1 && p.has_qualifier;

  // A function has a second separator in its type text: R before it, the
  // parameters P after it up to '}', and X after the '}'.
  std::size_t second = type.find(kFieldSep);
  bool function = second != std::string::npos;
  std::string R, P, X, T = type;
  if (function) {
    R = type.substr(0, second);
    std::string rest = type.substr(second + 1);
    std::size_t brace = rest.find('}');
    P = rest.substr(0, brace);
    if (brace != std::string::npos) X = rest.substr(brace + 1);
    while (!X.empty() && X.front() == ' ') X.erase(0, 1);
  }
  std::string N = qualified ? std::string(p.container) + "::" + std::string(p.name)
                            : std::string(p.name);
  std::string Q = qualified ? std::string() : std::string(p.qualifier);
  auto leading = [&](const std::string& t) -> std::string {
    // Replaced whole, since a longer type in front could push the name past the point where the
    // text is cut below.
    if (t.size() > kMaxLeadingType) return "TYPE TOO LONG ";
    return t.empty() ? std::string() : t + " ";
  };

  std::string out;
  switch (u) {
    case 1:
      out = N;
      if (function) out += "()";
      if (!Q.empty()) out += " " + Q;
      break;
    case 2:
    case 4:
      if (function) {
        out = N + (u == 2 ? "(" + P + ")" : std::string("()"));
        if (u == 2 && !X.empty()) out += " " + X;
        if (!Q.empty()) out += " " + Q;
        if (!R.empty()) out += ", returns " + R;
      } else {
        out = N;
        if (!T.empty()) out += ", " + T;
        if (!Q.empty()) out += " " + Q;
      }
      break;
    case 3:
    case 5:
      out = leading(function ? R : T) + N;
      if (function) {
        out += u == 3 ? "(" + P + ")" : std::string("()");
        if (u == 3 && !X.empty()) out += " " + X;
      }
      if (!Q.empty()) out += " " + Q;
      break;
  }
  if (local && flag_locals) out += ", LOCAL";
  if (out.size() > kOverflowAt) {
    // The notice has 38 bytes, so a text of 431 is cut to 449 - 38 = 411 and ends up at 449. The
    // ", LOCAL" added above can be lost here.
    out.resize(kMaxDisplay - (sizeof kOverflow - 1));
    out += kOverflow;
  }
  return out;
}

std::string display_text(const Pass2& run, const SymbolRecord& s) {
  const skern::GlobalSettings& g = run.settings.global;
  return display_text(s.text, g.name_style, g.type_data, (s.flags & kSymMacro) != 0,
                      (s.flags & kSymLocal) != 0, g.flag_locals);
}

// A missing format letter is taken from "mdy", and a letter other than m or d gives the year.
std::string make_date_text(std::string_view dateformat) {
  plat::LocalTime t = plat::local_time();
  auto two = [](int v) {
    char b[4];
    // The double modulo gives 0 to 99 even for a negative value, so two digits and the end byte
    // fit in b.
    std::snprintf(b, sizeof b, "%02d", ((v % 100) + 100) % 100);
    return std::string(b);
  };
  std::string out;
  for (std::size_t i = 0; i < 3; ++i) {
    char c = i < dateformat.size() ? dateformat[i] : "mdy"[i];
    if (i) out += '-';
    switch (c) {
      case 'm': case 'M': out += two(t.month); break;
      case 'd': case 'D': out += two(t.day); break;
      default: out += two(t.year); break;
    }
  }
  // Hours 0 and 12 both show as 12, told apart by AM and PM; 13 shows as 01 with PM.
  int hour12 = t.hour % 12 == 0 ? 12 : t.hour % 12;
  out += " " + two(hour12) + ":" + two(t.minute) + (t.hour < 12 ? "AM" : "PM");
  return out.substr(0, 16);
}

}  // namespace skern2

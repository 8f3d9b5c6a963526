// Processing of one option word: prefix, named options, single-letter
// options, flags and message suppression.
#include "options.h"

#include "pp_tables.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "platform/console.h"
#include "platform/file.h"
#include "platform/paths.h"

namespace skern1 {

// ---------------------------------------------------------------- tables

namespace {

// The position in this table is the value of the matching Flag enumerator: flag_option casts the
// index to Flag, and other code indexes `settings.flags` by enumerator. The order of flags.def and
// of the enumeration must therefore agree, besides being sorted.
constexpr FlagInfo kFlags[] = {
#define SK_FLAG(name, def, text) {#name, def, text},
#include "flags.def"
#undef SK_FLAG
};
static_assert(sizeof kFlags / sizeof kFlags[0] == 82, "82 flags");

// Indexed like `Pass1Settings::sizes`. The default sizes in the Pass1Settings constructor follow
// the same order, so a new code needs its place in both.
constexpr const char* kSizeCodes[] = {"c",  "lc",  "s",   "i",   "l",   "ll",   "f",
                                      "d",  "ld",  "bo",  "pND", "pNP", "pFD",  "pFP",
                                      "mpD", "mpNP", "mpFP", "w",  "b"};
static_assert(sizeof kSizeCodes / sizeof kSizeCodes[0] == kSizeCount, "size codes");

// Compiler codes and their compiler numbers.

// The named options, sorted for binary search.
enum class Named {
  cpp, default_ext, efile, efunc, elib, elibsym, emacro, esym, etd, ext, father, format,
  format4a, format4b, function, header, ident, ident1, idlen, incvar, index, libclass, libdir,
  libh, library, limit, lnt, lobbase, macros, overload, parent, plus, ppintmax, ppw, printf, qview,
  restore, restore_, rw, save, scanf, scope, sem, split, strong, template_, unreachable, width, wlib,
  zero
};
// `takes_args` steers dispatch: when it is true, a bare name asks for the next word; when it is
// false, a bracket or '=' is refused. `zero` is exempt from the refusal, since both -zero and
// -zero(n) are valid.
struct NamedOption {
  const char* name;
  Named code;
  bool takes_args;
};
constexpr NamedOption kNamed[] = {
    {"cpp", Named::cpp, true},           {"default_ext", Named::default_ext, true},
    {"efile", Named::efile, true},       {"efunc", Named::efunc, true},
    {"elib", Named::elib, true},         {"elibsym", Named::elibsym, true},
    {"emacro", Named::emacro, true},     {"esym", Named::esym, true},
    {"etd", Named::etd, true},           {"ext", Named::ext, true},
    {"father", Named::father, true},     {"format", Named::format, true},
    {"format4a", Named::format4a, true}, {"format4b", Named::format4b, true},
    {"function", Named::function, true}, {"header", Named::header, true},
    {"ident", Named::ident, true},       {"ident1", Named::ident1, true},
    {"idlen", Named::idlen, true},       {"incvar", Named::incvar, true},
    {"index", Named::index, true},       {"libclass", Named::libclass, true},
    {"libdir", Named::libdir, true},     {"libh", Named::libh, true},
    {"library", Named::library, false},  {"limit", Named::limit, true},
    {"lnt", Named::lnt, true},           {"lobbase", Named::lobbase, true},
    {"macros", Named::macros, false},    {"overload", Named::overload, true},
    {"parent", Named::parent, true},     {"plus", Named::plus, true},
    {"ppintmax", Named::ppintmax, false},
    {"ppw", Named::ppw, true},           {"printf", Named::printf, true},
    {"qview", Named::qview, true},       {"restore", Named::restore, false},
    {"restore_", Named::restore_, false},{"rw", Named::rw, true},
    {"save", Named::save, false},        {"scanf", Named::scanf, true},
    {"scope", Named::scope, false},
    {"sem", Named::sem, true},           {"split", Named::split, false},
    {"strong", Named::strong, true},     {"template", Named::template_, true},
    {"unreachable", Named::unreachable, false}, {"width", Named::width, true},
    {"wlib", Named::wlib, true},         {"zero", Named::zero, false},
};
// The 48 options of the lint language, ppintmax (#if arithmetic in the
// widest integer type, as C99 compilers do it) and scope (options for some
// modules only, as a build gives each file its own flags).
static_assert(sizeof kNamed / sizeof kNamed[0] == 50, "50 named options");

// Both tables are searched by binary search: they must stay sorted.
template <typename T, std::size_t N>
constexpr bool sorted_by_name(const T (&table)[N]) {
  // The comparison is strict, so a name entered twice fails the assertion as well as one out of
  // order.
  for (std::size_t i = 1; i < N; ++i)
    if (!(std::string_view(table[i - 1].name) < std::string_view(table[i].name))) return false;
  return true;
}
static_assert(sorted_by_name(kNamed), "named options sorted");
static_assert(sorted_by_name(kFlags), "flags sorted");

// Exact match or nullptr; the beginning of a name does not count. dispatch relies on this to treat
// the remaining words as single-letter options.
const NamedOption* find_named(std::string_view name) {
  auto it = std::lower_bound(std::begin(kNamed), std::end(kNamed), name,
                             [](const NamedOption& o, std::string_view n) { return o.name < n; });
  return it != std::end(kNamed) && it->name == name ? it : nullptr;
}

// The single-letter options, in the order they are searched.
constexpr std::string_view kLetters = "zwvutspomlihfedcbaZIA:$#";

// The messages -u suppresses (unit checkout).
constexpr Msg kUnitCheckout[] = {
    Msg::NotDefined, Msg::NotAccessed552, Msg::NoArgumentInformationProvidedFunction,
    Msg::NotReferenced714, Msg::NotExplicitlyInitialized729, Msg::GlobalMacroNotReferenced,
    Msg::GlobalTypedefNotReferenced, Msg::GlobalDeclaratorNotReferenced, Msg::GlobalNotReferenced,
    Msg::HeaderDeclarationCouldMovedFromHeader, Msg::ExternalCouldMadeStatic,
    Msg::GlobalStructMemberNotReferenced, Msg::GlobalEnumerationConstantNotReferenced,
    Msg::MemberFunctionNotDefined, Msg::StaticMemberNotDefined,
    Msg::ClassHasVirtualFunctionButNot, Msg::MemberFunctionNotReferenced,
    Msg::StaticMemberNotReferenced, Msg{1749}, Msg::GlobalTemplateNotReferenced};

// Nine digits are the limit because 999999999 still fits a 32-bit long. Signs, blanks and empty
// text are refused, and `v` keeps its old value on failure, which -width uses for its default
// indent.
bool parse_decimal(std::string_view s, long& v) {
  if (s.empty() || s.size() > 9) return false;
  long r = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    r = r * 10 + (c - '0');
  }
  v = r;
  return true;
}

bool parse_hex(std::string_view s, unsigned& v) {
  // The prefix is removed only when something follows it: `0x1F` leaves `1F`, which is 1*16+15 =
  // 31, while `0x` alone stays whole and fails at the 'x'. Eight digits fill 32 bits.
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) s.remove_prefix(2);
  if (s.empty() || s.size() > 8) return false;
  unsigned r = 0;
  for (char c : s) {
    int d = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
            : (c >= 'a' && c <= 'f')                    ? c - 'a' + 10
            : (c >= 'A' && c <= 'F')                    ? c - 'A' + 10
                                                        : -1;
    if (d < 0) return false;
    r = r * 16 + static_cast<unsigned>(d);
  }
  v = r;
  return true;
}

std::string trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return std::string(s);
}

std::string lower(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return r;
}

// `c` and ` .c ` both become `.c`, so the extension lists hold one spelling. Blank input stays
// empty, which the callers take as the sign to skip or refuse it.
std::string dotted(std::string_view ext) {
  std::string e = trim(ext);
  if (!e.empty() && e[0] != '.') e.insert(e.begin(), '.');
  return e;
}

bool valid_identifier(std::string_view s) {
  if (s.empty() || std::isdigit(static_cast<unsigned char>(s[0]))) return false;
  return std::all_of(s.begin(), s.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$';
  });
}

}  // namespace

const FlagInfo& flag_info(int index) { return kFlags[index]; }

// The index of a two-letter flag name, or -1. Callers use the index both for `settings.flags` and,
// by a cast, as the Flag itself.
int find_flag(std::string_view two) {
  if (two.size() != 2) return -1;
  auto it = std::lower_bound(std::begin(kFlags), std::end(kFlags), two,
                             [](const FlagInfo& f, std::string_view n) { return f.name < n; });
  return it != std::end(kFlags) && it->name == two ? static_cast<int>(it - std::begin(kFlags))
                                                   : -1;
}

const char* size_code(int index) { return kSizeCodes[index]; }

Pass1Settings::Pass1Settings() {
  // The flags start from the defaults in flags.def. No side effects run here: flag_side_effects is
  // called when an option changes a flag.
  for (int i = 0; i < kFlagCount; ++i) flags[i] = kFlags[i].default_value;
  // A 32-bit target: sizes in bytes, and 8 bits per byte.
  const int kDefaults[kSizeCount] = {1, 2, 2, 4, 4, 8, 4, 8, 8, 1, 4, 4, 4, 4, 4, 4, 4, 2, 8};
  std::copy(std::begin(kDefaults), std::end(kDefaults), sizes.begin());
  pass2_program = plat::program_file_name("skern2");
}

// ----------------------------------------------------------------- words

std::string unquote_option(std::string_view word) {
  // The driver's -qview word names two files by their full paths: it is
  // kept whole, since a cut name would send the records elsewhere.
  std::size_t limit = word.substr(0, 6) == "-qview" ? word.size() : kMaxWord;
  std::string r;
  bool after_equals = false;
  for (char c : word) {
    // Quotes are dropped up to the first '=' and kept after it: `-d"X"="a b"` becomes `-dX="a b"`.
    // The dropped ones do not count against the limit.
    if (c == '"' && !after_equals) continue;
    if (c == '=') after_equals = true;
    if (r.size() < limit) r.push_back(c);
  }
  return r;
}

void fold_option_case(std::string& w) {
  if (w.size() < 2) return;
  std::size_t start = 1;
  if (w.size() > 2 && (w.compare(0, 2, "++") == 0 || w.compare(0, 2, "--") == 0)) start = 2;
  char second = w[1];
  // These options carry a name or a path straight after the letter, where case matters, so the
  // whole word is left as written.
  if (second == '#' || second == 'd' || second == 'h' || second == 'i' || second == 'I' ||
      second == 'u')
    return;
  for (std::size_t i = start; i < w.size(); ++i) {
    char c = w[i];
    // What follows the name is the user's text: `-ETD(Foo)` becomes `-etd(Foo)`.
    if (c == '=' || c == '(' || c == '[') break;
    w[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
}

// Takes an option apart without judging it: problems are left in `too_many`, `unbalanced` and
// `trailing` for the caller. `etd(a,b(c,d))` gives the name `etd` and the arguments `a` and
// `b(c,d)`, because a comma separates only at depth 1. With `comma_bang`, '!' separates like a
// comma.
OptionElements cut_elements(std::string_view text, bool comma_bang) {
  OptionElements el;
  std::size_t i = 0;
  // The name runs to the first opening bracket or '='.
  while (i < text.size()) {
    char c = text[i];
    if (c == '(' || c == '=') break;
    // "[]" belongs to the name and does not open a list, so `w[]` comes out as a name without
    // arguments.
    if (c == '[' && !(i + 1 < text.size() && text[i + 1] == ']')) break;
    // A brace opens a list only after these two names; elsewhere it is part of the name. This is
    // why suppression() puts the 'e' back before it calls here.
    if (c == '{' && (el.name == "e" || el.name == "emacro")) break;
    el.name.push_back(c);
    ++i;
  }
  el.name = trim(el.name);
  if (i >= text.size()) return el;
  char open = text[i];
  // After '=' the rest is one argument, commas and brackets included: `lnt=a,b` has the single
  // argument `a,b`.
  if (open == '=') {
    el.bracket = '=';
    el.args.push_back(trim(text.substr(i + 1)));
    return el;
  }
  // A list opened by '[' is reported as '(', so callers need not tell the two apart. A brace stays
  // visible because it selects the statement form of -e and the like.
  el.bracket = open == '{' ? '{' : '(';
  ++i;
  int depth = 1;
  std::string arg;
  bool any = false;
  auto push = [&] {
    // The name counts as one element, hence the 1. Surplus arguments are dropped and flagged,
    // while the ones already stored remain usable.
    if (1 + el.args.size() >= kMaxElements) {
      el.too_many = true;
    } else {
      el.args.push_back(trim(arg));
    }
    arg.clear();
  };
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c == '[' && i + 1 < text.size() && text[i + 1] == ']') {  // "[]" is text
      arg.append("[]");
      ++i;
      any = true;
      continue;
    }
    // One counter serves the three kinds of bracket, so the list ends when the depth returns to 0,
    // whichever closer gets it there.
    if (c == '(' || c == '[' || c == '{') {
      ++depth;
    } else if (c == ')' || c == ']' || c == '}') {
      if (--depth == 0) break;
    } else if (depth == 1 && (c == ',' || (c == '!' && comma_bang))) {
      push();
      any = true;
      continue;
    }
    if (depth >= 1) {
      // Inner brackets keep their written form; only the outer pair may be [ ].
      arg.push_back(c);
      if (c != ' ' && c != '\t') any = true;
    }
  }
  if (depth != 0) el.unbalanced = true;
  // `()` and `( )` give no argument at all, whereas `(a,)` gives two, `a` and an empty one.
  // Handlers therefore have to expect empty arguments.
  if (any || !el.args.empty()) push();
  // Here `i` stands on the closing bracket; without one it equals the size and nothing trails.
  if (i < text.size()) el.trailing = std::string(text.substr(i + 1));
  return el;
}

// ------------------------------------------------------ option processor

OptionProcessor::OptionProcessor(Pass1Settings& s, MessageLayer& m) : settings(s), messages(m) {}

// The message quotes the whole word in `current_`, so the entry points set that before they call
// anything that may fail.
void OptionProcessor::bad() { messages.issue(Msg::BadOption, {current_}); }

// -A: __STDC__ is defined and the non-ANSI words and constructs are reported.
void OptionProcessor::ansi_mode() {
  // Clearing a number in `main` lets the message through, as +e with a number does. -a and -za
  // both end up here, and -ze switches the extensions on again.
  settings.ansi = true;
  settings.extensions = false;
  messages.main.clear(950);
}

// Mode 0 starts a new word. Modes 1 and 2 complete the word held in `pending_`: `-d` and `X=1`
// make `-dX=1`, while `-etd` and `a,b` make `-etd(a,b)`. The result is 0 when the word is done, or
// the mode in which the caller must pass the next word. The second part is neither unquoted nor
// folded, so its case survives.
int OptionProcessor::process(std::string_view word, int mode) {
  if (mode == 0) {
    current_ = unquote_option(word);
    fold_option_case(current_);
  } else {
    std::string combined = pending_;
    if (mode == 2) combined.append("(").append(word).append(")");
    else combined.append(word);
    if (combined.size() > kMaxWord) combined.resize(kMaxWord);
    current_ = std::move(combined);
  }
  // Emptied before dispatch so that abandon_split finds text only when this very word asked for
  // more.
  pending_.clear();
  if (current_.empty()) return 0;
  if (current_[0] == '!') {
    messages.clear_line_set();
    return 0;
  }
  char alt = settings.alternate_option;
  // The character set by -plus counts as '+' in both positions, so it can also be doubled or mixed
  // with '+'.
  auto plus_like = [&](char c) { return c == '+' || c == alt; };
  int prefix = 0;
  std::size_t skip = 1;
  char c0 = current_[0];
  char c1 = current_.size() > 1 ? current_[1] : 0;
  // Doubled prefixes are tested first, as the single tests would match them too and leave the
  // second sign in the text. The sign of `prefix` gives the direction, and a magnitude of 2 marks
  // the doubled form.
  if (c0 == '-' && c1 == '-') prefix = -2, skip = 2;
  else if (plus_like(c0) && plus_like(c1)) prefix = 2, skip = 2;
  else if (c0 == '-') prefix = -1;
  else if (plus_like(c0)) prefix = 1;
  else {
    bad();
    return 0;
  }
  std::string text = current_.substr(skip);
  int ask = dispatch(text, prefix);
  // Without split an incomplete option is an error at once. With it, the word waits in `pending_`
  // and the caller is asked for more.
  if (ask && settings.split) {
    pending_ = current_;
  } else if (ask) {
    bad();
    ask = 0;
  }
  messages.verbose_option(current_);
  return ask;
}

// Called when the sources end before the second half arrives. The pending word becomes current
// again so that the message quotes it.
void OptionProcessor::abandon_split() {
  if (pending_.empty()) return;
  current_ = pending_;
  pending_.clear();
  bad();
}

int OptionProcessor::process_from_comment(std::string_view word) {
  if (!word.empty() && word[0] == '!') {
    // Single-line suppressions were taken when the line was read: "!e"
    // after another option word is unusual, any other '!' word is bad.
    current_ = unquote_option(word);
    // The order matters for the message: `!e` as the first option word of a comment passes
    // silently, while after another option word it is reported as unusual.
    if (comment_had_option_ && current_.size() > 1 && (current_[1] == 'e' || current_[1] == 'E'))
      messages.issue(Msg::UnusualOptionSequence);
    else if (current_.size() < 2 || (current_[1] != 'e' && current_[1] != 'E'))
      bad();
    messages.clear_line_set();
    return 0;
  }
  // Set before the word is processed, and left set until begin_comment. Words starting with '!'
  // return earlier and do not set it.
  comment_had_option_ = true;
  return process(word, 0);
}

// Has to run at the start of each option comment; otherwise an option in an earlier comment would
// make a leading `!e` look out of sequence.
void OptionProcessor::begin_comment() { comment_had_option_ = false; }

// Chooses between a named option and a single letter. The result is 0 when the word is finished,
// even if it was bad, 1 when text must be appended and 2 when an argument list is needed; process
// turns the last two into an error unless split is on.
int OptionProcessor::dispatch(std::string_view text, int prefix) {
  if (text.empty()) {
    bad();
    return 0;
  }
  // In -sem lists '!' is part of an argument and does not separate.
  OptionElements el = cut_elements(text, text.substr(0, 3) != "sem");
  const NamedOption* opt = find_named(el.name);
  // -h and -: carry their text unsplit.
  if (!opt && (text[0] == 'h' || text[0] == ':')) {
    letter(text, prefix);
    return 0;
  }
  if (opt) {
    // Too many elements give a message, but the option still runs with the arguments that were
    // kept. Unbalanced or trailing text stops it.
    if (el.too_many) messages.issue(Msg::OptionHasTooManyElements, {current_});
    if (el.unbalanced || !el.trailing.empty()) {
      bad();
      return 0;
    }
    if (opt->takes_args && el.bracket == 0) {
      if (opt->code == Named::zero) {  // -zero without argument
        named(el, text, prefix);
        return 0;
      }
      return 2;
    }
    if (!opt->takes_args && el.bracket != 0 && opt->code != Named::zero) {
      bad();
      return 0;
    }
    named(el, text, prefix);
    return 0;
  }
  // A single letter; options that need text after the letter ask for the
  // next word under split.
  char l = text[0];
  // These letters mean nothing alone. `u` is not among them because a bare -u is complete: it
  // starts unit checkout.
  if (text.size() == 1 && (l == 'e' || l == 'i' || l == 'd' || l == 'c' || l == 't')) return 1;
  if ((text == "#d" || text == "#u")) return 1;
  letter(text, prefix);
  return 0;
}

// ------------------------------------------------------- message numbers

// Sets (`on`) or clears the numbers of a pattern in `set`; false when the
// pattern is malformed.
bool OptionProcessor::number_list(const std::string& pattern, MessageSet& set, bool on) {
  // The whole pattern is checked before the set is touched, so a false result leaves `set` as it
  // was. Callers can therefore pass `messages.main` directly.
  if (pattern.empty()) return false;
  int fixed = 0;
  bool only_single = true;
  for (char c : pattern) {
    if (c != '*' && c != '?' && (c < '0' || c > '9')) return false;
    if (c != '*') ++fixed;
    if (c != '?') only_single = false;
  }
  if (fixed > 4) return false;
  bool wild = pattern.find_first_of("?*") != std::string::npos;
  // Without a wildcard the pattern is one number, and it has passed the digit check, so the result
  // of parse_decimal needs no test.
  if (!wild) {
    long n = 0;
    parse_decimal(pattern, n);
    set.assign(static_cast<int>(n), on);
    return true;
  }
  if (only_single && pattern.size() < 4) {
    set.fill(on);
    return true;
  }
  // A pattern that begins with a wildcard is tried on numbers below 10000 only; one with a leading
  // digit is tried up to the size of the set.
  int limit = (pattern[0] == '?' || pattern[0] == '*') ? 10000 : kMessageBits;
  for (int n = 0; n < std::min(limit, kMessageBits); ++n)
    if (number_pattern_matches(pattern, n)) set.assign(n, on);
  return true;
}

void OptionProcessor::suppression(std::string_view t, int prefix) {
  // t is the text after the letter 'e'.
  if (!t.empty() && (t[0] == '(' || t[0] == '{')) {
    // cut_elements accepts '{' as a bracket only after the name `e` or `emacro`, so the letter is
    // put back in front.
    OptionElements el = cut_elements(std::string("e").append(t));
    if (el.too_many) messages.issue(Msg::OptionHasTooManyElements, {current_});
    if (el.unbalanced || !el.trailing.empty() || el.args.empty()) return bad();
    // The numbers are gathered in a local set, so one malformed argument drops the whole option
    // and nothing is pushed.
    MessageSet set;
    for (const auto& a : el.args)
      if (!number_list(a, set, true)) return bad();
    // The empty set is still pushed, so the + form takes its place on the temporary stack like the
    // - form.
    if (prefix > 0) set.fill(false);  // an enabling temporary form suppresses nothing
    bool statement = el.bracket == '{';
    bool outer = prefix == -2 || prefix == 2;
    TempStack which = outer ? (statement ? TempStack::OuterStatement : TempStack::OuterExpression)
                            : (statement ? TempStack::Statement : TempStack::Expression);
    messages.push_temporary(which, set);
    return;
  }
  // A doubled prefix has a meaning for the bracketed forms alone, where it selects the outer
  // stacks.
  if (prefix == 2 || prefix == -2) return bad();
  static const struct {
    const char* pair;
    unsigned bit;
  } kDiffs[] = {{"ai", kTdArgsSubInteger},   {"an", kTdArgsNominal},
                {"al", kTdArgsNominal},      {"as", kTdArgsSameSize},
                {"au", kTdArgsSignedUnsigned}, {"pn", kTdPtrNominal},
                {"ps", kTdPtrSameSize},      {"pu", kTdPtrSignedUnsigned},
                {"pp", 0},                   {"puc", kTdPtrSignedUnsignedChars},
                {"pnc", kTdPtrNominalChars}};
  // Whole strings are compared, so `puc` is not taken for `pu`. A minus tolerates the difference
  // by setting its bit and a plus clears it; `pp` has no bit and drives the flag fpp instead.
  // These words come before the numbers because number_list would refuse letters.
  for (const auto& d : kDiffs) {
    if (t != d.pair) continue;
    if (d.bit == 0) {
      settings.flags[static_cast<int>(Flag::fpp)] = prefix < 0 ? 1 : 0;
    } else if (prefix < 0) {
      settings.type_differences |= d.bit;
    } else {
      settings.type_differences &= ~d.bit;
    }
    return;
  }
  if (!number_list(std::string(t), messages.main, prefix < 0)) bad();
}

// The first argument is a number pattern and the rest are names. On false the caller reports a bad
// option, but names ahead of an empty one have already been changed.
bool OptionProcessor::named_suppression(const OptionElements& el, int prefix,
                                        NamedSuppression::Kind kind) {
  if (el.args.size() < 2 || el.args[0].empty()) return false;
  std::string pattern = el.args[0];
  // 0 for a plain pattern, 1 for `(n)` and 2 for `{n}`. The form is part of an entry's identity:
  // `-emacro(10,X)` and `-emacro((10),X)` make two entries, and removing one leaves the other.
  int form = 0;
  if (kind == NamedSuppression::Kind::Macro && pattern.size() >= 2 &&
      ((pattern.front() == '(' && pattern.back() == ')') ||
       (pattern.front() == '{' && pattern.back() == '}'))) {
    form = pattern.front() == '(' ? 1 : 2;
    pattern = trim(std::string_view(pattern).substr(1, pattern.size() - 2));
  }
  MessageSet numbers;
  if (!number_list(pattern, numbers, true)) return false;
  // File entries share the `esym` list with symbols, which is why `same` has to compare the kind.
  auto& list = kind == NamedSuppression::Kind::Macro      ? messages.emacro
               : kind == NamedSuppression::Kind::Function ? messages.efunc
                                                          : messages.esym;
  for (std::size_t a = 1; a < el.args.size(); ++a) {
    const std::string& name = el.args[a];
    if (name.empty()) return false;
    auto same = [&](const NamedSuppression& e) {
      return e.kind == kind && e.pattern == name && e.macro_form == form;
    };
    if (prefix < 0) {
      // There is one entry for a given kind, name and form: `-esym(10,x)` followed by
      // `-esym(11,x)` leaves one entry with both numbers. Its `option` text remains that of the
      // word that created it.
      auto it = std::find_if(list.begin(), list.end(), same);
      if (it == list.end()) {
        NamedSuppression e;
        e.kind = kind;
        e.pattern = name;
        e.option = current_;
        e.macro_form = form;
        list.push_back(std::move(e));
        it = list.end() - 1;
      }
      for (int i = 0; i < kMessageSetBytes; ++i) it->numbers.bits[i] |= numbers.bits[i];
    } else {
      auto it = std::find_if(list.begin(), list.end(), same);
      if (it == list.end()) {
        messages.issue(Msg::RemovingExtentNotListed, {current_});
        continue;
      }
      for (int i = 0; i < kMessageSetBytes; ++i)
        it->numbers.bits[i] &= static_cast<std::uint8_t>(~numbers.bits[i]);
      // An entry without numbers is removed, so enabling the same name once more reports that it
      // is not listed.
      if (it->numbers.empty()) list.erase(it);
    }
  }
  return true;
}

// ---------------------------------------------------------- named options

void OptionProcessor::list_change(std::vector<ListChange>& list,
                                  const std::vector<std::string>& args, int prefix) {
  // Changes are recorded in order with their direction, not applied here; empty arguments are
  // dropped.
  for (const auto& a : args)
    if (!a.empty()) list.push_back({prefix > 0, a});
}

// A plus adds an extension unless it is there already, and a minus removes it or reports that it
// is not listed. The order of the others is kept, which matters for the default extensions, as the
// reader takes the first that exists.
void OptionProcessor::extension_list(std::vector<std::string>& list,
                                     const std::vector<std::string>& args, int prefix) {
  for (const auto& a : args) {
    std::string e = dotted(a);
    if (e.empty()) continue;
    auto it = std::find(list.begin(), list.end(), e);
    if (prefix > 0) {
      if (it == list.end()) list.push_back(e);
    } else if (it == list.end()) {
      messages.issue(Msg::RemovingExtentNotListed, {current_});
    } else {
      list.erase(it);
    }
  }
}

// -printf / -scanf: a function named again takes its new argument number.
bool OptionProcessor::format_functions(const OptionElements& el, int prefix, bool printf_like) {
  if (el.args.size() < 2) return false;
  std::string_view n = el.args[0];
  bool wide = false;
  // `-printf(w2,f)` records `f` with argument number 2 and `wide` set. The letter is refused for
  // -scanf.
  if (!n.empty() && (n[0] == 'w' || n[0] == 'W')) {
    if (!printf_like) return false;
    wide = true;
    n.remove_prefix(1);
  }
  long arg = 0;
  if (!parse_decimal(n, arg)) return false;
  auto& list = printf_like ? settings.printf_functions : settings.scanf_functions;
  for (std::size_t a = 1; a < el.args.size(); ++a) {
    if (el.args[a].empty()) return false;
    auto same = [&](const FormatFunction& f) { return f.name == el.args[a]; };
    // Erasing first leaves one entry per function, so the latest option wins.
    list.erase(std::remove_if(list.begin(), list.end(), same), list.end());
    list.push_back({static_cast<int>(arg), wide, el.args[a]});
  }
  return true;
}

// Strong-type flags: A[irpacz], J[erocz], X, l, B or b (each optionally with f).
static bool valid_strong_flags(std::string_view f) {
  // Consumes a main letter and then the modifiers it allows. `AirJe` passes as A with i and r,
  // then J with e; `Xf` fails, because f is valid only after B or b. Empty text passes.
  for (std::size_t i = 0; i < f.size();) {
    char c = f[i++];
    if (c == 'A') {
      while (i < f.size() && std::string_view("irpacz").find(f[i]) != std::string_view::npos) ++i;
    } else if (c == 'J') {
      while (i < f.size() && std::string_view("erocz").find(f[i]) != std::string_view::npos) ++i;
    } else if (c == 'B' || c == 'b') {
      if (i < f.size() && f[i] == 'f') ++i;
    } else if (c != 'X' && c != 'l') {
      return false;
    }
  }
  return true;
}

// dispatch has checked the brackets by now; what remains is the number and content of the
// arguments. A failing branch reports the word itself and returns false, so callers must not
// report it again. `text` is the option as written, needed where the trimmed arguments have lost
// something.
bool OptionProcessor::named(const OptionElements& el, std::string_view text, int prefix) {
  const NamedOption* opt = find_named(el.name);
  const auto& a = el.args;
  auto fail = [&] {
    bad();
    return false;
  };
  if (!opt) return fail();  // a name the table lacks, such as "width[]" from -w[]
  switch (opt->code) {
    case Named::cpp: extension_list(settings.cpp_extensions, a, prefix); break;
    case Named::ext: {
      // +ext replaces the whole list, while -ext removes single entries. The new list is built
      // aside, so an option without a usable extension leaves the old one in force.
      if (prefix > 0) {
        std::vector<std::string> list;
        for (const auto& e : a)
          if (!dotted(e).empty()) list.push_back(dotted(e));
        if (list.empty()) return fail();
        settings.default_extensions = std::move(list);
      } else {
        extension_list(settings.default_extensions, a, prefix);
      }
      break;
    }
    case Named::default_ext:
      if (a.empty() || dotted(a[0]).empty()) return fail();
      if (a.size() > 1) messages.issue(Msg::RemovingExtentNotListed, {current_});
      // The second entry is replaced and the first is left alone: `.cpp`, `.c` with
      // `-default_ext(cc)` becomes `.cpp`, `.cc`. A shorter list gets the extension appended.
      if (settings.default_extensions.size() > 1) settings.default_extensions[1] = dotted(a[0]);
      else settings.default_extensions.push_back(dotted(a[0]));
      break;
    case Named::qview:
      if (a.empty() || a[0].empty() || a.size() > 3) return fail();
      settings.record_output = true;
      settings.record_file = a[0];
      // With '=' the rest is one argument, so the second and third exist only in the bracketed
      // form. An empty second argument still counts as given, whereas an empty third keeps the
      // program name set by the constructor.
      if (el.bracket == '(' && a.size() >= 2) {
        settings.has_pass2_argument = true;
        settings.pass2_argument = a[1];
      }
      if (a.size() == 3 && !a[2].empty()) settings.pass2_program = a[2];
      break;
    case Named::efile:
      if (!named_suppression(el, prefix, NamedSuppression::Kind::File)) return fail();
      break;
    case Named::efunc:
      if (!named_suppression(el, prefix, NamedSuppression::Kind::Function)) return fail();
      break;
    case Named::emacro:
      if (!named_suppression(el, prefix, NamedSuppression::Kind::Macro)) return fail();
      break;
    case Named::esym:
      if (!named_suppression(el, prefix, NamedSuppression::Kind::Symbol)) return fail();
      break;
    case Named::elib:
    case Named::elibsym: {
      if (a.empty()) return fail();
      MessageSet& set = opt->code == Named::elib ? messages.library : messages.elibsym;
      for (const auto& p : a)
        if (!number_list(p, set, prefix < 0)) return fail();
      if (opt->code == Named::elibsym) messages.elibsym_exists = true;
      break;
    }
    case Named::etd:
      for (const auto& t : a)
        if (!t.empty()) settings.etd.push_back(t);
      break;
    case Named::father:
    case Named::parent: {
      if (a.empty() || a[0].empty()) return fail();
      // The first argument is the parent and the others its children; empty children are skipped.
      // -father and -parent differ only in `strict`.
      ParentOption p;
      p.strict = opt->code == Named::father;
      p.parent = a[0];
      for (std::size_t i = 1; i < a.size(); ++i)
        if (!a[i].empty()) p.children.push_back(a[i]);
      settings.parents.push_back(std::move(p));
      break;
    }
    case Named::format:
    case Named::format4a:
    case Named::format4b: {
      if (el.bracket != '=') return fail();
      // The value is everything after the first '=', blanks included.
      std::string v(text.substr(text.find('=') + 1));
      // unquote_option kept the quotes after '=', so they are removed here. The value comes from
      // `text` because cut_elements trims its arguments, which would lose leading and trailing
      // blanks of the format.
      v.erase(std::remove(v.begin(), v.end(), '"'), v.end());
      (opt->code == Named::format     ? messages.format_normal
       : opt->code == Named::format4a ? messages.format_heading
                                      : messages.format_message4) = v;
      break;
    }
    case Named::function: {
      if (a.empty() || a[0].empty()) return fail();
      FunctionOption f;
      f.model = a[0];
      for (std::size_t i = 1; i < a.size(); ++i)
        if (!a[i].empty()) f.functions.push_back(a[i]);
      // Removal needs both a minus and a model alone; with functions listed the prefix makes no
      // difference.
      f.remove = f.functions.empty() && prefix < 0;
      settings.functions.push_back(std::move(f));
      break;
    }
    case Named::header:
      if (a.size() != 1 || a[0].empty()) return fail();
      settings.headers.push_back(plat::normalize_path(a[0]));
      break;
    case Named::ident:
    case Named::ident1:
      if (a.size() != 1 || a[0].empty()) return fail();
      (opt->code == Named::ident ? settings.ident_chars : settings.ident1_chars) += a[0];
      break;
    case Named::idlen: {
      long n = 0;
      if (a.empty() || a.size() > 2 || !parse_decimal(a[0], n)) return fail();
      std::string opts = a.size() == 2 ? a[1] : "";
      // The letters are checked before anything is stored, so a bad second argument does not leave
      // the new length in place.
      if (opts.find_first_not_of("xpc") != std::string::npos) return fail();
      settings.idlen = static_cast<int>(n);
      settings.idlen_options = opts;
      break;
    }
    case Named::incvar:
      if (a.size() != 1 || !valid_identifier(a[0])) return fail();
      settings.incvar = a[0];
      break;
    case Named::index: {
      // The flags may be empty but the index type may not; further types are optional.
      if (a.size() < 2 || a[1].empty() || a[0].find_first_not_of("cd") != std::string::npos)
        return fail();
      IndexOption ix;
      ix.flags = a[0];
      ix.index_type = a[1];
      for (std::size_t i = 2; i < a.size(); ++i)
        if (!a[i].empty()) ix.types.push_back(a[i]);
      settings.index_types.push_back(std::move(ix));
      break;
    }
    case Named::libclass: {
      std::vector<std::string> list;
      // The classes given replace the previous ones together. One unknown word refuses the option
      // and keeps the old list, and an empty list of arguments clears it.
      for (const auto& w : a) {
        if (w != "all" && w != "angle" && w != "ansi" && w != "foreign") return fail();
        list.push_back(w);
      }
      settings.libclass = std::move(list);
      break;
    }
    case Named::libdir: {
      std::vector<std::string> dirs;
      for (const auto& d : a)
        if (!d.empty()) dirs.push_back(plat::normalize_path(d));
      list_change(settings.libdirs, dirs, prefix);
      break;
    }
    case Named::libh: {
      std::vector<std::string> names;
      for (const auto& d : a)
        if (!d.empty()) names.push_back(plat::normalize_path(d));
      list_change(settings.libheaders, names, prefix);
      break;
    }
    case Named::library:
      // The flag and the copy in the message layer are set together here, as flag_side_effects
      // does for +flb. The reader clears both after the next file name.
      settings.flags[static_cast<int>(Flag::flb)] = 1;
      messages.library_flag = true;
      break;
    case Named::limit: break;  // accepted, no effect
    case Named::lnt: extension_list(settings.lnt_extensions, a, prefix); break;
    case Named::lobbase: return fail();
    case Named::macros:
      if (settings.module_seen) {
        messages.issue(Msg::TooLateChangeSizesOption, {current_});
        break;
      }
      // The size doubles or halves within 64 and 1 << 24 (16777216): at 100, a minus gives 50 and
      // is raised to 64.
      if (prefix > 0) settings.max_macro_size = std::min(settings.max_macro_size * 2, 1 << 24);
      else settings.max_macro_size = std::max(settings.max_macro_size / 2, 64);
      break;
    case Named::overload:
    case Named::template_: {
      unsigned v = 0;
      if (a.size() != 1 || !parse_hex(a[0], v)) return fail();
      (opt->code == Named::overload ? settings.overload_flags : settings.template_flags) = v;
      break;
    }
    case Named::plus:
      // '-' is excluded because it is itself a prefix with the opposite meaning.
      if (a.size() != 1 || a[0].size() != 1 || a[0][0] == '-' || a[0][0] == ' ') return fail();
      settings.alternate_option = a[0][0];
      break;
    case Named::ppintmax: settings.pp_intmax = prefix > 0; break;
    case Named::ppw: list_change(settings.ppw, a, prefix); break;
    case Named::rw: list_change(settings.reserved_words, a, prefix); break;
    case Named::printf:
      if (!format_functions(el, prefix, true)) return fail();
      break;
    case Named::scanf:
      if (!format_functions(el, prefix, false)) return fail();
      break;
    // Copies the suppression set onto a stack, so save and restore pairs can be nested;
    // restore_saved takes the newest copy back.
    case Named::save: messages.saved.push_back(messages.main); break;
    case Named::scope:
      if (prefix > 0) {
        // The copies are taken in the member order of OptionScope. Closing a scope restores these
        // three lists alone; other settings changed inside it stay changed. Scopes nest, the
        // newest being closed first.
        settings.scopes.push_back({settings.macros, settings.include_dirs, settings.headers});
      } else {
        if (settings.scopes.empty()) return fail();  // no +scope to close
        Pass1Settings::OptionScope& s = settings.scopes.back();
        settings.macros = std::move(s.macros);
        settings.include_dirs = std::move(s.include_dirs);
        settings.headers = std::move(s.headers);
        settings.scopes.pop_back();
      }
      break;
    case Named::restore:
      // With a module active, -restore waits for the tokenizer, while -restore_ takes effect at
      // once. Outside a module the two are the same.
      if (messages.module_active) {
        messages.restore_pending = true;  // the tokenizer applies it at the next token
        break;
      }
      [[fallthrough]];
    case Named::restore_:
      messages.restore_saved();
      break;
    case Named::sem: break;  // accepted and ignored
    case Named::split: settings.split = true; break;
    case Named::strong: {
      StrongOption s;
      s.flags = a.empty() ? "" : a[0];
      if (!valid_strong_flags(s.flags)) return fail();
      for (std::size_t i = 1; i < a.size(); ++i)
        if (!a[i].empty()) s.types.push_back(a[i]);
      // Flags without types also become the default for strong types. The option is recorded in
      // the list either way.
      if (s.types.empty()) settings.strong_default_flags = s.flags;
      settings.strong.push_back(std::move(s));
      break;
    }
    case Named::unreachable: settings.unreachable = true; break;
    case Named::width: {
      // The indent starts from its current value, so -width(n) leaves it alone. Both numbers are
      // parsed before either is stored.
      long w = 0, i = messages.indent;
      if (a.empty() || a.size() > 2 || !parse_decimal(a[0], w) ||
          (a.size() == 2 && !parse_decimal(a[1], i)))
        return fail();
      messages.width = static_cast<int>(w);
      messages.indent = static_cast<int>(i);
      break;
    }
    case Named::wlib: {
      long level = 0;
      if (a.size() != 1 || !parse_decimal(a[0], level)) return fail();
      // Levels above 4 are lowered to 4 here, whereas -w refuses them.
      MessageLayer::apply_warning_level(messages.library, messages.library_warning_level,
                                        static_cast<int>(std::min(level, 4L)));
      break;
    }
    case Named::zero: {
      // A bare -zero and -zero(n) exclude each other: the first sets `zero` and resets the limit,
      // the second clears `zero` and stores n.
      if (el.bracket == 0) {
        messages.zero = true;
        messages.zero_limit = 0;
        break;
      }
      long n = 0;
      if (a.size() != 1 || !parse_decimal(a[0], n)) return fail();
      messages.zero = false;
      messages.zero_limit = static_cast<int>(n);
      break;
    }
  }
  return true;
}

// ------------------------------------------------------ single letters

void OptionProcessor::flag_option(std::string_view t, int prefix) {
  int index = find_flag(t.substr(0, 2));
  // This return must come before substr(2), which would throw for a text shorter than two
  // characters.
  if (index < 0) return bad();
  std::string_view rest = t.substr(2);
  Flag f = static_cast<Flag>(index);
  long count = -1;
  if (!rest.empty()) {
    // Only fva may be followed by a number, which goes to `vararg_count`; the flag itself changes
    // by the prefix as usual.
    if (f != Flag::fva || !parse_decimal(rest, count)) return bad();
  }
  int& v = settings.flags[index];
  int old = v;
  // A single prefix sets the flag to 1 or 0, a doubled one counts up or down. A flag at 1 goes to
  // 2 with ++ and back to 1 with --, so it is still on; this lets an option file undo its own
  // change without knowing the earlier state.
  switch (prefix) {
    case 1: v = 1; break;
    case -1: v = 0; break;
    case 2: ++v; break;
    case -2: --v; break;
  }
  if (count >= 0) settings.vararg_count = static_cast<int>(count);
  flag_side_effects(index, old);
}

// Carries a changed flag to the places that keep something derived from it. Code that writes
// `settings.flags` directly bypasses this and has to update such copies itself, as -library does.
void OptionProcessor::flag_side_effects(int index, int old_value) {
  Flag f = static_cast<Flag>(index);
  bool on = settings.flags[index] > 0;
  switch (f) {
    case Flag::fzl: case Flag::fzu: settings.sizeof_type_stale = true; break;
    case Flag::fdl: settings.ptrdiff_type_stale = true; break;
    case Flag::fcu: case Flag::fdc: case Flag::fsu: settings.char_type_stale = true; break;
    case Flag::fwu:
      // Turning fwu on brings fwc with it, and the fall-through then derives `wchar_reserved` from
      // the new value. Turning fwu off leaves fwc as it is.
      if (on && !settings.on(Flag::fwc)) {
        settings.flags[static_cast<int>(Flag::fwc)] = 1;
      }
      [[fallthrough]];
    case Flag::fwc: settings.wchar_reserved = settings.on(Flag::fwc); break;
    case Flag::ffo: messages.flush_each = on; break;
    case Flag::fhg: messages.graphic_hierarchy = on; break;
    case Flag::flb: messages.library_flag = on; break;
    default: break;
  }
  (void)old_value;
}

// The parts come in this order: letters and macro indicator, indicator text, height digit.
// `-hrb*3` sets r, places the indicator below, takes `*` as the indicator and 3 as the height.
// Values are gathered in locals and stored at the end, so a bad word changes nothing.
void OptionProcessor::height_option(std::string_view t) {
  // t is the text after 'h'.
  std::size_t i = 0;
  // These four start as false, so a letter left out switches its setting off. Position, macro
  // indicator and height start from the present values and are kept when not mentioned.
  bool F = false, f = false, r = false, s = false;
  bool above = messages.indicator_above;
  std::string macro = messages.macro_indicator;
  bool capital = messages.macro_capital;
  for (; i < t.size(); ++i) {
    char c = t[i];
    if (c == 'a') above = true;
    else if (c == 'b') above = false;
    else if (c == 'f') f = true;
    else if (c == 'F') F = true;
    else if (c == 'r') r = true;
    else if (c == 's') s = true;
    else if ((c == 'm' || c == 'M') && i + 1 < t.size() && t[i + 1] == 'n') {
      macro.clear();
      ++i;
    } else if ((c == 'm' || c == 'M') && i + 1 < t.size() && t[i + 1] == '/') {
      std::size_t end = t.find('/', i + 2);
      if (end == std::string_view::npos) return bad();
      std::string text(t.substr(i + 2, end - i - 2));
      std::string m;
      for (std::size_t k = 0; k < text.size(); ++k) {
        // `\s` stands for a blank, so `m/a\sb/` gives the indicator `a b`.
        if (text[k] == '\\' && k + 1 < text.size() && text[k + 1] == 's') {
          m.push_back(' ');
          ++k;
        } else {
          m.push_back(text[k]);
        }
      }
      if (m.size() > 75) return bad();
      macro = m;
      capital = c == 'M';
      i = end;
    } else {
      break;
    }
  }
  std::string_view rest = t.substr(i);
  // The first digit ends the indicator and must be the last character, so an indicator cannot
  // contain digits.
  std::size_t digit = rest.find_first_of("0123456789");
  std::string indicator;
  int height = messages.height;
  bool has_indicator = false;
  if (digit == std::string_view::npos) {
    indicator = std::string(rest);
    has_indicator = !rest.empty();
  } else {
    if (digit + 1 != rest.size()) return bad();  // text after the digit
    int h = rest[digit] - '0';
    if (h < 1 || h > 4) return bad();
    height = h;
    indicator = std::string(rest.substr(0, digit));
    has_indicator = digit > 0;
  }
  if (indicator.size() > 75) return bad();
  messages.indicator_above = above;
  messages.more_file = f;
  messages.always_file = F;
  messages.repeat_line = r;
  messages.blank_after = s;
  messages.macro_indicator = macro;
  messages.macro_capital = capital;
  messages.height = height;
  // Without indicator text the old one stays, except that an explicit height of 2 clears it.
  if (has_indicator) messages.indicator = indicator;
  else if (height == 2 && digit != std::string_view::npos) messages.indicator.clear();
}

void OptionProcessor::verbosity_option(std::string_view t, int prefix) {
  // t is the text after 'v'.
  if (t.empty()) {
    // A bare +v only sends the verbosity output to stderr and keeps what is selected; a bare -v
    // resets all three settings.
    if (prefix > 0) {
      messages.verbosity_stderr = true;
    } else {
      messages.verbosity = 0;
      messages.verbosity_stderr = false;
      messages.verbosity_interval = 0;
    }
    return;
  }
  // The bits are collected afresh and replace the old ones. `-vo10` selects options and lines with
  // an interval of 10. After the letters may come `m`, `f` or a number, but just one of them.
  unsigned bits = 0;
  int interval = 0;
  std::size_t i = 0;
  for (; i < t.size(); ++i) {
    char c = t[i];
    if (c == 'o') bits |= kVerbOptions;
    else if (c == 'i') bits |= kVerbIndirect;
    else if (c == 's') bits |= kVerbMemory;
    else if (c == 'h') bits |= kVerbHierarchy;
    else if (c == '#') bits |= kVerbFileNumbers;
    else break;
  }
  std::string_view level = t.substr(i);
  if (level == "m") {
    bits |= kVerbModules;
  } else if (level == "f") {
    bits |= kVerbHeaders;
  } else if (!level.empty()) {
    long n = 0;
    if (!parse_decimal(level, n) || n == 0) return bad();
    bits |= kVerbLines;
    interval = static_cast<int>(n);
  }
  messages.verbosity = bits;
  messages.verbosity_interval = interval;
  messages.verbosity_stderr = prefix > 0;
}

// `-spn4` splits into the code `pn` and the value 4, and sets both near pointer sizes, pND and
// pNP. A missing number is an error.
void OptionProcessor::size_option(std::string_view t) {
  // t is the text after 's': letters naming the size, then the digits.
  std::size_t i = 0;
  while (i < t.size() && std::isalpha(static_cast<unsigned char>(t[i]))) ++i;
  std::string code = lower(t.substr(0, i));
  long value = 0;
  if (!parse_decimal(t.substr(i), value)) return bad();
  static const struct {
    const char* code;
    std::initializer_list<Size> sizes;
  } kCodes[] = {
      {"c", {Size::c}},       {"lc", {Size::lc}},     {"s", {Size::s}},
      {"i", {Size::i}},       {"l", {Size::l}},       {"ll", {Size::ll}},
      {"f", {Size::f}},       {"d", {Size::d}},       {"ld", {Size::ld}},
      {"bo", {Size::bo}},     {"w", {Size::w}},       {"b", {Size::b}},
      {"p", {Size::pND, Size::pNP, Size::pFD, Size::pFP}},
      {"pn", {Size::pND, Size::pNP}},  {"pf", {Size::pFD, Size::pFP}},
      {"pd", {Size::pND, Size::pFD}},  {"pp", {Size::pNP, Size::pFP}},
      {"pnd", {Size::pND}},   {"pnp", {Size::pNP}},   {"pfd", {Size::pFD}},
      {"pfp", {Size::pFP}},
      {"mp", {Size::mpD, Size::mpNP, Size::mpFP}},
      {"mpd", {Size::mpD}},   {"mpp", {Size::mpNP, Size::mpFP}},
      {"mpnp", {Size::mpNP}}, {"mpfp", {Size::mpFP}},
  };
  for (const auto& c : kCodes) {
    // The code is looked up before the module check, so an unknown code is reported as bad even
    // when it is also too late to change sizes.
    if (code != c.code) continue;
    if (settings.module_seen) {
      messages.issue(Msg::TooLateChangeSizesOption, {current_});
      return;
    }
    for (Size s : c.sizes) settings.sizes[static_cast<int>(s)] = static_cast<int>(value);
    return;
  }
  bad();
}

// With a channel the file is opened now and becomes its target; without one only the name and the
// mode are recorded in `f`.
bool OptionProcessor::open_output(OutputFile& f, std::string_view name, bool append,
                                  Channel* channel) {
  std::string path = plat::normalize_path(name);
  if (channel) {
    std::FILE* file = nullptr;
    if (open_output_file)
      file = open_output_file(path, append);
    else if (plat::is_console_name(path))
      file = channel == &messages.err ? stderr : stdout;
    else
      file = plat::open_file(path, append ? plat::OpenMode::AppendText : plat::OpenMode::WriteText);
    // The old file of the channel is still open at this point, so after a failure messages keep
    // going where they went before.
    if (!file) {
      messages.issue(Msg::CantOpenFile, {path});
      bad();
      return false;
    }
    // Only a file the channel owns is closed. stdout and stderr are marked as not owned below, so
    // they survive a later redirection.
    if (channel->owned && channel->file) std::fclose(channel->file);
    channel->file = file;
    channel->text = nullptr;
    channel->owned = file != stdout && file != stderr;
  }
  f.given = true;
  f.append = append;
  f.name = path;
  return true;
}

// The letter selects the settings entry and, for the message streams, the channel to redirect. A
// plus appends and a minus overwrites. The letters and width are stored only after open_output has
// succeeded.
void OptionProcessor::output_option(std::string_view t, int prefix) {
  // t is the text after 'o'.
  if (t.empty()) return bad();
  char which = t[0];
  std::string_view rest = t.substr(1);
  OutputFile* f = nullptr;
  Channel* channel = nullptr;
  std::string letters;
  int width = 0;
  switch (which) {
    // -od takes letters and a width before the name: `-odi80(f.h)` gives the letters `i`, the
    // width 80 and the file `f.h`.
    case 'd': {
      f = &settings.od;
      std::size_t i = 0;
      while (i < rest.size() && (rest[i] == 's' || rest[i] == 'i' || rest[i] == 'f')) {
        letters.push_back(rest[i]);
        ++i;
      }
      std::size_t d = i;
      while (i < rest.size() && std::isdigit(static_cast<unsigned char>(rest[i]))) ++i;
      long w = 0;
      if (i > d && parse_decimal(rest.substr(d, i - d), w)) width = static_cast<int>(w);
      rest = rest.substr(i);
      break;
    }
    case 'l': f = &settings.ol; break;
    case 'p': f = &settings.op; break;
    case 's': f = &settings.os; channel = &messages.out; break;
    case 'e': f = &settings.oe; channel = &messages.err; break;
    case 'v': f = &settings.ov; channel = prefix == 2 ? nullptr : &messages.log; break;
    case 't': f = &settings.ot; break;
    default: return bad();
  }
  // The 'o' gives cut_elements a known name. If stray text stood before the bracket, the name
  // would differ from "o" and the option is refused.
  OptionElements el = cut_elements(std::string("o").append(rest));
  if (el.unbalanced || !el.trailing.empty() || el.args.size() > 1 || el.name != "o" ||
      el.bracket == '{')
    return bad();
  std::string name = el.args.empty() ? "" : el.args[0];
  if (which == 'v' && prefix == 2) {  // ++ov(name): the option snapshot
    write_snapshot(name);
    return;
  }
  // A channel needs a file to write to, so its option must name one. Options without a channel may
  // leave the name out.
  if (channel && name.empty()) return bad();
  if (!open_output(*f, name, prefix > 0, channel)) return;
  f->letters = letters;
  f->width = width;
  if (which == 'v') settings.unit_checkout_limit = 0;
}

// `-dMAX(a,b)=a` gives the name `MAX`, the parameters `a,b` and the value `a`. `has_value` keeps
// `-dX=`, an empty value, apart from `-dX`, which has none. The -u forms accept a name alone.
void OptionProcessor::macro_option(std::string_view t, bool define, bool include_names) {
  // t is the text after 'd' or 'u': name, optional (params), optional =value.
  MacroOption m;
  m.define = define;
  m.include_names = include_names;
  std::size_t i = 0;
  while (i < t.size() && t[i] != '(' && t[i] != '=') ++i;
  m.name = trim(t.substr(0, i));
  if (!valid_identifier(m.name)) return bad();
  if (i < t.size() && t[i] == '(') {
    std::size_t close = t.find(')', i);
    if (close == std::string_view::npos || !define) return bad();
    m.has_params = true;
    m.params = std::string(t.substr(i + 1, close - i - 1));
    i = close + 1;
  }
  if (i < t.size()) {
    if (t[i] != '=' || !define) return bad();
    m.has_value = true;
    m.value = std::string(t.substr(i + 1));
  }
  if (define && m.name == "throw" && m.has_value && m.value == "_to_brackets") {
    messages.issue(Msg::ObsoleteOption, {current_});
    return;
  }
  // The macro is recorded in every module state, and applied at once only while a module is being
  // read. -scope saves and restores this list.
  settings.macros.push_back(m);
  if (messages.module_active && apply_macro_now) apply_macro_now(settings.macros.back());
}

void OptionProcessor::include_option(std::string_view t) {
  // `-i-` empties the list instead of naming a directory.
  if (t == "-") {
    settings.include_dirs.clear();
    return;
  }
  // Blanks are removed only from a list of directories (fim on); with fim
  // off the word names one directory, blanks and all.
  bool list = settings.on(Flag::fim);
  auto add = [&](std::string_view d) {
    std::string dir;
    for (char c : d)
      if (!list || (c != ' ' && c != '\t')) dir.push_back(c);
    if (!dir.empty()) settings.include_dirs.push_back(plat::with_trailing_separator(plat::normalize_path(dir)));
  };
  if (!list) {
    add(t);
    return;
  }
  std::size_t start = 0;
  // Running to `i == t.size()` closes the last piece without a separator after it. Empty pieces
  // are skipped by `add`: `a;;b` adds two directories.
  for (std::size_t i = 0; i <= t.size(); ++i) {
    if (i == t.size() || t[i] == ';' || t[i] == ',') {
      add(t.substr(start, i - start));
      start = i + 1;
    }
  }
}

// `t` must not be empty, which dispatch ensures. A new case below also needs its character in
// kLetters, or it is refused before the switch.
void OptionProcessor::letter(std::string_view t, int prefix) {
  char l = t[0];
  if (kLetters.find(l) == std::string_view::npos) return bad();
  std::string_view rest = t.substr(1);
  long n = 0;
  switch (l) {
    case '#':
      // -#d and -#u share the path of -d and -u and differ only in `include_names`.
      if (rest.size() < 2 || (rest[0] != 'd' && rest[0] != 'u')) return bad();
      return macro_option(rest.substr(1), rest[0] == 'd', true);
    case '$':
      // The driver always passes its I/O buffer size as -$iobuf=<n>; that
      // word sets the buffer size and nothing else, while a plain -$ makes
      // '$' an identifier character.
      if (rest.substr(0, 6) == "iobuf=") {
        if (!parse_decimal(rest.substr(6), n) || n <= 0) return bad();
        settings.io_buffer_size = n;
        return;
      }
      if (!rest.empty()) return bad();
      settings.dollar_identifiers = true;
      return;
    case 'a':
    case 'A':
      // A bare letter selects ANSI mode; with '#' the rest is stored as an assertion, unparsed.
      if (rest.empty()) return ansi_mode();
      if (rest[0] != '#' || rest.size() < 2) return bad();
      settings.assertions.push_back(std::string(rest.substr(1)));
      return;
    case 'b':
      if (!rest.empty()) return bad();
      return;  // the banner: no effect in this system
    case 'c': {
      std::string code = lower(rest);
      int number = compiler_number(code);
      if (number < 0) return bad();
      settings.compiler = number;
      settings.compiler_code = code;
      messages.fatal_309 = number != kCompilerIcb;  // #error goes on under icb
      // The setting is stored first because the callback takes no argument.
      if (messages.module_active && apply_compiler_now) apply_compiler_now();
      return;
    }
    case 'd': return macro_option(rest, true, false);
    case 'u':
      if (rest.empty()) {
        settings.unit_checkout = true;
        for (Msg m : kUnitCheckout) messages.main.set(msg_number(m));
        // The doubled form records a limit one above the present depth of the source stack, which
        // the reader keeps in `source_depth`.
        if (prefix == 2 || prefix == -2) settings.unit_checkout_limit = settings.source_depth + 1;
        return;
      }
      return macro_option(rest, false, false);
    case 'e': return suppression(rest, prefix);
    case 'f': return flag_option(rest, prefix);
    case 'h': return height_option(rest);
    case 'i':
    case 'I':
      if (rest.empty()) return bad();
      return include_option(rest);
    case 'l':
    case 'w':
      // `-w(n)` and `-w[n]` are rewritten as -width and run through named(). "[]" is left out
      // since cut_elements takes it as part of a name.
      if (l == 'w' && !rest.empty() && (rest[0] == '(' || (rest[0] == '[' && rest.substr(0, 2) != "[]"))) {
        // The old form of -width.
        messages.issue(Msg::OptionObsoleteUseWidthWI, {current_});
        std::string width = "width";
        width.append(rest);
        OptionElements el = cut_elements(width);
        if (el.unbalanced || !el.trailing.empty()) return bad();
        named(el, width, prefix);
        return;
      }
      if (!parse_decimal(rest, n) || n > 4) return bad();
      // While records are being written, -w is checked but the level is not applied here.
      if (!settings.record_output)
        MessageLayer::apply_warning_level(messages.main, messages.warning_level, static_cast<int>(n));
      return;
    case 'm':
      if (rest == "g") {
        messages.issue(Msg::Expecting, {""});
        return;
      }
      if (rest.size() != 1 || std::string_view("sdlp").find(rest[0]) == std::string_view::npos)
        return bad();
      // Once a module has been seen the model can only be repeated, not changed. It is stored in
      // upper case, so the letter is raised for the comparison.
      if (settings.module_seen && settings.memory_model != std::toupper(rest[0])) {
        messages.issue(Msg::MixedMemoryModelOption, {current_});
        return;
      }
      settings.memory_model = static_cast<char>(std::toupper(static_cast<unsigned char>(rest[0])));
      return;
    case 'o': return output_option(rest, prefix);
    case 'p': {
      if (!rest.empty()) {
        OptionElements el = cut_elements(std::string("p").append(rest));
        if (el.name != "p" || el.bracket != '(' || el.unbalanced || !el.trailing.empty() ||
            el.args.size() != 1 || !parse_decimal(el.args[0], n))
          return bad();
        settings.preprocess_width = static_cast<int>(n);
      }
      settings.preprocess_only = true;
      // Preprocessing only: messages 700 to 799 are suppressed and the verbosity is switched off.
      for (int m = 700; m < 800; ++m) messages.main.set(m);
      messages.verbosity = 0;
      return;
    }
    case 's': return size_option(rest);
    case 't':
      // A tab size of zero is refused along with text that is not a number.
      if (!parse_decimal(rest, n) || n == 0) return bad();
      settings.tab_size = static_cast<int>(n);
      return;
    case 'v': return verbosity_option(rest, prefix);
    case 'z':
    case 'Z':
      if (rest == "a" || rest == "A") return ansi_mode();
      if (rest == "e") {
        settings.extensions = true;
        messages.main.set(msg_number(Msg::NonAnsiReservedWord));
        return;
      }
      return bad();
    case ':':
      if (rest.size() != 1) return bad();
      messages.colon = rest[0];
      return;
  }
  bad();
}

// ------------------------------------------------ single-line suppressions

void OptionProcessor::scan_line_suppressions(std::string_view ln) {
  // The set belongs to one source line, so the numbers of the previous line go first. The scan
  // reads the raw line before its comments are processed as options.
  messages.clear_line_set();
  std::size_t i = 0;
  while (i < ln.size()) {
    char c = ln[i];
    // Literals are skipped so that a comment opening inside a string does not count. A backslash
    // skips the character after it, so `\"` does not end the string.
    if (c == '"' || c == '\'') {  // skip a literal
      ++i;
      while (i < ln.size() && ln[i] != c) i += (ln[i] == '\\') ? 2 : 1;
      ++i;
      continue;
    }
    if (c != '/' || i + 1 >= ln.size() || (ln[i + 1] != '*' && ln[i + 1] != '/')) {
      ++i;
      continue;
    }
    bool block = ln[i + 1] == '*';
    std::size_t end = block ? ln.find("*/", i + 2) : ln.size();
    // A block comment that is not closed on this line is taken up to the line's end.
    if (end == std::string_view::npos) end = ln.size();
    std::string_view body = ln.substr(i + 2, end - i - 2);
    i = block ? std::min(end + 2, ln.size()) : ln.size();
    if (body.size() < 5 || body.substr(0, 4) != "lint" || (body[4] != ' ' && body[4] != '\t'))
      continue;
    // Collect the words of the comment; stop at the first non-option word.
    // Plain numbers or patterns right after a !e word are more numbers for it.
    // The line end of a // comment is white space like the blanks.
    auto white = [](char w) { return w == ' ' || w == '\t' || w == '\r' || w == '\n'; };
    std::size_t k = 4;
    bool after_bang_e = false;
    while (k < body.size()) {
      while (k < body.size() && white(body[k])) ++k;
      if (k >= body.size()) break;
      std::size_t start = k;
      int depth = 0;
      bool quoted = false;
      // Quotes and parentheses hold a word together across blanks, much as the word splitter does,
      // so an argument with blanks does not end the scan.
      while (k < body.size() && (quoted || depth > 0 || !white(body[k]))) {
        if (body[k] == '"') quoted = !quoted;
        else if (!quoted && body[k] == '(') ++depth;
        else if (!quoted && body[k] == ')' && depth > 0) --depth;
        ++k;
      }
      std::string_view w = body.substr(start, k - start);
      char f = w[0];
      // In `lint !e123 456` the second number joins the first. `!e 123` takes none, because the
      // `!e` word carries no pattern and the number then stops the scan.
      if (after_bang_e && w.find_first_not_of("0123456789?*") == std::string_view::npos) {
        if (number_list(std::string(w), messages.line, true)) messages.line_active = true;
        continue;
      }
      after_bang_e = false;
      if (f != '-' && f != '+' && f != '!' && f != settings.alternate_option) break;
      // Other options are passed over here and do not stop the scan; they do end a run of numbers
      // after `!e`.
      if (f != '!' || w.size() < 3 || (w[1] != 'e' && w[1] != 'E')) continue;
      after_bang_e = true;
      std::string pattern(w.substr(2));
      if (number_list(pattern, messages.line, true)) messages.line_active = true;
    }
  }
}

void MessageLayer::restore_saved() {
  // Cleared even when nothing was saved, so a deferred -restore is not tried again.
  restore_pending = false;
  if (saved.empty()) return;
  main = saved.back();
  saved.pop_back();
}

}  // namespace skern1

// What arbro knows about a symbol beyond the bytes of its tree node: its
// parts (name, container, type), its kind, how it is shown and found.
#include "hierarchy.h"

#include <array>

namespace arbro {
namespace {

// The type text abbreviates common words by the bytes 5 to 18.
constexpr std::uint8_t kFirstTypeCode = 5;
// The position is the code: entry i stands for byte 5 + i, so byte 12 is "int" and byte 15 is
// "struct". Reordering the words would change how existing files read.
constexpr std::array<const char*, 14> kTypeWords = {
    "char", "class", "const", "double", "enum", "float", "huge",
    "int",  "long",  "short", "struct", "union", "void", "volatile"};

// Bytes outside the code range, separators among them, are copied as they are.
std::string expand_codes(std::string_view t) {
  std::string out;
  out.reserve(t.size());
  for (char ch : t) {
    auto code = static_cast<std::uint8_t>(ch);
    std::size_t word = code - kFirstTypeCode;
    if (code >= kFirstTypeCode && word < kTypeWords.size())
      out += kTypeWords[word];
    else
      out += ch;
  }
  return out;
}

// The result is a view into `t`, so the text behind `t` must outlive it. A text without a blank is
// returned whole.
std::string_view last_word(std::string_view t) {
  std::size_t blank = t.find_last_of(' ');
  return blank == std::string_view::npos ? t : t.substr(blank + 1);
}

// The kind a tag's type text ends with: "struct", "union", "enum", "class".
bool tag_kind(std::string_view type, Kind& kind) {
  // `kind` is left untouched when no word matches, which lets the caller choose its own fallback.
  std::string_view w = last_word(type);
  if (w == "struct") kind = Kind::Struct;
  else if (w == "union") kind = Kind::Union;
  else if (w == "enum") kind = Kind::Enum;
  else if (w == "class") kind = Kind::Class;
  else return false;
  return true;
}

}  // namespace

const char* kind_name(Kind k) {
  switch (k) {
    case Kind::Function: return "function";
    case Kind::Variable: return "variable";
    case Kind::Macro: return "macro";
    case Kind::EnumMember: return "enum member";
    case Kind::Class: return "class";
    case Kind::Struct: return "struct";
    case Kind::Union: return "union";
    case Kind::Enum: return "enum";
    case Kind::Typedef: return "typedef";
    case Kind::Label: return "label";
    case Kind::Outside: return "outside functions";
  }
  return "symbol";
}

// The text is a name, perhaps a qualifier after kQualSep, then the type after the first kFieldSep,
// and perhaps parameters after a second one. number, text and flags must be set before the call.
void describe_symbol(Symbol& s, bool has_class) {
  // A view of s.text, which therefore must not change while the parts are being cut out.
  std::string_view t = s.text;
  std::size_t sep = t.find(kFieldSep);
  std::string_view head = t.substr(0, sep);
  std::string_view type = sep == std::string_view::npos ? std::string_view() : t.substr(sep + 1);
  std::size_t q = head.find(kQualSep);
  s.name = std::string(head.substr(0, q));
  // A qualifier "class Foo" gives the container "Foo".
  s.container = q == std::string_view::npos ? "" : std::string(last_word(head.substr(q + 1)));
  s.is_function_type = type.find(kFieldSep) != std::string_view::npos;
  std::string expanded = expand_codes(type);
  // The parameter part follows the second separator: "int(int n)".
  if (s.is_function_type) {
    // Searched again because expansion has shifted the positions; this relies on the separator
    // passing through expand_codes unchanged.
    std::size_t second = expanded.find(kFieldSep);
    std::string params = expanded.substr(second + 1);
    // A '}' ends the parameters and the rest goes behind the parenthesis: "int", separator, "int
    // n}X" becomes "int(int n)X". Without a brace all of the tail is parameters.
    std::size_t brace = params.find('}');
    std::string after = brace == std::string::npos ? "" : params.substr(brace + 1);
    if (brace != std::string::npos) params.resize(brace);
    expanded = expanded.substr(0, second) + "(" + params + ")" + after;
  }
  s.type = expanded;
  // The first match wins, so the order matters: a macro that also has a function type stays a
  // macro. Tags are looked for in the expanded type, since "struct" may be stored as a single
  // byte.
  if (s.number == kNoFunc) s.kind = Kind::Outside;
  else if (s.flags & kNodeMacro) s.kind = Kind::Macro;
  else if (s.flags & kNodeMacroOrEnum) s.kind = Kind::EnumMember;
  else if (s.is_function_type || (s.flags & kNodeDefined)) s.kind = Kind::Function;
  else if (type.rfind("typedef ", 0) == 0) s.kind = Kind::Typedef;
  else if (type == "Label") s.kind = Kind::Label;
  else if (!tag_kind(s.type, s.kind)) s.kind = has_class ? Kind::Class : Kind::Variable;
}

// `s` must be a valid index. A function f in container C gives "C::f()", which find() accepts
// again.
std::string Hierarchy::display_name(int s) const {
  const Symbol& sym = symbols[s];
  if (sym.kind == Kind::Outside) return "(outside any function)";
  std::string out = sym.container.empty() ? sym.name : sym.container + "::" + sym.name;
  if (sym.kind == Kind::Function) out += "()";
  return out;
}

std::string Hierarchy::location(int s) const {
  const Symbol& sym = symbols[s];
  if (sym.file < 0) return "";
  return files[sym.file].name + ":" + std::to_string(sym.line);
}

std::vector<int> Hierarchy::find(std::string_view spec) const {
  std::string_view container, name = spec;
  bool qualified = false;
  // The last "::" splits the text. "::f" has an empty container but still counts as qualified, so
  // it matches only symbols without a container.
  if (std::size_t colons = spec.rfind("::"); colons != std::string_view::npos) {
    container = spec.substr(0, colons);
    name = spec.substr(colons + 2);
    qualified = true;
  }
  // "f()" names the function f, unless a symbol is named so ("operator()").
  std::string_view bare = name;
  // The length test leaves a bare "()" alone, as stripping it would search for an empty name.
  if (bare.size() > 2 && bare.substr(bare.size() - 2) == "()") bare.remove_suffix(2);
  std::vector<int> out;
  for (int i = 0; i < static_cast<int>(symbols.size()); ++i) {
    const Symbol& s = symbols[i];
    if ((s.name == name || s.name == bare) && (!qualified || s.container == container)) out.push_back(i);
  }
  return out;
}

std::vector<int> Hierarchy::top_level() const {
  std::vector<int> out;
  for (int i = 0; i < static_cast<int>(symbols.size()); ++i) {
    const Symbol& s = symbols[i];
    if ((s.flags & kNodeDefined) && !(s.flags & kNodeUnresolved) && s.refby.empty()) out.push_back(i);
  }
  // Functions that only call one another all have referencers, so a graph can lack a top; the
  // viewer then still gets rows to start from.
  if (out.empty())
    for (int i = 0; i < static_cast<int>(symbols.size()); ++i)
      if (symbols[i].kind != Kind::Outside) out.push_back(i);
  return out;
}

std::vector<int> Hierarchy::default_roots() const {
  if (root >= 0) return {root};
  return top_level();
}

}  // namespace arbro

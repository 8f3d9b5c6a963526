// The profile texts: reading a compiler's macro dump and search list, and
// writing the option file and the header of predefined macros.
#include "profile.h"

#include <algorithm>
#include <cctype>

namespace profiles {

namespace {

// Turns a compiler's two reports into facts, and the facts into the two texts of a profile.
// parse_macro_dump and parse_search_list read the reports; profile_text writes the option file and
// header_text the header it names. Both writers have to be given the same facts and info:
// fits_option_word divides the macros between them, so that a macro lands in one text and not in
// the other. The tables here decide which size options and neutral words the option file gets.
struct NeutralWord {
  const char* family;
  const char* word;
  const char* replacement;
};

// Each SK_NEUTRAL entry of the .def file becomes one row; the macro exists just for the length of
// this include.
constexpr NeutralWord kNeutralWords[] = {
#define SK_NEUTRAL(family, word, replacement) {family, word, replacement},
#include "neutral_words.def"
#undef SK_NEUTRAL
};

// The size options and the predefined macros that give their values.
struct SizeSource {
  const char* macro;
  const char* option;  // the size option without its number
};

// The rows give the order of the words on the profile's size line. profile_word_size in
// project.cpp looks for the -sp word there and reads -sp8 as 64 bits, so the two spellings must
// agree.
constexpr SizeSource kSizes[] = {
    {"__SIZEOF_SHORT__", "-ss"},        {"__SIZEOF_INT__", "-si"},
    {"__SIZEOF_LONG__", "-sl"},         {"__SIZEOF_LONG_LONG__", "-sll"},
    {"__SIZEOF_FLOAT__", "-sf"},        {"__SIZEOF_DOUBLE__", "-sd"},
    {"__SIZEOF_LONG_DOUBLE__", "-sld"}, {"__SIZEOF_POINTER__", "-sp"},
    {"__SIZEOF_WCHAR_T__", "-sw"},      {"__CHAR_BIT__", "-sb"},
};

// Each +macros doubles the largest expansion of one macro call (4096
// bytes at start): eight give 1 MiB, which the compilers' headers stay far
// below.
constexpr int kMacroSizeDoublings = 8;

std::string_view trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// The pointer leads into facts.macros and holds as long as that vector is not changed.
const PredefinedMacro* find_macro(const CompilerFacts& facts, std::string_view name) {
  for (const PredefinedMacro& m : facts.macros)
    if (m.name == name) return &m;
  return nullptr;
}

// With these characters 0x7fffffff and 201710L can be option words, while (-1), "x86" and long int
// cannot, because of their brackets, quotes and blank. The parameter is unsigned because isalnum
// is undefined for negative values other than EOF.
bool option_char(unsigned char c) {
  return std::isalnum(c) || c == '_' || c == '.' || c == '+' || c == '-';
}

// The data model of the target from its sizes, for the profile's comment.
std::string data_model(const CompilerFacts& facts) {
  // Sizes are compared as text. A missing macro gives "?", which matches none of the models below,
  // so the sizes are then spelled out.
  auto size = [&](const char* name) {
    const PredefinedMacro* m = find_macro(facts, name);
    return m ? m->value : std::string("?");
  };
  std::string i = size("__SIZEOF_INT__"), l = size("__SIZEOF_LONG__"), p = size("__SIZEOF_POINTER__");
  if (i == "4" && l == "8" && p == "8") return "LP64";
  if (i == "4" && l == "4" && p == "4") return "ILP32";
  if (i == "4" && l == "4" && p == "8") return "LLP64";
  return "int " + i + ", long " + l + ", pointer " + p + " bytes";
}

}  // namespace

std::vector<PredefinedMacro> parse_macro_dump(std::string_view text) {
  std::vector<PredefinedMacro> out;
  while (!text.empty()) {
    std::size_t nl = text.find('\n');
    // Without a further newline nl is npos and substr takes the rest, so an unterminated last line
    // is read too.
    std::string_view line = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
    // This also drops the carriage return of a CRLF line.
    line = trim(line);
    constexpr std::string_view kDefine = "#define ";
    if (line.substr(0, kDefine.size()) != kDefine) continue;
    line.remove_prefix(kDefine.size());
    // The name runs to a blank; a function-like macro's parameter list
    // belongs to it.
    std::size_t end = 0;
    while (end < line.size() && (std::isalnum(static_cast<unsigned char>(line[end])) || line[end] == '_'))
      ++end;
    if (end == 0) continue;
    // For "#define __INT64_C(c) c ## L" the name becomes "__INT64_C(c)" and the value "c ## L". A
    // line whose parameter list is not closed is skipped.
    if (end < line.size() && line[end] == '(') {
      std::size_t close = line.find(')', end);
      if (close == std::string_view::npos) continue;
      end = close + 1;
    }
    // A macro without a body is kept with an empty value.
    out.push_back({std::string(line.substr(0, end)), std::string(trim(line.substr(end)))});
  }
  // By name: the compiler's own order changes from run to run of some
  // compilers, and a profile is easier to compare that way.
  std::sort(out.begin(), out.end(),
            [](const PredefinedMacro& a, const PredefinedMacro& b) { return a.name < b.name; });
  return out;
}

std::vector<std::string> parse_search_list(std::string_view text) {
  std::vector<std::string> dirs;
  bool inside = false;
  while (!text.empty()) {
    std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // The quote list and the <...> list each have such a heading; both are read into one vector,
    // so the quote directories come first.
    if (line.find("search starts here:") != std::string_view::npos) {
      inside = true;
      continue;
    }
    if (line.substr(0, 18) == "End of search list") break;
    // Directories are the lines indented by a blank; what -v prints before the first heading is
    // passed over.
    if (!inside || line.empty() || line[0] != ' ') continue;
    std::string_view dir = trim(line);
    // Framework directories are not header directories of a C compiler.
    constexpr std::string_view kFramework = " (framework directory)";
    if (dir.size() > kFramework.size() && dir.substr(dir.size() - kFramework.size()) == kFramework)
      continue;
    // A directory listed twice keeps its first place, which is the one that counts in a search.
    if (std::find(dirs.begin(), dirs.end(), dir) == dirs.end()) dirs.emplace_back(dir);
  }
  return dirs;
}

bool fits_option_word(const PredefinedMacro& m) {
  // all_of is true for an empty value, so this case has to be refused here; such a macro goes to
  // the header as a plain #define.
  if (m.value.empty() || m.name.find('(') != std::string::npos) return false;
  return std::all_of(m.value.begin(), m.value.end(),
                     [](char c) { return option_char(static_cast<unsigned char>(c)); });
}

std::string compiler_family(const CompilerFacts& facts) {
  // clang predefines __GNUC__ as well, so that macro could not tell the two apart.
  return find_macro(facts, "__clang__") ? "clang" : "gcc";
}

std::string profile_text(const CompilerFacts& facts, const ProfileInfo& info) {
  std::string t;
  t += "// Compiler profile of skern1, written by skern-profile from the compiler's\n";
  t += "// own report. Regenerate it with:\n//   " + info.command + "\n\n";

  t += "// The compiler's header directories, in its search order.\n";
  // With the prefix "Z:" the directory /usr/include becomes "-iZ:/usr/include".
  for (const std::string& d : facts.include_dirs) t += "-i" + info.path_prefix + d + "\n";

  t += "\n// The target's type sizes (" + data_model(facts) + ").\n";
  std::string sizes;
  // A size the compiler does not report is left out of the line. On a typical LP64 target it
  // starts "-ss2 -si4 -sl8 -sll8".
  for (const SizeSource& s : kSizes)
    if (const PredefinedMacro* m = find_macro(facts, s.macro)) {
      if (!sizes.empty()) sizes += ' ';
      sizes += s.option + m->value;
    }
  t += sizes + "\n";
  // Compilers predefine this macro when plain char is unsigned on the target.
  if (find_macro(facts, "__CHAR_UNSIGNED__")) t += "+fcu\n";

  t += "\n// What the compiler's headers need: #include_next and #warning, #if in\n";
  t += "// the widest integer type, long long, // comments and the other\n";
  t += "// extensions, the limits of C99 rather than C90's, long macro bodies.\n";
  t += "+ppw(include_next,warning)\n+ppintmax\n+fll\n-ze\n-e793\n";
  for (int i = 0; i < kMacroSizeDoublings; ++i) t += "+macros\n";

  t += "\n// Predefined macros.\n";
  for (const PredefinedMacro& m : facts.macros)
    if (fits_option_word(m)) t += "-d" + m.name + "=" + m.value + "\n";

  t += "\n// Predefined macros whose values an option word cannot carry.\n";
  std::string header = info.path_prefix + info.header_path;
  t += "-header(" + header + ")\n";
  t += "+libh(" + header + ")\n";

  std::string words;
  // A word is written when its family is empty or is the profile's own.
  for (const NeutralWord& w : kNeutralWords)
    if (w.family == std::string_view() || info.family == w.family)
      words += "-d" + std::string(w.word) + "=" + w.replacement + "\n";
  if (!words.empty()) t += "\n// Words of the compiler's headers that are read as nothing.\n" + words;
  return t;
}

std::string header_text(const CompilerFacts& facts, const ProfileInfo& info) {
  std::string t;
  t += "/* Predefined macros of the compiler whose values an option word cannot\n";
  t += "   carry, written by skern-profile. Regenerate it with:\n     ";
  t += info.command + "\n*/\n";
  // Since the name carries its parameter list, joining name and value gives a valid definition for
  // function-like macros too.
  for (const PredefinedMacro& m : facts.macros)
    if (!fits_option_word(m)) t += "#define " + m.name + " " + m.value + "\n";
  return t;
}

}  // namespace profiles

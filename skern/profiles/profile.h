// Compiler profiles: the option file (and its header of predefined macros)
// that makes the first pass read a project's sources as a given compiler
// does. A profile holds the compiler's header directories in search order,
// the target's type sizes, the predefined macros (simple ones as -d words,
// the rest in a generated header named by -header), the preprocessor
// settings the compiler's headers need, and the words the parser does not
// model.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace profiles {

// One predefined macro: `name` carries the parameter list of a
// function-like macro ("__INT64_C(c)").
struct PredefinedMacro {
  std::string name;
  std::string value;
};

// What a compiler reports about itself and its target.
struct CompilerFacts {
  std::vector<std::string> include_dirs;  // quote directories first, then the <...> ones
  std::vector<PredefinedMacro> macros;    // by name
};

// The `#define NAME VALUE` lines of a macro dump (-dM -E).
std::vector<PredefinedMacro> parse_macro_dump(std::string_view text);

// The directories between "#include ... search starts here:" and "End of
// search list." of a verbose preprocessor run (-E -v), in search order.
std::vector<std::string> parse_search_list(std::string_view text);

// True when `m` can be an option word -dNAME=VALUE: an object-like macro
// whose value is a number or a name (no blank, quote, bracket, comma or
// other character the option splitter reads).
bool fits_option_word(const PredefinedMacro& m);

// What the profile says about itself.
struct ProfileInfo {
  std::string family;       // "gcc", "clang" (decides the neutralised words)
  std::string command;      // the command line that regenerates it
  std::string header_path;  // the generated header, as -header names it
  std::string path_prefix;  // put before every directory and file it names
                            // ("Z:" for the Windows programs under Wine)
};

// The compiler family of a macro dump: "clang" when __clang__ is
// predefined, else "gcc".
std::string compiler_family(const CompilerFacts& facts);

// The option file of a profile.
std::string profile_text(const CompilerFacts& facts, const ProfileInfo& info);

// The generated header: a #define for each macro that is no option word.
std::string header_text(const CompilerFacts& facts, const ProfileInfo& info);

}  // namespace profiles

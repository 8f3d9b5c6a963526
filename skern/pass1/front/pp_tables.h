// The preprocessor's tables: the directive table (binary search, with the
// optional words of +ppw), the reserved-word table with the master list of
// dialect words and their groups, and the compiler emulation table (-c):
// predefined macros, memory-model macros, reserved-word groups, directive
// words and size changes of each emulated compiler.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "options.h"

namespace skern1 {

// ------------------------------------------------------------- directives

enum class Directive : std::uint8_t {
  None,
  Assert, Define, Elif, Else, Endif, Error, If, Ifdef, Ifndef, Include, Line, Pragma,
  Unassert, Undef,
  Asm,         // the lines up to the next directive are skipped
  CInclude,    // #c_include: #include, once per module
  Import,      // #import: #include, once per module
  Dictionary,  // #include of a dictionary file
  IncludeNext, // #include_next: the search goes on after the including file's directory
  Warning,     // #warning: the line is shown and reading goes on
  Ignored,     // a word entered by +ppw without a meaning of its own
};

class DirectiveTable {
 public:
  DirectiveTable() { reset(); }
  // Back to the 14 words that are active at start.
  void reset();
  // +ppw(word): asm, c_include, import, dictionary, include_next and
  // warning get their meaning, any other word becomes an ignored directive. -ppw(word) removes it.
  void enable(std::string_view word);
  void disable(std::string_view word);
  // Binary search; Directive::None for an unknown word.
  Directive find(std::string_view word) const;
  std::size_t size() const { return words_.size(); }

 private:
  struct Entry {
    std::string word;
    Directive code;
  };
  void put(std::string_view word, Directive code);
  std::vector<Entry> words_;  // sorted by word
};

// The conditional directives: the only ones looked at in a skipped region.
bool is_conditional_directive(Directive d);

// --------------------------------------------------------- reserved words

// Token codes of the reserved words. The parser owns the meaning of the
// plain ones; the four special codes are applied by the preprocessor.
enum RwCode : std::uint16_t {
  kRwNone = 0,
  kRwKeyword,      // a C or C++ keyword (kind in the table's keyword id)
  kRwIgnore,       // the word is dropped
  kRwToSemi,       // the word and everything to the next ';' at depth 0 are dropped
  kRwGobble,       // the word and the next token are dropped
  kRwToBrackets,   // the word and the following bracketed group are dropped
  kRwModifier,     // near, far, huge, interrupt, _export, _loadds, _saveregs, _based, _seg, _far16 ...
  kRwCallingConv,  // cdecl, pascal, fortran, _fastcall, __stdcall, __syscall
  kRwSegment,      // _cs _ds _ss _es _segment _segname _self
  kRwAsm,          // asm, _asm, __asm
  kRwIntN,         // __int8 __int16 __int32 __int64
  kRwInline,       // __inline
  kRwTry, kRwExcept, kRwLeave, kRwFinally,
  kRwGlobalDef, kRwGlobalRef, kRwGlobalValue,
  kRwBool, kRwFalse, kRwTrue, kRwWchar, kRwBit,
  kRwLintMark,     // _LINT_
  kRwCodeMask = 0x0FFF,
  kRwNonAnsi = 0x8000,  // its use issues 950
};

// Groups of the master list.
enum RwGroup : std::uint8_t {
  kRwGeneric = 0, kRwGroupMs = 2, kRwGroupTc = 4, kRwGroup15 = 15, kRwGroupLc6 = 17,
  kRwGroup19 = 19, kRwGroupHc = 20, kRwGroupSc = 22, kRwGroupWh = 23,
};

struct MasterWord {
  const char* word;
  std::uint16_t code;
  std::uint8_t group;
};

// The master list of dialect words, in list order.
const MasterWord* master_words_begin();
const MasterWord* master_words_end();
std::size_t master_word_count();

// The C keywords (always reserved) and the C++ keywords (entered for C++
// modules only).
const std::vector<std::string_view>& c_keywords();
const std::vector<std::string_view>& cpp_keywords();

class ReservedWordTable {
 public:
  ReservedWordTable();
  // The code of a reserved word, or kRwNone.
  std::uint16_t find(std::string_view word) const;
  // +rw(word): the word with its master-list code; a word the list does
  // not know is entered as an ignored word. +rw(*ms) enters group 2.
  void enter(std::string_view word);
  void remove(std::string_view word);
  void enter_group(int group);
  // Before each module: the C++ keywords in or out (bool, true and false
  // only under fbo).
  void set_language(bool cpp, bool bool_words);
  std::size_t size() const { return words_.size(); }

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept {
      return std::hash<std::string_view>{}(s);
    }
  };
  std::unordered_map<std::string, std::uint16_t, Hash, std::equal_to<>> words_;
};

// ------------------------------------------------------ compiler emulation

// The compiler number of a -c code, or -1.
int compiler_number(std::string_view code);

struct PredefinedMacro {
  std::string name;
  std::string value;    // the replacement text ("1" unless stated)
  int builtin = 0;      // a built-in text marker (249..253) instead of a value
};

// The memory model of -m: 'S' small, 'D' compact, 'P' medium, 'L' large.
struct MemoryModel {
  char letter = 'S';
  bool large_data() const { return letter == 'D' || letter == 'L'; }
  bool large_code() const { return letter == 'P' || letter == 'L'; }
  // 0 small, 1 compact, 2 medium, 3 large: the order of model macro names.
  int index() const { return letter == 'D' ? 1 : letter == 'P' ? 2 : letter == 'L' ? 3 : 0; }
};

// The macros the compiler predefines, in definition order. `ansi` is -A;
// `cpp` is a C++ module.
std::vector<PredefinedMacro> compiler_macros(int compiler, MemoryModel model, bool ansi, bool cpp);

// Applies the reserved-word groups and single words of the compiler.
void apply_compiler_words(int compiler, ReservedWordTable& words);
// Applies the directive words of the compiler (#asm for desm, #cinclude
// ignored for hc).
void apply_compiler_directives(int compiler, DirectiveTable& directives);
// Applies the size changes and character changes of the compiler (icb:
// int 4, float 8, pointers 4, '$' in identifiers; wh: '@' a one-character
// identifier).
void apply_compiler_settings(int compiler, Pass1Settings& settings);

// The pseudo-variables the Borland-style compilers (4) declare: registers
// of type unsigned int, then of type unsigned char.
const std::vector<std::string_view>& pseudo_registers_uint();
const std::vector<std::string_view>& pseudo_registers_uchar();

}  // namespace skern1

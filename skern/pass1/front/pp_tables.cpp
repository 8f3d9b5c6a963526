// The directive, reserved-word and compiler emulation tables.
#include "pp_tables.h"

#include <algorithm>

#include "macros.h"

namespace skern1 {

// ------------------------------------------------------------- directives

namespace {

struct BaseDirective {
  const char* word;
  Directive code;
};
// Must stay sorted by byte value: reset() copies the entries in this order, and find(), put() and
// disable() search the copy by halving.
constexpr BaseDirective kBaseDirectives[] = {
    {"assert", Directive::Assert}, {"define", Directive::Define}, {"elif", Directive::Elif},
    {"else", Directive::Else},     {"endif", Directive::Endif},   {"error", Directive::Error},
    {"if", Directive::If},         {"ifdef", Directive::Ifdef},   {"ifndef", Directive::Ifndef},
    {"include", Directive::Include}, {"line", Directive::Line},   {"pragma", Directive::Pragma},
    {"unassert", Directive::Unassert}, {"undef", Directive::Undef},
};

}  // namespace

// Also drops the words added by enable(), so those have to be enabled again afterwards.
void DirectiveTable::reset() {
  words_.clear();
  for (const auto& d : kBaseDirectives) words_.push_back({d.word, d.code});
}

// Keeps words_ sorted and free of duplicates: a known word gets the new code in place, a new one
// goes in where lower_bound points.
void DirectiveTable::put(std::string_view word, Directive code) {
  auto it = std::lower_bound(words_.begin(), words_.end(), word,
                             [](const Entry& e, std::string_view w) { return e.word < w; });
  if (it != words_.end() && it->word == word) {
    it->code = code;
    return;
  }
  words_.insert(it, Entry{std::string(word), code});
}

void DirectiveTable::enable(std::string_view word) {
  // A word with no meaning of its own is still entered, as Ignored, so find() can tell it from an
  // unknown directive, for which it returns None.
  Directive code = Directive::Ignored;
  if (word == "asm") code = Directive::Asm;
  else if (word == "c_include") code = Directive::CInclude;
  else if (word == "import") code = Directive::Import;
  else if (word == "dictionary") code = Directive::Dictionary;
  else if (word == "include_next") code = Directive::IncludeNext;
  else if (word == "warning") code = Directive::Warning;
  else {
    for (const auto& d : kBaseDirectives)
      if (word == d.word) return;  // the standard words keep their meaning
  }
  // An empty word matches nothing above and would otherwise be entered as an ignored directive.
  if (word.empty()) return;
  put(word, code);
}

void DirectiveTable::disable(std::string_view word) {
  auto it = std::lower_bound(words_.begin(), words_.end(), word,
                             [](const Entry& e, std::string_view w) { return e.word < w; });
  // lower_bound gives the first word not less than the one sought, so equality has to be checked:
  // in the base table "foo" lands on "if", which must not be erased.
  if (it != words_.end() && it->word == word) words_.erase(it);
}

// Halves the range [lo, hi) with one three-way comparison per step. For "if" in the 14 base words,
// mid is 7 ("ifdef", too high), 3 ("else", too low), 5 ("error", too low), then 6, the match.
Directive DirectiveTable::find(std::string_view word) const {
  std::size_t lo = 0, hi = words_.size();
  while (lo < hi) {
    std::size_t mid = (lo + hi) / 2;
    int c = std::string_view(words_[mid].word).compare(word);
    if (c == 0) return words_[mid].code;
    if (c < 0) lo = mid + 1;
    else hi = mid;
  }
  return Directive::None;
}

// C has these six followed even inside a skipped group, to keep track of nesting; a new
// conditional directive has to be added here as well.
bool is_conditional_directive(Directive d) {
  return d == Directive::If || d == Directive::Ifdef || d == Directive::Ifndef ||
         d == Directive::Elif || d == Directive::Else || d == Directive::Endif;
}

// --------------------------------------------------------- reserved words

namespace {

// A flag or'ed into the word code. It is stored in the table with the code, so a value from find()
// may carry it.
constexpr std::uint16_t NA = kRwNonAnsi;

// A spelling may occur in several groups with different codes: "__inline" is kRwInline in group 2
// and kRwIgnore in group 17. master_lookup() takes the first entry, enter_group() the one of its
// group, so the order of the groups matters.
constexpr MasterWord kMaster[] = {
    // group 4
    {"_cs", kRwSegment, 4}, {"_ds", kRwSegment, 4}, {"_ss", kRwSegment, 4},
    {"_es", kRwSegment, 4}, {"asm", kRwAsm | NA, 4},
    // group 2 (Microsoft)
    {"interrupt", kRwModifier | NA, 2}, {"near", kRwModifier | NA, 2}, {"far", kRwModifier | NA, 2},
    {"huge", kRwModifier | NA, 2}, {"fortran", kRwCallingConv | NA, 2},
    {"pascal", kRwCallingConv | NA, 2}, {"cdecl", kRwCallingConv | NA, 2},
    {"_export", kRwModifier, 2}, {"_loadds", kRwModifier, 2}, {"_saveregs", kRwModifier, 2},
    {"_interrupt", kRwModifier, 2}, {"_near", kRwModifier, 2}, {"_far", kRwModifier, 2},
    {"_huge", kRwModifier, 2}, {"_fortran", kRwCallingConv, 2}, {"_pascal", kRwCallingConv, 2},
    {"_cdecl", kRwCallingConv, 2}, {"_asm", kRwAsm, 2}, {"_based", kRwModifier, 2},
    {"_fastcall", kRwCallingConv, 2}, {"_segment", kRwSegment, 2}, {"_segname", kRwSegment, 2},
    {"_self", kRwSegment, 2},
    {"__int8", kRwIntN, 2}, {"__int16", kRwIntN, 2}, {"__int32", kRwIntN, 2}, {"__int64", kRwIntN, 2},
    {"__export", kRwModifier, 2}, {"__loadds", kRwModifier, 2}, {"__saveregs", kRwModifier, 2},
    {"__interrupt", kRwModifier, 2}, {"__near", kRwModifier, 2}, {"__far", kRwModifier, 2},
    {"__huge", kRwModifier, 2}, {"__fortran", kRwCallingConv, 2}, {"__pascal", kRwCallingConv, 2},
    {"__cdecl", kRwCallingConv, 2}, {"__asm", kRwAsm, 2}, {"__based", kRwModifier, 2},
    {"__fastcall", kRwCallingConv, 2}, {"__segment", kRwSegment, 2}, {"__segname", kRwSegment, 2},
    {"__self", kRwSegment, 2},
    {"__stdcall", kRwCallingConv, 2}, {"__syscall", kRwCallingConv, 2}, {"__inline", kRwInline, 2},
    {"__try", kRwTry, 2}, {"__except", kRwExcept, 2}, {"__leave", kRwLeave, 2},
    {"__finally", kRwFinally, 2},
    // group 15
    {"pascal", kRwCallingConv | NA, 15}, {"pascal_", kRwCallingConv | NA, 15},
    // group 17 (Lattice 6): all ignored
    {"align", kRwIgnore | NA, 17}, {"critical", kRwIgnore | NA, 17}, {"noalign", kRwIgnore | NA, 17},
    {"nopad", kRwIgnore | NA, 17}, {"pad", kRwIgnore | NA, 17}, {"private", kRwIgnore | NA, 17},
    {"actual", kRwIgnore | NA, 17}, {"inline", kRwIgnore | NA, 17},
    {"__align", kRwIgnore, 17}, {"__critical", kRwIgnore, 17}, {"__noalign", kRwIgnore, 17},
    {"__nopad", kRwIgnore, 17}, {"__pad", kRwIgnore, 17}, {"__private", kRwIgnore, 17},
    {"__actual", kRwIgnore, 17}, {"__inline", kRwIgnore, 17},
    // group 19
    {"globaldef", kRwGlobalDef | NA, 19}, {"globalref", kRwGlobalRef | NA, 19},
    {"globalvalue", kRwGlobalValue | NA, 19},
    // group 20 (High C)
    {"pragma", kRwToSemi | NA, 20},
    // group 22
    {"__import", kRwIgnore, 22}, {"__ss", kRwIgnore, 22}, {"__handle", kRwIgnore, 22},
    {"__iob", kRwIgnore, 22},
    // group 23
    {"_gobble", kRwGobble, 23},
    // generic: entered one by one with +rw
    {"bool", kRwBool, 0}, {"false", kRwFalse, 0}, {"true", kRwTrue, 0}, {"_seg", kRwModifier, 0},
    {"__seg", kRwModifier, 0}, {"__rtti", kRwIgnore, 0}, {"_far16", kRwModifier, 0},
    {"__far16", kRwModifier, 0}, {"_syscall", kRwIgnore, 0}, {"_to_semi", kRwToSemi, 0},
    {"_bit", kRwBit, 0}, {"_ignore_init", kRwIgnore, 0}, {"_to_brackets", kRwToBrackets, 0},
    {"wchar_t", kRwWchar, 0}, {"_asm", kRwAsm, 0}, {"__asm", kRwAsm, 0},
};

const std::vector<std::string_view> kCKeywords = {
    "auto", "break", "case", "char", "const", "continue", "default", "do", "double", "else",
    "enum", "extern", "float", "for", "goto", "if", "int", "long", "register", "return",
    "short", "signed", "sizeof", "static", "struct", "switch", "typedef", "union", "unsigned",
    "void", "volatile", "while"};

// "bool", "true" and "false" are left out because set_language() switches them separately, with
// codes of their own from kMaster.
const std::vector<std::string_view> kCppKeywords = {
    "catch", "class", "const_cast", "delete", "dynamic_cast", "explicit", "friend", "inline",
    "mutable", "namespace", "new", "operator", "private", "protected", "public",
    "reinterpret_cast", "static_cast", "template", "this", "throw", "try", "typeid",
    "typename", "using", "virtual"};

// The first entry wins, whatever its group: "_asm" is found in group 2 and not in the generic
// entries at the end. Returns null for a word not in the table.
const MasterWord* master_lookup(std::string_view word) {
  for (const MasterWord& m : kMaster)
    if (word == m.word) return &m;
  return nullptr;
}

}  // namespace

const MasterWord* master_words_begin() { return std::begin(kMaster); }
const MasterWord* master_words_end() { return std::end(kMaster); }
// Counts entries, not distinct words: "pascal" is in two groups and counts twice.
std::size_t master_word_count() { return std::size(kMaster); }
const std::vector<std::string_view>& c_keywords() { return kCKeywords; }
const std::vector<std::string_view>& cpp_keywords() { return kCppKeywords; }

// Starts as plain C. C++ words come from set_language(), compiler words from
// apply_compiler_words().
ReservedWordTable::ReservedWordTable() {
  for (std::string_view k : kCKeywords) words_.emplace(std::string(k), kRwKeyword);
  words_.emplace("_LINT_", kRwLintMark);
}

std::uint16_t ReservedWordTable::find(std::string_view word) const {
  auto it = words_.find(word);
  return it == words_.end() ? static_cast<std::uint16_t>(kRwNone) : it->second;
}

// "*ms" stands for the whole Microsoft group. Any other word takes its code from kMaster, or
// kRwIgnore when it is not there, and replaces the code it had before.
void ReservedWordTable::enter(std::string_view word) {
  if (word == "*ms") return enter_group(kRwGroupMs);
  if (word.empty()) return;
  const MasterWord* m = master_lookup(word);
  words_[std::string(word)] = m ? m->code : static_cast<std::uint16_t>(kRwIgnore);
}

void ReservedWordTable::remove(std::string_view word) {
  if (word == "*ms") {
    // Erases by spelling, so a word such as "pascal" goes even if another group entered it.
    for (const MasterWord& m : kMaster)
      if (m.group == kRwGroupMs) words_.erase(m.word);
    return;
  }
  if (word == "_LINT_") return;  // always reserved
  words_.erase(std::string(word));
}

// Overwrites the codes of words already present, so when two groups share a word the group entered
// last decides.
void ReservedWordTable::enter_group(int group) {
  for (const MasterWord& m : kMaster)
    if (m.group == group) words_[m.word] = m.code;
}

// Works by spelling on the shared table, so order matters: "inline" and "private" are also in
// group 17 of kMaster, and the later of this call and enter_group() decides what they are. With
// bool_words false, the three bool words stay as they are.
void ReservedWordTable::set_language(bool cpp, bool bool_words) {
  for (std::string_view k : kCppKeywords) {
    if (cpp) words_[std::string(k)] = kRwKeyword;
    else words_.erase(std::string(k));
  }
  static constexpr std::string_view kBool[] = {"bool", "true", "false"};
  if (bool_words) {
    for (std::string_view k : kBool) {
      // The lookup result is used without a null test, so kMaster must keep its entries for these
      // three words.
      if (cpp) words_[std::string(k)] = master_lookup(k)->code;
      else words_.erase(std::string(k));
    }
  }
}

// ------------------------------------------------------ compiler emulation

namespace {

struct CodeNumber {
  const char* code;
  int number;
};
// compilers.def supplies the rows: each SK_COMPILER_CODE(code, name) line becomes a pair of the
// code string and the constant kCompiler followed by name, so name Msc gives kCompilerMsc.
constexpr CodeNumber kCompilerCodes[] = {
#define SK_COMPILER_CODE(code, name) {code, kCompiler##name},
#include "compilers.def"
};

constexpr int kBuiltinTime = kMarkTime;
constexpr int kBuiltinFunc = kMarkFunc;

// The last field 0 marks an ordinary macro with a fixed value. Built-in ones are pushed directly,
// with an empty value and a mark there.
void add(std::vector<PredefinedMacro>& v, std::string name, std::string value = "1") {
  v.push_back({std::move(name), std::move(value), 0});
}
void add_model(std::vector<PredefinedMacro>& v, MemoryModel m, const char* s, const char* c,
               const char* md, const char* l) {
  // The order must match m.index(), which has to be 0 to 3: small, compact, medium, large. Index 1
  // with the names of add_ms_models() gives M_I86CM.
  const char* names[] = {s, c, md, l};
  add(v, names[m.index()]);
}
// Defines the model name in two spellings, with and without a leading underscore. Compilers that
// have only the plain one call add_model() directly.
void add_ms_models(std::vector<PredefinedMacro>& v, MemoryModel m) {
  add_model(v, m, "M_I86SM", "M_I86CM", "M_I86MM", "M_I86LM");
  add_model(v, m, "_M_I86SM", "_M_I86CM", "_M_I86MM", "_M_I86LM");
}
void add_lattice(std::vector<PredefinedMacro>& v, MemoryModel m) {
  bool ld = m.large_data();
  // Both names are defined in every model, one as 1 and the other as 0, so #if tells them apart
  // but #ifdef does not.
  add(v, "LPTR", ld ? "1" : "0");
  add(v, "SPTR", ld ? "0" : "1");
  add(v, "LATTICE");
  add(v, "MSDOS");
  add(v, "I8086");
  add_model(v, m, "I8086S", "I8086D", "I8086P", "I8086L");
}

}  // namespace

// Needs an exact match; -1 means that no compiler has this code.
int compiler_number(std::string_view code) {
  for (const auto& c : kCompilerCodes)
    if (code == c.code) return c.number;
  return -1;
}

// Only builds the list; entering the macros is left to the caller. ansi and cpp change the result
// for a few compilers, apart from __STDC__, which depends on ansi alone.
std::vector<PredefinedMacro> compiler_macros(int compiler, MemoryModel m, bool ansi, bool cpp) {
  std::vector<PredefinedMacro> v;
  switch (compiler) {
    case kCompilerMsc:
      add(v, "MSDOS");
      add(v, "M_I86");
      add(v, "LINT_ARGS");
      add_ms_models(v, m);
      // The two exclude each other: strict ANSI mode gets NO_EXT_KEYS, otherwise __TIMESTAMP__ is
      // a built-in whose text is not fixed here.
      if (ansi) add(v, "NO_EXT_KEYS");
      else v.push_back({"__TIMESTAMP__", "", kBuiltinTime});
      break;
    case kCompilerLattice:
      add_lattice(v, m);
      // Defined as 0 rather than left undefined: #if CPM80 is false, yet #ifdef CPM80 is true.
      add(v, "CPM80", "0");
      add(v, "CPM86", "0");
      add(v, "CPM68", "0");
      break;
    case kCompilerLattice6:
      add_lattice(v, m);
      add(v, "HPTR");
      add(v, "ANSI");
      add(v, "NULL", "((void *) 0)");
      add(v, "LC60");
      break;
    case kCompilerTurbo:
      add(v, "__TURBOC__", "1040");
      add(v, "__BORLANDC__", "1040");
      add(v, "__MSDOS__");
      add(v, "__CDECL__");
      add_model(v, m, "__SMALL__", "__COMPACT__", "__MEDIUM__", "__LARGE__");
      if (cpp) add(v, "__BCPLUSPLUS__", "784");
      break;
    case kCompilerAztec:
      add(v, "MSDOS");
      v.push_back({"__FUNC__", "", kBuiltinFunc});
      if (m.large_data()) add(v, "__LDATA");
      add(v, "MPU8086");
      break;
    case kCompilerC86:
      if (m.large_data()) add(v, "_C86_BIG");
      break;
    case kCompilerDl:
      add(v, "MSDOS");
      add(v, "DLC");
      add(v, "I8086");
      // Unlike add_lattice(), defines only one of LPTR and SPTR, so #ifdef works on them. Large
      // data with small code gives LPTR and I8086D.
      if (m.large_data()) {
        add(v, "LPTR");
        add(v, m.large_code() ? "I8086L" : "I8086D");
      } else {
        add(v, "SPTR");
        add(v, m.large_code() ? "I8086P" : "I8086S");
      }
      break;
    case kCompilerC86p:
      add(v, m.large_data() ? "_FLAGS_Af" : "_FLAGS_An");
      add(v, "C86PLUS");
      add(v, "M_I86");
      break;
    case kCompilerHt:
      add(v, "z80", "0");
      add(v, "m68k", "0");
      add(v, "i8086");
      break;
    case kCompilerDesm:
      if (m.large_data()) add(v, "LARGE_CASE");
      break;
    case kCompilerEc:
      add(v, "__ECO");
      if (m.large_data()) add(v, "__BIGDATA");
      if (m.large_code()) add(v, "__BIGCODE");
      break;
    case kCompilerWc:
      add_model(v, m, "__SMALL__", "__COMPACT__", "__MEDIUM__", "__LARGE__");
      add_model(v, m, "M_I86SM", "M_I86CM", "M_I86MM", "M_I86LM");
      if (ansi) add(v, "NO_EXT_KEYS");
      add(v, "__WATCOMC__");
      add(v, "MSDOS");
      break;
    case kCompilerTsc:
      add_model(v, m, "M_I86SM", "M_I86CM", "M_I86MM", "M_I86LM");
      break;
    case kCompilerHc:
      add(v, "_stdio_defs_included", "0");
      add(v, "__1167", "0");
      add(v, "__HIGHC__", "0");
      add(v, "_MSDOS");
      break;
    case kCompilerIcb:
      add(v, "LINT_ARGS");
      v.push_back({"__TIMESTAMP__", "", kBuiltinTime});
      add(v, "_INTELC32_");
      add(v, "_ARCHITECTURE_", "386");
      break;
    case kCompilerSc:
      add(v, "MSDOS");
      add(v, "M_I86");
      add(v, "LINT_ARGS");
      add_ms_models(v, m);
      v.push_back({"__TIMESTAMP__", "", kBuiltinTime});
      break;
    case kCompilerWh:
      // Turns '@' into the word _gobble, which kMaster lists as kRwGobble. It goes with
      // apply_compiler_settings(), which adds '@' to ident1_chars for the same compiler.
      add(v, "@", "_gobble");
      break;
    case kCompilerIbm32:
      // Both names are always defined; the one for the language in use is 200 and the other 0.
      add(v, "__IBMC__", cpp ? "0" : "200");
      add(v, "__IBMCPP__", cpp ? "200" : "0");
      break;
    default: break;  // none and mwc: nothing
  }
  // Outside the switch, so it holds for every compiler, also for those with no macros of their
  // own.
  if (ansi) add(v, "__STDC__");
  return v;
}

void apply_compiler_words(int compiler, ReservedWordTable& w) {
  // Has to come first: the cases below override or remove words of this group, and entering it
  // later would undo that.
  if (compiler != kCompilerWh) w.enter_group(kRwGroupMs);
  switch (compiler) {
    case kCompilerTurbo: w.enter_group(kRwGroupTc); break;
    case kCompilerLattice6:
      w.enter_group(kRwGroupLc6);
      // Takes back a word that the Microsoft group has just entered, so it must stay after that
      // call.
      w.remove("_huge");
      break;
    case kCompilerHc: w.enter_group(kRwGroupHc); break;
    case kCompilerIcb:
      w.remove("_interrupt");
      w.enter("_export");
      w.enter("_loadds");
      break;
    case kCompilerSc: w.enter_group(kRwGroupSc); break;
    case kCompilerWh: w.enter_group(kRwGroupWh); break;
    case kCompilerWc:
      // enter() takes the code from the first entry in kMaster, which is kRwModifier for all four
      // words.
      for (const char* k : {"__far", "__near", "__interrupt", "__huge"}) w.enter(k);
      break;
    default: break;
  }
}

// Call after DirectiveTable::reset(), which would drop the words enabled here.
void apply_compiler_directives(int compiler, DirectiveTable& d) {
  if (compiler == kCompilerDesm) d.enable("asm");
  if (compiler == kCompilerHc) d.enable("cinclude");
}

// Overwrites the sizes whatever they were, so a size chosen by an option survives only if it is
// set after this call.
void apply_compiler_settings(int compiler, Pass1Settings& s) {
  if (compiler == kCompilerIcb) {
    s.sizes[static_cast<int>(Size::i)] = 4;
    s.sizes[static_cast<int>(Size::f)] = 8;
    // Sets all four pointer kinds to the same 4 bytes, near and far, data and code alike.
    for (Size p : {Size::pND, Size::pNP, Size::pFD, Size::pFP})
      s.sizes[static_cast<int>(p)] = 4;
    s.dollar_identifiers = true;
  }
  // The search keeps a second call, or an '@' already set by an option, from adding the character
  // twice.
  if (compiler == kCompilerWh && s.ident1_chars.find('@') == std::string::npos) s.ident1_chars += '@';
}

// The list is built on the first call and lives to the end of the program, so callers may keep the
// reference. Byte registers are in the list below; a name should be in only one of the two, as the
// list decides its type.
const std::vector<std::string_view>& pseudo_registers_uint() {
  static const std::vector<std::string_view> v = {"_SP", "_AX", "_BX", "_CX", "_DX", "_DI", "_SI",
                                                  "_BP", "_DS", "_CS", "_SS", "_ES", "_FLAGS"};
  return v;
}
const std::vector<std::string_view>& pseudo_registers_uchar() {
  static const std::vector<std::string_view> v = {"_AH", "_AL", "_BH", "_BL",
                                                  "_CH", "_CL", "_DH", "_DL"};
  return v;
}

}  // namespace skern1

// The call hierarchy as arbro holds it after reading a .hie file: the file
// table, the heading, the error list, and one Symbol per tree node with its
// references and referencers as indices into the symbol list.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "skern/hie_format.h"

namespace arbro {

// The .hie file's node flags, symbol-text separators and the number of the
// pseudo-symbol for code outside any function (skern/hie_format.h).
using skern::hie::kFieldSep;
using skern::hie::kNode2Library;
using skern::hie::kNode2Static;
using skern::hie::kNodeDefined;
using skern::hie::kNodeMacro;
using skern::hie::kNodeMacroOrEnum;
using skern::hie::kNodeUnresolved;
using skern::hie::kNoFunc;
using skern::hie::kQualSep;

enum class Kind { Function, Variable, Macro, EnumMember, Class, Struct, Union, Enum, Typedef, Label, Outside };

struct SourceEntry {
  std::string name;
  std::string description;
  std::uint32_t flags = 0;  // 0x80: not a library header
};

// A member, friend, base or derived class with its relation flag.
struct ClassEdge {
  int symbol = -1;
  std::uint8_t flag = 0;
};

struct ClassInfo {
  std::vector<ClassEdge> members, friends, bases, derived;
};

struct Symbol {
  std::uint32_t number = 0;
  std::string text;  // the symbol text as stored
  std::string name;  // before the qualifier and type
  std::string container;  // last word of the qualifier ("" without one)
  std::string type;  // type text with its byte codes expanded
  bool is_function_type = false;  // the type text has a parameter part
  std::uint8_t flags = 0, flags2 = 0;
  int file = -1;  // index into Hierarchy::files, -1 when unknown
  std::uint32_t line = 0;
  Kind kind = Kind::Variable;
  std::vector<int> refs;   // what this symbol references (callees first as stored)
  std::vector<int> refby;  // who references it
  int class_info = -1;     // index into Hierarchy::classes
};

struct Hierarchy {
  bool type_data = false;
  std::vector<SourceEntry> files;
  std::string date;
  std::vector<std::string> errors;
  std::uint32_t root_number = 0;
  int root = -1;  // index of the root symbol, -1 when the file names none
  std::vector<Symbol> symbols;
  std::vector<ClassInfo> classes;
  std::unordered_map<std::uint32_t, int> by_number;

  // "name" or "Container::name", with "()" after a function.
  std::string display_name(int s) const;
  // "file:line", or "" when the symbol has no location.
  std::string location(int s) const;
  // Indices of the symbols matching `spec` ("name" or "Container::name").
  std::vector<int> find(std::string_view spec) const;
  // Symbols without referencers that are defined functions, in table order;
  // every symbol when there is none.
  std::vector<int> top_level() const;
  // The root to start from: the file's root, else the top level.
  std::vector<int> default_roots() const;
};

const char* kind_name(Kind k);

// Splits a symbol text into its parts and classifies it; fills name,
// container, type, is_function_type and kind from text and the flags.
void describe_symbol(Symbol& s, bool has_class);

}  // namespace arbro

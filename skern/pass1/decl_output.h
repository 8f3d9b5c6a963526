// The declaration output of -od(file) and -ol(file): one declaration per
// external symbol defined in the modules read ("extern " or, for the file
// statics of the 'i' letter, "static "), with the library annotation under
// -ol, lines broken past the width.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "file_table.h"
#include "options.h"
#include "symbols.h"
#include "type_text.h"
#include "types.h"

namespace skern1 {

// An unnamed struct, union or enum that takes its name from a typedef:
// the tag's symbol number and the name (record kind 50).
struct TypedefTagName {
  std::uint32_t tag_number;
  std::string name;
  long line;
};

class DeclarationOutput {
 public:
  DeclarationOutput(const TypeTable& types, const TypeText& text) : types_(types), text_(text) {}

  // At the end of each module: the file-static functions it defined, when
  // the letters ask for them ('i').
  void collect_module(const SymbolTable& symbols, const OutputFile& spec, bool library);
  // The declarations of the run's external symbols, in symbol-number
  // order, after those collected from the modules.
  std::string text(SymbolTable& symbols, const OutputFile& spec, bool library) const;
  // With the letter 's': the definitions of the run's structs, unions and
  // enums read outside library headers, in symbol-number order; an unnamed
  // one is written with the typedef names that name it, and listed in
  // `named`.
  std::string tag_definitions(SymbolTable& symbols, const OutputFile& spec,
                              std::vector<TypedefTagName>& named) const;

  // One declaration: storage word, annotation, type text with the name.
  std::string declaration(const Symbol& sym, bool is_static, bool library) const;
  // Breaks a line after a blank, comma or semicolon past `width` with
  // "\n ".
  static std::string wrap(const std::string& line, int width);

 private:
  const TypeTable& types_;
  const TypeText& text_;
  std::vector<std::string> statics_;
};

}  // namespace skern1

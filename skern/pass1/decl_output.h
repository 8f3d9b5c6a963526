// The declaration output of -od(file) and -ol(file): one declaration per
// external symbol defined in the modules read ("extern " or, for the file
// statics of the 'i' letter, "static "), with the library annotation under
// -ol, lines broken past the width.
#pragma once

#include <string>
#include <vector>

#include "options.h"
#include "symbols.h"
#include "type_text.h"
#include "types.h"

namespace skern1 {

class DeclarationOutput {
 public:
  DeclarationOutput(const TypeTable& types, const TypeText& text) : types_(types), text_(text) {}

  // At the end of each module: the file-static functions it defined, when
  // the letters ask for them ('i').
  void collect_module(const SymbolTable& symbols, const OutputFile& spec, bool library);
  // The declarations of the run's external symbols, in symbol-number
  // order, after those collected from the modules.
  std::string text(SymbolTable& symbols, const OutputFile& spec, bool library) const;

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

// The -od / -ol declaration output.
#include "decl_output.h"

#include <algorithm>

namespace skern1 {

namespace {

constexpr int kDefaultWidth = 79;

bool wanted(const Symbol& sym, const OutputFile& spec) {
  bool function = sym.kind == SymbolKind::Function;
  if (!function && sym.kind != SymbolKind::StaticData) return false;
  if (!(sym.decl_flags & kDeclDefined)) return false;
  return function || spec.letters.find('f') == std::string::npos;
}

}  // namespace

std::string DeclarationOutput::declaration(const Symbol& sym, bool is_static, bool library) const {
  std::string out = is_static ? "static " : "extern ";
  if (library) {
    std::string letters;
    const TypeRecord* t = types_.at(types_.strip(sym.type));
    if (t && t->kind == TypeKind::Function && types_.params(t->extra).varargs)
      letters.append("V").append(std::to_string(types_.params(t->extra).count));
    if (sym.member_flags & kMemberInline) letters.push_back('i');
    if (!letters.empty()) out.append("_LINT_(").append(letters).append(") ");
  }
  out.append(text_.type_text(sym.type, sym.name ? sym.name : ""));
  out.append(";\n");
  return out;
}

std::string DeclarationOutput::wrap(const std::string& line, int width) {
  if (width <= 0) return line;
  std::string out;
  int column = 0;
  for (char c : line) {
    out.push_back(c);
    if (c == '\n') {
      column = 0;
      continue;
    }
    ++column;
    if (column > width && (c == ' ' || c == ',' || c == ';')) {
      out.append("\n ");
      column = 1;
    }
  }
  return out;
}

void DeclarationOutput::collect_module(const SymbolTable& symbols, const OutputFile& spec,
                                       bool library) {
  if (spec.letters.find('i') == std::string::npos || !symbols.file_ordinary) return;
  Scope* file = symbols.file_ordinary;
  for (int slot = 1; slot <= file->symbols.highest(); ++slot) {
    const Symbol* s = file->symbol(slot);
    if (s && (s->decl_flags & kDeclStatic) && s->kind == SymbolKind::Function && wanted(*s, spec))
      statics_.push_back(declaration(*s, true, library));
  }
}

std::string DeclarationOutput::text(SymbolTable& symbols, const OutputFile& spec, bool library) const {
  std::vector<const Symbol*> externs;
  if (symbols.linker)
    symbols.linker->symbols.iterate([&](int, void* r) {
      const Symbol* s = static_cast<const Symbol*>(r);
      if (wanted(*s, spec)) externs.push_back(s);
      return 0;
    });
  std::sort(externs.begin(), externs.end(),
            [](const Symbol* a, const Symbol* b) { return a->number < b->number; });
  int width = spec.width > 0 ? spec.width : kDefaultWidth;
  std::string out;
  for (const std::string& s : statics_) out.append(wrap(s, width));
  for (const Symbol* s : externs) out.append(wrap(declaration(*s, false, library), width));
  return out;
}

}  // namespace skern1

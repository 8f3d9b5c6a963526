// The -od / -ol declaration output.
#include "decl_output.h"

#include <algorithm>
#include <map>

namespace skern1 {

namespace {

constexpr int kDefaultWidth = 79;

// Only functions and static data with the defined flag pass. The letter 'f' narrows this to
// functions alone.
bool wanted(const Symbol& sym, const OutputFile& spec) {
  bool function = sym.kind == SymbolKind::Function;
  if (!function && sym.kind != SymbolKind::StaticData) return false;
  if (!(sym.decl_flags & kDeclDefined)) return false;
  return function || spec.letters.find('f') == std::string::npos;
}

// A struct, union or enum type of its own (not a pointer to one, not
// qualified): the type a typedef names when it names the tag itself.
bool is_tag_type(const TypeTable& types, std::int32_t type) {
  TypeKind k = types.kind(type);
  return k == TypeKind::Struct || k == TypeKind::Union || k == TypeKind::Enum;
}

}  // namespace

// With `library` set, a function with variable arguments and a parameter count of 1 that is also
// inline gets "_LINT_(V1i) " after the storage word. When neither property holds, the annotation
// is left out entirely.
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

// A break comes at the first blank, comma or semicolon beyond the width, so lines can run longer
// than `width`. With width 10, "extern int alpha, beta;" breaks after the blank in column 11, and
// " alpha, beta;" stays whole because its semicolon is the last character. A width of zero or less
// turns breaking off.
std::string DeclarationOutput::wrap(const std::string& line, int width) {
  if (width <= 0) return line;
  std::string out;
  int column = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    out.push_back(c);
    if (c == '\n') {
      column = 0;
      continue;
    }
    ++column;
    bool last = i + 1 == line.size() || line[i + 1] == '\n';  // nothing left to break off
    if (column > width && !last && (c == ' ' || c == ',' || c == ';')) {
      out.append("\n ");
      // The blank that opens the continuation line already fills one column.
      column = 1;
    }
  }
  return out;
}

void DeclarationOutput::collect_module(const SymbolTable& symbols, const OutputFile& spec,
                                       bool library) {
  // Without the letter 'i' or a file scope nothing is collected.
  if (spec.letters.find('i') == std::string::npos || !symbols.file_ordinary) return;
  Scope* file = symbols.file_ordinary;
  // Slots are numbered from 1 up to and including highest(), and a slot may yield no symbol, hence
  // the null test below.
  for (int slot = 1; slot <= file->symbols.highest(); ++slot) {
    const Symbol* s = file->symbol(slot);
    if (s && (s->decl_flags & kDeclStatic) && s->kind == SymbolKind::Function && wanted(*s, spec))
      statics_.push_back(declaration(*s, true, library));
  }
}

// Works in two passes: it first groups typedef names by the type they name, then writes the
// complete tags. The grouping must be finished first, because an unnamed tag can only be written
// through its typedefs.
std::string DeclarationOutput::tag_definitions(SymbolTable& symbols, const OutputFile& spec,
                                               std::vector<TypedefTagName>& named) const {
  if (spec.letters.find('s') == std::string::npos || !symbols.xtag) return {};
  // The typedef names of each tag type, in symbol-number order.
  std::map<std::int32_t, std::vector<const Symbol*>> typedefs;
  if (symbols.linker)
    symbols.linker->symbols.iterate([&](int, void* r) {
      const Symbol* s = static_cast<const Symbol*>(r);
      // The name test matters later: these names are appended as C strings and copied into
      // `named`.
      if (s->kind == SymbolKind::Type && s->name && is_tag_type(types_, s->type))
        typedefs[s->type].push_back(s);
      return 0;
    });
  // Sorting makes the choice of front() below, the name that stands for the tag, follow symbol
  // numbers and not the order of iteration.
  for (auto& [type, names] : typedefs)
    std::sort(names.begin(), names.end(),
              [](const Symbol* a, const Symbol* b) { return a->number < b->number; });
  std::vector<const Symbol*> tags;
  symbols.xtag->symbols.iterate([&](int, void* r) {
    const Symbol* s = static_cast<const Symbol*>(r);
    if (!(s->decl_flags & kDeclLibrary) && is_tag_type(types_, s->type) && types_.is_complete(s->type))
      tags.push_back(s);
    return 0;
  });
  std::sort(tags.begin(), tags.end(), [](const Symbol* a, const Symbol* b) { return a->number < b->number; });
  // A width that is not positive means the default of 79 here; passed straight to wrap() it would
  // disable breaking.
  int width = spec.width > 0 ? spec.width : kDefaultWidth;
  std::string out;
  for (const Symbol* tag : tags) {
    const Scope* members = symbols.class_scope(types_.member_scope_slot(tag->type));
    if (!members) continue;
    std::string members_text = text_.member_list_text(tag->type);
    std::string line;
    if (members->flags & kScopeAnonymous) {
      auto it = typedefs.find(tag->type);
      if (it == typedefs.end()) continue;  // declared with its objects
      std::string keyword(type_kind_name(static_cast<int>(types_.kind(tag->type))));
      line = "typedef " + keyword + " " + members_text + " ";
      // Two typedefs A and B of one unnamed struct end the line with "A, B", and A is the one
      // reported in `named`. The list has at least one name, since map entries are created only by
      // adding one.
      for (std::size_t i = 0; i < it->second.size(); ++i)
        line.append(i ? ", " : "").append(it->second[i]->name);
      named.push_back({tag->number, it->second.front()->name, it->second.front()->decl_line});
    } else {
      line = text_.tag_text(tag->type) + " " + members_text;
    }
    out.append(wrap(line + ";\n", width));
  }
  return out;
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
  // The statics were stored as finished text but not yet wrapped, so both groups are broken here
  // at the same width. They are not cleared, and a second call would write them again.
  for (const std::string& s : statics_) out.append(wrap(s, width));
  for (const Symbol* s : externs) out.append(wrap(declaration(*s, false, library), width));
  return out;
}

}  // namespace skern1

// Symbol records: the record of a declaration, use or call of a symbol,
// with the symbol's text on its first record and its qualifier bits.
#include "symbol_records.h"

#include <string>

namespace skern1 {

namespace {

// Turns a symbol into a usage record: it picks the kind, builds the text and qualifier bits, and
// sends them to the RecordWriter. write_symbol_record is the entry; it first settles the final
// kind, then has symbol_text fill a reused buffer, but only while the symbol is not yet marked
// published. A successful write sets that mark, so later records go out with the number alone.
// Type, parameter and template texts are appended by hooks, which may be unset.
bool is_macro_kind(int kind) {
  return kind == kRecMacroDef || kind == kRecMacroUndef || kind == kRecMacroUsed;
}

// Kinds whose symbol is a tag: its text is the tag text.
bool is_tag_kind(int kind) {
  switch (kind) {
    case kRecStructBegin: case kRecStructEnd: case kRecUnionBegin: case kRecUnionEnd:
    case kRecClassBegin: case kRecClassEnd: case kRecStructDeclared: case kRecStructUsed:
    case kRecUnionDeclared: case kRecUnionUsed: case kRecEnumDeclared: case kRecEnumUsed:
    case kRecClassDeclared: case kRecClassUsed: case kRecEnumBegin: case kRecEnumEnd:
    case kRecFriendClass:
    case kRecBasePublic: case kRecBaseProtected: case kRecBasePrivate:
      return true;
    default:
      return false;
  }
}

}  // namespace

// A local static variable of SymbolKind::StaticData declared static gets both bits, L and S.
// Membership in a class also gives S, without a static flag on the declaration. A macro definition
// gets no L from the symbol's own kind.
std::uint16_t SymbolRecordWriter::qualifiers_for(int kind, const Symbol& sym) {
  std::uint16_t q = 0;
  if (kind == kRecLabelDef || kind == kRecLabelUsed) q |= kRecQualL;
  else if (kind != kRecMacroDef &&
           (sym.kind == SymbolKind::Auto || (sym.kind == SymbolKind::StaticData && sym.local_static())))
    q |= kRecQualL;
  if ((sym.kind == SymbolKind::StaticData || sym.kind == SymbolKind::Function) &&
      ((sym.decl_flags & kDeclStatic) || sym.member_of != 0))
    q |= kRecQualS;
  return q;
}

// Appends to `out` without clearing it. The parts are joined by '#': an enumeration constant RED
// of value 2 gives "RED#2", a function gives name, return text and parameter text, and a label
// gives its bare name.
void SymbolRecordWriter::symbol_text(std::string& out, int kind, const Symbol& sym,
                                     bool as_qualifier) const {
  std::string_view name = sym.name ? sym.name : "";
  while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
  auto type_text = [&](std::int32_t type) {
    if (type != 0 && hooks.type_text) hooks.type_text(out, type);
    else out.append("Unknown");
  };

  if (is_macro_kind(kind)) {
    RecordWriter::macro_text(out, kind, name,
               kind == kRecMacroDef && hooks.macro_replacement ? hooks.macro_replacement(sym)
                                                               : std::string_view());
    return;
  }
  if (is_tag_kind(kind)) {
    // A tag without a usable name prints as "{...}", and this test comes before the qualified
    // name, so as_qualifier has no effect on it.
    if (name.empty() || (hooks.anonymous_type && hooks.anonymous_type(sym.type)))
      out.append("{...}");
    else if (as_qualifier && hooks.qualified_name)
      hooks.qualified_name(out, sym);
    else
      out.append(name);
    out.push_back('#');
    if (sym.kind == SymbolKind::ClassTemplate) {
      out.append("template");
      if (hooks.template_parameters) hooks.template_parameters(out, sym);
    } else {
      type_text(sym.type);
    }
    return;
  }
  out.append(name);
  switch (sym.kind) {
    case SymbolKind::Label:
      return;
    case SymbolKind::EnumConstant:
      out.push_back('#');
      out.append(std::to_string(sym.value));
      return;
    case SymbolKind::Function:
    case SymbolKind::MemberFunction:
    case SymbolKind::FunctionTemplate:
      out.push_back('#');
      if (sym.kind == SymbolKind::FunctionTemplate && hooks.template_parameters)
        hooks.template_parameters(out, sym);
      if (hooks.return_text) hooks.return_text(out, sym);
      else out.append("Unknown");
      out.push_back('#');
      if (hooks.parameter_text) hooks.parameter_text(out, sym);
      return;
    default:
      out.push_back('#');
      type_text(sym.type);
      return;
  }
}

bool SymbolRecordWriter::write_symbol_record(int kind, Symbol& sym, TagKind tag, long line,
                                             bool as_qualifier) {
  if ((sym.decl_flags & kDeclNoRecords) ||
      (kind == kRecTypedefUsed && (sym.member_flags & kMemberTypedefNoRecord))) {
    out_.skip_record();
    return false;
  }
  // The kind must be remapped before the text is built, since symbol_text chooses its layout by
  // kind.
  kind = RecordWriter::remap_kind(kind, tag, sym.member_flags & kMemberClassTag);
  bool written;
  if (!sym.published()) {
    text_.clear();
    symbol_text(text_, kind, sym, as_qualifier);
    written = out_.write_record(kind, sym.number, std::string_view(text_), line,
                                qualifiers_for(kind, sym));
  } else {
    // The qualifiers travel with the symbol's text; labels always carry L.
    std::uint16_t q = kind == kRecLabelDef || kind == kRecLabelUsed ? kRecQualL : 0;
    written = out_.write_record(kind, sym.number, std::nullopt, line, q);
  }
  // Set only after a successful write, so a failed one leaves the text due on the next record.
  // SymbolTable also reads this flag: a published number is not handed out again.
  if (written) sym.usage_flags |= kUsePublished;
  return written;
}

}  // namespace skern1

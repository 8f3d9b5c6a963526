// Symbol records: what the usage-record file says of a symbol. A record's
// number, text and qualifier bits come from the symbol; the texts that
// other parts print (types, parameters, template parameters, qualified
// names, macro replacement lists) come through hooks. The records go out
// through the front end's RecordWriter.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "records.h"
#include "symbols.h"

namespace skern1 {

// Texts that other parts supply for a symbol's first record. Each appends
// to `out`. Unset hooks print "Unknown" where a type text is due.
struct SymbolTextHooks {
  std::function<void(std::string& out, std::int32_t type)> type_text;
  std::function<bool(std::int32_t type)> anonymous_type;
  std::function<void(std::string& out, const Symbol& fn)> return_text;
  std::function<void(std::string& out, const Symbol& fn)> parameter_text;
  std::function<void(std::string& out, const Symbol& sym)> template_parameters;
  std::function<void(std::string& out, const Symbol& tag)> qualified_name;
  // The stored replacement list of a macro symbol.
  std::function<std::string_view(const Symbol& macro)> macro_replacement;
};

class SymbolRecordWriter {
 public:
  explicit SymbolRecordWriter(RecordWriter& out) : out_(out) { text_.reserve(256); }

  SymbolTextHooks hooks;
  // The writer the records go out through (for records of no symbol).
  RecordWriter& writer() { return out_; }

  // A record for a symbol: number, text and qualifiers come from the
  // symbol. The text and the qualifiers L and S go with the symbol's first
  // record only (labels carry L on every record); the tag kind remaps
  // struct kinds. A symbol marked no-records gives none.
  bool write_symbol_record(int kind, Symbol& sym, TagKind tag = TagKind::None,
                           long line = kNoLine, bool as_qualifier = false);
  // The qualifier bits a symbol carries on a record of `kind`.
  static std::uint16_t qualifiers_for(int kind, const Symbol& sym);
  // The text of a symbol's first record of `kind`, into `out`.
  void symbol_text(std::string& out, int kind, const Symbol& sym, bool as_qualifier) const;

 private:
  RecordWriter& out_;
  std::string text_;  // reused for symbol texts
};

}  // namespace skern1

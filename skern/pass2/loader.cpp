// Loading the usage-record file into the symbol table, the file table and
// the error list.
//
// The file is never trusted: every record is read with explicit
// little-endian code, texts are bounded while they are read, kinds outside
// the table, unknown numbers and unbalanced structure records are reported
// as interchange warnings or errors, and the stacks are bounded.
#include <algorithm>
#include <cstring>
#include <new>

#include "pass2.h"
#include "platform/file.h"
#include "platform/interrupt.h"
#include "skern/diagnostics.h"
#include "skern/le_bytes.h"
#include "skern/record_format.h"
#include "skern/pools.h"

namespace skern2 {
namespace {

using skern::kRecordHeaderSize;

constexpr std::size_t kMaxName = 49;        // symbol names
constexpr std::size_t kMaxFileText = 599;   // file names and message texts
constexpr std::size_t kMaxRest = 380;   // after the first separator
constexpr std::size_t kStaticLimit = 392;
constexpr std::size_t kMaxIncludeDepth = 19;
constexpr std::size_t kMaxTagDepth = 40;
constexpr std::size_t kMaxBlockDepth = 40;
constexpr std::size_t kChainArea = 320;
constexpr std::size_t kMaxErrorText = 149;
constexpr int kMaxListedWarnings = 1000;

// The state of one loading.
struct Loader {
  Pass2& run;
  std::FILE* in;
  std::string name;  // the record file
  std::uint16_t code = 0;
  unsigned kind = 0;
  std::uint16_t line = 0;
  std::uint32_t number = 0;
  bool has_text = false;
  std::string text;

  const char* file_name() const {
    return run.current_file >= 0 ? run.files[run.current_file].name.c_str() : "";
  }
};

// Prints an interchange message with the record's location; a warning
// (negative number) is also added to the error list, an error ends the run.
void interchange(Loader& ld, int number, const std::string& message) {
  std::FILE* out = skern::message_out();
  std::string where = skern::format_text("Infile: %s @ line %hu, Code: %hX Symno: %lu.\n",
                                         {ld.file_name(), ld.line, ld.code, ld.number});
  std::fputs(message.c_str(), out);
  std::fputs(where.c_str(), out);
  if (number > 0) {
    skern::set_error_flag();
    skern::abnormal_end();
  }
  // The console shows every warning; the error list keeps the first
  // kMaxListedWarnings, so a file made of bad records cannot make the
  // list grow with it.
  if (ld.run.listed_warnings >= kMaxListedWarnings) return;
  ++ld.run.listed_warnings;
  std::string listed = message;
  std::replace(listed.begin(), listed.end(), '\n', ' ');
  ld.run.errors.push_back(listed);
}

void interchange_error(Loader& ld, int number) {
  interchange(ld, number, skern::format_message(skern::Msg::D11, {number}));
}

void underflow(Loader& ld, int number, const char* what) {
  interchange(ld, number, skern::format_message(skern::Msg::D11Underflow, {what}));
}

[[noreturn]] void stack_overflow(Loader& ld, int which) {
  interchange(ld, 1, skern::format_message(skern::Msg::U30, {which}));
  skern::abnormal_end();
}

[[noreturn]] void read_failure(Loader& ld) {
  skern::issue(skern::Msg::U4, {ld.name});
  skern::abnormal_end();
}

// Reads a text up to its NUL, applying the kind's separator budget and the
// length limits while reading, so a huge text costs no memory. The name
// limit is that of symbol names; the texts of the file and message kinds
// (1 to 6) are file names and message texts, which keep up to 599
// characters so that long paths and messages survive.
void read_text(Loader& ld, unsigned budget) {
  const std::size_t max_name = ld.kind < kRecFunctionDecl ? kMaxFileText : kMaxName;
  std::string name, rest;
  unsigned seps = 0;
  for (;;) {
    int c = std::fgetc(ld.in);
    if (c == EOF) read_failure(ld);
    if (c == 0) break;
    if (c == '#' && seps < budget) {
      c = kFieldSep;
      ++seps;
    } else if (c < 32) {
      c = ' ';
    }
    if (rest.empty() && c != kFieldSep) {
      if (name.size() < max_name) name.push_back(static_cast<char>(c));
    } else if (rest.size() < kMaxRest + 1) {
      rest.push_back(static_cast<char>(c));
    }
  }
  unsigned present = static_cast<unsigned>(std::count(rest.begin(), rest.end(), kFieldSep));
  while (present < budget) {
    rest.push_back(kFieldSep);
    ++present;
  }
  if ((ld.code & skern::kRecordQualS) && !rest.empty() && rest.size() - 1 <= kStaticLimit)
    rest.insert(1, "static ");
  ld.text = name + rest;
}

// Splits a processed text into the part before the first separator and the
// type text after it.
std::string_view name_part(std::string_view t) { return t.substr(0, t.find(kFieldSep)); }
std::string type_part(const std::string& t) {
  std::size_t at = t.find(kFieldSep);
  return at == std::string::npos ? std::string() : t.substr(at + 1);
}
void set_type(std::string& t, const std::string& type) {
  std::size_t at = t.find(kFieldSep);
  if (at == std::string::npos) {
    t += kFieldSep;
    at = t.size() - 1;
  }
  t.resize(at + 1);
  t += type;
}

// Appends a tag word (struct, union, enum, class) to the type text.
void append_type_word(std::string& t, const char* word) {
  std::string type = type_part(t);
  set_type(t, type.empty() ? std::string(word) : type + " " + word);
}

// The file entry first created for the first pass's file number `n`.
int file_by_record_number(const Pass2& run, std::uint32_t n) {
  for (const SourceFile& f : run.files)
    if (f.record_number == n) return f.number;
  return -1;
}

int add_file(Loader& ld, const std::string& text) {
  SourceFile f;
  f.number = static_cast<std::uint16_t>(ld.run.files.size());
  std::size_t sep = text.find(kFieldSep);
  f.name = text.substr(0, sep);
  if (sep != std::string::npos) f.description = text.substr(sep + 1);
  f.path = f.name;
  f.record_number = ld.number;
  std::size_t dot = f.name.rfind('.');
  std::string ext = dot == std::string::npos ? "" : f.name.substr(dot + 1);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  f.cpp = ld.run.settings.global.force_cpp;
  for (std::string e : ld.run.settings.global.cpp_ext) {
    for (char& c : e) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (e == ext) f.cpp = true;
  }
  if (ld.run.files.size() >= 0xFFFF) interchange_error(ld, 11);
  ld.run.files.push_back(f);
  return f.number;
}

// Enters the file of a kind 2, 4 or 6 record: a new entry for a record with
// a name, the entry of the same number for one without.
int enter_file(Loader& ld) {
  if (ld.has_text && !name_part(ld.text).empty()) return add_file(ld, ld.text);
  int f = file_by_record_number(ld.run, ld.number);
  if (f < 0) interchange_error(ld, 11);
  ld.run.files[f].reentered = true;
  return f;
}

void set_current_file(Loader& ld, int f) {
  ld.run.current_file = f;
  skern::set_location(ld.run.files[f].name, ld.line);
  if (ld.run.hierarchy) ld.run.hierarchy->file_entered(ld.run.files[f]);
}

// Inserts one use into the symbol's nodes for file `file`, in line order; a
// use on a line already present goes after it (or, in a file entered a
// second time, is dropped).
void insert_use(SymbolRecord& s, std::uint16_t file, bool reentered, std::uint32_t line,
                std::uint8_t code, std::uint32_t function) {
  auto fresh = [&]() {
    auto* n = new (skern::data_pool().allocate(sizeof(UsageNode))) UsageNode();
    n->file = file;
    if (file > s.max_file) s.max_file = file;
    return n;
  };
  // Links a new node after `after` (nullptr: at the head).
  auto link_after = [&](UsageNode* after, UsageNode* n) {
    if (after) {
      n->next = after->next;
      after->next = n;
    } else {
      n->next = s.first;
      s.first = n;
    }
    if (!n->next) s.tail = n;
  };
  auto put = [&](UsageNode* n, int i) {
    for (int j = n->count; j > i; --j) {
      n->line[j] = n->line[j - 1];
      n->function[j] = n->function[j - 1];
      n->code[j] = n->code[j - 1];
    }
    n->line[i] = line;
    n->function[i] = function;
    n->code[i] = code;
    ++n->count;
  };
  // Fast path: the line comes at the end of the latest node, before the
  // next node of this file if there is one (uses mostly arrive in ascending
  // order, also after an insertion in the middle when line numbers start
  // again at 0; a use on the line last listed goes after it, or is dropped
  // in a file entered again).
  UsageNode* last = s.last;
  if (last && last->file == file && last->count && line >= last->line[last->count - 1] &&
      (!last->next || last->next->file != file ||
       (last->next->count && line < last->next->line[0]))) {
    if (reentered && line == last->line[last->count - 1]) return;
    if (last->count < UsageNode::kEntries) {
      put(last, last->count);
    } else {
      UsageNode* n = fresh();
      link_after(last, n);
      put(n, 0);
      s.last = n;
    }
    return;
  }
  // A file newer than every file of the list has no nodes yet: its uses
  // start a node at the end.
  UsageNode* n = nullptr;
  if (!s.first || file > s.max_file) {
    UsageNode* node = fresh();
    link_after(s.tail, node);
    put(node, 0);
    s.last = node;
    return;
  }
  // Find this file's nodes; the search starts at the latest node when no
  // entry before it can follow the new line.
  if (last && last->file == file && last->count &&
      (last->line[0] < line || (!reentered && last->line[0] == line))) {
    n = last;
  } else {
    n = s.first;
    while (n && n->file != file) n = n->next;
  }
  if (!n) {
    UsageNode* node = fresh();
    link_after(s.tail, node);
    put(node, 0);
    s.last = node;
    return;
  }
  // The first entry whose line comes after the new one.
  UsageNode* group_last = n;
  for (UsageNode* m = n; m && m->file == file; m = m->next) {
    group_last = m;
    for (int i = 0; i < m->count; ++i) {
      if (reentered && m->line[i] == line) return;
      if (m->line[i] > line) {
        if (m->count < UsageNode::kEntries) {
          put(m, i);
        } else {
          // A full node receiving a line in its middle: its later entries
          // move to a new node that follows it.
          UsageNode* tail = fresh();
          for (int j = i; j < m->count; ++j) {
            tail->line[j - i] = m->line[j];
            tail->function[j - i] = m->function[j];
            tail->code[j - i] = m->code[j];
          }
          tail->count = static_cast<std::uint8_t>(m->count - i);
          m->count = static_cast<std::uint8_t>(i);
          link_after(m, tail);
          put(m, i);
        }
        s.last = m;
        return;
      }
    }
  }
  if (group_last->count < UsageNode::kEntries) {
    put(group_last, group_last->count);
    s.last = group_last;
  } else {
    UsageNode* node = fresh();
    link_after(group_last, node);
    put(node, 0);
    s.last = node;
  }
}

bool is_tag_body_kind(unsigned k) {
  return k == kRecStructBegin || k == kRecUnionBegin || k == kRecClassBegin || k == kRecEnumBegin;
}
bool is_macro_kind(unsigned k) {
  return k == kRecMacroDef || k == kRecMacroUndef || k == kRecMacroUsed;
}

// Finds or creates the symbol of the record (number, or with 0 the text
// within `container`).
SymbolRecord* symbol_of(Loader& ld, std::uint32_t number, const std::string* text,
                        std::uint32_t container) {
  Pass2& run = ld.run;
  SymbolRecord* s = nullptr;
  if (number)
    s = run.symbols.find_number(number);
  else if (text)
    s = run.symbols.find_name(*text, container);
  if (s) return s;
  std::string t;
  if (text && !name_part(*text).empty()) {
    t = *text;
  } else {
    interchange_error(ld, -15);
    t = std::string("@@dummy##") + kFieldSep + "unknown";
    if (!number) {
      if (SymbolRecord* d = run.symbols.find_name(t, container)) return d;
    }
  }
  std::uint32_t owner = container;
  const SymbolRecord* tag = nullptr;
  if (!run.tag_stack.empty() && !is_tag_body_kind(ld.kind) && !is_macro_kind(ld.kind) &&
      ld.kind != kRecLabelDef && ld.kind != kRecLabelUsed && !container) {
    tag = run.tag_stack.back().symbol;
    owner = tag->number;
  }
  if (tag) {
    // Members carry the qualifier "in <tag type> <tag name>".
    std::string tag_text = tag->text;
    std::string tag_name(name_part(tag_text));
    std::size_t q = tag_name.find(kQualSep);
    if (q != std::string::npos) tag_name.resize(q);
    std::string tag_type = type_part(tag_text);
    std::size_t sep = t.find(kFieldSep);
    std::string qual = std::string(1, kQualSep) + "in " + tag_type + " " + tag_name;
    if (sep == std::string::npos)
      t += qual;
    else
      t.insert(sep, qual);
  }
  s = run.symbols.add(number, t, owner);
  if (tag && run.tag_stack.back().kind == kRecEnumBegin)
    s->flags |= kSymMacro;  // enumeration member
  return s;
}

// Records a use of kind `kind` for symbol `s`.
SymbolRecord* record_use_of(Loader& ld, unsigned kind, SymbolRecord* s, bool local) {
  Pass2& run = ld.run;
  UsageCode code = usage_code_of_kind(kind);
  if (code == kNoUsageCode) interchange_error(ld, 12);
  if (local) s->flags |= kSymLocal;
  if (is_macro_kind(kind)) s->flags |= kSymMacro;
  if (run.current_file < 0) {
    interchange_error(ld, -14);
    return s;
  }
  const SourceFile& f = run.files[run.current_file];
  if (f.library) s->flags |= kSymLibrary;
  if ((run.restrictions & skern::kRestrictLocals) && local) return s;
  if ((run.restrictions & skern::kRestrictMacros) && is_macro_kind(kind)) return s;
  if (run.hierarchy) run.hierarchy->use(kind, *s, ld.line, run.current_function);
  if (!(run.OutputSelection & skern::kOutUsageData) && code != kSymbolDeclared) return s;
  insert_use(*s, f.number, f.reentered, ld.line, code, run.current_function);
  return s;
}

// Records a use of kind `kind` for the symbol found by number (or, with
// number 0, by text within `container`), creating it when it is new.
SymbolRecord* record_use(Loader& ld, unsigned kind, std::uint32_t number, const std::string* text,
                         std::uint32_t container, bool local) {
  if (usage_code_of_kind(kind) == kNoUsageCode) interchange_error(ld, 12);
  return record_use_of(ld, kind, symbol_of(ld, number, text, container), local);
}

// The pending member chain of the innermost block level.
std::size_t chain_start(const Pass2& run) { return run.block_stack.back().chain_start; }

void chain_append(Loader& ld, const SymbolRecord* symbol) {
  if (ld.run.chain.size() >= kChainArea) stack_overflow(ld, 17);
  ld.run.chain.push_back(symbol);
}

// Composes the pending chain into one name ("a.b.c" with the last symbol's
// type text) and records a use of `kind` for it.
void compose_chain(Loader& ld, unsigned kind) {
  Pass2& run = ld.run;
  std::size_t start = chain_start(run);
  if (run.chain.size() <= start) return;
  std::string composed;
  bool local = false;
  std::uint32_t first = run.chain[start]->number;
  std::size_t count = run.chain.size() - start;
  for (std::size_t i = start; i < run.chain.size(); ++i) {
    const SymbolRecord* s = run.chain[i];
    if (s->flags & kSymLocal) local = true;
    std::string_view t = s->text;
    std::string_view name = t.substr(0, t.find_first_of(std::string_view("\x02\x03", 2)));
    if (!composed.empty()) composed += '.';
    composed += name;
    if (i + 1 == run.chain.size()) {
      std::size_t sep = t.find(kFieldSep);
      if (sep != std::string_view::npos) composed += t.substr(sep);
    }
  }
  const SymbolRecord* head = run.chain[start];
  run.chain.resize(start);
  if (count < 2 || composed.empty()) return;
  if (composed.size() > 599) composed.resize(599);
  SymbolRecord* s = record_use(ld, kind, 0, &composed, first, local);
  if (run.hierarchy) run.hierarchy->composed(*s, *head, run.current_function);
}

// Applies the kind-specific edits of a record's text.
void edit_text(Loader& ld) {
  std::string& t = ld.text;
  switch (ld.kind) {
    case kRecMacroDef: {
      std::string type = type_part(t);
      if (type.empty()) type = "(Empty Replacement List)";
      if (t.size() + type.size() + 7 < 600) type = "macro: " + type;
      set_type(t, type);
      break;
    }
    case kRecTypedef:
      set_type(t, "typedef " + type_part(t));
      break;
    case kRecStructBegin: case kRecStructEnd: case kRecStructDeclared: case kRecStructUsed:
      if (ld.kind == kRecStructBegin || ld.kind == kRecStructDeclared || ld.kind == kRecStructUsed)
        append_type_word(t, "struct");
      break;
    case kRecUnionBegin: case kRecUnionDeclared: case kRecUnionUsed:
      append_type_word(t, "union");
      break;
    case kRecEnumBegin: case kRecEnumDeclared: case kRecEnumUsed:
      append_type_word(t, "enum");
      break;
    case kRecClassBegin:
      if (type_part(t).rfind("template", 0) != 0) append_type_word(t, "class");
      break;
    case kRecClassDeclared: case kRecClassUsed:
      append_type_word(t, "class");
      break;
    case kRecLabelDef: case kRecLabelUsed:
      if (type_part(t).empty()) set_type(t, "Label");
      break;
    default:
      break;
  }
}

bool composes_first(unsigned k) {
  switch (k) {
    case kRecFunctionDecl:
    case kRecFunctionAddress:
    case kRecCall:
    case kRecImplicit:
    case kRecObjectDef:
    case kRecMacroDef:
    case kRecDeclarationOther:
    case kRecObjectDecl:
    case kRecStructBegin:
    case kRecStructEnd:
    case kRecUnionBegin:
    case kRecUnionEnd:
    case kRecClassBegin:
    case kRecClassEnd:
    case kRecStructDeclared:
    case kRecUnionDeclared:
    case kRecEnumDeclared:
    case kRecClassDeclared:
    case kRecLabelDef:
    case kRecLabelUsed:
    case kRecEnumBegin:
    case kRecEnumEnd:
    case kRecTemplateDecl:
      return true;
    default:
      return false;
  }
}

void add_diagnostic(Loader& ld) {
  Pass2& run = ld.run;
  if (run.errors.size() < 10) {
    std::string message = ld.text.substr(0, kMaxErrorText);
    run.errors.push_back(skern::format_message(
        skern::Msg::U38, {ld.number, ld.line, ld.file_name(), message}));
  } else if (run.errors.size() == 10) {
    run.errors.push_back("listing terminated after 10 errors.");
  }
  ++run.pass1_errors;
}

bool ends_with_lnt(std::string_view name) {
  if (name.size() < 4) return false;
  std::string tail(name.substr(name.size() - 4));
  for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return tail == ".lnt";
}

void act(Loader& ld) {
  Pass2& run = ld.run;
  const std::string* text = ld.has_text ? &ld.text : nullptr;
  bool local = (ld.code & skern::kRecordQualL) != 0;
  unsigned k = ld.kind;
  if (composes_first(k)) compose_chain(ld, kRecRead);
  if (run.hierarchy && (k == kRecFunctionEnd || k == kRecStructEnd || k == kRecClassEnd ||
                        (k >= kRecPublic && k <= kRecProtected)))
    run.hierarchy->structure(k, ld.number, ld.line);
  switch (static_cast<RecordKind>(k)) {
    case kRecModule: {
      std::fputc('.', skern::message_out());
      std::fflush(skern::message_out());
      std::string_view name = text ? name_part(*text) : std::string_view();
      if (ends_with_lnt(name)) break;
      if (name.empty()) {
        int f = file_by_record_number(run, ld.number);
        if (f < 0) interchange_error(ld, 11);
        run.include_stack.clear();
        set_current_file(ld, f);
        break;
      }
      run.include_stack.clear();
      set_current_file(ld, add_file(ld, *text));
      break;
    }
    case kRecInclude:
    case kRecLibraryInclude: {
      if (run.include_stack.size() >= kMaxIncludeDepth) skern::issue(skern::Msg::C11);
      int f = enter_file(ld);
      if (k == kRecLibraryInclude) run.files[f].library = true;
      run.include_stack.push_back(run.current_file);
      set_current_file(ld, f);
      break;
    }
    case kRecIncludeEnd:
      if (!run.include_stack.empty()) {
        int back = run.include_stack.back();
        run.include_stack.pop_back();
        if (back >= 0)
          set_current_file(ld, back);
        else
          run.current_file = -1;
      }
      break;
    case kRecMessage:
      add_diagnostic(ld);
      break;
    case kRecLineFile: {
      SourceFile previous;
      if (run.current_file >= 0) previous = run.files[run.current_file];
      int f = enter_file(ld);
      if (run.current_file >= 0) {
        run.files[f].library = previous.library;
        run.files[f].cpp = previous.cpp;
      }
      set_current_file(ld, f);
      break;
    }
    case kRecFunctionDecl:
    case kRecFunctionAddress:
    case kRecCall:
    case kRecImplicit:
    case kRecTemplateDecl:
    case kRecTypedef:
    case kRecStructDeclared:
    case kRecUnionDeclared:
    case kRecEnumDeclared:
    case kRecClassDeclared:
    case kRecMacroDef:
    case kRecTypedefUsed:
    case kRecFriendFunction:
    case kRecFriendClass:
    case kRecBasePublic:
    case kRecBaseProtected:
    case kRecBasePrivate:
      record_use(ld, k, ld.number, text, 0, local && k != kRecMacroDef);
      break;
    case kRecFunctionDef: case kRecTemplateFunctionDef: case kRecFunctionDefOther: {
      SymbolRecord* s = symbol_of(ld, ld.number, text, 0);
      run.current_function = s->number;
      record_use_of(ld, k, s, local);
      break;
    }
    case kRecFunctionEnd:
      run.current_function = 0;
      break;
    case kRecObjectDef: case kRecDeclarationOther: case kRecObjectDecl: {
      SymbolRecord* s = record_use(ld, k, ld.number, text, 0, local);
      run.current_declaration = s->number;
      break;
    }
    case kRecStructBegin: case kRecUnionBegin: case kRecClassBegin: case kRecEnumBegin: {
      if (!ld.number) {
        underflow(ld, -29, "push_stack (symno == 0).\n");
        break;
      }
      SymbolRecord* s = record_use(ld, k, ld.number, text, 0, false);
      s->flags |= kSymBody;
      if (run.tag_stack.size() >= kMaxTagDepth) stack_overflow(ld, 16);
      run.tag_stack.push_back({s, k});
      break;
    }
    case kRecStructEnd: case kRecUnionEnd: case kRecClassEnd: case kRecEnumEnd:
      if (run.tag_stack.empty()) {
        static const struct {
          unsigned kind;
          int number;
          const char* what;
        } ends[] = {{kRecStructEnd, -22, "SDEF.\n"}, {kRecUnionEnd, -23, "UDEF.\n"},
                    {kRecClassEnd, -25, "CDEF.\n"}, {kRecEnumEnd, -24, "ENUM.\n"}};
        for (const auto& e : ends)
          if (e.kind == k) underflow(ld, e.number, e.what);
      } else {
        run.tag_stack.pop_back();
      }
      break;
    case kRecMemberObject: {
      SymbolRecord* s = record_use(ld, k, ld.number, text, 0, local);
      chain_append(ld, s);
      break;
    }
    case kRecMacroUndef:
    case kRecRead:
    case kRecAssigned:
    case kRecAddress:
    case kRecModified:
    case kRecReadModified:
    case kRecArrayDeref:
    case kRecMacroUsed:
    case kRecStructUsed: case kRecUnionUsed: case kRecEnumUsed: case kRecClassUsed: {
      unsigned as = k == kRecArrayDeref ? run.block_stack.back().access : k;
      SymbolRecord* s = record_use(ld, as, ld.number, text, 0,
                                   local && k != kRecMacroUndef && k != kRecMacroUsed);
      if (run.chain.size() > chain_start(run)) {
        chain_append(ld, s);
        compose_chain(ld, as);
      }
      break;
    }
    case kRecDerefBegin:
      if (run.block_stack.size() > kMaxBlockDepth) stack_overflow(ld, 27);
      run.block_stack.push_back({ld.number ? ld.number : unsigned{kRecRead}, run.chain.size()});
      break;
    case kRecDerefEnd:
      if (run.block_stack.size() <= 1) {
        underflow(ld, -28, "push_stack.\n");
      } else {
        run.chain.resize(run.block_stack.back().chain_start);
        run.block_stack.pop_back();
      }
      break;
    case kRecLabelDef: case kRecLabelUsed:
      record_use(ld, k, ld.number, text, 0, local);
      break;
    case kRecTagTypedefName:
      // A tag named by a typedef: a declaration for the hierarchy only.
      if (run.hierarchy)
        if (const SymbolRecord* tag = run.symbols.find_number(ld.number))
          run.hierarchy->use(k, *tag, ld.line, run.current_function);
      break;
    case kRecPublic: case kRecPrivate: case kRecProtected:
      break;  // used by the hierarchy build only
  }
}

}  // namespace

void load_record_stream(Pass2& run, std::FILE* in, std::string_view name) {
  Loader ld{run, in, std::string(name), 0, 0, 0, 0, false, {}};
  run.block_stack.assign(1, {80, 0});
  run.chain.clear();
  run.tag_stack.clear();
  run.include_stack.clear();
  run.current_file = -1;
  run.current_function = 0;
  unsigned char head[kRecordHeaderSize];
  if (std::fread(head, 1, 2, in) != 2 || head[0] != skern::kRecordFileHead[0] ||
      head[1] != skern::kRecordFileHead[1]) {
    skern::issue(skern::Msg::U10, {ld.name});
    skern::abnormal_end();
  }
  for (;;) {
    if (plat::interrupt_requested()) skern::abnormal_end();
    std::size_t got = std::fread(head, 1, kRecordHeaderSize, in);
    if (got == 0 && std::feof(in)) break;
    if (got != kRecordHeaderSize) read_failure(ld);
    ld.code = skern::get_le16(head + skern::kRecordCodeOffset);
    ld.line = skern::get_le16(head + skern::kRecordLineOffset);
    ld.number = skern::get_le32(head + skern::kRecordNumberOffset);
    ld.kind = ld.code & skern::kRecordKindMask;
    ld.has_text = (ld.code & skern::kRecordHasText) != 0;
    ld.text.clear();
    skern::set_location_line(ld.line);
    const KindInfo& info = kind_info(ld.kind);
    if (ld.has_text) read_text(ld, info.fields);
    skern::set_current_text(ld.text);
    if (!info.valid) {
      interchange_error(ld, -26);
      continue;
    }
    if (ld.has_text) edit_text(ld);
    if (info.symbol_number && ld.number)
      run.symbols.note_lint_number(ld.number);
    act(ld);
  }
  skern::set_current_text("");
  if (run.hierarchy) run.hierarchy->end_of_records();
}

void load_records(Pass2& run) {
  std::FILE* in = plat::open_file(run.opt.record_file, plat::OpenMode::ReadBinary);
  if (!in) skern::issue(skern::Msg::U14Lint);
  std::size_t buffer = run.settings.global.buffer_sizes[2];
  if (buffer) std::setvbuf(in, nullptr, _IOFBF, buffer);
  run.record_stream = in;
  load_record_stream(run, in, run.opt.record_file);
  std::fclose(in);
  run.record_stream = nullptr;
}

}  // namespace skern2

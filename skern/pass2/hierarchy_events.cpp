// The hierarchy's events: while the records load, the loader reports file
// changes, uses and structural records, and each one that the hierarchy
// needs is written to talmond1.tmp (created in the temporary directory
// without following links).
#include <algorithm>

#include "hierarchy.h"
#include "hierarchy_layout.h"
#include "platform/env.h"
#include "platform/file.h"
#include "platform/paths.h"
#include "skern/diagnostics.h"
#include "skern/le_bytes.h"

namespace skern2 {

using namespace hie;

namespace {

// Turns the loader's callbacks into a sequential stream of events, each a fixed head of two
// little-endian words, an event byte and a length byte, followed by optional text. open_events
// must come first, since write_event drops everything without an open stream, and end_of_records
// puts the closing event after all others. use and structure translate record kinds, while
// composed builds a small sequence of its own. The kSymHieWritten flag on symbols and files_seen_
// make sure that a text is written once, and failed_ stops the stream after a write error.
constexpr std::uint8_t kNoEvent = 0xFF;
constexpr std::size_t kLongHead = kEventHead + 4;

// The configured directory wins, then TMP, then TEMP. A variable that is set but empty is passed
// over.
std::string temp_directory(const Pass2& run) {
  if (!run.settings.global.tmp_dir.empty()) return run.settings.global.tmp_dir;
  for (const char* var : {"TMP", "TEMP"})
    if (auto v = plat::get_env(var); v && !v->empty()) return *v;
  return "";
}

// Counts separators, not fields: a text whose two fields each end in a separator gives 2, the
// limit use() tests for functions.
int separators(std::string_view t) {
  return static_cast<int>(std::count(t.begin(), t.end(), kFieldSep));
}

// The event of a declaration, use or macro record inside or outside a
// function.
std::uint8_t placed(bool inside, Event in, Event out) { return inside ? in : out; }

}  // namespace

bool HierarchyBuild::open_events() {
  events_name_ = plat::with_trailing_separator(temp_directory(run_)) + "talmond1.tmp";
  events_ = plat::create_file_nofollow(events_name_, plat::OpenMode::CreateUpdateBinary);
  if (!events_) {
    skern::issue_open_failure("create", "temporary file", events_name_);
    return false;
  }
  std::size_t buffer = run_.settings.global.buffer_sizes[1];
  // setvbuf has to come before any other operation on the stream. A size of 0 leaves the library's
  // default buffering.
  if (buffer) std::setvbuf(events_, nullptr, _IOFBF, buffer);
  return true;
}

void HierarchyBuild::close_events() {
  // Clearing the handle makes a second call harmless, and a file that was never opened is not
  // deleted. build() needs the handle, so close only after it.
  if (events_) {
    std::fclose(events_);
    events_ = nullptr;
    plat::delete_file(events_name_);
  }
}

void HierarchyBuild::write_event(std::uint32_t a, std::uint32_t b, std::uint8_t event,
                                 std::string_view text) {
  // After the first failure later events are dropped silently, so B2 is issued once and build()
  // refuses to run.
  if (!events_ || failed_) return;
  unsigned char head[kLongHead];
  skern::put_le32(head + kEventA, a);
  skern::put_le32(head + kEventB, b);
  head[kEventByte] = event;
  std::size_t n = kEventHead;
  // A text shorter than kEventLongLength has its size in the length byte. From that size on the
  // byte holds kEventLongLength as a marker and four more bytes give the real size, so a text of
  // exactly that length takes the long form too and the marker stays unambiguous.
  if (text.size() >= kEventLongLength) {
    head[kEventLength] = kEventLongLength;
    skern::put_le32(head + kEventHead, static_cast<std::uint32_t>(text.size()));
    n = kLongHead;
  } else {
    head[kEventLength] = static_cast<unsigned char>(text.size());
  }
  if (std::fwrite(head, 1, n, events_) != n ||
      (!text.empty() && std::fwrite(text.data(), 1, text.size(), events_) != text.size())) {
    failed_ = true;
    skern::issue(skern::Msg::B2);
    // Without a listing the hierarchy is the only output: the run ends.
    if (!(run_.OutputSelection & skern::kOutListing)) skern::abnormal_end();
  }
}

// A symbol's event; its text goes with its first event only.
void HierarchyBuild::symbol_event(std::uint8_t event, const SymbolRecord& s, unsigned line) {
  // The library and macro marks share the byte with the event code, so a reader has to mask them
  // off to get the code.
  std::uint8_t byte = event;
  if (s.flags & kSymLibrary) byte |= kEvLibraryUse;
  if (s.flags & kSymMacro) byte |= kEvMacroFlag;
  std::string_view text;
  // The record arrives const, but the mark that its text is written must last across calls, so it
  // is set on the record itself.
  auto& rec = const_cast<SymbolRecord&>(s);
  if (!(rec.flags & kSymHieWritten)) {
    text = rec.text;
    rec.flags |= kSymHieWritten;
  }
  write_event(s.number, line, byte, text);
}

void HierarchyBuild::file_entered(const SourceFile& f) {
  std::uint32_t flags = (f.library ? 0u : kFileNotLibrary) | (f.cpp ? kFileCpp : 0u);
  std::string text;
  // The table grows to the highest number met: file 5 makes it six entries long, the new ones
  // unseen.
  if (f.number >= files_seen_.size()) files_seen_.resize(f.number + 1u, false);
  if (!files_seen_[f.number]) {
    files_seen_[f.number] = true;
    // Name, path and an optional description go out with the first entry only. A return to the
    // file writes just flags and number, so a reader must remember the text by number.
    text = f.name + "," + f.path;
    if (!f.description.empty()) text += "," + f.description;
  }
  write_event(flags, f.number, f.library ? kEvLibraryFile : kEvFile, text);
  // composed() reads this to return to the file it interrupted.
  current_file_ = f.number;
}

void HierarchyBuild::use(unsigned kind, const SymbolRecord& s, unsigned line,
                         std::uint32_t function) {
  const std::uint16_t trim = run_.settings.global.hie_trim;
  const bool vars = !(trim & kTrimVars);
  const bool macros = !(trim & kTrimMacros);
  const bool inside = function != 0;
  const bool proc_call = run_.settings.global.treat_proc_addr_as_call;
  // kNoEvent stays in place for kinds the hierarchy does not need and for those trimmed by
  // hie_trim.
  std::uint8_t ev = kNoEvent;
  switch (kind) {
    case kRecFunctionDef: case kRecTemplateFunctionDef: case kRecFunctionDefOther:
      ev = kEvFunctionDef;
      break;
    case kRecObjectDef: case kRecTypedef: case kRecDeclarationOther: case kRecObjectDecl:
    case kRecTagTypedefName: case kRecUnionBegin: case kRecStructDeclared:
    case kRecUnionDeclared: case kRecEnumDeclared: case kRecClassDeclared: case kRecEnumBegin:
      if (vars) ev = placed(inside, kEvDeclInside, kEvDeclOutside);
      break;
    case kRecAddress:
      // An address taken is a use while treat_proc_addr_as_call is off and
      // the symbol is no function (whose text has two fields).
      if (proc_call || separators(s.text) >= 2) break;
      [[fallthrough]];
    case kRecStructUsed: case kRecUnionUsed: case kRecEnumUsed: case kRecTypedefUsed:
    case kRecClassUsed: case kRecRead: case kRecAssigned: case kRecModified:
    case kRecReadModified: case kRecMemberObject:
      if (vars) ev = placed(inside, kEvUseInside, kEvUseOutside);
      break;
    case kRecMacroUsed:
      if (macros) ev = placed(inside, kEvUseInside, kEvUseOutside);
      break;
    // The setting works on both address kinds: when on, a function's address counts as a call and
    // kRecAddress gives nothing; when off, this kind gives nothing.
    case kRecFunctionAddress:
      if (proc_call) ev = kEvCall;
      break;
    case kRecCall:
      ev = kEvCall;
      break;
    case kRecFunctionDecl: case kRecImplicit: case kRecTemplateDecl:
      ev = kEvDeclByUse;
      break;
    case kRecMacroDef: case kRecMacroUndef:
      if (macros) ev = placed(inside, kEvMacroInside, kEvMacroOutside);
      break;
    case kRecStructBegin: case kRecClassBegin:
      if (vars) ev = kEvBodyStart;
      break;
    case kRecFriendFunction: case kRecFriendClass:
      if (vars) ev = kEvFriend;
      break;
    case kRecBasePublic: ev = kEvPublicBase; break;
    case kRecBaseProtected: ev = kEvProtectedBase; break;
    case kRecBasePrivate: ev = kEvPrivateBase; break;
    default:
      break;
  }
  // A suppressed use leaves kSymHieWritten unset, so the text still goes with the symbol's first
  // event that is really written.
  if (ev != kNoEvent) symbol_event(ev, s, line);
}

// These events name no text. The end of a function carries only zeros, the access labels a line,
// and the end of a body its number and line.
void HierarchyBuild::structure(unsigned kind, std::uint32_t number, unsigned line) {
  switch (kind) {
    case kRecFunctionEnd: write_event(0, 0, kEvFunctionEnd, {}); break;
    case kRecStructEnd: case kRecClassEnd: write_event(number, line, kEvBodyEnd, {}); break;
    case kRecPublic: write_event(0, line, kEvPublic, {}); break;
    case kRecPrivate: write_event(0, line, kEvPrivate, {}); break;
    case kRecProtected: write_event(0, line, kEvProtected, {}); break;
    default: break;
  }
}

// A composed member name gets, once, a declaration event at the first
// declaration of the chain's first symbol (or of its container), framed by
// file events that switch to that declaration's file and back.
void HierarchyBuild::composed(const SymbolRecord& name, const SymbolRecord& first,
                              std::uint32_t function) {
  auto& rec = const_cast<SymbolRecord&>(name);
  if ((rec.flags & kSymComposedDecl) || (run_.settings.global.hie_trim & kTrimVars)) return;
  // Set before the search, so a name without a usable declaration is not searched for again.
  rec.flags |= kSymComposedDecl;
  // Each usage node belongs to one file and holds several code and line pairs. The first
  // kSymbolDeclared in list order wins, and a null symbol simply gives false, which covers a
  // container that is not found.
  auto declaration = [](const SymbolRecord* s, std::uint16_t& file, std::uint32_t& line) {
    for (const UsageNode* n = s ? s->first : nullptr; n; n = n->next)
      for (int i = 0; i < n->count; ++i)
        if (n->code[i] == kSymbolDeclared) {
          file = n->file;
          line = n->line[i];
          return true;
        }
    return false;
  };
  std::uint16_t file = 0;
  std::uint32_t line = 0;
  bool found = declaration(&first, file, line);
  if (!found && first.container)
    found = declaration(run_.symbols.find_number(first.container), file, line);
  if (!found || file >= run_.files.size()) return;
  std::uint8_t ev = placed(function != 0, kEvDeclInside, kEvDeclOutside);
  if (first.flags & kSymLibrary) ev |= kEvLibraryUse;
  int back = current_file_;
  file_entered(run_.files[file]);
  std::string_view text;
  // symbol_event is not used here because the library mark comes from the chain's first symbol,
  // while number and text come from the composed name. The text rule is the same.
  if (!(rec.flags & kSymHieWritten)) {
    text = rec.text;
    rec.flags |= kSymHieWritten;
  }
  write_event(rec.number, line, ev, text);
  // back is -1 when no file had been entered yet, and then there is nothing to return to.
  if (back >= 0 && static_cast<std::size_t>(back) < run_.files.size()) file_entered(run_.files[back]);
}

void HierarchyBuild::end_of_records() { write_event(0, 0, kEvEnd, {}); }

}  // namespace skern2

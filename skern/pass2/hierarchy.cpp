// The hierarchy database: the events written to talmond1.tmp while the
// records load, the graph rebuilt from them after the listing, the choice
// of the root symbol, the .hie file (a relocatable image of the pool that
// holds the graph) and the start of the tree viewer.
//
// Graph records live in the data pool, packed, with every link stored as
// an encoded address (block index * 65536 + offset in the block), so the
// pool blocks are written to the file as they stand.
#include <algorithm>
#include <cstring>

#include "hierarchy.h"
#include "platform/console.h"
#include "platform/env.h"
#include "platform/error.h"
#include "platform/file.h"
#include "platform/interrupt.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "skern/diagnostics.h"
#include "skern/pools.h"

namespace skern2 {
namespace {

// Event numbers.
enum Event : std::uint8_t {
  kEvEnd = 0,
  kEvFunctionDef = 1,
  kEvDeclOutside = 2,
  kEvDeclInside = 3,
  kEvUseOutside = 4,
  kEvUseInside = 5,
  kEvCall = 6,
  kEvDeclByUse = 7,
  kEvMacroInside = 8,
  kEvMacroOutside = 9,
  kEvBodyStart = 10,
  kEvBodyEnd = 11,
  kEvFriend = 12,
  kEvPublicBase = 13,
  kEvPrivateBase = 14,
  kEvProtectedBase = 15,
  kEvFile = 21,
  kEvLibraryFile = 22,
  kEvFunctionEnd = 23,
  kEvPublic = 24,
  kEvProtected = 25,
  kEvPrivate = 26,
};
constexpr std::uint8_t kEvLibraryUse = 0x20;
constexpr std::uint8_t kEvMacroFlag = 0x40;

constexpr std::uint16_t kTrimMacros = 1;
constexpr std::uint16_t kTrimVars = 2;

// Tree node flags.
constexpr std::uint8_t kNodeUnresolved = 0x01;
constexpr std::uint8_t kNodeVisiting = 0x02;
constexpr std::uint8_t kNodeDefined = 0x08;
constexpr std::uint8_t kNodeSkipped = 0x20;
constexpr std::uint8_t kNodeMacroOrEnum = 0x40;
constexpr std::uint8_t kNodeMacro = 0x80;
constexpr std::uint8_t kNode2Library = 0x01;
constexpr std::uint8_t kNode2Static = 0x02;

// Tree node field offsets.
constexpr int kNodeRefBy = 0;
constexpr int kNodeRefs = 4;
constexpr int kNodeClass = 8;
constexpr int kNodeLine = 20;
constexpr int kNodeFile = 24;
constexpr int kNodeFlags = 30;
constexpr int kNodeFlags2 = 31;
constexpr int kNodeText = 33;
constexpr int kNodeFixed = 34;  // plus the text length

constexpr int kEdgeSize = 9;
constexpr int kClassSize = 16;
constexpr std::uint32_t kNoFunc = 0xFFFFFFFDu;

void put32(unsigned char* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
void put16(unsigned char* p, std::uint16_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
}
std::uint32_t get32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::int16_t get16s(const unsigned char* p) {
  return static_cast<std::int16_t>(p[0] | (p[1] << 8));
}

std::string temp_directory(const Pass2& run) {
  if (!run.settings.global.tmp_dir.empty()) return run.settings.global.tmp_dir;
  for (const char* var : {"TMP", "TEMP"})
    if (auto v = plat::get_env(var); v && !v->empty()) return *v;
  return "";
}

int separators(std::string_view t) { return static_cast<int>(std::count(t.begin(), t.end(), kFieldSep)); }

}  // namespace

// --- Events during loading ---------------------------------------------------------

bool HierarchyBuild::open_events() {
  events_name_ = plat::with_trailing_separator(temp_directory(run_)) + "talmond1.tmp";
  events_ = plat::create_file_nofollow(events_name_, plat::OpenMode::CreateUpdateBinary);
  if (!events_) {
    skern::issue_open_failure("create", "temporary file", events_name_);
    return false;
  }
  std::size_t buffer = run_.settings.global.buffer_sizes[1];
  if (buffer) std::setvbuf(events_, nullptr, _IOFBF, buffer);
  return true;
}

void HierarchyBuild::close_events() {
  if (events_) {
    std::fclose(events_);
    events_ = nullptr;
    plat::delete_file(events_name_);
  }
}

void HierarchyBuild::write_event(std::uint32_t a, std::uint32_t b, std::uint8_t event,
                                 std::string_view text) {
  if (!events_ || failed_) return;
  unsigned char head[14];
  put32(head, a);
  put32(head + 4, b);
  head[8] = event;
  std::size_t n = 10;
  if (text.size() >= 255) {
    head[9] = 255;
    put32(head + 10, static_cast<std::uint32_t>(text.size()));
    n = 14;
  } else {
    head[9] = static_cast<unsigned char>(text.size());
  }
  if (std::fwrite(head, 1, n, events_) != n ||
      (!text.empty() && std::fwrite(text.data(), 1, text.size(), events_) != text.size())) {
    failed_ = true;
    skern::issue(skern::Msg::B2);
    // Without a listing the hierarchy is the only output: the run ends.
    if (!(run_.output_selection & skern::kOutListing)) skern::abnormal_end();
  }
}

void HierarchyBuild::symbol_event(std::uint8_t event, const SymbolRecord& s, unsigned line) {
  std::uint8_t byte = event;
  if (s.flags & kSymLibrary) byte |= kEvLibraryUse;
  if (s.flags & kSymMacro) byte |= kEvMacroFlag;
  std::string_view text;
  auto& rec = const_cast<SymbolRecord&>(s);
  if (!(rec.flags & kSymHieWritten)) {
    text = rec.text;
    rec.flags |= kSymHieWritten;
  }
  write_event(s.number, line, byte, text);
}

void HierarchyBuild::file_entered(const SourceFile& f) {
  std::uint32_t flags = (f.library ? 0u : 0x80u) | (f.cpp ? 0x01u : 0u);
  std::string text;
  if (f.number >= files_seen_.size()) files_seen_.resize(f.number + 1u, false);
  if (!files_seen_[f.number]) {
    files_seen_[f.number] = true;
    text = f.name + "," + f.path;
    if (!f.description.empty()) text += "," + f.description;
  }
  write_event(flags, f.number, f.library ? kEvLibraryFile : kEvFile, text);
  current_file_ = f.number;
}

void HierarchyBuild::use(unsigned kind, const SymbolRecord& s, unsigned line,
                         std::uint32_t function) {
  const std::uint16_t trim = run_.settings.global.hie_trim;
  const bool inside = function != 0;
  const bool proc_call = run_.settings.global.treat_proc_addr_as_call;
  std::uint8_t ev = 0xFF;
  switch (kind) {
    case 18: case 192: case 194:
      ev = kEvFunctionDef;
      break;
    case 32: case 34: case 35: case 49: case 50: case 54: case 64: case 66: case 68: case 71:
    case 144:
      if (!(trim & kTrimVars)) ev = inside ? kEvDeclInside : kEvDeclOutside;
      break;
    case 82:
      if (proc_call || separators(s.text) >= 2) break;
      [[fallthrough]];
    case 65: case 67: case 69: case 70: case 72: case 80: case 81: case 83: case 84: case 85:
      if (!(trim & kTrimVars)) ev = inside ? kEvUseInside : kEvUseOutside;
      break;
    case 112:
      if (!(trim & kTrimMacros)) ev = inside ? kEvUseInside : kEvUseOutside;
      break;
    case 17:
      if (proc_call) ev = kEvCall;
      break;
    case 20:
      ev = kEvCall;
      break;
    case 16: case 21: case 193:
      ev = kEvDeclByUse;
      break;
    case 33: case 36:
      if (!(trim & kTrimMacros)) ev = inside ? kEvMacroInside : kEvMacroOutside;
      break;
    case 52: case 56:
      if (!(trim & kTrimVars)) ev = kEvBodyStart;
      break;
    case 164: case 165:
      if (!(trim & kTrimVars)) ev = kEvFriend;
      break;
    case 177: ev = kEvPublicBase; break;
    case 178: ev = kEvProtectedBase; break;
    case 179: ev = kEvPrivateBase; break;
    default:
      break;
  }
  if (ev != 0xFF) symbol_event(ev, s, line);
}

void HierarchyBuild::structure(unsigned kind, std::uint32_t number, unsigned line) {
  switch (kind) {
    case 19:
      write_event(0, 0, kEvFunctionEnd, {});
      break;
    case 53:
    case 57:
      write_event(number, line, kEvBodyEnd, {});
      break;
    case 161: write_event(0, line, kEvPublic, {}); break;
    case 162: write_event(0, line, kEvPrivate, {}); break;
    case 163: write_event(0, line, kEvProtected, {}); break;
    default:
      break;
  }
}

void HierarchyBuild::composed(const SymbolRecord& name, const SymbolRecord& first,
                              std::uint32_t function) {
  auto& rec = const_cast<SymbolRecord&>(name);
  if ((rec.flags & kSymComposedDecl) || (run_.settings.global.hie_trim & kTrimVars)) return;
  rec.flags |= kSymComposedDecl;
  // The declaration of the chain's first symbol (or of its container) gives
  // the composed name its place.
  const SymbolRecord* where = &first;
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
  bool found = declaration(where, file, line);
  if (!found && first.container) found = declaration(run_.symbols.find_number(first.container), file, line);
  if (!found || file >= run_.files.size()) return;
  std::uint8_t ev = function ? kEvDeclInside : kEvDeclOutside;
  if (first.flags & kSymLibrary) ev |= kEvLibraryUse;
  int back = current_file_;
  file_entered(run_.files[file]);
  std::string_view text;
  if (!(rec.flags & kSymHieWritten)) {
    text = rec.text;
    rec.flags |= kSymHieWritten;
  }
  write_event(rec.number, line, ev, text);
  if (back >= 0 && static_cast<std::size_t>(back) < run_.files.size()) file_entered(run_.files[back]);
}

void HierarchyBuild::end_of_records() { write_event(0, 0, kEvEnd, {}); }

// --- The graph ------------------------------------------------------------------------

unsigned char* HierarchyBuild::at(std::uint32_t address) const {
  skern::BlockPool::BlockView v = skern::data_pool().block(address >> 16);
  if (!v.base || (address & 0xFFFF) >= v.size) skern::issue(skern::Msg::D12);
  return const_cast<unsigned char*>(v.base) + (address & 0xFFFF);
}

std::uint32_t HierarchyBuild::allocate(std::size_t size, unsigned char** where) {
  auto* p = static_cast<unsigned char*>(skern::data_pool().allocate_packed(size));
  std::size_t block = 0, offset = 0;
  if (!skern::data_pool().locate(p, block, offset)) skern::issue(skern::Msg::D12);
  *where = p;
  return static_cast<std::uint32_t>(block * 65536 + offset);
}

std::uint32_t HierarchyBuild::find_node(std::uint32_t number) const {
  if (!number) return 0;
  for (std::uint32_t b = slots_[number % slot_count_]; b; b = get32(at(b)))
    for (std::uint32_t i = 0; i < bucket_size_; ++i) {
      const unsigned char* pair = at(b) + 4 + 8 * i;
      if (get32(pair) == number) return get32(pair + 4);
    }
  return 0;
}

std::uint32_t HierarchyBuild::new_node(std::string_view text) {
  unsigned char* p = nullptr;
  std::uint32_t a = allocate(kNodeFixed + text.size(), &p);
  put32(p + 12, 0xFFFFFFFEu);  // -2
  put16(p + kNodeFile, 0xFFFF);
  put16(p + 26, 0xFFFF);
  put16(p + 28, 0xFFFF);
  p[kNodeFlags] = kNodeUnresolved;
  if (!text.empty()) std::memcpy(p + kNodeText, text.data(), text.size());
  return a;
}

void HierarchyBuild::set_node(std::uint32_t number, std::uint32_t node) {
  std::uint32_t slot = number % slot_count_;
  std::uint32_t* link = &slots_[slot];
  unsigned char* prev = nullptr;
  for (std::uint32_t b = *link; b; b = get32(at(b))) {
    for (std::uint32_t i = 0; i < bucket_size_; ++i) {
      unsigned char* pair = at(b) + 4 + 8 * i;
      if (get32(pair) == number || get32(pair) == 0) {
        put32(pair, number);
        put32(pair + 4, node);
        return;
      }
    }
    prev = at(b);
  }
  unsigned char* p = nullptr;
  std::uint32_t a = allocate(4 + 8 * bucket_size_, &p);
  put32(p + 4, number);
  put32(p + 8, node);
  if (prev)
    put32(prev, a);
  else
    *link = a;
}

std::string HierarchyBuild::node_text(std::uint32_t node) const {
  return reinterpret_cast<const char*>(at(node) + kNodeText);
}

// Appends `symbol` to a list unless it is there (referenced-by and
// references lists).
void HierarchyBuild::append_unique(std::uint32_t node, int field, std::uint32_t symbol) {
  unsigned char* owner = at(node) + field;
  std::uint32_t last = 0;
  for (std::uint32_t e = get32(owner); e; e = get32(at(e))) {
    if (get32(at(e) + 4) == symbol) return;
    last = e;
  }
  unsigned char* p = nullptr;
  std::uint32_t a = allocate(kEdgeSize, &p);
  put32(p + 4, symbol);
  if (last)
    put32(at(last), a);
  else
    put32(at(node) + field, a);
}

// Pushes `symbol` at the front of a list (class lists), duplicates included.
void HierarchyBuild::push_front(std::uint32_t list_owner, int field, std::uint32_t symbol,
                                std::uint8_t flag) {
  unsigned char* p = nullptr;
  std::uint32_t a = allocate(kEdgeSize, &p);
  unsigned char* owner = at(list_owner) + field;
  put32(p, get32(owner));
  put32(p + 4, symbol);
  p[8] = flag;
  put32(at(list_owner) + field, a);
}

std::uint32_t HierarchyBuild::class_record(std::uint32_t node, bool create) {
  std::uint32_t c = get32(at(node) + kNodeClass);
  if (c || !create) return c;
  unsigned char* p = nullptr;
  c = allocate(kClassSize, &p);
  put32(at(node) + kNodeClass, c);
  return c;
}

void HierarchyBuild::link(std::uint32_t node, std::uint32_t number, std::uint32_t caller) {
  append_unique(node, kNodeRefBy, caller);
  if (std::uint32_t c = find_node(caller)) append_unique(c, kNodeRefs, number);
}

void HierarchyBuild::record_location(std::uint32_t node, unsigned line, bool replace) {
  unsigned char* p = at(node);
  if (!replace && get16s(p + kNodeFile) != -1) return;
  put32(p + kNodeLine, line);
  put16(p + kNodeFile, static_cast<std::uint16_t>(file_));
}

void HierarchyBuild::u39(int number, std::uint32_t a, std::uint32_t b, std::uint8_t event,
                         std::string_view text) {
  std::FILE* out = skern::message_out();
  std::fputs(skern::format_message(skern::Msg::U39, {number}).c_str(), out);
  std::fputs(skern::format_text("  Hashcode: %lu, line %ud, type %x\n", {a, b, event}).c_str(), out);
  std::fputs(skern::format_text("  Inline: %s\n", {text}).c_str(), out);
}

bool HierarchyBuild::read_events() {
  std::fflush(events_);
  std::rewind(events_);
  run_.symbols.clear();
  skern::data_pool().empty();
  slot_count_ = run_.symbols.slots();
  bucket_size_ = run_.symbols.bucket_size();
  slots_.assign(slot_count_, 0);
  run_.files.clear();
  hie_files_.clear();
  {
    std::string text = std::string("No Func") + kFieldSep + "?" + kFieldSep;
    std::uint32_t n = new_node(text);
    at(n)[kNodeFlags] = 0;
    set_node(kNoFunc, n);
  }
  std::uint32_t C = 0, S = 0;
  std::uint8_t F = 0;
  bool skipping = false;
  std::vector<std::string> skip_names;
  if (run_.opt.have_hie_names) {
    std::string names = run_.opt.hie_names;
    std::size_t at_ = 0;
    while (at_ <= names.size()) {
      std::size_t comma = names.find(',', at_);
      std::string n = names.substr(at_, comma == std::string::npos ? std::string::npos : comma - at_);
      if (!n.empty()) skip_names.push_back(n);
      if (comma == std::string::npos) break;
      at_ = comma + 1;
    }
  }
  const bool indec_is_use = run_.settings.global.indec_is_use;
  const bool report_duplicates = run_.settings.global.diagnostics_mask & 0x2000;
  std::size_t count = 0;
  for (;;) {
    unsigned char head[10];
    if (std::fread(head, 1, 10, events_) != 10) return false;
    std::uint32_t a = get32(head), b = get32(head + 4);
    std::uint8_t byte = head[8];
    std::uint32_t len = head[9];
    if (len == 255) {
      unsigned char l4[4];
      if (std::fread(l4, 1, 4, events_) != 4) return false;
      len = get32(l4);
    }
    if (len > 4096) return false;
    std::string text(len, '\0');
    if (len && std::fread(text.data(), 1, len, events_) != len) return false;
    if (++count % 2000 == 0) {
      std::fputc('.', skern::message_out());
      std::fflush(skern::message_out());
    }
    std::uint8_t ev = byte & 0x1F;
    if (ev == kEvEnd) return true;
    if (ev == kEvFile || ev == kEvLibraryFile) {
      file_ = static_cast<int>(b);
      if (!text.empty()) {
        SourceFile f;
        std::size_t c1 = text.find(',');
        f.name = text.substr(0, c1);
        std::string rest = c1 == std::string::npos ? "" : text.substr(c1 + 1);
        std::size_t c2 = rest.find(',');
        f.path = rest.substr(0, c2);
        if (c2 != std::string::npos) f.description = rest.substr(c2 + 1);
        f.number = static_cast<std::uint16_t>(b);
        f.library = ev == kEvLibraryFile;
        if (b >= run_.files.size()) {
          run_.files.resize(b + 1);
          hie_files_.resize(b + 1, 0);
        }
        run_.files[b] = f;
        hie_files_[b] = a;
      }
      continue;
    }
    if (ev >= 24 && ev <= 26) {
      F = ev == kEvPublic ? 8 : ev == kEvPrivate ? 32 : 16;
      continue;
    }
    if (ev == kEvFunctionEnd) {
      C = 0;
      skipping = false;
      continue;
    }
    if (ev > 20) {
      skern::issue(skern::Msg::D9);
      return false;
    }
    if (skipping) {
      // A repeated function body: names seen for the first time still get
      // a node, marked as created while skipping.
      if (!text.empty()) {
        std::uint32_t n = find_node(a);
        if (!n) {
          n = new_node(text);
          at(n)[kNodeFlags] |= kNodeSkipped;
          set_node(a, n);
        } else if (report_duplicates) {
          skern::issue(skern::Msg::D7);
          std::fputs(skern::format_text("OLD: '%s', NEW: '%s'\n", {node_text(n), text}).c_str(),
                     skern::message_out());
        }
      }
      continue;
    }
    // Events 1 to 20: the node of A.
    std::uint32_t node = find_node(a);
    if (!text.empty()) {
      if (!node) {
        node = new_node(text);
        set_node(a, node);
      } else if (text.size() > node_text(node).size()) {
        if (report_duplicates) {
          skern::issue(skern::Msg::D7);
          std::fputs(skern::format_text("OLD: '%s', NEW: '%s'\n", {node_text(node), text}).c_str(),
                     skern::message_out());
        }
        // Move to a larger record, keeping the fields.
        unsigned char old[kNodeText];
        std::memcpy(old, at(node), kNodeText);
        std::uint32_t bigger = new_node(text);
        std::memcpy(at(bigger), old, kNodeText);
        set_node(a, bigger);
        node = bigger;
      }
      std::string t = text;
      for (std::size_t p = 0; (p = t.find("static", p)) != std::string::npos; p += 6) {
        auto delim = [](char c) { return c == kFieldSep || c == ' ' || c == kQualSep; };
        bool before = p == 0 || delim(t[p - 1]);
        bool after = p + 6 == t.size() || delim(t[p + 6]);
        if (before && after) at(node)[kNodeFlags2] |= kNode2Static;
      }
    } else {
      if (!node) {
        skern::issue(skern::Msg::D6);
        return false;
      }
      at(node)[kNodeFlags] &= static_cast<std::uint8_t>(~kNodeSkipped);
    }
    if (byte & kEvLibraryUse) at(node)[kNodeFlags2] |= kNode2Library;
    if (byte & kEvMacroFlag) at(node)[kNodeFlags] |= kNodeMacroOrEnum;
    unsigned char* p = at(node);
    std::string name = node_text(node);
    name = name.substr(0, name.find_first_of(std::string("\x02\x03", 2)));
    auto add_member = [&]() {
      if (!S) return;
      std::uint32_t sn = find_node(S);
      if (!sn) return;
      if (std::uint32_t c = class_record(sn, false)) push_front(c, 0, a, F);
    };
    switch (ev) {
      case kEvFunctionDef: {
        bool listed_name =
            skip_names.empty() || std::find(skip_names.begin(), skip_names.end(), name) != skip_names.end();
        if ((p[kNodeFlags] & kNodeDefined) && run_.opt.have_hie_names && listed_name) {
          skipping = true;
          break;
        }
        record_location(node, b, true);
        p[kNodeFlags] &= static_cast<std::uint8_t>(~kNodeUnresolved);
        p[kNodeFlags] |= kNodeDefined;
        C = a;
        break;
      }
      case kEvDeclOutside:
      case kEvMacroOutside:
        if (ev == kEvMacroOutside) p[kNodeFlags] |= kNodeMacro;
        if (get16s(p + kNodeFile) == -1) {
          record_location(node, b, false);
          C = 0;
        }
        add_member();
        break;
      case kEvDeclInside:
      case kEvMacroInside:
        if (ev == kEvMacroInside) p[kNodeFlags] |= kNodeMacro;
        record_location(node, b, false);
        add_member();
        if (!C) {
          skern::issue(skern::Msg::D8);
          return false;
        }
        if (indec_is_use) link(node, a, C);
        break;
      case kEvUseOutside:
        append_unique(node, kNodeRefBy, kNoFunc);
        C = 0;
        break;
      case kEvUseInside:
        if (!C) {
          skern::issue(skern::Msg::D8);
          return false;
        }
        link(node, a, C);
        break;
      case kEvCall:
        p[kNodeFlags] &= static_cast<std::uint8_t>(~kNodeUnresolved);
        if (C) link(node, a, C);
        break;
      case kEvDeclByUse:
        p[kNodeFlags] &= static_cast<std::uint8_t>(~kNodeUnresolved);
        add_member();
        record_location(node, b, false);
        break;
      case kEvBodyStart:
        record_location(node, b, false);
        if (S) u39(1, a, b, byte, text);
        S = a;
        if (class_record(node, false))
          u39(5, a, b, byte, text);
        else
          class_record(node, true);
        if (C && indec_is_use) link(node, a, C);
        break;
      case kEvBodyEnd:
        if (!S)
          u39(3, a, b, byte, text);
        else if (S != a)
          u39(4, a, b, byte, text);
        S = 0;
        break;
      case kEvFriend: {
        if (!S) {
          u39(11, a, b, byte, text);
          break;
        }
        std::uint32_t sn = find_node(S);
        if (!sn) {
          u39(12, a, b, byte, text);
          break;
        }
        std::uint32_t c = class_record(sn, false);
        if (!c) {
          u39(13, a, b, byte, text);
          break;
        }
        push_front(c, 4, a, 0);
        break;
      }
      case kEvPublicBase:
      case kEvProtectedBase:
      case kEvPrivateBase: {
        if (!S) {
          u39(10, a, b, byte, text);
          break;
        }
        std::uint32_t sn = find_node(S);
        if (!sn) {
          u39(6, a, b, byte, text);
          break;
        }
        std::uint32_t sc = class_record(sn, false);
        if (!sc) {
          u39(7, a, b, byte, text);
          break;
        }
        std::uint8_t flag = ev == kEvPublicBase ? 8 : ev == kEvProtectedBase ? 16 : 32;
        std::uint32_t base_class = class_record(node, true);
        push_front(base_class, 12, S, flag);  // derived classes of the base
        push_front(class_record(find_node(S), false), 8, a, flag);  // bases of S
        break;
      }
      default:
        skern::issue(skern::Msg::D9);
        return false;
    }
  }
}

// --- Choosing the root ---------------------------------------------------------------------

std::vector<std::uint32_t> HierarchyBuild::all_numbers() const {
  std::vector<std::uint32_t> out;
  for (std::uint32_t s = 0; s < slot_count_; ++s)
    for (std::uint32_t b = slots_[s]; b; b = get32(at(b)))
      for (std::uint32_t i = 0; i < bucket_size_; ++i) {
        std::uint32_t n = get32(at(b) + 4 + 8 * i);
        if (n && n != kNoFunc) out.push_back(n);
      }
  return out;
}

bool HierarchyBuild::defined_function(std::uint32_t node) const {
  std::uint8_t f = at(node)[kNodeFlags];
  return (f & kNodeDefined) && !(f & kNodeUnresolved);
}

// Walks upward through referenced-by lists; a node without referencers at a
// depth greater than the best so far becomes the best.
void HierarchyBuild::walk_up(std::uint32_t number, int depth, int& best_depth,
                             std::uint32_t& best) {
  if (depth > 2000 || plat::interrupt_requested()) return;
  std::uint32_t node = find_node(number);
  if (!node || (at(node)[kNodeFlags] & kNodeVisiting)) return;
  at(node)[kNodeFlags] |= kNodeVisiting;
  bool any = false;
  for (std::uint32_t e = get32(at(node) + kNodeRefBy); e; e = get32(at(e))) {
    std::uint32_t by = get32(at(e) + 4);
    if (by == kNoFunc) continue;
    any = true;
    walk_up(by, depth + 1, best_depth, best);
  }
  if (!any && depth > best_depth) {
    best_depth = depth;
    best = number;
  }
  at(node)[kNodeFlags] &= static_cast<std::uint8_t>(~kNodeVisiting);
}

std::uint32_t HierarchyBuild::lookup_spec(std::string spec, bool& found) {
  found = false;
  std::replace(spec.begin(), spec.end(), ';', ',');
  std::uint32_t by_number = 0;
  std::size_t star = spec.rfind('*');
  if (star != std::string::npos && star + 1 < spec.size() &&
      spec.find_first_not_of("0123456789", star + 1) == std::string::npos) {
    by_number = static_cast<std::uint32_t>(std::strtoul(spec.c_str() + star + 1, nullptr, 10));
    spec.resize(star);
  }
  if (spec.size() >= 2 && spec.front() == '"' && spec.back() == '"') spec = spec.substr(1, spec.size() - 2);
  std::string params;
  bool have_params = false;
  std::size_t from = spec.rfind("operator(") != std::string::npos ? spec.rfind("operator(") + 9 : 0;
  std::size_t paren = spec.find('(', from);
  if (paren != std::string::npos) {
    have_params = true;
    params = spec.substr(paren + 1);
    if (!params.empty() && params.back() == ')') params.pop_back();
    spec.resize(paren);
  }
  std::string container;
  bool have_container = false;
  std::size_t colons = spec.rfind("::");
  if (colons != std::string::npos) {
    have_container = true;
    container = spec.substr(0, colons);
    spec = spec.substr(colons + 2);
  }
  auto parts = [&](std::uint32_t node, std::string& nm, std::string& cont, std::string& par) {
    std::string t = node_text(node);
    std::size_t sep = t.find(kFieldSep);
    std::string head = t.substr(0, sep);
    std::size_t q = head.find(kQualSep);
    nm = head.substr(0, q);
    cont.clear();
    if (q != std::string::npos) {
      std::string qual = head.substr(q + 1);
      std::size_t blank = qual.rfind(' ');
      cont = blank == std::string::npos ? qual : qual.substr(blank + 1);
    }
    par.clear();
    if (sep != std::string::npos) {
      std::string type = t.substr(sep + 1);
      std::size_t second = type.find(kFieldSep);
      if (second != std::string::npos) {
        par = expand_type(type.substr(second + 1));
        std::size_t brace = par.find('}');
        if (brace != std::string::npos) par.resize(brace);
      }
    }
  };
  if (by_number) {
    std::uint32_t node = find_node(by_number);
    std::string nm, cont, par;
    if (node) parts(node, nm, cont, par);
    if (node && nm == spec) {
      found = true;
      return by_number;
    }
    std::fputs(skern::format_message(skern::Msg::U33, {spec, by_number}).c_str(), skern::message_out());
  }
  std::vector<std::uint32_t> matches;
  for (std::uint32_t n : all_numbers()) {
    std::uint32_t node = find_node(n);
    std::string nm, cont, par;
    parts(node, nm, cont, par);
    if (nm != spec) continue;
    if (have_container && cont != container) continue;
    if (have_params && par != params) continue;
    matches.push_back(n);
  }
  if (matches.empty()) return 0;
  found = true;
  if (matches.size() == 1) return matches.front();
  std::FILE* out = skern::message_out();
  if (have_container)
    std::fprintf(out, "Cannot uniquely identify %s. Will search for '%s' only.", (container + "::" + spec).c_str(),
                 spec.c_str());
  else
    std::fprintf(out, "The symbol '%s' is ambiguous.", spec.c_str());
  std::fputs(" The choices are:\n", out);
  for (std::size_t i = 0; i < matches.size(); ++i)
    std::fprintf(out, "%lu: %s\n", static_cast<unsigned long>(i + 1),
                 display_text(node_text(find_node(matches[i])), 2, true, false, false, false).c_str());
  std::fputs("Enter the number of your choice (default = 1): ", out);
  std::fflush(out);
  std::string line;
  std::size_t choice = 1;
  if (plat::read_console_line(line)) {
    unsigned long v = std::strtoul(line.c_str(), nullptr, 10);
    if (v >= 1 && v <= matches.size()) choice = v;
  }
  std::uint32_t chosen = matches[choice - 1];
  std::string nm, cont, par;
  parts(find_node(chosen), nm, cont, par);
  std::fprintf(out, "%s will be used.\n",
               display_text(node_text(find_node(chosen)), 2, true, false, false, false).c_str());
  return chosen;
}

bool HierarchyBuild::choose_root() {
  root_ = 0;
  std::FILE* out = skern::message_out();
  std::vector<std::uint32_t> numbers = all_numbers();
  std::string spec;
  bool from_tf = !run_.opt.root_symbol.empty();
  if (from_tf) {
    spec = run_.opt.root_symbol;
  } else {
    std::vector<std::uint32_t> candidates;
    for (std::uint32_t n : numbers) {
      std::uint32_t node = find_node(n);
      if (defined_function(node) && get32(at(node) + kNodeRefBy) == 0) candidates.push_back(n);
    }
    if (candidates.size() == 1) {
      root_ = candidates.front();
      return true;
    }
    skern::issue(skern::Msg::D1);
    spec = "main";
  }
  bool found = false;
  std::uint32_t r = lookup_spec(spec, found);
  if (found && !from_tf && !defined_function(find_node(r))) found = false;
  if (found) {
    root_ = r;
    return true;
  }
  skern::issue(skern::Msg::D2, {spec});
  if (from_tf) return false;
  std::fputs("searching for best root symbol - hit Ctrl-Break to shorten search", out);
  std::fflush(out);
  int best_depth = -1;
  std::uint32_t best = 0;
  for (std::uint32_t n : numbers) {
    if (plat::interrupt_requested()) break;
    if (defined_function(find_node(n))) walk_up(n, 0, best_depth, best);
  }
  plat::clear_interrupt();
  if (!best) {
    for (std::uint32_t n : numbers)
      if (defined_function(find_node(n))) best = n;
  }
  std::fputs("\n", out);
  if (!best) {
    bool classes = false;
    for (std::uint32_t n : numbers)
      if (get32(at(find_node(n)) + kNodeClass)) classes = true;
    if (!classes) {
      skern::issue(skern::Msg::D4);
      return false;
    }
    return true;
  }
  root_ = best;
  std::string name = node_text(find_node(best));
  name = name.substr(0, name.find_first_of(std::string("\x02\x03", 2)));
  skern::issue(skern::Msg::D3, {name});
  return true;
}

// --- The .hie file -------------------------------------------------------------------------

std::string HierarchyBuild::hie_name() const {
  std::string base = !run_.opt.hie_file.empty() ? run_.opt.hie_file
                     : !run_.files.empty()      ? run_.files.front().name
                                                : run_.opt.record_file;
  return replace_extension(base, "hie");
}

bool HierarchyBuild::write_hie(const std::string& name) {
  std::FILE* f = plat::open_file(name, plat::OpenMode::WriteBinary);
  if (!f) {
    skern::issue_open_failure("create", ".hie file", name);
    skern::abnormal_end();
  }
  std::string out;
  auto u16 = [&](std::uint32_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
  };
  auto u32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  out += "\xFF\xB7";
  u16(run_.settings.global.type_data ? 1 : 0);
  u16(static_cast<std::uint32_t>(run_.files.size()));
  for (std::size_t i = 0; i < run_.files.size(); ++i) {
    std::string n = run_.files[i].name;
    if (!n.empty() && n[0] == '(') n.erase(0, 1);
    out += n + "\n" + run_.files[i].description + "\n";
    u32(i < hie_files_.size() ? hie_files_[i] : 0);
  }
  out += run_.date_text + "\n";
  for (const std::string& e : run_.errors) out += e + "\n";
  out += "\n";
  u32(root_);
  skern::BlockPool& pool = skern::data_pool();
  std::size_t blocks = pool.blocks_in_use();
  skern::BlockPool::BlockView last = pool.block(blocks ? blocks - 1 : 0);
  u16(static_cast<std::uint32_t>(blocks));
  u16(last.base ? last.used_with_header() : 0);
  u32(slot_count_);
  u32(bucket_size_);
  // Pairs of nodes created while a repeated body was skipped lose their
  // number.
  for (std::uint32_t s = 0; s < slot_count_; ++s)
    for (std::uint32_t b = slots_[s]; b; b = get32(at(b)))
      for (std::uint32_t i = 0; i < bucket_size_; ++i) {
        unsigned char* pair = at(b) + 4 + 8 * i;
        std::uint32_t node = get32(pair + 4);
        if (get32(pair) && node && (at(node)[kNodeFlags] & kNodeSkipped)) put32(pair, 0);
      }
  std::uint32_t last_address = 0;
  for (std::uint32_t s = 0; s < slot_count_; ++s)
    if (slots_[s]) {
      u32(s);
      u32(slots_[s]);
      last_address = slots_[s];
    }
  u32(0xFFFFFFFFu);
  u32(last_address);
  for (std::size_t i = 0; i < blocks; ++i) {
    skern::BlockPool::BlockView v = pool.block(i);
    std::size_t used = i + 1 == blocks ? v.used_with_header() : v.size;
    // The header: the next block's memory address as it stands, the size,
    // the free bytes and the next free byte as an encoded address.
    u32(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(v.next_block)));
    u32(v.size);
    u32(v.free);
    u32(static_cast<std::uint32_t>(i * 65536 + (v.next_free - v.base)));
    out.append(reinterpret_cast<const char*>(v.base) + skern::kBlockHeaderSize,
               used - skern::kBlockHeaderSize);
  }
  bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  ok = std::fclose(f) == 0 && ok;
  if (!ok) {
    skern::issue(skern::Msg::D5);
    skern::set_error_flag();
    return false;
  }
  std::printf("%s has been built\n", name.c_str());
  return true;
}

bool HierarchyBuild::build() {
  if (failed_ || !events_) return false;
  std::fputs("Building .hie file.", stdout);
  std::fflush(stdout);
  bool ok = read_events();
  std::fputs("\n", stdout);
  if (!ok) {
    skern::issue(skern::Msg::D9);
    return false;
  }
  if (!choose_root()) {
    skern::set_error_flag();
    return false;
  }
  return write_hie(hie_name());
}

int HierarchyBuild::start_viewer(const std::string& hie, bool listing, bool screen,
                                 const std::string& listing_name) {
  std::string program = plat::program_file_name("arbro");
  std::string path;
  if (plat::file_exists(program)) {
    path = program;
  } else if (auto p = plat::get_env("PATH")) {
    for (const std::string& d : plat::split_path_list(*p)) {
      std::string candidate = plat::with_trailing_separator(d) + program;
      if (plat::file_exists(candidate)) {
        path = candidate;
        break;
      }
    }
  }
  if (path.empty()) skern::issue(skern::Msg::U7);
  std::string sw = "-";
  if (auto v = plat::get_env("SWITCHAR"); v && !v->empty()) sw = v->substr(0, 1);
  std::vector<std::string> args = {program, "\"" + hie + "\"", sw + "l$" + (listing ? "+" : "")};
  if (!screen && !listing_name.empty()) args.push_back("\"" + sw + "o" + listing_name + "\"");
  for (const std::string& o : run_.opt.viewer_options)
    args.push_back(o.find(' ') != std::string::npos ? "\"" + o + "\"" : o);
  skern::restore_interrupt();
  skern::print_memory_report(stdout, (run_.settings.global.diagnostics_mask & 0x08) != 0);
  std::fflush(stdout);
  plat::SpawnResult r = plat::spawn_program(path, args);
  if (!r.started) {
    plat::set_last_error(r.error);
    skern::issue(skern::Msg::U20);
    return 1;
  }
  return r.exit_status;
}

}  // namespace skern2

// Rebuilding the hierarchy graph from talmond1.tmp after the listing: the
// symbol table and the data pool are emptied, the file table comes back
// from the file events, and each symbol event adds to the nodes, their
// reference lists and the class records.
#include <algorithm>
#include <cstring>

#include "hierarchy.h"
#include "hierarchy_layout.h"
#include "skern/diagnostics.h"
#include "skern/le_bytes.h"

namespace skern2 {

using namespace hie;

namespace {

constexpr unsigned kDotEvery = 2000;  // events per progress dot

struct EventRecord {
  std::uint32_t a = 0, b = 0;
  std::uint8_t byte = 0;
  std::string text;
  std::uint8_t number() const { return byte & kEvNumberMask; }
};

// Reads the next event; false at a damaged or missing end.
bool read_event(std::FILE* in, EventRecord& e) {
  unsigned char head[kEventHead];
  if (std::fread(head, 1, kEventHead, in) != kEventHead) return false;
  e.a = skern::get_le32(head + kEventA);
  e.b = skern::get_le32(head + kEventB);
  e.byte = head[kEventByte];
  std::uint32_t len = head[kEventLength];
  if (len == kEventLongLength) {
    unsigned char l4[4];
    if (std::fread(l4, 1, 4, in) != 4) return false;
    len = skern::get_le32(l4);
  }
  if (len > kEventMaxText) return false;
  e.text.assign(len, '\0');
  return !len || std::fread(e.text.data(), 1, len, in) == len;
}

// U39: an event that does not fit the structure around it; building goes on.
void u39(int number, const EventRecord& e) {
  std::FILE* out = skern::message_out();
  std::fputs(skern::format_message(skern::Msg::U39, {number}).c_str(), out);
  std::fputs(skern::format_text("  Hashcode: %lu, line %ud, type %x\n", {e.a, e.b, e.byte}).c_str(),
             out);
  std::fputs(skern::format_text("  Inline: %s\n", {e.text}).c_str(), out);
}

// True when the type text holds the word "static" (delimited by a field
// separator, a blank, a qualifier mark or the end).
bool has_static_word(const std::string& t) {
  auto delim = [](char c) { return c == kFieldSep || c == ' ' || c == kQualSep; };
  for (std::size_t p = 0; (p = t.find("static", p)) != std::string::npos; p += 6) {
    bool before = p == 0 || delim(t[p - 1]);
    bool after = p + 6 == t.size() || delim(t[p + 6]);
    if (before && after) return true;
  }
  return false;
}

std::vector<std::string> comma_list(const std::string& names) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while (at <= names.size()) {
    std::size_t comma = names.find(',', at);
    std::string n = names.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
    if (!n.empty()) out.push_back(n);
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
  return out;
}

// The state of one rebuild: the current function, the current struct or
// class, the access of the members that follow, and whether a repeated
// function body is being skipped.
class Rebuild {
 public:
  Rebuild(Pass2& run, HieGraph& graph, std::vector<std::uint32_t>& hie_files)
      : run_(run), g_(graph), hie_files_(hie_files) {
    if (run.opt.have_hie_names) skip_names_ = comma_list(run.opt.hie_names);
    indec_is_use_ = run.settings.global.indec_is_use;
    report_duplicates_ = (run.settings.global.diagnostics_mask & skern::kDiagDuplicateSymbols) != 0;
  }

  // One event other than the end; false when building must stop.
  bool apply(const EventRecord& e) {
    std::uint8_t ev = e.number();
    if (ev == kEvFile || ev == kEvLibraryFile) return file_event(e);
    if (ev == kEvPublic || ev == kEvProtected || ev == kEvPrivate) {
      access_ = ev == kEvPublic ? kAccessPublic : ev == kEvPrivate ? kAccessPrivate : kAccessProtected;
      return true;
    }
    if (ev == kEvFunctionEnd) {
      function_ = 0;
      skipping_ = false;
      return true;
    }
    if (ev > kEvLastSymbolEvent) {
      skern::issue(skern::Msg::D9);
      return false;
    }
    if (skipping_) return skipped_event(e);
    std::uint32_t node = symbol_node(e);
    return node && symbol_event(node, e);
  }

 private:
  bool file_event(const EventRecord& e) {
    file_ = static_cast<int>(e.b);
    if (e.text.empty()) return true;
    SourceFile f;
    std::size_t c1 = e.text.find(',');
    f.name = e.text.substr(0, c1);
    std::string rest = c1 == std::string::npos ? "" : e.text.substr(c1 + 1);
    std::size_t c2 = rest.find(',');
    f.path = rest.substr(0, c2);
    if (c2 != std::string::npos) f.description = rest.substr(c2 + 1);
    f.number = static_cast<std::uint16_t>(e.b);
    f.library = e.number() == kEvLibraryFile;
    if (e.b >= run_.files.size()) {
      run_.files.resize(e.b + 1);
      hie_files_.resize(e.b + 1, 0);
    }
    run_.files[e.b] = f;
    hie_files_[e.b] = e.a;
    return true;
  }

  void report_duplicate(std::uint32_t node, const std::string& text) const {
    if (!report_duplicates_) return;
    skern::issue(skern::Msg::D7);
    std::fputs(skern::format_text("OLD: '%s', NEW: '%s'\n", {g_.node_text(node), text}).c_str(),
               skern::message_out());
  }

  // Inside a repeated function body, names seen for the first time still
  // get a node, marked as created while skipping.
  bool skipped_event(const EventRecord& e) {
    if (e.text.empty()) return true;
    if (std::uint32_t n = g_.find_node(e.a)) {
      report_duplicate(n, e.text);
    } else {
      n = g_.new_node(e.text);
      g_.flags(n) |= kNodeSkipped;
      g_.set_node(e.a, n);
    }
    return true;
  }

  // The node of the event's symbol, created, or moved to a larger record
  // for a longer text; 0 (D6) when an event without text names no node.
  std::uint32_t symbol_node(const EventRecord& e) {
    std::uint32_t node = g_.find_node(e.a);
    if (e.text.empty()) {
      if (!node) {
        skern::issue(skern::Msg::D6);
        return 0;
      }
      g_.flags(node) &= static_cast<std::uint8_t>(~kNodeSkipped);
    } else {
      if (!node) {
        node = g_.new_node(e.text);
        g_.set_node(e.a, node);
      } else if (e.text.size() > g_.node_text(node).size()) {
        report_duplicate(node, e.text);
        unsigned char fields[kNodeText];
        std::memcpy(fields, g_.at(node), kNodeText);
        node = g_.new_node(e.text);
        std::memcpy(g_.at(node), fields, kNodeText);
        g_.set_node(e.a, node);
      }
      if (has_static_word(e.text)) g_.flags2(node) |= kNode2Static;
    }
    if (e.byte & kEvLibraryUse) g_.flags2(node) |= kNode2Library;
    if (e.byte & kEvMacroFlag) g_.flags(node) |= kNodeMacroOrEnum;
    return node;
  }

  void record_location(std::uint32_t node, unsigned line, bool replace) {
    if (replace || !g_.has_location(node)) g_.set_location(node, file_, line);
  }

  // The class record of the current struct or class (0 when there is none).
  std::uint32_t current_class_record() {
    std::uint32_t sn = class_ ? g_.find_node(class_) : 0;
    return sn ? g_.class_record(sn, false) : 0;
  }

  void add_member(std::uint32_t number) {
    if (std::uint32_t c = current_class_record()) g_.push_front(c, kClassMembers, number, access_);
  }

  bool in_function_or_d8() {
    if (function_) return true;
    skern::issue(skern::Msg::D8);
    return false;
  }

  bool symbol_event(std::uint32_t node, const EventRecord& e) {
    std::uint8_t& flags = g_.flags(node);
    switch (e.number()) {
      case kEvFunctionDef: return function_definition(node, e);
      case kEvDeclOutside:
      case kEvMacroOutside:
        if (e.number() == kEvMacroOutside) flags |= kNodeMacro;
        if (!g_.has_location(node)) {
          record_location(node, e.b, false);
          function_ = 0;
        }
        add_member(e.a);
        return true;
      case kEvDeclInside:
      case kEvMacroInside:
        if (e.number() == kEvMacroInside) flags |= kNodeMacro;
        record_location(node, e.b, false);
        add_member(e.a);
        if (!in_function_or_d8()) return false;
        if (indec_is_use_) g_.link(node, e.a, function_);
        return true;
      case kEvUseOutside:
        g_.append_unique(node, kNodeRefBy, kNoFunc);
        function_ = 0;
        return true;
      case kEvUseInside:
        if (!in_function_or_d8()) return false;
        g_.link(node, e.a, function_);
        return true;
      case kEvCall:
        flags &= static_cast<std::uint8_t>(~kNodeUnresolved);
        if (function_) g_.link(node, e.a, function_);
        return true;
      case kEvDeclByUse:
        flags &= static_cast<std::uint8_t>(~kNodeUnresolved);
        add_member(e.a);
        record_location(node, e.b, false);
        return true;
      case kEvBodyStart: body_start(node, e); return true;
      case kEvBodyEnd:
        if (!class_) u39(3, e);
        else if (class_ != e.a) u39(4, e);
        class_ = 0;
        return true;
      case kEvFriend: friend_named(e); return true;
      case kEvPublicBase: base_class(node, e, kAccessPublic); return true;
      case kEvProtectedBase: base_class(node, e, kAccessProtected); return true;
      case kEvPrivateBase: base_class(node, e, kAccessPrivate); return true;
      default:
        skern::issue(skern::Msg::D9);
        return false;
    }
  }

  // A definition makes the function current, unless it is a repeated body
  // that -lx names: then its events are skipped up to its end.
  bool function_definition(std::uint32_t node, const EventRecord& e) {
    std::string name = g_.node_name(node);
    bool listed = skip_names_.empty() ||
                  std::find(skip_names_.begin(), skip_names_.end(), name) != skip_names_.end();
    if ((g_.flags(node) & kNodeDefined) && run_.opt.have_hie_names && listed) {
      skipping_ = true;
      return true;
    }
    record_location(node, e.b, true);
    g_.flags(node) &= static_cast<std::uint8_t>(~kNodeUnresolved);
    g_.flags(node) |= kNodeDefined;
    function_ = e.a;
    return true;
  }

  void body_start(std::uint32_t node, const EventRecord& e) {
    record_location(node, e.b, false);
    if (class_) u39(1, e);
    class_ = e.a;
    if (g_.class_record(node, false))
      u39(5, e);
    else
      g_.class_record(node, true);
    if (function_ && indec_is_use_) g_.link(node, e.a, function_);
  }

  void friend_named(const EventRecord& e) {
    if (!class_) return u39(11, e);
    std::uint32_t sn = g_.find_node(class_);
    if (!sn) return u39(12, e);
    std::uint32_t c = g_.class_record(sn, false);
    if (!c) return u39(13, e);
    g_.push_front(c, kClassFriends, e.a, kAccessNone);
  }

  // The base class A of the current class S: A's derived classes get S,
  // S's bases get A, both with the access of the derivation.
  void base_class(std::uint32_t node, const EventRecord& e, Access access) {
    if (!class_) return u39(10, e);
    std::uint32_t sn = g_.find_node(class_);
    if (!sn) return u39(6, e);
    if (!g_.class_record(sn, false)) return u39(7, e);
    g_.push_front(g_.class_record(node, true), kClassDerived, class_, access);
    g_.push_front(g_.class_record(g_.find_node(class_), false), kClassBases, e.a, access);
  }

  Pass2& run_;
  HieGraph& g_;
  std::vector<std::uint32_t>& hie_files_;
  std::vector<std::string> skip_names_;
  bool indec_is_use_ = false;
  bool report_duplicates_ = false;
  std::uint32_t function_ = 0;      // the current function (0: none)
  std::uint32_t class_ = 0;         // the current struct or class (0: none)
  std::uint8_t access_ = kAccessNone;
  bool skipping_ = false;
  int file_ = -1;
};

}  // namespace

bool HierarchyBuild::read_events() {
  std::fflush(events_);
  std::rewind(events_);
  std::uint32_t slots = run_.symbols.slots();
  std::uint32_t bucket = run_.symbols.bucket_size();
  run_.symbols.clear();
  graph_.reset(slots, bucket);
  run_.files.clear();
  hie_files_.clear();
  Rebuild rebuild(run_, graph_, hie_files_);
  EventRecord e;
  for (std::size_t count = 1;; ++count) {
    if (!read_event(events_, e)) return false;
    if (count % kDotEvery == 0) {
      std::fputc('.', skern::message_out());
      std::fflush(skern::message_out());
    }
    if (e.number() == kEvEnd) return true;
    if (!rebuild.apply(e)) return false;
  }
}

}  // namespace skern2

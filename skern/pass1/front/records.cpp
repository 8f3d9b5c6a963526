// The usage-record writer: record layout, macro texts, the header-repeat
// filter, file records, messages as records and the close.
#include "records.h"

#include <platform/file.h>
#include <platform/paths.h>

#include "macros.h"
#include "skern/le_bytes.h"

namespace skern1 {

namespace {

// Kinds that the header-repeat filter lets through: file changes and the
// ends of aggregate definitions, which keep skern2's context balanced.
bool never_filtered(int kind) {
  switch (kind) {
    case kRecInclude: case kRecIncludeEnd: case kRecLibraryInclude: case kRecLineFile:
    case kRecStructEnd: case kRecUnionEnd: case kRecClassEnd: case kRecEnumEnd:
      return true;
    default:
      return false;
  }
}

// The 24 bytes hold the longest 64-bit value, 19 digits with a sign and the terminator, so the
// length from snprintf is also the number of characters stored.
void append_decimal(std::string& out, long long v) {
  char buf[24];
  int n = std::snprintf(buf, sizeof buf, "%lld", v);
  out.append(buf, static_cast<std::size_t>(n));
}

const char* const kDriverTemporaries[] = {"SKERN000.TMP", "SKERN001.TMP", "SKERN002.TMP"};

}  // namespace

void encode_record_header(unsigned char* out, std::uint16_t code, long line, std::uint32_t number) {
  skern::put_le16(out + skern::kRecordCodeOffset, code);
  skern::put_le16(out + skern::kRecordLineOffset,
                  static_cast<std::uint16_t>(static_cast<unsigned long>(line) & 0xFFFF));
  skern::put_le32(out + skern::kRecordNumberOffset, number);
}

// Turns a stored macro body back into readable text. Ordinary bytes are copied; kMarkByte
// announces a code byte, and parameter codes are followed by one more byte, the parameter index.
// Each branch must consume exactly the bytes of its mark, or the rest of the body would be read
// out of step.
void append_replacement_text(std::string& out, std::string_view s) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != kMarkByte) {
      out.push_back(s[i]);
      continue;
    }
    // A mark as the last byte has no code after it, so the text ends with an error word instead of
    // reading past the view.
    if (i + 1 >= s.size()) {
      out.append("<Error>");
      break;
    }
    unsigned code = static_cast<unsigned char>(s[++i]);
    auto parameter = [&](const char* prefix) {
      if (i + 1 >= s.size()) {
        out.append("<Error>");
        return;
      }
      // The stored index counts from zero and the printed one from one: index 0 gives <1>, or #<1>
      // for a stringized parameter.
      unsigned index = static_cast<unsigned char>(s[++i]);
      out.append(prefix);
      append_decimal(out, static_cast<long long>(index) + 1);
      out.push_back('>');
    };
    switch (code) {
      case kMarkParamInString: case kMarkParam: case kMarkParamRaw: parameter("<"); break;
      case kMarkStringize: parameter("#<"); break;
      case kMarkPaste: out.append("##"); break;
      // Written as four visible characters, a backslash and three digits, not as a control byte.
      case kMarkPlaceholder: out.append("\\001"); break;
      case kMarkTime: out.append("__TIME__"); break;
      case kMarkDate: out.append("__DATE__"); break;
      case kMarkFile: out.append("__FILE__"); break;
      case kMarkLine: out.append("__LINE__"); break;
      case kMarkFunc: out.append("__FUNC__"); break;
      case kMarkCounter: out.append("__COUNTER__"); break;
      default: out.append("<Error>"); break;
    }
  }
}

RecordWriter::RecordWriter(Pass1Settings& settings, MessageLayer& messages)
    : settings_(settings), messages_(messages) {
  text_.reserve(256);
}

RecordWriter::~RecordWriter() {
  if (file_) std::fclose(file_);
}

// A write problem ends the run; one met again while the fatal stop closes
// the file is not reported a second time.
void RecordWriter::fail(FatalMsg message) {
  if (failing_) return;
  // Both flags are set before the fatal call, because that call can lead back here through
  // close(). broken_ also stops further records and keeps close() from raising a second failure.
  failing_ = true;
  broken_ = true;
  messages_.fatal(message, {open_name_});
}

bool RecordWriter::open() {
  open_name_ = settings_.record_file;
  file_ = plat::create_file_nofollow(open_name_, plat::OpenMode::WriteBinary);
  if (!file_) {
    fail(Msg::CantOpenFileOutput);
    return false;
  }
  return start_file();
}

// The writer takes ownership of the stream: it is closed by close(), by the destructor or by the
// next call here. A null stream returns false before anything is written.
bool RecordWriter::use_stream(std::FILE* stream, std::string name) {
  if (file_) std::fclose(file_);
  file_ = stream;
  open_name_ = std::move(name);
  return file_ && start_file();
}

bool RecordWriter::start_file() {
  if (settings_.on(Flag::fid)) {
    if (std::fwrite(skern::kRecordFileHead, 1, 2, file_) != 2) {
      fail(Msg::ErrorWhileWritingFile);
      return false;
    }
  }
  return true;
}

// Decides whether a record merely repeats one from an earlier reading of a header. Records with
// text pass, since they may carry a name for the first time. So does everything in a module file
// or in a header not yet read to its end; after that, a record is dropped when its line is marked
// in lines_recorded.
bool RecordWriter::filtered(int kind, bool has_text, long line) const {
  if (has_text || never_filtered(kind) || settings_.on(Flag::fvh)) return false;
  const FileEntry* f = position->entry;
  if (!f || (f->flags & kFileModule) || !f->read_to_end) return false;
  return f->lines_recorded.test(line);
}

// Returns true only when the whole record was handed to the stream. Suppressed, filtered and
// failed records all give false, and callers rely on this to keep a name unpublished until its
// text is really out. The file is opened by the first record that needs it.
bool RecordWriter::write_record(int kind, std::uint32_t number,
                                std::optional<std::string_view> text, long line,
                                std::uint16_t qualifiers) {
  last_written_ = false;
  if (!output_on() || suppressed || broken_ || failing_) return false;
  if (!file_ && !open()) return false;

  // Both parts are masked so that a stray bit in either argument cannot alter the other fields of
  // the code word.
  std::uint16_t code = static_cast<std::uint16_t>((kind & kRecKindMask) |
                                                  (qualifiers & (kRecQualS | kRecQualL)));
  if (text) code |= kRecHasText;
  // The default line has to be filled in before the filter, which looks the line up.
  if (line == kNoLine) line = position->line;
  if (filtered(kind, text.has_value(), line)) return false;

  unsigned char head[kRecordHeaderSize];
  encode_record_header(head, code, line, number);
  if (std::fwrite(head, 1, sizeof head, file_) != sizeof head) {
    fail(Msg::ErrorWhileWritingFile);
    return false;
  }
  if (text) {
    // A text ends at its first NUL: the reader could not see past it.
    std::string_view t = *text;
    std::size_t nul = t.find('\0');
    if (nul != std::string_view::npos) t = t.substr(0, nul);
    // An empty text still gets its terminating zero, because kRecHasText in the head promises a
    // string.
    if ((!t.empty() && std::fwrite(t.data(), 1, t.size(), file_) != t.size()) ||
        std::fputc(0, file_) == EOF) {
      fail(Msg::ErrorWhileWritingFile);
      return false;
    }
  }
  last_written_ = true;
  return true;
}

// Callers pass the struct form of a kind and get the form for the actual tag. For example,
// kRecStructEnd with an enum tag selects col 1, and row[2] is kRecEnumEnd. Union and enum are
// tested before class_tag; kinds outside the first column come back unchanged.
int RecordWriter::remap_kind(int kind, TagKind tag, bool class_tag) {
  int col;  // 0 union, 1 enum, 2 class
  if (tag == TagKind::Union) col = 0;
  else if (tag == TagKind::Enum) col = 1;
  else if (class_tag) col = 2;
  else return kind;
  static const int kMap[4][4] = {
      {kRecStructBegin, kRecUnionBegin, kRecEnumBegin, kRecClassBegin},
      {kRecStructEnd, kRecUnionEnd, kRecEnumEnd, kRecClassEnd},
      {kRecStructDeclared, kRecUnionDeclared, kRecEnumDeclared, kRecClassDeclared},
      {kRecStructUsed, kRecUnionUsed, kRecEnumUsed, kRecClassUsed}};
  for (const auto& row : kMap)
    if (row[0] == kind) return row[col + 1];
  return kind;
}

void RecordWriter::macro_text(std::string& out, int kind, std::string_view name,
                              std::string_view stored_replacement) {
  // A macro ZERO defined as 0 becomes ZERO#0.
  out.append(name).push_back('#');
  if (kind == kRecMacroDef) append_replacement_text(out, stored_replacement);
  else out.append("pre-defined");  // a macro first seen by use: never defined in the source
}

bool RecordWriter::write_macro_record(int kind, std::uint32_t number, bool& published,
                                      std::string_view name, std::string_view stored_replacement,
                                      long line) {
  bool written;
  if (!published) {
    text_.clear();
    macro_text(text_, kind, name, stored_replacement);
    written = write_record(kind, number, std::string_view(text_), line);
  } else {
    written = write_record(kind, number, std::nullopt, line);
  }
  // Set only after a successful write, so if this record was suppressed the next one for the macro
  // carries the text again.
  if (written) published = true;
  return written;
}

bool RecordWriter::write_file_record(FileEntry& f, FileRecord what, long line) {
  auto number = static_cast<std::uint32_t>(f.number);
  if (what == FileRecord::IncludeEnd) return write_record(kRecIncludeEnd, number, std::nullopt, line);
  int kind = what == FileRecord::Module       ? kRecModule
             : what == FileRecord::LineSwitch ? kRecLineFile
             : f.library_header              ? kRecLibraryInclude
                                             : kRecInclude;
  // A module record repeats its name each time; other files are named once and then identified by
  // number alone.
  if (kind != kRecModule && f.name_published) return write_record(kind, number, std::nullopt, line);
  text_ = FileTable::printed_name(f, settings_.on(Flag::ffn));
  if (kind == kRecModule && !f.annotation.empty()) text_.append("#").append(f.annotation);
  bool written = write_record(kind, number, std::string_view(text_), line);
  // A module record leaves the flag alone, so a later include record of the same entry still
  // spells the name out.
  if (written && kind != kRecModule) f.name_published = true;
  return written;
}

void RecordWriter::message_record(int number, std::string_view text) {
  // A message is at the reader's line (inside a directive that is before
  // the line's first token).
  long line = position->line > 0 ? position->line : kNoLine;
  // The message number travels in the number field, and the text keeps the record past the
  // header-repeat filter.
  write_record(kRecMessage, static_cast<std::uint32_t>(number), text, line);
}

void RecordWriter::close_for_fatal() { close(); }

void RecordWriter::close() {
  if (file_) {
    std::FILE* f = file_;
    // Cleared before closing, so a nested close() from the fatal stop finds no file and cannot
    // close the stream twice.
    file_ = nullptr;
    // The error state must be read first, since the stream is gone after fclose.
    bool bad = std::ferror(f) != 0;
    bad |= std::fclose(f) != 0;
    // Buffered bytes that did not reach the disk are a write failure too.
    if (bad && !broken_) fail(Msg::ErrorWhileWritingFile);
  }
  if (output_on()) {
    // The driver keeps its three files side by side; the pass-2 option file
    // named by -qview shows where.
    std::string dir = temp_dir_;
    // An explicit temp_dir_ wins over the option file's directory; with neither, the bare names
    // refer to the current directory.
    if (dir.empty() && settings_.has_pass2_argument)
      dir = plat::directory_part(settings_.pass2_argument);
    for (const char* name : kDriverTemporaries) {
      std::string path = dir.empty() ? std::string(name) : plat::with_trailing_separator(dir) + name;
      plat::delete_file(path);
    }
  }
}

}  // namespace skern1

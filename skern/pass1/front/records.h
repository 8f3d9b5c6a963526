// The usage-record writer of skern1: the binary file that carries every
// declaration, use, call, macro, file change and message of the run to
// skern2. The file is created at the first record actually written, starts
// with 0xC0 0xFF (flag fid), and holds records back to back in the layout of
// skern/record_format.h. A record is built in an 8-byte local buffer and
// goes out through the C stream's buffer: no allocation per record.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "file_table.h"
#include "messages.h"
#include "options.h"
#include "skern/record_format.h"

namespace skern1 {

// Record kinds, by the numbers skern2 reads: kRecModule, kRecInclude, ...
enum RecordKind : int {
#define SK_RECORD(kind, name, fields, number, usage) kRec##name = kind,
#include "skern/record_kinds.def"
#undef SK_RECORD
};

// Code-word bits and header layout, by the names skern1 uses.
enum : std::uint16_t {
  kRecKindMask = skern::kRecordKindMask,
  kRecQualS = skern::kRecordQualS,
  kRecQualL = skern::kRecordQualL,
  kRecHasText = skern::kRecordHasText,
};
using skern::kRecordHeaderSize;
constexpr long kNoLine = -1;

// The tag kind that selects the remapping of struct kinds.
enum class TagKind : std::uint8_t { None, Enum, Union };

// What the writer is told about a file.
enum class FileRecord : std::uint8_t { Module, Include, IncludeEnd, LineSwitch };

// Builds the 8 bytes of a record header at `out`.
void encode_record_header(unsigned char* out, std::uint16_t code, long line, std::uint32_t number);

// Appends the printed form of a stored macro replacement list: markers
// (byte 1, a code byte, and for parameters a 0-based index byte) become
// <n>, #<n>, "##", the built-in macro names, the four characters \001, or
// <Error> for an unknown or cut-off marker.
void append_replacement_text(std::string& out, std::string_view stored);

class RecordWriter final : public MessageRecordSink {
 public:
  RecordWriter(Pass1Settings& settings, MessageLayer& messages);
  ~RecordWriter() override;
  RecordWriter(const RecordWriter&) = delete;
  RecordWriter& operator=(const RecordWriter&) = delete;

  // Record output on/off and the file name live in the settings (-qview).
  void set_output(bool on) { settings_.record_output = on; }
  bool output_on() const { return settings_.record_output; }
  void set_file_name(std::string_view name) { settings_.record_file = std::string(name); }
  // Where the driver's three temporary files lie; a fatal close deletes
  // them there. Unset: the directory of the pass-2 option file given by
  // -qview, else the current directory.
  void set_temporary_directory(std::string dir) { temp_dir_ = std::move(dir); }

  // The reader's position: records without a line of their own are at its
  // line, and the header-repeat filter looks at its file.
  const SourcePosition* position = &SourcePosition::nowhere();
  // True while records are suppressed for a template instance context.
  bool suppressed = false;

  // Writes one record. Returns whether it was written (also kept as the
  // last-record-written mark).
  bool write_record(int kind, std::uint32_t number,
                    std::optional<std::string_view> text = std::nullopt, long line = kNoLine,
                    std::uint16_t qualifiers = 0);
  // A record its caller decided not to write: the last-record-written
  // mark goes off as if a write had been refused.
  void skip_record() { last_written_ = false; }
  // A record for a macro kept outside the symbol table (kinds 33, 36, 112).
  // Until `published` is set the record carries the text (macro_text).
  // Sets `published` once a record is written.
  bool write_macro_record(int kind, std::uint32_t number, bool& published, std::string_view name,
                          std::string_view stored_replacement, long line = kNoLine);
  // Module start (kind 1), include start (2 or 4), include end (3) or a
  // #line switch (6).
  bool write_file_record(FileEntry& file, FileRecord what, long line = kNoLine);
  bool last_written() const { return last_written_; }

  // Closes the file. With record output still on (a fatal end) the driver's
  // temporary files SKERN000.TMP, SKERN001.TMP and SKERN002.TMP go too.
  void close();
  bool is_open() const { return file_ != nullptr; }
  // Takes over an open stream as the record file named `name` and writes
  // the head as the first record would (tests hand in a failing stream).
  bool use_stream(std::FILE* stream, std::string name);

  // The kind that a record for a tag of this kind is written as.
  static int remap_kind(int kind, TagKind tag, bool class_tag);
  // The text of a macro's first record: name#replacement on a definition
  // (the stored list, markers printed), name#pre-defined otherwise.
  static void macro_text(std::string& out, int kind, std::string_view name,
                         std::string_view stored_replacement);

  // MessageRecordSink: each shown message becomes a kind 5 record.
  void message_record(int number, std::string_view text) override;
  void close_for_fatal() override;

 private:
  bool open();
  bool start_file();
  void fail(FatalMsg message);
  bool filtered(int kind, bool has_text, long line) const;

  Pass1Settings& settings_;
  MessageLayer& messages_;
  std::FILE* file_ = nullptr;
  std::string open_name_;
  std::string temp_dir_;
  std::string text_;        // reused for macro and file texts
  bool last_written_ = false;
  bool failing_ = false;    // a write failure is being reported
  bool broken_ = false;     // the file could not be written: nothing more goes out
};

}  // namespace skern1

// skern2, the second pass: the state of one run and the operations of its
// phases (option file, record loading, symbol table, listing, page output).
//
// The run is procedural, as the rest of the system: one state record that
// every phase reads and fills. Symbol records, usage nodes and bucket blocks
// come from the data pool and are referred to by pointers into it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "skern/hie_format.h"
#include "skern/settings.h"

namespace skern2 {

// Field separator and qualifier mark inside a symbol text (the .hie file's
// nodes hold the texts as they stand).
using skern::hie::kFieldSep;
using skern::hie::kQualSep;

// Symbol record flags.
enum : std::uint8_t {
  kSymLibrary = 0x02,    // some use lies in a library header
  kSymLocal = 0x04,
  kSymMacro = 0x08,      // macro or enumeration member
  kSymComposedDecl = 0x10,
  kSymBody = 0x40,       // struct, union, class or enum whose body was seen
  kSymHieWritten = 0x80,
};

// Usage codes of the listing and the dump.
enum UsageCode : std::uint8_t {
  kFunctionDefined = 0,
  kFunctionInvoked = 1,
  kSymbolDeclared = 2,
  kAddressTaken = 3,
  kSymbolUsed = 4,
  kSymbolAssigned = 5,
  kMacroDefined = 6,
  kMacroUsed = 7,
  kMacroUndefined = 8,
  kDefinedByUsage = 9,
  kNoUsageCode = 0xFF,
};

// Record kinds of the usage-record file, by their numbers: kRecModule, ...
enum RecordKind : unsigned {
#define SK_RECORD(kind, name, fields, number, usage) kRec##name = kind,
#include "skern/record_kinds.def"
#undef SK_RECORD
};

// What the catalogue says of a kind number.
struct KindInfo {
  bool valid = false;         // a kind of the catalogue
  std::uint8_t fields = 0;    // '#' of the text that are field separators
  bool symbol_number = false; // the number field is a symbol number
  UsageCode usage = kNoUsageCode;
};
const KindInfo& kind_info(unsigned kind);

// The usage code of a record kind; kNoUsageCode for kinds that carry none.
inline UsageCode usage_code_of_kind(unsigned kind) { return kind_info(kind).usage; }

// Five uses of one symbol in one file.
struct UsageNode {
  static constexpr int kEntries = 5;
  std::uint16_t file = 0;
  std::uint8_t count = 0;  // entries in use, always at the front
  std::uint32_t line[kEntries] = {};
  std::uint32_t function[kEntries] = {};
  std::uint8_t code[kEntries] = {};
  UsageNode* next = nullptr;
};

struct SymbolRecord {
  UsageNode* first = nullptr;
  UsageNode* last = nullptr;  // the node of the latest insertion (fast path)
  UsageNode* tail = nullptr;  // the last node of the list
  std::uint16_t max_file = 0; // the highest file number with a node
  std::uint32_t container = 0;
  std::uint8_t flags = 0;
  std::uint32_t number = 0;
  char* text = nullptr;  // name [0x02 qualifier] 0x03 type text
};

// One slot's chain of bucket blocks; pairs with number 0 are free.
struct BucketBlock {
  struct Pair {
    std::uint32_t number;
    SymbolRecord* record;
  };
  BucketBlock* next;
  Pair* pairs;  // bucket-size pairs, allocated right after the block
};

class SymbolTable {
 public:
  void init(std::uint32_t slots, std::uint32_t bucket_size);
  std::uint32_t slots() const { return slots_; }
  std::uint32_t bucket_size() const { return bucket_size_; }

  SymbolRecord* find_number(std::uint32_t number) const;
  // A symbol without a first-pass number, found by its whole text and its
  // container.
  SymbolRecord* find_name(std::string_view text, std::uint32_t container) const;
  // Enters a symbol under `number`, or, with number 0, under the next
  // internal number in the slot of its name. Symbol table overflow ends the
  // run (B5).
  SymbolRecord* add(std::uint32_t number, std::string_view text, std::uint32_t container);

  // Keeps the highest first-pass number; reaching the internal range ends
  // the run (B5).
  void note_lint_number(std::uint32_t number);
  std::uint32_t highest_lint() const { return highest_lint_; }
  std::uint32_t lowest_internal() const { return lowest_internal_; }
  std::uint32_t count() const { return count_; }

  // Calls `f(number, record)` for every pair in slot order.
  template <class F>
  void for_each(F f) const {
    for (std::uint32_t s = 0; s < slots_; ++s)
      for (BucketBlock* b = table_[s]; b; b = b->next)
        for (std::uint32_t i = 0; i < bucket_size_; ++i)
          if (b->pairs[i].number) f(b->pairs[i].number, b->pairs[i].record);
  }

  struct Stats {
    std::uint32_t used_slots = 0;
    long entries = 0;
    long buckets = 0;
    long longest_chain = 0;
  };
  Stats stats() const;

  // Forgets every symbol (their records are in the data pool, which the
  // hierarchy build empties); the statistics of the table as it was stay
  // available through saved_stats().
  void clear();
  const Stats* saved_stats() const { return saved_ ? &saved_stats_ : nullptr; }

  static std::uint32_t name_slot(std::string_view text, std::uint32_t slots);

 private:
  void insert(std::uint32_t slot, std::uint32_t number, SymbolRecord* record);
  std::vector<BucketBlock*> table_;
  std::uint32_t slots_ = 0;
  std::uint32_t bucket_size_ = 0;
  std::uint32_t highest_lint_ = 0;
  std::uint32_t lowest_internal_ = 0xFFFFFFFDu;  // none handed out yet
  std::uint32_t count_ = 0;
  bool saved_ = false;
  Stats saved_stats_;
};

// One module or included file.
struct SourceFile {
  std::uint16_t number = 0;
  std::string name;         // display name
  std::string path;         // full path
  std::string description;  // text after the separator of a module record
  bool cpp = false;
  bool library = false;
  bool reentered = false;   // entered a second time: repeated lines are dropped
  std::uint32_t record_number = 0;  // the first pass's file number
};

// Receives, while the records are loaded, what the hierarchy build needs:
// every file change, every use that passes the loading filters, and the
// structural records (function ends, ends of struct and class bodies,
// access sections). The loader calls it only when one is installed.
class HierarchyEvents {
 public:
  virtual ~HierarchyEvents() = default;
  virtual void file_entered(const SourceFile& file) = 0;
  virtual void use(unsigned kind, const SymbolRecord& symbol, unsigned line,
                   std::uint32_t function) = 0;
  virtual void structure(unsigned kind, std::uint32_t number, unsigned line) = 0;
  // A composed member name used for the first time, with the chain's first
  // symbol.
  virtual void composed(const SymbolRecord& name, const SymbolRecord& first,
                        std::uint32_t function) {}
  virtual void end_of_records() {}
};

// What the run was told to do, from the settings and the pass-2 options.
struct RunOptions {
  std::string record_file;
  std::string option_file;   // the pass-2 option file
  std::string pass1_file;    // line 1 of the option file
  std::vector<std::string> option_lines;  // lines 2 onward
  std::string settings_name = "talmond.how";
  std::uint32_t diagnostics = 0;
  std::uint32_t override_mask = 0;
  std::string environ_prefix;
  bool have_environ = false;
  bool append = false;          // -l!
  std::string dump_file;        // -lo
  int heading_restriction = -1; // -lr: -1 not given
  int tab_width = -1;           // -lt
  std::string hie_names;        // -lx
  bool have_hie_names = false;
  std::string output_name;      // -o
  bool have_output = false;
  std::string printer_prefix;   // -s
  bool have_printer = false;
  std::string root_symbol;      // -tf
  std::string hie_file;         // -ts
  bool keep_record = false;     // -xs, -xx
  std::vector<std::string> viewer_options;  // options handed to the viewer
};

// Page parameters and output state of the page writer.
struct PageSetup {
  int lines = 60;        // L, after the margin and the footer lines
  int width = 78;        // W
  int form_length = 0;
  int left_margin = 0;
  int top_margin = 0;
  std::string footer;    // empty: none
  skern::CharSequence setup, reset;
  skern::CharSequence styles[skern::kStyleCount];
  bool have_postscript = false;
  skern::PostScriptSettings postscript;
  skern::PaperSize paper = skern::kPaperSizes[skern::kDefaultPaper];
  bool sk2ab_init = true;
  int heading_restriction = 0;
  std::string output_name;
};

class Pass2;

// The page writer: console or file, margins, headings, footers, form
// length, style bytes and the PostScript form.
class PageWriter {
 public:
  using HeadingFn = void (*)(Pass2& run);

  // Opens the listing. `console` selects the console (no pages).
  void open(Pass2& run, bool console, bool append);
  // Sends the start-of-output sequences or the PostScript prolog.
  void start();
  // Sends the end-of-output sequences or the trailer; `forced` on an
  // abnormal end sends them whatever -l! and sk2ab_init say.
  void finish(bool forced);
  void close();

  void put(char c);
  void text(std::string_view s);
  void line(std::string_view s);   // s and a line end
  void newline();
  // Before a line: starts a page when the page is full (or none started),
  // and repeats the continuation line under its heading.
  void before_line();
  void end_page();
  // True when the next line of a paged listing opens a page's body (right
  // under a heading, or on the page that the next line starts).
  bool at_page_top() const;
  // A line that a new page repeats before the rest of an entry ("" none).
  void set_continuation(std::string text) { continuation_ = std::move(text); }

  bool file_output() const { return file_output_; }
  bool postscript() const { return postscript_; }
  bool started() const { return started_; }
  int page() const { return page_; }
  int line_count() const { return count_; }
  int width() const { return setup_->width; }
  int lines() const { return setup_->lines; }
  std::FILE* stream() const { return out_; }

  HeadingFn heading = nullptr;

 private:
  void write_raw(std::string_view s);
  void flush_buffer(bool line_end);
  // B4 once: the abnormal end that follows still writes the closing
  // sequences and closes the stream, which must not report again.
  void write_error();
  // The PostScript page size: header comments, and the text's left edge.
  std::string media_comments() const;
  std::string fitted_x() const;
  void physical_newline();
  void start_page();

  Pass2* run_ = nullptr;
  const PageSetup* setup_ = nullptr;
  std::FILE* out_ = nullptr;
  bool file_output_ = false;
  bool postscript_ = false;
  bool append_ = false;
  bool started_ = false;
  bool finished_ = false;
  bool write_failed_ = false;  // B4 was issued: the rest of the output is dropped
  bool margin_written_ = false;
  bool in_page_ = false;
  std::string buffer_;
  int count_ = 0;       // lines on the current page + 1
  int physical_ = 0;    // physical lines on the current page
  int page_ = 0;
  int last_style_ = 0;  // style last switched on (1..3)
  int body_start_ = 0;  // count_ right after the heading
  std::string continuation_;
};

// One run of skern2.
class Pass2 {
 public:
  RunOptions opt;
  skern::Settings settings;
  std::uint8_t OutputSelection = 0;
  std::uint8_t restrictions = 0;
  bool screen = false;
  PageSetup page;
  PageWriter writer;
  std::string date_text;  // "mm-dd-yy hh:mmPM", built once

  SymbolTable symbols;
  std::vector<SourceFile> files;
  std::vector<std::string> errors;  // the error list
  int pass1_errors = 0;
  int listed_warnings = 0;  // interchange warnings in the error list

  // Loading state.
  std::FILE* record_stream = nullptr;
  int current_file = -1;
  std::uint32_t current_function = 0;
  std::uint32_t current_declaration = 0;
  std::vector<int> include_stack;
  struct TagLevel {
    const SymbolRecord* symbol;
    unsigned kind;
  };
  std::vector<TagLevel> tag_stack;
  struct BlockLevel {
    unsigned access;      // record kind the level's 86 takes
    std::size_t chain_start;
  };
  std::vector<BlockLevel> block_stack;
  std::vector<const SymbolRecord*> chain;  // pending member chains of all levels

  std::uint32_t listed = 0;  // entries written in the listing
  HierarchyEvents* hierarchy = nullptr;  // the hierarchy build, when one runs
};

// --- Option file and options (options.cpp) -----------------------------------

// Reads the option file: line 1 the pass-1 option file, the others options.
// False when it cannot be read.
bool read_option_file(Pass2& run);
// Takes -., -.. and -h from the option lines.
void prescan_options(Pass2& run);
// Applies every option line; errors are issued (U8, U17, U18).
void scan_options(Pass2& run);
// Completes OutputSelection; false when nothing is selected.
bool complete_output_selection(Pass2& run);
// Chooses the PRINTER block and fills the page parameters.
void choose_printer(Pass2& run);
// The listing name derived from the first module ("<base>.lst").
std::string default_listing_name(const Pass2& run);
// `name` with its extension replaced by `ext`.
std::string replace_extension(std::string_view name, std::string_view ext);

// --- Record loading (loader.cpp) ------------------------------------------------

// Loads the record file named in run.opt.record_file. Problems end the run
// (U14, U10, U4, interchange errors) or are listed (warnings).
void load_records(Pass2& run);
// Loads records from an open stream positioned at the start of the file.
void load_record_stream(Pass2& run, std::FILE* in, std::string_view name);

// --- Listing (listing.cpp) ------------------------------------------------------

// Sorts and prints the listing (or only counts, without 0x02); returns the
// number of symbols in the table.
std::uint32_t produce_listing(Pass2& run);
// Writes the database dump files.
void write_dump(Pass2& run, const std::vector<const SymbolRecord*>& sorted);
// The heading lines of a page (called by the page writer).
void page_heading(Pass2& run);
// The sorted list of the symbols that the listing shows.
std::vector<const SymbolRecord*> sorted_symbols(Pass2& run);
// Whether a use in file `file` of a listed symbol is shown.
bool use_shown(const Pass2& run, const SymbolRecord& s, std::uint16_t file);
bool symbol_listed(const Pass2& run, const SymbolRecord& s);

// --- Names (names.cpp) ----------------------------------------------------------

// The display text of a symbol under the settings' name style.
std::string display_text(const Pass2& run, const SymbolRecord& s);
std::string display_text(std::string_view text, int name_style, bool type_data, bool macro,
                         bool local, bool flag_locals);
// Sort order of two symbols (negative, 0, positive).
int compare_symbols(const SymbolRecord& a, const SymbolRecord& b, int name_style);
// Position-by-position comparison in the collating order.
int collate(std::string_view a, std::string_view b);
// Type text with the byte codes 5 to 18 expanded to their words.
std::string expand_type(std::string_view t);

// The date text of headings and dumps.
std::string make_date_text(std::string_view dateformat);

// --- The run (run.cpp) -----------------------------------------------------------

int run_skern2(int argc, char** argv);
// The run now in progress (for the abnormal end).
Pass2* current_run();
void set_current_run(Pass2* run);
// Removes the temporary files as the end of a run does.
void delete_temporaries(Pass2& run, bool abnormal);

}  // namespace skern2

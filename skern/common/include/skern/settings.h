// The settings file reader shared by skern and skern2.
//
// The settings file (default talmond.how) holds a global section and then
// PRINTER blocks (`printer <name>`, `option <name>`) and ENVIRON blocks
// (`environ <name>`). The file is shared by a family of tools, so many keys
// are accepted, checked for form and dropped. Every error is reported in
// the located form with the file name and line, reading goes on to the end
// of the file, and the caller ends the run when the error flag is set.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace skern {

// OutputSelection bits.
enum : std::uint8_t {
  kOutListing = 0x02,      // cross-reference listing
  kOutUsageData = 0x04,    // usage data needed
  kOutTreeViewer = 0x08,   // start the tree viewer
  kOutHierarchy = 0x10,    // build the hierarchy file
  // The combinations the options set.
  kOutDefaultSelection = kOutListing | kOutHierarchy,
  kOutListingData = kOutListing | kOutUsageData,
  kOutHierarchyData = kOutUsageData | kOutHierarchy,
  kOutHierarchyAndViewer = kOutTreeViewer | kOutHierarchy,
  kOutHierarchyViewerData = kOutUsageData | kOutHierarchyAndViewer,
};

// DiagnosticsMask bits.
enum : std::uint32_t {
  kDiagKeepTemporaries = 0x01,    // the temporary files are not deleted
  kDiagMemoryDetails = 0x08,      // the memory report in detail
  kDiagHashStatistics = 0x80,     // the symbol table's hash statistics
  kDiagDuplicateSymbols = 0x2000, // duplicate hierarchy symbols are reported
  kDiagSettingsUse = 0x4000,      // the settings that were used are reported
};

// XrefRestrictions bits.
enum : std::uint8_t {
  kRestrictMacros = 0x01,
  kRestrictLibHeader = 0x02,
  kRestrictLocals = 0x04,
  kRestrictUnlessDefined = 0x08,   // only when not defined or declared in the code
  kRestrictUnlessUsed = 0x10,      // only when not used in the code
  kRestrictHideLibUsages = 0x20,   // hide usages from library headers
  kRestrictUnlessDefinedThere = 0x40,  // except where defined in that header
};

// A character sequence from the settings file. Keys store it either plain
// (a NUL-terminated string: the text stops at the first NUL byte) or
// counted (a length byte and that many bytes, NULs included, so they can be
// sent to a printer). `set` tells a given sequence from an absent one.
struct CharSequence {
  static constexpr std::size_t kMaxLength = 256;
  bool set = false;
  std::string bytes;
};

// PostScript settings of a PRINTER block.
struct PostScriptSettings {
  std::string ytop = "744";
  std::string x = "36";
  std::string font_size = "12";
  std::string yo = "12";
  std::optional<std::string> trailer;  // absent: the default trailer
  int boxes = 1;
  int landscape = 0;
};

enum StyleIndex : int {
  kStyle1On = 0, kStyle2On, kStyle3On, kStyle1Off, kStyle2Off, kStyle3Off,
  kStyleCount
};

// The paper sizes a PRINTER block can name for its PostScript pages
// (`paper = a4`), in points.
struct PaperSize {
  const char* name;   // the key's value
  const char* media;  // the PostScript media name
  int width, height;
};
inline constexpr PaperSize kPaperSizes[] = {
    {"a4", "A4", 595, 842}, {"letter", "Letter", 612, 792}, {"legal", "Legal", 612, 1008}};
inline constexpr int kDefaultPaper = 0;  // A4, the most common paper

// One `printer` or `option` block.
struct PrinterBlock {
  std::string name;             // lower case
  CharSequence setup;           // counted
  CharSequence reset;           // counted
  std::string output;           // device or file name; empty: none
  CharSequence footer;          // plain
  std::array<CharSequence, kStyleCount> styles;  // counted
  std::optional<PostScriptSettings> postscript;
  std::uint8_t comment_style = 32;  // 1, 2, 3 or 32 (normal)
  std::uint8_t keyword_style = 32;
  std::int16_t lines_per_page = 60;  // after the block: minus top margin
  std::int16_t form_length = 0;
  std::int16_t width = 78;           // after the block: minus left margin
  std::int16_t left_margin = 0;
  std::int16_t top_margin = 0;
  std::int16_t ibm = -1;             // -1 unset, 0 no, 1 yes
  bool sk2ab_init = true;
  std::int16_t heading = -1;         // -1 unset, 0 all, 1 r1, 2 r2
  std::int16_t paper = kDefaultPaper;  // index in kPaperSizes
};

// Memory models of an ENVIRON block.
enum : std::int16_t {
  kModelSmall = 5, kModelCompact = 6, kModelMedium = 9, kModelLarge = 10
};

// Library class bits of an ENVIRON block.
enum : std::int16_t {
  kLibAngle = 1, kLibForeign = 2, kLibAnsi = 4, kLibAll = 8
};

// One `environ` block.
struct EnvironBlock {
  std::string name;  // lower case
  std::string stdhdr;  // library-header directory list; empty: none
  // (name, value) definitions and keyword names, newest first.
  std::vector<std::pair<std::string, std::string>> prep_vars;
  std::vector<std::string> keywords;
  std::string ipath_var;  // include-path variable name; empty: none
  std::string inc_dir;    // include directories; empty: none
  std::string qpath;      // search patterns of at most 3 of c, p, v
  std::string abpath;
  std::string compiler;   // a name of the compiler table; empty: none
  std::int16_t model = kModelSmall;
  std::int16_t libclass = -1;  // -1 unset
  // 'y', 'n' or 0 (unset).
  char comments = 0;
  char prep = 0;
  char list_fcond = 0;
  char list_include = 0;
  std::string skern_options;  // empty: none
};

// Indexes of the 21 tree characters.
enum TreeChar : int {
  kTreeUl, kTreeLl, kTreeHoriz, kTreeVert, kTreeMid,
  kTreeDul, kTreeDll, kTreeDhoriz, kTreeDvert, kTreeDmid,
  kTreeCollision, kTreeTmark1, kTreeTmark2, kTreeTmid, kTreeTll,
  kTreeTvert, kTreeThoriz, kTreeOmid, kTreeOll, kTreeOvert, kTreeOhoriz,
  kTreeCharCount
};

// The global settings record.
struct GlobalSettings {
  std::int16_t tab_width = 4;
  CharSequence initialize;  // counted
  CharSequence cleanup;     // counted
  std::uint8_t OutputSelection = kOutDefaultSelection;
  bool screen_output = false;            // `io = video`
  std::uint8_t mask = 255;               // 127 with `mask = on`
  std::uint8_t XrefRestrictions =
      kRestrictLibHeader | kRestrictUnlessDefined | kRestrictUnlessUsed;
  std::uint32_t symbol_capacity = 40000;
  bool nested_comments = false;
  bool trigraph = false;
  std::string tmp_dir;                   // empty: none
  bool tri_convert = true;
  std::int16_t heading = 0;              // 0 all, 1 r1, 2 r2
  std::int16_t skip_lines = 1;           // blank lines before a listing entry
  std::int16_t name_style = 2;
  std::string output;                    // empty: none
  std::uint32_t diagnostics_mask = 0;    // DiagnosticsMask
  std::uint32_t override_mask = 0;       // OverrideMask
  bool verbose = true;
  std::array<std::uint16_t, 3> buffer_sizes{2048, 2048, 2048};
  std::uint16_t hie_trim = 0;            // 1 no macros, 2 no variables
  bool variable_headers = false;
  std::uint32_t hash_slots = 4409;
  std::int32_t bucket_size = -1;
  bool type_data = true;
  bool treat_proc_addr_as_call = true;
  bool flag_locals = true;
  bool indec_is_use = false;
  bool xref_save = false;
  bool force_cpp = false;
  std::vector<std::string> cpp_ext;      // newest first
  std::vector<std::string> default_ext{"cpp", "c"};
  CharSequence footer;                   // plain
  std::string dateformat = "mdy";
  std::string skern_options;             // empty: none
  std::array<std::string, kTreeCharCount> tree_chars;
};

// Everything read from one settings file.
struct Settings {
  GlobalSettings global;
  std::vector<PrinterBlock> printers;  // file order
  std::vector<EnvironBlock> environs;  // file order
  std::string path;  // the file actually read; empty when none was found
};

// The directories searched for the settings file, in order.
struct SettingsSearch {
  std::vector<std::string> dirs;
};

// The search of both programs: the current directory, each directory of
// PATH, then the directory of the running program (`program_path`, or the
// platform's own path of this process when empty).
SettingsSearch default_settings_search(std::string_view program_path = {});

// `name` with ".how" added when it has no extension.
std::string settings_file_name(std::string_view name);

// Finds `name` (already with its extension) along `search`; a name with a
// directory part is only tried as given. Returns "" when not found.
std::string find_settings_file(std::string_view name, const SettingsSearch& search);

// Reads the settings file `name` (default talmond.how; ".how" is added
// when the name has no extension) found along `search` into `settings`.
// The caller presets `settings.global.diagnostics_mask` and `override_mask`
// from the command line; the file's keys OR into them. Errors are issued as
// A messages (error flag set); a file found nowhere gives "U14:can't open
// <name>" (error flag set); a file that fails while it is read gives
// "U4:can't read <path>" and ends the run. Returns false when the error flag was raised
// by this reading; the caller then ends abnormally. With DiagnosticsMask
// bit 0x4000 the masks and the path are reported at the end.
bool read_settings(std::string_view name, const SettingsSearch& search, Settings& settings);

// Parses settings text already in memory, as read_settings does after
// opening the file; `file_name` is the name the located form shows.
bool parse_settings(std::string_view text, std::string_view file_name, Settings& settings);

// "Using: diagnostics = 0x%lx, override = 0x%lx\n", "Using: <path>\n".
void report_settings_use(const Settings& settings);

// The first block, in file order, whose name begins with `prefix` turned
// to lower case; nullptr when none does.
const PrinterBlock* find_printer(const Settings& settings, std::string_view prefix);
const EnvironBlock* find_environ(const Settings& settings, std::string_view prefix);

// The tree characters of `ibm = yes` (code page 437 line drawing) or
// `ibm = no` (plain characters).
void fill_tree_chars(std::array<std::string, kTreeCharCount>& chars, bool ibm);

// The compiler names accepted by `-c` and by the ENVIRON key `compiler`
// (compared case-sensitively).
bool is_known_compiler(std::string_view name);

// Applies restriction letters as `-xr<letters>` and `xref_restrict` do:
// the set is cleared; unless the first letter is n, each of c d h l m s u
// (any case) adds its bits. Returns false when a letter is unknown (the
// other letters are still taken).
bool apply_xref_restrict_letters(std::string_view letters, std::uint8_t& restrictions);
// The OutputSelection change of the option -t<letter> (hierarchy and tree
// viewer) or -x<letter> (cross-reference), as skern and skern2 both apply
// it; false for a letter that names no change.
bool apply_selection_letter(char option, char letter, std::uint8_t& selection);
// OutputSelection completed: the tree viewer needs the hierarchy file, and
// the listing and the hierarchy need the usage data.
std::uint8_t completed_output_selection(std::uint8_t selection);

}  // namespace skern

// The driver `skern`: command line, routing of options to the passes, the
// option files and the start of the pass programs.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "skern/settings.h"

namespace skern::driver {

// Bits of DiagnosticsMask the driver acts on.
inline constexpr std::uint32_t kDiagKeepLate = 0x01;    // keep SKERN000.TMP on an abnormal end
inline constexpr std::uint32_t kDiagPass1Only = 0x04;   // pass 1 without pass 2; -xx: halt
inline constexpr std::uint32_t kDiagHaltPass1 = 0x10;   // print the pass-1 command, do not run

// The driver state: filled from the settings first, then changed by the
// command line.
struct DriverState {
  std::uint8_t OutputSelection = skern::kOutDefaultSelection;
  std::uint8_t XrefRestrictions =
      skern::kRestrictLibHeader | skern::kRestrictUnlessDefined | skern::kRestrictUnlessUsed;
  std::uint32_t DiagnosticsMask = 0;
  std::uint32_t OverrideMask = 0;
  bool nested_comments = false;
  bool force_cpp = false;
  bool tri_convert = true;
  std::uint8_t mask = 255;
  bool variable_headers = false;
  std::uint16_t iobuf_size = 2048;
  std::vector<std::string> default_ext{"cpp", "c"};
  std::vector<std::string> cpp_ext;  // newest first, as the settings reader keeps it
  std::optional<std::string> extra_options;
  int save_xref = 0;  // 1 settings xref_save, 2 -xs given
  bool skip_pass1 = false;
  bool verbose = true;
  bool screen_output = false;
  std::string temp_dir;  // settings `tmp`, "" when none
  bool preprocess_only = false;  // -p: the first pass writes the preprocessed text, no pass 2
  std::string output_name;       // the last -o<file>, "" when none

  const skern::Settings* settings = nullptr;  // the blocks of the settings file

  // Bookkeeping of the scan.
  char sw = '-';
  bool compiler_given = false;
  bool model_given = false;
  bool libclass_given = false;
  const skern::EnvironBlock* environ_chosen = nullptr;  // selected by -e
  bool xs_given = false;
  std::string xs_file;
  std::string xx_file;
  bool have_source = false;
  std::string first_source;  // parentheses removed

  // The output base name: the -xs/-xx file, else the first source without
  // its extension.
  std::string output_base() const;
};

// ----- text helpers

// True when the last component of `name` has an extension.
bool has_extension(std::string_view name);
// `name` without the extension of its last component.
std::string strip_extension(std::string_view name);
// Lower-cased copy.
std::string lower(std::string_view s);
// Reads one line of any length without its line end (and a carriage return
// before it); false at the end of the file. Sets `failed` on a read error.
bool read_text_line(std::FILE* f, std::string& line, bool& failed);
// Pieces of `text` split at any of `seps`, empty pieces dropped.
std::vector<std::string> split_any(std::string_view text, std::string_view seps);

// ----- command line

// The switch character: the first character of SWITCHAR, else '-'.
char switch_char();

// Inserts the words of TALMOND and then of SKERN directly after the program
// name, so that the order is SKERN words, TALMOND words, arguments.
// `args` holds the arguments without the program name.
void insert_environment_words(std::vector<std::string>& args);

// Splits an environment value at blanks and tabs.
std::vector<std::string> split_words(std::string_view value);

struct PrescanResult {
  std::string settings_name = "talmond.how";
  bool show_usage = false;  // -? or -h with an empty name
};

// Takes -.<n>, -..<n>, -h<file> and -? before the settings are read.
// Reports U17 for an unreadable number.
PrescanResult prescan(const std::vector<std::string>& args, DriverState& st);

// Reads a number of -.<n>: hexadecimal when it contains an x.
bool parse_mask_number(std::string_view text, std::uint32_t& value);

// ----- usage

// The usage text, one entry per line.
const std::vector<std::string_view>& usage_lines();

// Prints the usage text to `out`, calling `wait_enter` after each screenful.
void print_usage(std::FILE* out, const std::function<void()>& wait_enter);

// ----- routing

enum class Dest { Late, P2, P1 };

// Where the routed lines go.
class OptionSink {
 public:
  virtual ~OptionSink() = default;
  virtual void line(Dest dest, std::string_view text) = 0;
};

enum class RouteResult {
  Ok,         // routed (or an error was reported and the scan goes on)
  ShowUsage,  // -?
  Fatal,      // an error that ends the run at once was reported
};

// One line of a -f list file as a late item: the file name (a name in
// parentheses may hold blanks) followed by the rest of the line in double
// quotes, cut to 47 characters. False for a line that names no file.
bool file_list_item(std::string_view line, std::string& item, std::string& name);

// Routes one argument of the command line.
RouteResult route_argument(const std::string& arg, DriverState& st, OptionSink& sink);

// Lines of an ENVIRON block for the pass-1 option file.
void environ_compiler_lines(const skern::EnvironBlock& env, char sw, std::vector<std::string>& out);
void environ_model_lines(const skern::EnvironBlock& env, char sw, std::vector<std::string>& out);
void environ_detail_lines(const skern::EnvironBlock& env, char sw, std::vector<std::string>& out);
// "+libclass(...)" for the block's library classes, "" when unset.
std::string libclass_line(int libclass);

// ----- after the scan

// The chosen ENVIRON block: the -e one, else the first, else none.
const skern::EnvironBlock* chosen_environ(const DriverState& st);

// Fills the driver state from the settings read.
void apply_settings(const skern::Settings& settings, DriverState& st);

// The composed lines that follow the command-line items in the pass-1
// option file.
std::vector<std::string> pass1_trailer(const DriverState& st);

// The verbose report of the outputs and restrictions.
std::string verbose_report(std::uint8_t sel, std::uint8_t restrictions);

// ----- passes

// The name of the record file given to the pass: `late_name`, or the
// output base name with "xie" added when it has no extension.
std::string record_file_name(const DriverState& st, const std::string& late_name);

struct PassCommand {
  std::string program;  // the path found, or the bare program file name
  std::string base;     // the program file name ("skern1", "skern2")
  std::vector<std::string> args;  // args[0] is the program as started
};

// Searches `base` in the current directory, along PATH, then in `own_dir`.
// Returns "" when not found; reports U35 and returns nullopt when a search
// name grows longer than the file-name buffer.
std::optional<std::string> find_pass_program(const std::string& base, const std::string& own_dir);

}  // namespace skern::driver

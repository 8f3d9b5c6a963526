// The pass-2 option file: its reading, the pre-scan for -., -.. and -h,
// the option scan, the completion of OutputSelection and the choice of the
// PRINTER block.
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "pass2.h"
#include "platform/env.h"
#include "platform/file.h"
#include "platform/paths.h"
#include "skern/diagnostics.h"

namespace skern2 {
namespace {

// Reads the option file into run.opt and turns its lines into the choices that steer the run.
// read_option_file collects the lines, prescan_options takes from them what is needed before the
// settings are loaded, and scan_options handles each line in full, looking up blocks in
// run.settings. choose_printer then joins those options with the settings into run.page. These
// steps share the Pass2 object, so the lines must be read before either scan, and the settings
// must be in place before scan_options and choose_printer.
constexpr std::size_t kMaxOptionLine = 600;

char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// SWITCHAR is read once, on the first character that is not '-', and adds its first character as a
// second switch; an empty value adds none.
bool is_switch(char c) {
  if (c == '-') return true;
  static const std::optional<std::string> sw = plat::get_env("SWITCHAR");
  return sw && !sw->empty() && c == (*sw)[0];
}

// A number of -.<n> / -..<n>: hexadecimal when it holds an x, else decimal.
bool read_mask(std::string_view text, std::uint32_t& value) {
  std::string s(text);
  if (s.empty()) return false;
  bool hex = s.find_first_of("xX") != std::string::npos;
  char* end = nullptr;
  // Base 16 accepts the 0x prefix, so "0x1F" gives 31; text left over after the number makes the
  // call fail with value unchanged.
  unsigned long v = std::strtoul(s.c_str(), &end, hex ? 16 : 10);
  if (end == s.c_str() || *end) return false;
  value = static_cast<std::uint32_t>(v);
  return true;
}

std::string unquote(std::string_view s) {
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') return std::string(s.substr(1, s.size() - 2));
  return std::string(s);
}

void unknown(const std::string& o) { skern::issue(skern::Msg::U17, {o}); }

}  // namespace

std::string replace_extension(std::string_view name, std::string_view ext) {
  std::size_t dot = name.rfind('.');
  std::size_t dir = std::string_view::npos;
  // Finds the last directory end, so a dot in a directory name is not taken for an extension:
  // "a.b/c" becomes "a.b/c.lst", not "a.lst".
  for (std::size_t i = 0; i < name.size(); ++i)
    if (plat::is_directory_end(name[i])) dir = i;
  std::string base(name);
  if (dot != std::string_view::npos && (dir == std::string_view::npos || dot > dir)) base.resize(dot);
  return base + "." + std::string(ext);
}

std::string default_listing_name(const Pass2& run) {
  if (!run.files.empty()) return replace_extension(run.files.front().name, "lst");
  return replace_extension(run.opt.record_file, "lst");
}

bool read_option_file(Pass2& run) {
  std::FILE* in = plat::open_file(run.opt.option_file, plat::OpenMode::ReadText);
  if (!in) return false;
  std::string line;
  bool first = true;
  auto take = [&]() {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    // The first line goes to pass1_file and counts even when empty; later lines shorter than a
    // switch and one letter are dropped.
    if (first) {
      run.opt.pass1_file = unquote(line);
      first = false;
    } else if (line.size() >= 2) {
      run.opt.option_lines.push_back(line);
    }
    line.clear();
  };
  int c;
  while ((c = std::fgetc(in)) != EOF) {
    if (c == '\n') {
      take();
      continue;
    }
    // Lines hold at most 600 characters; a longer one is split.
    if (line.size() >= kMaxOptionLine) take();
    line.push_back(static_cast<char>(c));
  }
  if (!line.empty()) take();
  // Asked before fclose, after which the stream can no longer be used.
  bool bad = std::ferror(in) != 0;
  std::fclose(in);
  return !bad;
}

void prescan_options(Pass2& run) {
  for (const std::string& o : run.opt.option_lines) {
    if (o.size() < 2 || !is_switch(o[0])) continue;
    std::string_view body = std::string_view(o).substr(1);
    // Tested before the single dot, which would also match "..". Masks from several options are
    // joined, and a malformed one is skipped here because scan_options reports it.
    if (body.rfind("..", 0) == 0) {
      std::uint32_t v = 0;
      if (read_mask(body.substr(2), v)) run.opt.override_mask |= v;
    } else if (body.rfind(".", 0) == 0) {
      std::uint32_t v = 0;
      if (read_mask(body.substr(1), v)) run.opt.diagnostics |= v;
    } else if (lower(body[0]) == 'h' && body.find(')') == std::string_view::npos &&
               body.size() > 1) {
      // A bare -h, or one holding ')', does not get here and sets no settings name.
      run.opt.settings_name = plat::normalize_path(unquote(body.substr(1)));
    } else if (body.size() >= 2 && lower(body[0]) == 'x' &&
               (lower(body[1]) == 's' || lower(body[1]) == 'x')) {
      // A record file saved with -xs or named with -xx survives an
      // abnormal end that comes before the option scan (a settings error).
      run.opt.keep_record = true;
    }
  }
}

void scan_options(Pass2& run) {
  RunOptions& opt = run.opt;
  std::uint8_t& sel = run.OutputSelection;
  for (const std::string& o : opt.option_lines) {
    if (o.size() < 2 || !is_switch(o[0])) {
      unknown(o);
      continue;
    }
    std::string body = o.substr(1);
    // The letters are lowered for matching, while rest2 keeps its case for names and symbols.
    char a = lower(body[0]);
    char b = body.size() > 1 ? lower(body[1]) : 0;
    std::string rest2 = body.size() > 2 ? body.substr(2) : std::string();
    // Set by the options that are passed on, as written, in viewer_options at the end of the loop.
    bool viewer = false;
    switch (a) {
      case '.': {
        std::uint32_t v = 0;
        std::string_view n = std::string_view(body).substr(body.rfind("..", 0) == 0 ? 2 : 1);
        if (!read_mask(n, v)) unknown(o);
        viewer = true;
        break;
      }
      case 'h':
        viewer = true;
        break;
      case 'e':
        opt.environ_prefix = body.substr(1);
        opt.have_environ = true;
        if (!skern::find_environ(run.settings, opt.environ_prefix))
          skern::issue(skern::Msg::U8, {o});
        break;
      case 'l':
        if (b == '!') {
          opt.append = true;
          viewer = true;
        } else if (b == 'o') {
          opt.dump_file = plat::normalize_path(unquote(rest2));
          // An empty name ends the case here, before the listing is selected and the screen turned
          // off.
          if (opt.dump_file.empty()) {
            skern::issue(skern::Msg::U8, {o});
            break;
          }
          sel |= skern::kOutListing;
          run.screen = false;
        } else if (b == 'r') {
          // 0, 1 and 2 all count as given; choose_printer takes a negative value to mean that the
          // option was absent.
          if (rest2 == "1")
            opt.heading_restriction = 1;
          else if (rest2 == "2")
            opt.heading_restriction = 2;
          else if (!rest2.empty() && lower(rest2[0]) == 'a')
            opt.heading_restriction = 0;
          else
            unknown(o);
          viewer = true;
        } else if (b == 't') {
          char* end = nullptr;
          long v = std::strtol(rest2.c_str(), &end, 10);
          // The whole text must be a number from 2 to 20: "8" is taken, while "8x", "1" and "21"
          // are reported and leave tab_width alone.
          if (rest2.empty() || *end || v < 2 || v > 20)
            skern::issue(skern::Msg::U18, {o});
          else
            opt.tab_width = static_cast<int>(v);
        } else if (b == 'x') {
          opt.hie_names = rest2;
          opt.have_hie_names = true;
        } else if (b && std::strchr("abcdfghiklsuvz", b)) {
          // A bare -l does not get here: b is tested first because strchr would also find a zero,
          // in the string's end byte.
          sel |= skern::kOutUsageData | skern::kOutTreeViewer | skern::kOutHierarchy;
          viewer = true;
        } else {
          unknown(o);
        }
        break;
      case 'o':
        opt.output_name = plat::normalize_path(unquote(body.substr(1)));
        opt.have_output = true;
        run.screen = false;
        break;
      case 's':
        opt.printer_prefix = body.substr(1);
        opt.have_printer = true;
        // The prefix stays recorded even when no block matches; choose_printer then falls back to
        // the first block.
        if (!skern::find_printer(run.settings, opt.printer_prefix))
          skern::issue(skern::Msg::U8, {o});
        run.screen = false;
        viewer = true;
        break;
      case 't':
        switch (b) {
          case 'f': opt.root_symbol = rest2; break;
          case 'r': viewer = true; break;
          case 's': opt.hie_file = plat::normalize_path(unquote(rest2)); break;
          default: break;
        }
        // Runs for -tf, -tr and -ts too: the switch above just stores their values, and the
        // selection bits and the check of the letter are handled here.
        if (!skern::apply_selection_letter('t', b, sel)) unknown(o);
        break;
      case 'v':
        run.screen = false;
        std::fputs("Video display mode not available: output to file activated.\n", stdout);
        break;
      case 'x':
        switch (b) {
          case 'n': case 'o': case 'y': skern::apply_selection_letter('x', b, sel); break;
          case 'r':
            if (!skern::apply_xref_restrict_letters(rest2, run.restrictions)) unknown(o);
            break;
          case 's':
            std::printf("%s has been built\n", opt.record_file.c_str());
            opt.keep_record = true;
            break;
          case 'x': opt.keep_record = true; break;
          default: unknown(o); break;
        }
        break;
      default:
        unknown(o);
        break;
    }
    if (viewer) opt.viewer_options.push_back(o);
  }
}

bool complete_output_selection(Pass2& run) {
  run.OutputSelection = skern::completed_output_selection(run.OutputSelection);
  return run.OutputSelection != 0;
}

void choose_printer(Pass2& run) {
  static const skern::PrinterBlock kDefaults{};
  const skern::PrinterBlock* block = nullptr;
  if (run.opt.have_printer) block = skern::find_printer(run.settings, run.opt.printer_prefix);
  // Falls back from the named block to the first one in the settings and then to the defaults,
  // which are static so that the pointer stays valid.
  if (!block && !run.settings.printers.empty()) block = &run.settings.printers.front();
  if (!block) block = &kDefaults;
  const skern::GlobalSettings& g = run.settings.global;
  PageSetup& p = run.page;
  p.lines = block->lines_per_page;
  p.width = block->width;
  p.form_length = block->form_length;
  p.left_margin = block->left_margin;
  p.top_margin = block->top_margin;
  const skern::CharSequence& footer = block->footer.set ? block->footer : g.footer;
  p.footer = footer.set ? footer.bytes.substr(0, footer.bytes.find('\0')) : std::string();
  if (!p.footer.empty()) {
    // A footer takes two lines, the blank one and its own that end_page writes: 60 lines leave 58
    // for heading and body.
    p.lines -= 2;
    if (static_cast<int>(p.footer.size()) > p.width) p.footer.resize(static_cast<std::size_t>(p.width));
  }
  // The option wins over the block, and the block over the global setting; a negative value in the
  // first two means not given.
  if (run.opt.heading_restriction >= 0)
    p.heading_restriction = run.opt.heading_restriction;
  else if (block->heading >= 0)
    p.heading_restriction = block->heading;
  else
    p.heading_restriction = g.heading;
  if (run.opt.have_output)
    p.output_name = run.opt.output_name;
  else if (!block->output.empty())
    p.output_name = plat::normalize_path(block->output);
  else if (!g.output.empty())
    p.output_name = plat::normalize_path(g.output);
  if (block->ibm >= 0) skern::fill_tree_chars(run.settings.global.tree_chars, block->ibm == 1);
  p.setup = block->setup;
  p.reset = block->reset;
  for (int i = 0; i < skern::kStyleCount; ++i) p.styles[i] = block->styles[i];
  p.have_postscript = block->postscript.has_value();
  if (p.have_postscript) p.postscript = *block->postscript;
  // An index outside the table leaves p.paper as it was.
  if (block->paper >= 0 && block->paper < static_cast<int>(std::size(skern::kPaperSizes)))
    p.paper = skern::kPaperSizes[block->paper];
  p.sk2ab_init = block->sk2ab_init;
}

}  // namespace skern2

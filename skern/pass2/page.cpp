// The page writer: the listing goes to the console or to a file, paged to
// the chosen PRINTER block (margins, headings, footers, form length), with
// the printer's setup and reset sequences, style bytes and, for PostScript
// printers, the prolog, page framing and escaped text.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "pass2.h"
#include "platform/console.h"
#include "platform/file.h"
#include "platform/paths.h"
#include "skern/diagnostics.h"

namespace skern2 {
namespace {

// Lays out the listing in pages and writes it to the console or a file. Text passes through put()
// into buffer_, flush_buffer() adds the margin and replaces style bytes, and write_raw() does the
// output. line() first lets before_line() end a full page and start the next. count_ is the number
// of the line about to be written, compared with the page's line limit, while physical_ also
// counts the top margin, for the form length. open() comes first, start() before any text, and
// finish() before close(), which drops the stream.
const char kDefaultTrailer[] = "%%Trailer\nend\n%%EOF";

// The PostScript text of the style bytes 1 to 3 (on) and of "off".
const char* const kPsStyleOn[] = {")s i(", ")s b(", ")s bi("};
// Closes the open string, switches the font and opens a new string, so a style change in mid-line
// keeps the parentheses paired.
const char kPsStyleOff[] = ")s f(";

std::string find_prolog() {
  std::string found = plat::find_on_search_path("talmond.ps");
  return found;
}

// Courier's advance: 600 of its 1000 units.
constexpr double kCourierAdvance = 0.6;

// The trailer with the page count the prolog promised for its end.
std::string with_page_count(std::string trailer, int pages) {
  std::string count = "%%Pages: " + std::to_string(pages) + "\n";
  std::size_t at = trailer.find("%%Trailer\n");
  if (at == std::string::npos) return "%%Trailer\n" + count + trailer;
  trailer.insert(at + 10, count);
  return trailer;
}

}  // namespace

std::string PageWriter::media_comments() const {
  const skern::PaperSize& p = setup_->paper;
  std::string w = std::to_string(p.width), h = std::to_string(p.height);
  return "%%BoundingBox: 0 0 " + w + " " + h + "\n%%DocumentMedia: " + p.media + " " + w + " " + h +
         " 0 () ()\n";
}

// The left edge of the text: the settings' x, moved in when a line of the
// page width would pass the paper's edge, so that the last column is kept
// (the text is then centred on the paper).
std::string PageWriter::fitted_x() const {
  const skern::PostScriptSettings& ps = setup_->postscript;
  char* end = nullptr;
  double x = std::strtod(ps.x.c_str(), &end);
  double size = std::strtod(ps.font_size.c_str(), nullptr);
  if (end == ps.x.c_str() || *end || size <= 0) return ps.x;  // not plain numbers: as written
  int columns = setup_->width + std::max(0, setup_->left_margin);
  double text = columns * kCourierAdvance * size;
  double across = ps.landscape ? setup_->paper.height : setup_->paper.width;
  if (x + text <= across) return ps.x;
  // With 100 columns at size 10 the text takes 600; on paper 612 across, x 36 would reach 636, so
  // it moves to (612 - 600) / 2 = 6.0. Text wider than the paper starts at 0.
  double fitted = std::max(0.0, (across - text) / 2);
  char out[32];
  std::snprintf(out, sizeof out, "%.1f", fitted);
  return out;
}

void PageWriter::write_error() {
  if (write_failed_) return;
  write_failed_ = true;
  skern::issue(skern::Msg::B4);
}

void PageWriter::write_raw(std::string_view s) {
  if (s.empty() || write_failed_) return;
  if (std::fwrite(s.data(), 1, s.size(), out_) != s.size()) write_error();
}

void PageWriter::open(Pass2& run, bool console, bool append) {
  run_ = &run;
  setup_ = &run.page;
  append_ = append;
  page_ = 0;
  count_ = 0;
  write_failed_ = false;
  physical_ = 0;
  buffer_.clear();
  // The console gets neither pages nor prolog: with file_output_ false, start(), before_line(),
  // end_page() and finish() return at once.
  if (console) {
    out_ = stdout;
    file_output_ = false;
    postscript_ = false;
    return;
  }
  const std::string& name = run.page.output_name;
  out_ = plat::open_file(name, append ? plat::OpenMode::AppendBinary : plat::OpenMode::WriteBinary);
  if (!out_) {
    skern::issue_open_failure(append ? "open" : "create", "output file", name);
    skern::abnormal_end();
  }
  file_output_ = true;
  postscript_ = run.page.have_postscript;
}

void PageWriter::start() {
  if (!file_output_) return;
  started_ = true;
  const skern::GlobalSettings& g = run_->settings.global;
  // An appended listing skips the initialising part unless sk2ab_init asks for it; the PostScript
  // definitions further down are written either way, so this run's font and margins apply.
  bool init = !append_ || setup_->sk2ab_init;
  if (!postscript_) {
    if (init) {
      if (g.initialize.set) write_raw(g.initialize.bytes);
      if (setup_->setup.set) write_raw(setup_->setup.bytes);
    }
    return;
  }
  if (init) {
    std::string prolog = find_prolog();
    std::FILE* in = prolog.empty() ? nullptr : plat::open_file(prolog, plat::OpenMode::ReadBinary);
    if (!in) {
      skern::issue_open_failure("open", "postscript prolog file", "talmond.ps");
      skern::abnormal_end();
    }
    char buf[1024];
    std::vector<std::string> lines;
    while (std::fgets(buf, sizeof buf, in)) {
      std::string l = buf;
      while (!l.empty() && (l.back() == '\n' || l.back() == '\r')) l.pop_back();
      lines.push_back(std::move(l));
    }
    bool bad = std::ferror(in) != 0;
    std::fclose(in);
    if (bad) {
      skern::issue(skern::Msg::U4, {prolog});
      skern::abnormal_end();
    }
    // The page's size goes with the header comments: before their end, or
    // after the first line of a prolog that does not mark it.
    bool marked = std::find(lines.begin(), lines.end(), "%%EndComments") != lines.end();
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (marked && lines[i] == "%%EndComments") write_raw(media_comments());
      write_raw(lines[i]);
      write_raw("\n");
      if (!marked && i == 0) write_raw(media_comments());
    }
  }
  const skern::PostScriptSettings& ps = setup_->postscript;
  const skern::PaperSize& paper = setup_->paper;
  // start_page() calls t at the top of each page to turn the axes for landscape and set y back to
  // ytop; a height of 792 gives "90 rotate 0 -792 translate".
  std::string d = "/t {";
  if (ps.landscape) d += "90 rotate 0 -" + std::to_string(paper.height) + " translate ";
  d += "/y ytop def g} def\n";
  d += "/ytop " + ps.ytop + " def\n/x " + fitted_x() + " def\n/yo " + ps.yo + " def\n";
  d += "/fo /Courier findfont " + ps.font_size + " scalefont def\n";
  d += "/bo /Courier-Bold findfont " + ps.font_size + " scalefont def\n";
  d += "/io /Courier-Oblique findfont " + ps.font_size + " scalefont def\n";
  d += "/bio /Courier-BoldOblique findfont " + ps.font_size + " scalefont def\n";
  d += "/lo /CLD findfont " + ps.font_size + " scalefont def\n";
  d += "/f {fo setfont} bind def\n/i {io setfont} bind def\n/b {bo setfont} bind def\n"
       "/bi {bio setfont} bind def\n/l {lo setfont} bind def\n";
  d += "%%EndProcSet\n%%EndProlog\n";
  if (init) {
    d += "%%BeginSetup\n/setpagedevice where {pop << /PageSize [" + std::to_string(paper.width) + " " +
         std::to_string(paper.height) + "] >> setpagedevice} if\n%%EndSetup\n";
  }
  write_raw(d);
}

// A second call does nothing. forced writes the ending even for an append that would go without
// it. The last page must be ended beforehand, because this does not call end_page().
void PageWriter::finish(bool forced) {
  if (!file_output_ || !started_ || finished_) return;
  finished_ = true;
  if (!forced && append_ && !setup_->sk2ab_init) return;
  if (postscript_) {
    const auto& trailer = setup_->postscript.trailer;
    write_raw(with_page_count(trailer ? *trailer : std::string(kDefaultTrailer), page_));
    return;
  }
  const skern::GlobalSettings& g = run_->settings.global;
  if (setup_->reset.set) write_raw(setup_->reset.bytes);
  if (g.cleanup.set) write_raw(g.cleanup.bytes);
}

void PageWriter::close() {
  if (!out_) return;
  if (out_ == stdout) {
    if (std::fflush(stdout) != 0) write_error();
  } else {
    std::FILE* f = out_;
    out_ = nullptr;
    bool bad = std::ferror(f) != 0;
    // fclose can fail while writing out the last buffered data, so its result counts as a write
    // error just as an earlier failure does.
    if (std::fclose(f) != 0 || bad) write_error();
  }
  out_ = nullptr;
}

// Writes the buffer: at the start of a physical line the "(" of PostScript
// and the left margin; style bytes become their sequences; PostScript
// specials are escaped.
void PageWriter::flush_buffer(bool line_end) {
  std::string out;
  // Blanks are dropped at the line end alone, since after a partial flush more text may follow.
  if (line_end) {
    while (!buffer_.empty() && buffer_.back() == ' ') buffer_.pop_back();
  }
  // margin_written_ stays true between partial flushes of one line, so the margin and the "(" are
  // written once per line.
  if (!margin_written_) {
    if (postscript_) out += '(';
    // An empty line gets no margin: it would only be trailing blanks.
    if (file_output_ && !(line_end && buffer_.empty()))
      out.append(static_cast<std::size_t>(std::max(0, setup_->left_margin)), ' ');
    margin_written_ = true;
  }
  for (char c : buffer_) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u >= 1 && u <= 3) {
      // Byte 4 does not say which style it ends, so the last one is remembered; after style 2 the
      // off entry is kStyle1Off + 1.
      last_style_ = u;
      if (postscript_)
        out += kPsStyleOn[u - 1];
      else
        out += setup_->styles[u - 1].bytes;
    } else if (u == 4) {
      if (postscript_)
        out += kPsStyleOff;
      else if (last_style_)
        out += setup_->styles[skern::kStyle1Off + last_style_ - 1].bytes;
    } else {
      if (postscript_ && (c == '(' || c == ')' || c == '\\')) out += '\\';
      out += c;
    }
  }
  buffer_.clear();
  if (line_end) {
    out += postscript_ ? ")s n\n" : "\n";
    margin_written_ = false;
  }
  write_raw(out);
}

void PageWriter::physical_newline() {
  flush_buffer(true);
  ++count_;
  ++physical_;
}

void PageWriter::put(char c) {
  if (c == '\n') {
    physical_newline();
    return;
  }
  if (c == '\f') {
    end_page();
    return;
  }
  buffer_.push_back(c);
  // A long line goes out in pieces and still counts as one line, since this flush does not touch
  // the counters.
  if (buffer_.size() >= static_cast<std::size_t>(setup_->width + 2)) flush_buffer(false);
}

void PageWriter::text(std::string_view s) {
  for (char c : s) put(c);
}

void PageWriter::newline() { put('\n'); }

void PageWriter::line(std::string_view s) {
  before_line();
  text(s);
  newline();
}

void PageWriter::start_page() {
  ++page_;
  if (page_ > 1) end_page();
  // Set before the heading runs, so that line() called from it does not start another page as long
  // as the heading fits the line limit.
  in_page_ = true;
  physical_ = 0;
  if (postscript_) {
    write_raw("%%Page: X " + std::to_string(page_) + "\nsave t f\n");
    margin_written_ = false;
  }
  for (int i = 0; i < setup_->top_margin; ++i) physical_newline();
  // The top margin raised count_ too; resetting it keeps the margin out of the line limit, while
  // physical_ still holds it. Heading lines do count.
  count_ = 1;
  if (heading) heading(*run_);
  body_start_ = count_;
}

void PageWriter::before_line() {
  if (!file_output_) return;
  if (in_page_ && count_ <= setup_->lines) return;
  start_page();
  if (!continuation_.empty()) {
    text(continuation_);
    newline();
  }
}

bool PageWriter::at_page_top() const {
  return file_output_ && (!in_page_ || count_ > setup_->lines || count_ == body_start_);
}

void PageWriter::end_page() {
  if (!file_output_ || !in_page_) return;
  // A line already begun must be ended, or its string would stay open in PostScript and the footer
  // would join it.
  if (!buffer_.empty() || margin_written_) physical_newline();
  if (!setup_->footer.empty()) {
    while (count_ <= setup_->lines) physical_newline();
    physical_newline();
    std::string f = setup_->footer;
    std::string shown;
    if (f.rfind("%c", 0) == 0) {
      std::string rest = f.substr(2);
      int pad = (setup_->width - static_cast<int>(rest.size())) / 2;
      shown = std::string(static_cast<std::size_t>(std::max(0, pad)), ' ') + rest;
    } else if (!f.empty() && f[0] == '%') {
      shown = f.substr(1);
    } else {
      shown = f;
    }
    buffer_ = shown;
    physical_newline();
  }
  if (postscript_) {
    // Pairs with the save written by start_page(), so fonts and coordinates set on one page do not
    // reach the next.
    write_raw("showpage restore\n");
  } else if (setup_->form_length < setup_->lines) {
    // A form length below the line limit selects a form feed; otherwise blank lines fill the form,
    // so 62 lines on a form of 66 get 4 more.
    write_raw("\f");
  } else {
    while (physical_ < setup_->form_length) physical_newline();
  }
  in_page_ = false;
}

}  // namespace skern2

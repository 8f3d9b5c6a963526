// The interactive tree on a terminal, drawn with ncurses: a title line,
// the rows of the TreeView, a line with the selected symbol's details and
// a line for keys, prompts and messages. The listing view pages through
// the cross-reference listing from the selected symbol's entry.
#include <curses.h>

#include <clocale>
#include <cstdio>
#include <fstream>

#include "interactive.h"
#include "tree_view.h"

namespace arbro {
namespace {

// Starts at 1 because curses keeps pair 0 for the terminal's default colours.
enum Colour : short { kTitleColour = 1, kKindColour, kMarkColour, kLocColour };

constexpr int kTitleLines = 1;
constexpr int kFooterLines = 2;
constexpr int kIndent = 2;
constexpr int kEscape = 27;

const char* const kKeysHelp = "q quit  arrows move  +/- expand  c callers/callees  / search  n next  r root  l listing";

class Screen {
 public:
  // Keeps a reference to `h`, which must outlive the screen; title and listing name are taken over
  // as copies.
  Screen(const Hierarchy& h, const std::vector<int>& roots, Direction d, std::string title, std::string listing)
      : h_(h), view_(h, roots, d), title_(std::move(title)), listing_name_(std::move(listing)) {}

  // The message is cleared after the key arrives, so it is drawn once and stays visible until the
  // next key.
  void run() {
    for (;;) {
      draw();
      int key = getch();
      message_.clear();
      if (key == 'q' || key == 'Q') return;
      handle(key);
    }
  }

 private:
  // A terminal of 24 lines leaves 21 rows. At least 1 is returned, so that paging still moves on a
  // very small terminal.
  int body_height() const { return std::max(1, LINES - kTitleLines - kFooterLines); }

  void handle(int key) {
    switch (key) {
      case KEY_UP: case 'k': view_.move(-1); break;
      case KEY_DOWN: case 'j': view_.move(1); break;
      case KEY_PPAGE: view_.move(-body_height()); break;
      case KEY_NPAGE: case ' ': view_.move(body_height()); break;
      // The row count is farther than any selected row can be from the first one.
      case KEY_HOME: view_.move(-static_cast<int>(view_.rows().size())); break;
      case KEY_END: view_.move(static_cast<int>(view_.rows().size())); break;
      case KEY_RIGHT: case '+': case '\n': case KEY_ENTER:
        if (!view_.rows().empty()) view_.expand(view_.selected());
        break;
      case KEY_LEFT: case '-': view_.collapse_or_parent(); break;
      // The other direction has other rows, so the old scroll position means nothing; draw()
      // scrolls on to the selection if it lies below the first page.
      case 'c': view_.switch_direction(); top_ = 0; break;
      case 'r': view_.home(); top_ = 0; break;
      case '/': search(prompt("Search: ")); break;
      case 'n': search(last_search_); break;
      case 'l': show_listing(); break;
      default: break;
    }
  }

  // Empty input, which is also what `n` passes before a first search, does nothing and keeps the
  // last text. A text that is not found is still remembered for `n`.
  void search(const std::string& text) {
    if (text.empty()) return;
    last_search_ = text;
    if (view_.search(text))
      top_ = 0;
    else
      message_ = "No symbol named like '" + text + "'";
  }

  // Echo and cursor are on only while the user types; both must be turned off again, or later keys
  // would be written over the tree.
  std::string prompt(const char* what) {
    move(LINES - 1, 0);
    clrtoeol();
    addstr(what);
    echo();
    curs_set(1);
    char buf[256] = {};
    // One byte less than the buffer, to leave room for the closing NUL.
    getnstr(buf, sizeof buf - 1);
    noecho();
    curs_set(0);
    return buf;
  }

  // `extra` is set even on a terminal without colours, so the title bar still shows reversed
  // there. colour_off must be given the same arguments.
  void colour_on(short colour, int extra = A_NORMAL) {
    if (has_colors()) attron(COLOR_PAIR(colour));
    attron(extra);
  }
  void colour_off(short colour, int extra = A_NORMAL) {
    if (has_colors()) attroff(COLOR_PAIR(colour));
    attroff(extra);
  }

  void draw_row(int y, const Row& r, bool selected) {
    move(y, 0);
    if (selected) attron(A_REVERSE);
    // Stops at the screen width, so that a deep row's indent does not run on into the next line.
    for (int i = 0; i < r.depth * kIndent && i < COLS; ++i) addch(' ');
    // A recursive row is never offered for expansion. For the others the children are looked up at
    // each drawing, in the current direction.
    const bool expandable = !r.recursive && !children(h_, r.symbol, view_.direction()).empty();
    // The three markers are equally wide, which keeps names of one depth in line.
    addstr(r.expanded ? "- " : expandable ? "+ " : "  ");
    attron(A_BOLD);
    addstr(h_.display_name(r.symbol).c_str());
    attroff(A_BOLD);
    addstr("  ");
    colour_on(kKindColour);
    addstr(kind_name(h_.symbols[r.symbol].kind));
    colour_off(kKindColour);
    if (std::string loc = h_.location(r.symbol); !loc.empty()) {
      addstr("  ");
      colour_on(kLocColour);
      addstr(loc.c_str());
      colour_off(kLocColour);
    }
    if (r.recursive) {
      addstr("  ");
      colour_on(kMarkColour);
      addstr("(recursive)");
      colour_off(kMarkColour);
    }
    clrtoeol();
    if (selected) attroff(A_REVERSE);
  }

  // Redraws everything from the state of the view; the only state it changes is top_, moved just
  // far enough to show the selection.
  void draw() {
    erase();
    const auto& rows = view_.rows();
    int height = body_height();
    int sel = view_.selected();
    if (sel < top_) top_ = sel;
    // With 21 rows of height, top_ at 0 and row 30 selected, top_ becomes 10 and rows 10 to 30 are
    // shown.
    if (sel >= top_ + height) top_ = sel - height + 1;
    colour_on(kTitleColour, A_REVERSE);
    std::string title = " arbro  " + title_ + "  [" +
                        (view_.direction() == Direction::Callees ? "callees" : "callers") + "]";
    mvaddnstr(0, 0, title.c_str(), COLS);
    // Carries the reversed bar on to the right edge.
    for (int x = static_cast<int>(title.size()); x < COLS; ++x) addch(' ');
    colour_off(kTitleColour, A_REVERSE);
    for (int i = 0; i < height && top_ + i < static_cast<int>(rows.size()); ++i)
      draw_row(kTitleLines + i, rows[top_ + i], top_ + i == sel);
    // Without rows there is no selected symbol to describe, and the line stays blank.
    if (!rows.empty()) {
      const Symbol& s = h_.symbols[view_.selected_symbol()];
      std::string details = std::string(kind_name(s.kind)) + "  " + h_.location(view_.selected_symbol());
      if (!s.type.empty()) details += "  " + s.type;
      details += "  (references " + std::to_string(s.refs.size()) + ", referenced by " +
                 std::to_string(s.refby.size()) + ")";
      if (s.class_info >= 0) {
        const ClassInfo& c = h_.classes[s.class_info];
        details += "  members " + std::to_string(c.members.size()) + ", bases " + std::to_string(c.bases.size()) +
                   ", derived " + std::to_string(c.derived.size());
      }
      mvaddnstr(LINES - 2, 0, details.c_str(), COLS);
    }
    mvaddnstr(LINES - 1, 0, (message_.empty() ? kKeysHelp : message_.c_str()), COLS);
    refresh();
  }

  // The listing is read afresh at each call, so a file written anew in the meantime is shown as it
  // is now.
  void show_listing() {
    if (view_.rows().empty()) return;
    if (listing_name_.empty()) {
      message_ = "No cross-reference listing was written";
      return;
    }
    std::vector<std::string> lines;
    std::ifstream in(listing_name_);
    // Page ends (form feeds) and carriage returns are not shown.
    for (std::string l; std::getline(in, l);) {
      std::erase_if(l, [](char c) { return c == '\f' || c == '\r'; });
      lines.push_back(l);
    }
    // A file that could not be opened never reaches its end, so the missing eof state covers both
    // a failed opening and a failed read.
    if (!in.eof() || lines.empty()) {
      message_ = "Cannot read the listing " + listing_name_;
      return;
    }
    int entry = listing_entry(lines, h_, view_.selected_symbol());
    if (entry < 0) {
      message_ = "No entry for " + h_.display_name(view_.selected_symbol()) + " in " + listing_name_;
      return;
    }
    page(lines, entry);
  }

  // `lines` must not be empty and `top` must be an index into it. The top line is drawn bold,
  // which at first marks the symbol's entry.
  void page(const std::vector<std::string>& lines, int top) {
    const int last = static_cast<int>(lines.size()) - 1;
    for (;;) {
      erase();
      // The last screen line is kept for the status bar.
      int height = LINES - 1;
      for (int i = 0; i < height && top + i <= last; ++i) {
        if (i == 0) attron(A_BOLD);
        mvaddnstr(i, 0, lines[top + i].c_str(), COLS);
        if (i == 0) attroff(A_BOLD);
      }
      attron(A_REVERSE);
      mvaddnstr(LINES - 1, 0, (" " + listing_name_ + "  line " + std::to_string(top + 1) + "  q back").c_str(), COLS);
      attroff(A_REVERSE);
      refresh();
      int key = getch();
      // Leaves only the listing; run() then draws the tree again with its selection unchanged.
      if (key == 'q' || key == kEscape || key == KEY_LEFT) return;
      if (key == KEY_DOWN || key == 'j') top = std::min(top + 1, last);
      if (key == KEY_UP || key == 'k') top = std::max(top - 1, 0);
      // The limit is the last line itself, not the last full page, so the end of the listing can
      // be scrolled up to the top of the screen.
      if (key == KEY_NPAGE || key == ' ') top = std::min(top + height, last);
      if (key == KEY_PPAGE) top = std::max(top - height, 0);
    }
  }

  const Hierarchy& h_;
  TreeView view_;
  std::string title_, listing_name_;
  std::string message_, last_search_;
  // Index of the first row shown in the tree; draw() corrects it against the selection.
  int top_ = 0;
};

}  // namespace

bool interactive_available() { return true; }

bool run_interactive(const Hierarchy& h, const std::vector<int>& roots, Direction d, const std::string& title,
                     const std::string& listing) {
  // Needed before curses starts, as ncurses takes the character encoding of its output from the
  // locale.
  std::setlocale(LC_ALL, "");
  // newterm returns null on a terminal it cannot drive, where initscr would end the program; the
  // caller can then print the text tree.
  SCREEN* screen = newterm(nullptr, stdout, stdin);
  if (!screen) return false;
  set_term(screen);
  cbreak();
  noecho();
  // Makes curses deliver arrow and paging keys as single KEY_ codes; without it they arrive as
  // escape sequences.
  keypad(stdscr, TRUE);
  curs_set(0);
  if (has_colors()) {
    start_color();
    // Must follow start_color; it lets -1 in the pairs below stand for the terminal's own
    // background.
    use_default_colors();
    init_pair(kTitleColour, COLOR_BLUE, -1);
    init_pair(kKindColour, COLOR_CYAN, -1);
    init_pair(kMarkColour, COLOR_YELLOW, -1);
    init_pair(kLocColour, COLOR_GREEN, -1);
  }
  Screen(h, roots, d, title, listing).run();
  // Gives the terminal its normal modes back, and has to come before the screen is freed.
  endwin();
  delscreen(screen);
  return true;
}

}  // namespace arbro

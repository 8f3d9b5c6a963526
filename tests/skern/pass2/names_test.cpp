// Names in the listing: the collating order, the sort order of symbols and
// the display text of every name style.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "pass2.h"
#include "platform/env.h"

namespace {

using skern2::SymbolRecord;

// Symbol texts are written with | for the field separator and ^ for the
// qualifier mark.
std::string sym(std::string t) {
  for (char& c : t) {
    if (c == '|') c = 0x03;
    if (c == '^') c = 0x02;
  }
  return t;
}

std::vector<std::string> sorted(std::vector<std::string> texts, int style = 2) {
  std::vector<std::string> storage;
  for (auto& t : texts) storage.push_back(sym(t));
  std::vector<SymbolRecord> recs(storage.size());
  for (std::size_t i = 0; i < storage.size(); ++i) recs[i].text = storage[i].data();
  std::vector<const SymbolRecord*> order;
  for (auto& r : recs) order.push_back(&r);
  std::stable_sort(order.begin(), order.end(), [&](const SymbolRecord* a, const SymbolRecord* b) {
    return skern2::compare_symbols(*a, *b, style) < 0;
  });
  std::vector<std::string> out;
  for (const SymbolRecord* r : order) {
    std::string t = r->text;
    for (char& c : t) {
      if (c == 0x03) c = '|';
      if (c == 0x02) c = '^';
    }
    out.push_back(t);
  }
  return out;
}

TEST(Collation, SortsNamesInTheListingsOrder) {
  struct Case {
    std::vector<std::string> in, out;
    int style;
  } cases[] = {
      {{"alpha", "Alpha", "_x", "x1", "x_", "Zeta"}, {"_x", "Alpha", "alpha", "x_", "x1", "Zeta"}, 2},
      {{"~Widget|", "Widget|", "Wide|"}, {"Wide|", "Widget|", "~Widget|"}, 2},
      // A name sorts before every longer name it begins.
      {{"ab_|int", "ab|int", "abc|int"}, {"ab|int", "ab_|int", "abc|int"}, 2},
      // Accented forms share their letter's class; the capital comes first,
      // and the ligature class follows A.
      {{"\x84x", "Ax", "ax", "\x92", "b"}, {"Ax", "ax", "\x84x", "\x92", "b"}, 2},
      // '#', '.', '{', '_' come before the letters, digits after them, and
      // other characters after the digits.
      {{"a$", "a9", "az", "a_", "a{", "a.", "a#"}, {"a#", "a.", "a{", "a_", "az", "a9", "a$"}, 2},
      // Same name: a symbol without type text after one with; parameter
      // texts decide before the return types.
      {{"f|int|long", "f", "f|long|int", "f|int|int"}, {"f|int|int", "f|long|int", "f|int|long", "f"}, 2},
      // An empty type text is no type text.
      {{"print|", "print|long", "print|void|int"}, {"print|long", "print|void|int", "print|"}, 2},
      // Qualified: without a qualifier first; containers compare.
      {{"draw^in class Widget|void|", "draw^in class Box|void|", "draw|void|"},
       {"draw|void|", "draw^in class Box|void|", "draw^in class Widget|void|"}, 2},
      // Container-first styles sort members under their containers.
      {{"draw^in class Widget|void|", "Widget|class", "area^in class Box|int|", "Box|class",
        "Zap|int"},
       {"Box|class", "area^in class Box|int|", "Widget|class", "draw^in class Widget|void|",
        "Zap|int"},
       12},
  };
  for (const Case& c : cases) EXPECT_EQ(sorted(c.in, c.style), c.out) << c.in.front();
}

TEST(DisplayText, EveryNameStyle) {
  const std::string fn = sym("draw^in class Widget|void|int x, char c}const");
  const std::string var = sym("count|unsigned long");
  const std::string member = sym("x^in struct Point|int");
  struct Case {
    std::string text;
    int style;
    std::string shown;
  } cases[] = {
      {fn, 1, "draw() in class Widget"},
      {fn, 2, "draw(int x, char c) const in class Widget, returns void"},
      {fn, 3, "void draw(int x, char c) const in class Widget"},
      {fn, 4, "draw() in class Widget, returns void"},
      {fn, 5, "void draw() in class Widget"},
      {fn, 12, "Widget::draw(int x, char c) const, returns void"},
      {fn, 43, "void Widget::draw(int x, char c) const"},
      {var, 1, "count"},
      {var, 2, "count, unsigned long"},
      {var, 3, "unsigned long count"},
      {member, 2, "x, int in struct Point"},
      {member, 22, "Point::x, int"},
      {member, 35, "int Point::x"},
      {sym("f|\x0c|\x0d, \x05 *}"), 2, "f(long, char *), returns int"},  // byte codes expand
      {var, 7, "Internal error - invalid namestyle"},
      {sym("t|") + std::string(351, 'T'), 3, "TYPE TOO LONG t"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(skern2::display_text(c.text, c.style, true, false, false, true), c.shown) << c.style;

  // Without type data the layout is 1; macros turn 3 into 2 and 5 into 4;
  // locals are flagged when flag_locals is on.
  EXPECT_EQ(skern2::display_text(fn, 2, false, false, false, true), "draw() in class Widget");
  EXPECT_EQ(skern2::display_text(sym("MAX|macro: 10"), 3, true, true, false, true), "MAX, macro: 10");
  EXPECT_EQ(skern2::display_text(sym("MAX|macro: 10"), 5, true, true, false, true), "MAX, macro: 10");
  EXPECT_EQ(skern2::display_text(var, 2, true, false, true, true), "count, unsigned long, LOCAL");
  EXPECT_EQ(skern2::display_text(var, 2, true, false, true, false), "count, unsigned long");

  std::string huge = skern2::display_text(sym("v|") + std::string(440, 'q'), 2, true, false, false, true);
  EXPECT_EQ(huge.size(), 449u);
  EXPECT_EQ(huge.substr(huge.size() - 38), "NAME BUFFER OVERFLOW: Symbol shortened");
}

TEST(DateText, FollowsTheDateFormat) {
  plat::set_env("TT_FIXED_TIME", std::string("1996-12-25 21:05"));
  EXPECT_EQ(skern2::make_date_text("mdy"), "12-25-96 09:05PM");
  EXPECT_EQ(skern2::make_date_text("ymd"), "96-12-25 09:05PM");
  EXPECT_EQ(skern2::make_date_text("dmy"), "25-12-96 09:05PM");
  plat::set_env("TT_FIXED_TIME", std::string("2003-07-04 00:30"));
  EXPECT_EQ(skern2::make_date_text("mdy"), "07-04-03 12:30AM");
  plat::set_env("TT_FIXED_TIME", std::string("2003-07-04 12:00"));
  EXPECT_EQ(skern2::make_date_text("mdy"), "07-04-03 12:00PM");
  plat::set_env("TT_FIXED_TIME", std::nullopt);
}

}  // namespace

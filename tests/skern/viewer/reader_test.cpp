// The .hie reader: a real file written by skern2, and damaged images, each
// of which must be refused with a message that says what is wrong.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <random>
#include <sstream>

#include "hie_image.h"
#include "hie_reader.h"

using arbro::Hierarchy;
using arbro_test::address;
using arbro_test::HieImage;

namespace {

// A file that cannot be opened gives an empty string, which is why the damage tests first assert
// that their fixture is not empty.
std::string fixture(const std::string& name) {
  std::ifstream in(std::string(ARBRO_FIXTURES_DIR) + "/" + name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Keeps the order of `v`, so comparisons against the result check the order of a reference list as
// well as its contents.
std::vector<std::string> names(const Hierarchy& h, const std::vector<int>& v) {
  std::vector<std::string> out;
  for (int s : v) out.push_back(h.display_name(s));
  return out;
}

// main -> helper, g, TWICE; helper -> g, leaf, main; leaf -> helper;
// orphan alone; class Widget with its member draw.
TEST(HieReader, ReadsTheGraphSkern2Wrote) {
  Hierarchy h;
  std::string error;
  ASSERT_TRUE(arbro::read_hie(fixture("call_graph.hie"), h, error)) << error;
  EXPECT_TRUE(h.type_data);
  ASSERT_EQ(h.files.size(), 1u);
  EXPECT_EQ(h.files[0].name, "main.c");
  EXPECT_EQ(h.date, "12-25-96 09:05PM");
  EXPECT_EQ(h.symbols.size(), 9u);  // eight symbols and code outside functions
  // Asserted, not just expected, because the next line uses the root as a symbol index.
  ASSERT_GE(h.root, 0);
  EXPECT_EQ(h.display_name(h.root), "orphan()");

  // Looks up a name that must match exactly one symbol. On a miss it records the failure and
  // returns index 0, so the caller's indexing can go on.
  auto one = [&](const char* spec) {
    std::vector<int> found = h.find(spec);
    EXPECT_EQ(found.size(), 1u) << spec;
    return found.empty() ? 0 : found[0];
  };
  int main = one("main"), helper = one("helper"), g = one("g"), draw = one("Widget::draw");
  EXPECT_EQ(names(h, h.symbols[main].refs), (std::vector<std::string>{"helper()", "g", "TWICE"}));
  EXPECT_EQ(names(h, h.symbols[helper].refs), (std::vector<std::string>{"g", "leaf()", "main()"}));
  EXPECT_EQ(names(h, h.symbols[g].refby), (std::vector<std::string>{"main()", "helper()"}));
  EXPECT_EQ(h.location(main), "main.c:5");
  EXPECT_EQ(h.symbols[main].type, "int(void)");
  EXPECT_STREQ(arbro::kind_name(h.symbols[one("TWICE")].kind), "macro");
  EXPECT_STREQ(arbro::kind_name(h.symbols[g].kind), "variable");
  int widget = one("Widget");
  EXPECT_STREQ(arbro::kind_name(h.symbols[widget].kind), "class");
  // A negative class_info means the symbol has no class record; the assertion stops the test
  // before the value is used as an index.
  ASSERT_GE(h.symbols[widget].class_info, 0);
  const arbro::ClassInfo& c = h.classes[h.symbols[widget].class_info];
  ASSERT_EQ(c.members.size(), 1u);
  EXPECT_EQ(c.members[0].symbol, draw);
  EXPECT_EQ(c.members[0].flag, 8);  // public
}

// Class records of a real file: Circle and Square derive from Shape
// (public and private), helper is Circle's friend, two modules.
TEST(HieReader, ReadsClassRecords) {
  Hierarchy h;
  std::string error;
  ASSERT_TRUE(arbro::read_hie(fixture("classes.hie"), h, error)) << error;
  ASSERT_EQ(h.files.size(), 3u);
  EXPECT_EQ(h.files[1].name, "stdio.h");
  EXPECT_EQ(h.files[1].flags & 0x80, 0u);  // a library header
  // A missing name or class record makes at() throw, which ends this test as a failure; ASSERT
  // macros cannot be used in a lambda that returns a value.
  auto info = [&](const char* name) -> const arbro::ClassInfo& {
    int s = h.find(name).at(0);
    EXPECT_GE(h.symbols[s].class_info, 0) << name;
    return h.classes.at(h.symbols[s].class_info);
  };
  // Renders each edge as name/flag, so "Shape/8" is a public link to Shape and "Shape/32" a
  // private one.
  auto list = [&](const std::vector<arbro::ClassEdge>& v) {
    std::vector<std::string> out;
    for (const arbro::ClassEdge& e : v) out.push_back(h.display_name(e.symbol) + "/" + std::to_string(e.flag));
    return out;
  };
  EXPECT_EQ(list(info("Circle").bases), std::vector<std::string>{"Shape/8"});
  EXPECT_EQ(list(info("Square").bases), std::vector<std::string>{"Shape/32"});
  EXPECT_EQ(list(info("Shape").derived), (std::vector<std::string>{"Square/32", "Circle/8"}));
  EXPECT_EQ(list(info("Circle").friends), std::vector<std::string>{"Circle::helper()/0"});
  EXPECT_EQ(list(info("Shape").members), std::vector<std::string>{"Shape::area()/8"});
  EXPECT_EQ(h.location(h.find("util").at(0)), "other.cpp:3");
}

// Every prefix of a good file is refused with a message, never a crash.
TEST(HieReader, EveryTruncationIsRefused) {
  std::string good = fixture("call_graph.hie");
  ASSERT_FALSE(good.empty());
  // Lengths run from 0, the empty file, to one byte short of the whole, so the complete file is
  // not among them.
  for (std::size_t n = 0; n < good.size(); ++n) {
    Hierarchy h;
    std::string error;
    EXPECT_FALSE(arbro::read_hie(std::string_view(good).substr(0, n), h, error)) << n;
    EXPECT_FALSE(error.empty()) << n;
    // A refusal must also leave no half-read symbols behind in the hierarchy.
    EXPECT_TRUE(h.symbols.empty()) << n;
  }
}

// Random damage either reads or is refused with a message.
TEST(HieReader, ChangedBytesNeverBreakTheReader) {
  std::string good = fixture("call_graph.hie");
  ASSERT_FALSE(good.empty());
  // The fixed seed gives the same damage on every run, so a failure can be repeated.
  std::mt19937 random(17);
  int refused = 0;
  for (int round = 0; round < 3000; ++round) {
    std::string bad = good;
    // Changes one to four bytes by turns: round 0 makes one change, round 3 four. A position may
    // be drawn twice or receive the value it had, so some damage is smaller than the count.
    for (int k = 0; k < 1 + round % 4; ++k) bad[random() % bad.size()] = static_cast<char>(random());
    Hierarchy h;
    std::string error;
    if (!arbro::read_hie(bad, h, error)) {
      EXPECT_FALSE(error.empty());
      ++refused;
    }
  }
  // Guards the test itself: if no round were refused, the check on the message above would never
  // have run.
  EXPECT_GT(refused, 0);
}

// A well-formed image: two functions calling each other, in slot 1.
HieImage two_functions() {
  // Edges name symbols by number, so they can be added before the nodes exist; that is how two
  // nodes can refer to each other.
  HieImage im;
  std::uint32_t e_ab = im.edge(2), e_ba = im.edge(1);
  // The refby lists get edges of their own although they repeat the same symbol numbers, because
  // the reader refuses an edge reached twice.
  std::uint32_t by_a = im.edge(2), by_b = im.edge(1);
  std::uint32_t a = im.node(std::string("a\x03void\x03void}"), e_ab, by_a);
  std::uint32_t b = im.node(std::string("b\x03void\x03void}"), e_ba, by_b, 0x08, 7);
  // Two pairs fill the bucket at the default bucket_size of 2; a third function would need a
  // chained bucket or a larger size.
  im.heads = {{1, im.bucket({{1, a}, {2, b}})}};
  im.root = 1;
  return im;
}

// Shows that the builder's undamaged image is accepted, so a refusal in the damage cases comes
// from the change each one makes.
TEST(HieReader, BuiltImageReads) {
  Hierarchy h;
  std::string error;
  ASSERT_TRUE(arbro::read_hie(two_functions().bytes(), h, error)) << error;
  ASSERT_EQ(h.symbols.size(), 2u);
  EXPECT_EQ(names(h, h.symbols[0].refs), std::vector<std::string>{"b()"});
  EXPECT_EQ(h.location(1), "m.c:7");

  // An edge to a number that is not in the table is left out.
  HieImage im;
  // The inner edge is added first and becomes the `next` of the one to 99. The list thus runs 99,
  // then 1, and finding x() shows that the walk goes on past the unknown number.
  std::uint32_t n = im.node("x", im.edge(99, im.edge(1)));
  im.heads = {{0, im.bucket({{1, n}})}};
  // Reads into the same `h` again: symbol 0 must now be x, so the earlier contents have to be
  // replaced. The image keeps root 0, which is accepted as no root.
  ASSERT_TRUE(arbro::read_hie(im.bytes(), h, error)) << error;
  EXPECT_EQ(names(h, h.symbols[0].refs), std::vector<std::string>{"x()"});
}

// Each case builds its image when it runs, mostly by changing one thing in two_functions(), and
// gives a part of the message expected. That part keeps a refusal for some other reason from
// passing.
TEST(HieReader, DamagedImagesAreRefusedWithTheReason) {
  struct Case {
    const char* what;
    std::function<std::string()> image;
    const char* message;  // a part of the error
  } cases[] = {
      {"empty", [] { return std::string(); }, "not a .hie file"},
      {"other signature", [] { return std::string("PK\x03\x04", 4); }, "not a .hie file"},
      {"file table cut", [] { return two_functions().bytes().substr(0, 8); }, "file ends inside the file table"},
      {"slot beyond the table",
       [] {
         HieImage im = two_functions();
         // With 7 slots the valid numbers are 0 to 6, so 7 is the first one outside.
         im.heads[0].first = 7;
         return im.bytes();
       },
       "slot 7 lies beyond the 7 slots"},
      {"no slots",
       [] {
         HieImage im = two_functions();
         im.slots = 0;
         return im.bytes();
       },
       "no slots"},
      {"bucket size too large",
       [] {
         HieImage im = two_functions();
         // Set after the bucket was written, so the record keeps room for two pairs and only the
         // heading claims 9000.
         im.bucket_size = 9000;
         return im.bytes();
       },
       "bucket size 9000"},
      {"bucket in a missing block",
       [] {
         HieImage im = two_functions();
         // The image has the single block 0, and the address comes out as 0x00050010.
         im.heads[0].second = address(5, 16);
         return im.bytes();
       },
       "a bucket block at 0x00050010 names pool block 5, but the file holds 1"},
      {"node inside the block header",
       [] {
         HieImage im = two_functions();
         // Offset 4 falls within the 16 header bytes, where no record can start.
         im.heads = {{1, im.bucket({{1, address(0, 4)}})}};
         return im.bytes();
       },
       "a tree node at 0x00000004 lies outside the used part of pool block 0"},
      {"node past the used part",
       [] {
         HieImage im = two_functions();
         // 60000 is past the whole block, yet still fits the 16-bit offset, so the address names
         // block 0 and not a later one.
         im.heads = {{1, im.bucket({{1, address(0, 60000)}})}};
         return im.bytes();
       },
       "lies outside the used part"},
      {"node text without its end",
       [] {
         HieImage im;  // the bucket (20 bytes) at 16, then the node at 36
         im.heads = {{0, im.bucket({{1, address(0, 36)}})}};
         // The 33 zeros stand for a node's fixed part, and the text after them has no NUL. Nothing
         // may be added after this record: its zero bytes would end the text.
         im.add(std::string(33, '\0') + "xyz");
         return im.bytes();
       },
       "runs past the end of its pool block"},
      {"edge list that loops",
       [] {
         HieImage im;  // the first record, at 16, names itself as next
         std::uint32_t e = im.edge(1, address(0, 16));
         im.heads = {{0, im.bucket({{1, im.node("f", e)}})}};
         return im.bytes();
       },
       "an edge at 0x00000010 is reached twice (a list loops or is shared)"},
      {"bucket shared by two slots",
       [] {
         HieImage im = two_functions();
         // Slots 1 and 2 now lead to one bucket. The expected text stops within the address, so it
         // does not depend on where the bucket was placed.
         im.heads.push_back({2, im.heads[0].second});
         return im.bytes();
       },
       "a bucket block at 0x00000"},
      {"block of impossible size",
       [] {
         std::string b = two_functions().bytes();
         // The first run of four FF bytes is the end mark of the heads; 8 skips it and the last
         // bucket's address, reaching the header of block 0.
         std::size_t blocks_at = b.find(std::string("\xFF\xFF\xFF\xFF", 4)) + 8;
         // Bytes 4 to 7 hold the block size, 16256 or 80 3F 00 00. Changing the low two gives 8,
         // less than the header alone.
         b[blocks_at + 4] = 8;
         b[blocks_at + 5] = 0;
         return b;
       },
       "claims the impossible size 8"},
      {"bytes after the last block",
       [] {
         HieImage im = two_functions();
         im.trailer = "junk";
         return im.bytes();
       },
       "4 bytes follow the last pool block"},
      {"root not in the table",
       [] {
         HieImage im = two_functions();
         // The table holds only the numbers 1 and 2.
         im.root = 42;
         return im.bytes();
       },
       "the root symbol 42 is not in the hash table"},
  };
  // Expectations rather than assertions let the remaining cases run after a failure, and `what`
  // tells which one failed.
  for (const Case& c : cases) {
    Hierarchy h;
    std::string error;
    EXPECT_FALSE(arbro::read_hie(c.image(), h, error)) << c.what;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
  }
}

}  // namespace

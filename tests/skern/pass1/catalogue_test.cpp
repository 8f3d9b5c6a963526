// The message catalogue against the expected list of texts, both ways.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

#include "messages.h"

namespace {

// Each line is a number, a tab and the text; lines without a tab are skipped, and a number given
// twice keeps its last text. An unreadable file is recorded as a failure here but still returns an
// empty map, so the caller has to check the size before relying on the entries.
std::map<int, std::string> load_expected() {
  std::string path = std::string(SKERN1_FIXTURES) + "catalogue.txt";
  // Binary mode keeps the bytes as stored, since the texts are compared byte for byte.
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in.good()) << path;
  std::map<int, std::string> expected;
  std::string line;
  while (std::getline(in, line)) {
    // The first tab ends the number, so a later tab stays part of the text.
    std::size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    expected[std::stoi(line.substr(0, tab))] = line.substr(tab + 1);
  }
  return expected;
}

TEST(Catalogue, EveryTextMatchesTheExpectedListBothWays) {
  auto expected = load_expected();
  // ASSERT stops the test here: with an empty map the loop over the expected texts would pass
  // without comparing anything.
  ASSERT_EQ(expected.size(), 627u);
  // Every expected text is there, byte for byte.
  for (const auto& [n, text] : expected) EXPECT_EQ(skern1::message_text(n), text) << n;
  // The table holds nothing else, in number order, without duplicates.
  int count = 0, last = -1;
  for (auto* e = skern1::catalogue_begin(); e != skern1::catalogue_end(); ++e, ++count) {
    // Strictly greater rejects both a wrong order and a duplicate; starting from -1 lets number 0
    // come first.
    EXPECT_GT(e->number, last);
    last = e->number;
    auto it = expected.find(e->number);
    // This must end the test on a miss, because the next line dereferences the iterator.
    ASSERT_NE(it, expected.end()) << e->number;
    EXPECT_EQ(it->second, e->text);
  }
  EXPECT_EQ(count, 627);
  // Numbers without a text print "Internal Error".
  for (int n = 0; n < 2100; ++n)
    if (!expected.count(n)) {
      EXPECT_EQ(skern1::message_text(n), "Internal Error") << n;
    }
}

TEST(Catalogue, RangesGiveCategoryAndFatality) {
  struct Case {
    int n;
    const char* category;
    bool fatal;
    const char* text;  // nullptr: the catalogue text
  } cases[] = {
      {0, "Error", false, "Internal Error"},  {6, "Error", true, nullptr},
      {99, "Error", false, nullptr},          {150, "Error", false, nullptr},
      {246, "Error", false, "Internal Error"},{300, "Error", true, nullptr},
      {307, "Error", true, nullptr},          {399, "Error", true, nullptr},
      {400, "Warning", false, nullptr},       {699, "Warning", false, nullptr},
      {700, "Info", false, nullptr},          {900, "Note", false, nullptr},
      {1001, "Error", false, nullptr},        {1250, "Error", false, "Internal Error"},
      {1400, "Warning", false, nullptr},      {1700, "Info", false, nullptr},
      {1904, "Note", false, nullptr},         {2000, "#", false, "Internal Error"},
      {5000, "#", false, "Internal Error"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(skern1::message_category(c.n), c.category) << c.n;
    EXPECT_EQ(skern1::message_is_fatal(c.n), c.fatal) << c.n;
    if (c.text) {
      EXPECT_EQ(skern1::message_text(c.n), c.text) << c.n;
    }
  }
  EXPECT_EQ(skern1::message_text(307), "Can't open indirect file: %s");
  EXPECT_EQ(skern1::message_text(76), "can't open file: \"%s\"");
}

}  // namespace

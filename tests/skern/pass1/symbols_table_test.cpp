// Symbols and scopes: hashing and bucket trees, the lookup modes and
// revival, identifier clash, symbol numbers and their reuse, closing
// scopes, the scoped lookup, blocks and the nesting limit, slot tables,
// pools and work stacks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "fatal_stop.h"
#include "messages.h"
#include "shown_messages.h"
#include "symbols.h"

using namespace skern1;

namespace {

// Each test gets a fresh message layer and symbol table. Message numbers and texts collect in
// `shown`, so a check can count a number or read the last text, and a fatal message surfaces as a
// FatalStop exception with its exit noted in `exits`, which lets a test carry on after it.
class SymbolsTest : public ::testing::Test {
 protected:
  // Members are built in the order they are declared, not in the order of this list. `table` is
  // declared last, so the message layer it refers to exists before it and is destroyed after it.
  SymbolsTest() : table(m) {
    m.out = Channel{nullptr, &out};
    m.err = Channel{nullptr, &out};
    m.sink = &shown;
    stop_by_throwing(m, &exits);
  }
  // Returns the existing symbol when the scope already shows the name, so adding a name twice
  // gives one symbol and no message. CreateUnique is the mode that objects to a second one.
  Symbol* add(Scope* s, const char* name) { return table.find(s, name, LookupMode::FindOrCreate); }

  MessageLayer m;
  Shown shown;
  std::string out;
  std::vector<int> exits;
  SymbolTable table;
};

// Only the first four bytes count: "abcd" and "abcde" both give 97 + 98 + 99 + 100 = 394, and 394
// % 16 puts both in bucket 10. The "\xff\xff" case needs bytes read as unsigned, 255 + 255 = 510;
// signed bytes would give -2.
TEST_F(SymbolsTest, HashIsTheSumOfTheFirstFourBytesAndPicksTheBucket) {
  struct Case {
    const char* name;
    unsigned hash;
  } cases[] = {
      {"a", 97}, {"ab", 97 + 98}, {"abc", 97 + 98 + 99}, {"abcd", 97 + 98 + 99 + 100},
      {"abcde", 97 + 98 + 99 + 100}, {"", 0}, {"\xff\xff", 510},
  };
  table.begin_module(false);
  for (const Case& c : cases) {
    EXPECT_EQ(name_hash(c.name), c.hash) << c.name;
    // A new scope for each name keeps `hash_total` at the hash of that one symbol; in a shared
    // scope the totals of earlier cases would be mixed in.
    Scope* s = table.new_scope("t", nullptr, &table.mod_strings, 0);
    Symbol* sym = add(s, c.name);
    ASSERT_NE(sym, nullptr);
    // Buckets hold slot numbers of the scope's symbol table, not pointers, hence the comparison
    // with `slot`.
    EXPECT_EQ(s->buckets[c.hash % 16], sym->slot) << c.name;
    EXPECT_EQ(s->hash_total, c.hash);
    table.close_scope(s);
  }
}

// The links checked here depend on the order of the adds, because each new name goes to the first
// free place on its search path. "abcdP" goes right of "abcdM" and then left of "abcdZ"; "abcdM1"
// takes the same way and ends left of "abcdP".
TEST_F(SymbolsTest, TreesAreOrderedByPlainByteComparison) {
  table.begin_module(false);
  Scope* s = table.file_ordinary;
  // Same first four characters: one bucket, one tree.
  Symbol* root = add(s, "abcdM");
  Symbol* lo = add(s, "abcdA");
  Symbol* hi = add(s, "abcdZ");
  Symbol* hi_lo = add(s, "abcdP");
  Symbol* longer = add(s, "abcdM1");   // the node's end (0) is less than '1': right
  Symbol* shorter = add(s, "abcd");    // the node's 'M' is greater than the end: left
  // 0xe0 is 224 as an unsigned byte and so lies beyond 'Z' (90), to the right. As a signed char it
  // would be negative and sort to the far left.
  Symbol* high_byte = add(s, "abcd\xe0");  // bytes compare unsigned
  EXPECT_EQ(s->buckets[name_hash("abcd") % 16], root->slot);
  EXPECT_EQ(root->left, lo->slot);
  EXPECT_EQ(root->right, hi->slot);
  EXPECT_EQ(hi->left, hi_lo->slot);
  EXPECT_EQ(hi_lo->left, longer->slot);
  EXPECT_EQ(lo->left, shorter->slot);
  EXPECT_EQ(hi->right, high_byte->slot);
  EXPECT_EQ(s->count, 7);
  EXPECT_EQ(table.find(s, "abcdP", LookupMode::LookupOnly), hi_lo);
  // The search runs into an empty link and LookupOnly adds nothing there.
  EXPECT_EQ(table.find(s, "abcdQ", LookupMode::LookupOnly), nullptr);
}

// A clash is a new name that differs from an existing one but agrees with it in at least `length`
// leading characters. With length 6, "abcdefgY" agrees with "abcdefgh" in seven and clashes, while
// "abcdeXgh" agrees in only five and does not. Length 0 turns the check off.
TEST_F(SymbolsTest, IdentifierClashFollowsTheSearchPath) {
  struct Case {
    const char* what;
    int length;
    LookupMode mode;
    bool one_shot_off;
    const char* second;
    int clashes;
  } cases[] = {
      {"differs in the eighth character", 6, LookupMode::FindOrCreate, false, "abcdefgY", 1},
      {"no significant length", 0, LookupMode::FindOrCreate, false, "abcdefgY", 0},
      {"lookup only", 6, LookupMode::LookupOnly, false, "abcdefgY", 0},
      {"switched off for one search", 6, LookupMode::FindOrCreate, true, "abcdefgY", 0},
      {"agrees in exactly the length", 6, LookupMode::FindOrCreate, false, "abcdefXh", 1},
      {"differs within the length", 6, LookupMode::FindOrCreate, false, "abcdeXgh", 0},
      {"equal names do not clash", 6, LookupMode::FindOrCreate, false, "abcdefgh", 0},
      {"create unique", 6, LookupMode::CreateUnique, false, "abcdefgY", 1},
  };
  for (const Case& c : cases) {
    shown.numbers.clear();
    // Set before the module begins, so that it already holds for the first name added to the new
    // file scope.
    table.significant_length = c.length;
    table.begin_module(false);
    Scope* s = table.file_ordinary;
    SourcePosition here;
    table.position = &here;
    here.line = 12;
    add(s, "abcdefgh");
    // Moving the position between the two names shows that the line is kept with the first symbol:
    // the message checked after the loop must say 12, not the current 14.
    here.line = 14;
    table.clash_check_off_once = c.one_shot_off;
    table.find(s, c.second, c.mode);
    EXPECT_EQ(shown.count(621), c.clashes) << c.what;
    if (c.one_shot_off) {  // the switch holds for one search only
      table.find(s, "abcdefgZ", LookupMode::FindOrCreate);
      // At least one rather than exactly one, since the path of "abcdefgZ" passes both "abcdefgh"
      // and "abcdefgY", and it agrees with each in seven characters.
      EXPECT_GE(shown.count(621), 1) << c.what;
    }
    // Ending the module drops the file scope, so the names of one case cannot clash with those of
    // the next.
    table.end_module();
  }
  ASSERT_FALSE(shown.texts.empty());
  // The last text belongs to the last row of the table that clashes, so this check depends on the
  // order of the rows. A row added at the end with another name would change it.
  EXPECT_NE(shown.texts.back().find("Identifier clash (abcdefgY with abcdefgh at line 12)"),
            std::string::npos)
      << shown.texts.back();
}

// 'c' covers the file, tag and block scopes, 'x' the linker scope and 'p' the macros; no letters
// means all of them. Kinds that are not named keep length 0.
TEST_F(SymbolsTest, IdentifierLengthLettersPickTheScopes) {
  struct Case {
    const char* letters;
    int file, xtag, linker, macro, block;
  } cases[] = {
      {"c", 8, 8, 0, 0, 8}, {"x", 0, 0, 8, 0, 0}, {"p", 0, 0, 0, 8, 0}, {"", 8, 8, 8, 8, 8},
  };
  for (const Case& c : cases) {
    // A table of its own for each row, because the lengths set by one row would otherwise still be
    // in force for the next.
    SymbolTable t(m);
    t.begin_module(false);
    t.apply_identifier_length(8, c.letters);
    // The block is opened after the length was applied, which shows that scopes opened later take
    // the length over too.
    t.open_block();
    EXPECT_EQ(t.file_ordinary->significant_length, c.file) << c.letters;
    EXPECT_EQ(t.xtag->significant_length, c.xtag) << c.letters;
    EXPECT_EQ(t.linker->significant_length, c.linker) << c.letters;
    EXPECT_EQ(t.macro_significant_length, c.macro) << c.letters;
    EXPECT_EQ(t.current_ordinary->significant_length, c.block) << c.letters;
  }
}

TEST_F(SymbolsTest, LookupModesAndRevival) {
  table.begin_module(false);
  Scope* s = table.file_ordinary;

  EXPECT_EQ(table.find(s, "x", LookupMode::LookupOnly), nullptr);
  EXPECT_EQ(s->count, 0);

  // Reserve makes an entry that holds its slot and number but stays hidden from LookupOnly.
  // Reserving again changes nothing; the first FindOrCreate makes the same symbol visible without
  // giving it a new slot or number.
  Symbol* r = table.find(s, "r", LookupMode::Reserve);
  ASSERT_NE(r, nullptr);
  EXPECT_TRUE(r->reserved());
  int slot = r->slot;
  std::uint32_t number = r->number;
  EXPECT_EQ(table.find(s, "r", LookupMode::LookupOnly), nullptr);
  EXPECT_EQ(table.find(s, "r", LookupMode::Reserve), r);
  EXPECT_TRUE(r->reserved());
  Symbol* again = table.find(s, "r", LookupMode::FindOrCreate);
  EXPECT_EQ(again, r);
  EXPECT_FALSE(r->reserved());
  EXPECT_EQ(r->slot, slot);
  EXPECT_EQ(r->number, number);
  EXPECT_EQ(table.find(s, "r", LookupMode::LookupOnly), r);

  // A visible symbol under CreateUnique: 41, and the existing symbol.
  EXPECT_EQ(table.find(s, "r", LookupMode::CreateUnique), r);
  EXPECT_EQ(shown.count(41), 1);

  // Withdrawn symbols: a defined one keeps type and kind, others are reset.
  struct Case {
    const char* name;
    std::uint32_t flags;
    LookupMode mode;
    // True only when the value was fixed and the mode is FindOrCreate. CreateUnique asks for a new
    // symbol, so it resets type and kind even for a defined one.
    bool keeps;
  } cases[] = {
      {"w1", kDeclWithdrawn | kDeclValueFixed, LookupMode::FindOrCreate, true},
      {"w2", kDeclWithdrawn, LookupMode::FindOrCreate, false},
      {"w3", kDeclWithdrawn | kDeclValueFixed, LookupMode::CreateUnique, false},
  };
  for (const Case& c : cases) {
    Symbol* w = add(s, c.name);
    // A plain assignment, so the flags are exactly those of the case plus the static one.
    w->decl_flags = c.flags | kDeclStatic;
    w->type = 5;
    w->kind = SymbolKind::EnumConstant;
    // A withdrawn symbol is invisible to LookupOnly but still occupies its place in the tree. That
    // is why the creating modes return the same record instead of a second one.
    EXPECT_EQ(table.find(s, c.name, LookupMode::LookupOnly), nullptr) << c.name;
    EXPECT_EQ(table.find(s, c.name, c.mode), w) << c.name;
    EXPECT_FALSE(w->withdrawn()) << c.name;
    EXPECT_EQ(w->type, c.keeps ? 5 : 0) << c.name;
    EXPECT_EQ(w->kind, c.keeps ? SymbolKind::EnumConstant : SymbolKind::None) << c.name;
    // The fixed mark is cleared even where type and kind are kept, so the revived symbol can be
    // given its value again.
    EXPECT_EQ(w->decl_flags & kDeclValueFixed, 0u) << c.name;
  }
  EXPECT_EQ(shown.count(41), 1);  // reviving a withdrawn one is no redefinition

  // New symbols while a library header is read carry its mark.
  table.reading_library_header = true;
  // Compared as a whole, not masked: a new symbol has no other declaration flag set.
  EXPECT_EQ(add(s, "lib")->decl_flags, kDeclLibrary);
  // Without copying, the caller's text is the name.
  static const char kName[] = "kept";
  table.copy_names = false;
  // This compares pointers, not text. With copying off the symbol refers to the caller's
  // characters, which must therefore live at least as long as the symbol; the static array does.
  EXPECT_EQ(add(s, kName)->name, kName);
}

// Numbers start at 1. Releasing 1 to 25 fills the reuse list with 1 to 20 and drops the rest, and
// the list gives back the latest entry first: 20, then 19 down to 1. Only then does the counter go
// on, with 26.
TEST_F(SymbolsTest, NumbersAreReusedFromAListOfTwenty) {
  SymbolNumbers& n = table.numbers;
  std::vector<std::uint32_t> taken;
  for (int i = 0; i < 25; ++i) taken.push_back(n.take());
  EXPECT_EQ(taken.front(), 1u);
  EXPECT_EQ(taken.back(), 25u);
  for (std::uint32_t v : taken) n.release(v);
  EXPECT_EQ(n.reuse.size(), 20u);
  EXPECT_EQ(n.take(), 20u);  // the last one kept; 21..25 were dropped
  for (int i = 0; i < 19; ++i) n.take();
  EXPECT_EQ(n.take(), 26u);  // the list is empty again

  // The reuse list is empty at this point, so the next take must use the counter. With an entry
  // left in the list it would succeed and never meet the limit.
  n.counter = 0xFFFFFFFFu;
  EXPECT_THROW(n.take(), FatalStop);
  EXPECT_EQ(shown.count(319), 1);
  EXPECT_EQ(exits.size(), 1u);
}

// A published number may be referred to outside the scope, and a shared one belongs to another
// symbol, so neither may be handed out again when the block closes.
TEST_F(SymbolsTest, ClosingAScopeGivesBackOnlyUnpublishedNumbers) {
  table.begin_module(false);
  table.open_block();
  Scope* block = table.current_ordinary;
  Symbol* a = add(block, "a");
  Symbol* b = add(block, "b");
  Symbol* c = add(block, "c");
  Symbol* linked = add(table.linker, "ext");
  Symbol* d = add(block, "d");
  b->usage_flags |= kUsePublished;
  table.share_number(*d, *linked);  // d's own number goes back now
  EXPECT_EQ(d->number, linked->number);
  std::vector<std::uint32_t> before = table.numbers.reuse;
  // The single entry is the number `d` had before it took over that of "ext". It stays at index 0,
  // and closing the block appends after it.
  ASSERT_EQ(before.size(), 1u);
  std::uint32_t na = a->number, nc = c->number;
  table.close_block();
  EXPECT_EQ(a->kind, SymbolKind::Deleted);  // pooled memory: the mark is readable
  std::vector<std::uint32_t> reuse = table.numbers.reuse;
  ASSERT_EQ(reuse.size(), 3u);  // a and c; not b (published), not d (shared)
  EXPECT_EQ(reuse[1], na);
  EXPECT_EQ(reuse[2], nc);
  EXPECT_EQ(table.current_ordinary, table.file_ordinary);
  EXPECT_EQ(table.find(table.linker, "ext", LookupMode::LookupOnly), linked);
}

TEST_F(SymbolsTest, ScopesWithoutNumbersAndHandedNumbers) {
  table.begin_module(false);
  Scope* s = table.new_scope("m", nullptr, &table.mod_strings, kScopeNoNumbers);
  EXPECT_EQ(add(s, "x")->number, 0u);
  table.handed_number = 77;
  EXPECT_EQ(add(table.file_ordinary, "y")->number, 77u);
  // 1, although two symbols came before: neither the scope without numbers nor the handed number
  // used up the counter.
  EXPECT_EQ(add(table.file_ordinary, "z")->number, 1u);  // handed once only
}

// The walk goes from the given scope outwards, here through two empty blocks to the file scope.
// `found` reports the scope that held the name, not the one the search began in.
TEST_F(SymbolsTest, ScopedLookupThroughBlocksTagsAndStartOnly) {
  table.begin_module(false);
  Symbol* outer = add(table.file_ordinary, "v");
  Symbol* tag = add(table.file_tag, "T");
  table.open_block();
  table.open_block();
  Scope* inner = table.current_ordinary;
  Scope* found = nullptr;
  EXPECT_EQ(table.lookup(inner, "v", 0, nullptr, &found), outer);
  EXPECT_EQ(found, table.file_ordinary);
  EXPECT_EQ(table.lookup(inner, "v", kSearchStartOnly), nullptr);
  EXPECT_EQ(table.lookup(table.current_tag, "T", kSearchTags, nullptr, &found), tag);
  EXPECT_EQ(table.lookup(inner, "T", kSearchTags), nullptr);  // ordinary chain: no tag scope
  // The inner declaration hides the file's "v" because the walk ends at its first hit.
  Symbol* shadow = add(inner, "v");
  EXPECT_EQ(table.lookup(inner, "v"), shadow);
  EXPECT_EQ(table.lookup(nullptr, "v"), nullptr);  // internal error 265
  EXPECT_EQ(shown.count(265), 1);
}

// In C++ a class name can be used without its keyword, so a lookup of an ordinary name may also
// consult the tag scope paired with it. In C the flag has no effect, and without the flag the tag
// is not found in either language.
TEST_F(SymbolsTest, CompanionTagScopesInCppOnly) {
  for (bool cpp : {false, true}) {
    table.begin_module(cpp);
    Symbol* tag = add(table.file_tag, "S");
    EXPECT_EQ(table.lookup(table.file_ordinary, "S", kSearchCompanionTags), cpp ? tag : nullptr);
    EXPECT_EQ(table.lookup(table.file_ordinary, "S"), nullptr);
    table.end_module();
  }
}

TEST_F(SymbolsTest, AnonymousUnionMembersAreFoundThroughNumberedMembers) {
  table.begin_module(true);
  table.open_block();
  Scope* block = table.current_ordinary;
  Scope* u = table.new_class_scope("", nullptr, 0);
  Symbol* member = add(u, "m");
  Symbol* p = table.add_anonymous_member(block, u, 42);
  ASSERT_NE(p, nullptr);
  EXPECT_STREQ(p->name, "1");
  EXPECT_TRUE(p->usage_flags & kUseAnonymousMember);
  EXPECT_TRUE(u->flags & kScopeAnonymous);
  table.open_block();
  Scope* found = nullptr;
  EXPECT_EQ(table.lookup(table.current_ordinary, "m", 0, nullptr, &found), member);
  // The scope reported is the block that contains the union, not the union's scope `u`, since its
  // members count as names of the block.
  EXPECT_EQ(found, block);

  // Nested anonymous aggregates, and the same name through two of them: 630.
  Scope* v = table.new_class_scope("", nullptr, 0);
  Scope* w = table.new_class_scope("", nullptr, 0);
  Symbol* deep = add(w, "deep");
  table.add_anonymous_member(v, w, 43);
  Symbol* second_m = add(v, "m");
  Symbol* p2 = table.add_anonymous_member(block, v, 44);
  EXPECT_STREQ(p2->name, "2");
  // Two steps down: the block's member "2" leads to `v`, whose own numbered member leads to `w`.
  EXPECT_EQ(table.lookup(block, "deep"), deep);
  EXPECT_EQ(shown.count(630), 0);
  // "m" is in both `u` and `v`. The search goes on after the first hit to notice this, so the
  // later one is returned along with the message.
  EXPECT_EQ(table.lookup(block, "m"), second_m);  // the last hit
  EXPECT_EQ(shown.count(630), 1);
}

TEST_F(SymbolsTest, UsingDirectivesTransitiveAndAmbiguous) {
  table.begin_module(true);
  Scope* a = table.new_class_scope("A", nullptr, 0);
  Scope* b = table.new_class_scope("B", nullptr, 0);
  Scope* c = table.new_class_scope("C", nullptr, 0);
  Symbol* in_a = add(a, "f");
  Symbol* in_b = add(b, "f");
  Symbol* only_c = add(c, "g");
  b->using_namespaces.push_back(c);  // reached through B
  // The order of the list matters: for "f", found in both, the symbol of the first namespace is
  // returned and the ambiguity is reported. This differs from anonymous members, where the last
  // hit is returned.
  table.file_ordinary->using_namespaces = {a, b};
  EXPECT_EQ(table.lookup(table.file_ordinary, "g"), only_c);
  EXPECT_EQ(shown.count(1075), 0);
  EXPECT_EQ(table.lookup(table.file_ordinary, "f"), in_a);
  EXPECT_EQ(shown.count(1075), 1);
  EXPECT_NE(shown.texts.back().find("'A::f' and 'B::f'"), std::string::npos) << shown.texts.back();
  // A symbol of the scope itself wins over the using-directives.
  Symbol* own = add(table.file_ordinary, "f");
  EXPECT_EQ(table.lookup(table.file_ordinary, "f"), own);
  (void)in_b;
  // A cycle of using-directives ends.
  c->using_namespaces.push_back(b);
  // The name exists nowhere, so the search has to follow every directive, including B to C and
  // back to B. Without a guard against repeated scopes it would not end.
  EXPECT_EQ(table.lookup(table.file_ordinary, "nothing"), nullptr);
}

// The member chain keeps the order of declaration, apart from the trees used for lookup. ALPHA
// comes last here, so a walk in sorted order would fail the comparison.
TEST_F(SymbolsTest, MemberChainsInOrderAndABrokenChainStops) {
  Scope* e = table.new_class_scope("E", nullptr, 0);
  std::vector<std::string> names = {"RED", "GREEN", "BLUE", "ALPHA"};
  for (const std::string& n : names) table.append_member(e, add(e, n.c_str()));
  std::vector<std::string> seen;
  EXPECT_EQ(table.for_each_member(e, [&](Symbol& s) { seen.emplace_back(s.name); }), 4);
  EXPECT_EQ(seen, names);
  EXPECT_EQ(shown.count(280), 0);

  // GREEN's slot emptied behind the chain's back: the walk stops at RED.
  e->symbols.free_slot(table.find(e, "GREEN", LookupMode::LookupOnly)->slot);
  seen.clear();
  // The walk returns the number of members visited. RED is visited, but its successor's slot is
  // empty, so BLUE and ALPHA cannot be reached either and 280 is reported.
  EXPECT_EQ(table.for_each_member(e, [&](Symbol& s) { seen.emplace_back(s.name); }), 1);
  EXPECT_EQ(shown.count(280), 1);
}

TEST_F(SymbolsTest, ClassMemberLookupAndNestedClassFallback) {
  table.begin_module(true);
  Scope* cls = table.new_class_scope("K", nullptr, 0);
  Symbol* member = add(cls, "x");
  Symbol* global = add(table.file_ordinary, "x");
  table.open_block();
  Scope* body = table.current_ordinary;
  // A class given: looked up when the walk reaches the file scope.
  EXPECT_EQ(table.lookup(body, "x", 0, cls), member);
  add(body, "x");
  // The block's own "x" is met before the walk reaches the file scope, so it hides the class
  // member as a local variable does in a member function.
  EXPECT_NE(table.lookup(body, "x", 0, cls), member);
  // Flag 0x08: the current class comes first.
  table.current_class = cls;
  EXPECT_EQ(table.lookup(body, "x", kSearchClassFirst), member);
  table.current_class = nullptr;
  // With neither a class argument nor a current class, the file's "x" is no longer hidden by the
  // member.
  EXPECT_EQ(table.lookup(table.file_ordinary, "x"), global);

  // The hook for the class part gets the member-lookup flags only.
  unsigned seen = 0;
  table.member_lookup = [&](Scope* c, std::string_view n, unsigned f, Scope** in) -> Symbol* {
    seen = f;
    if (in) *in = c;
    return table.find(c, n, LookupMode::LookupOnly);
  };
  EXPECT_EQ(table.lookup(table.file_ordinary, "x", 0x1e00 | kSearchAnonymous, cls), member);
  // The anonymous-member flag passed along with 0x1e00 must not arrive here; it is for the scope
  // walk, not for the hook.
  EXPECT_EQ(seen, 0x1e00u);
  // The hook captures the local `seen` by reference and the table outlives this function's locals,
  // so the hook must not stay set.
  table.member_lookup = nullptr;

  // Nothing found, flag 0x80: a nested class of that name, with 1038.
  Scope* nested = table.new_class_scope("Inner", cls, 0);
  // The result is the symbol embedded in the nested scope itself. No symbol "Inner" was added to a
  // scope, which is why the lookup without the flag below finds nothing.
  EXPECT_EQ(table.lookup(body, "Inner", kSearchNestedClass), &nested->self);
  EXPECT_EQ(shown.count(1038), 1);
  EXPECT_NE(shown.texts.back().find("'K::Inner'"), std::string::npos) << shown.texts.back();
  EXPECT_EQ(table.lookup(body, "Inner"), nullptr);
}

// `cls` has no enclosing scope, so its chain ends at once. The flags decide where the search goes
// on from there: nowhere, at the file scope, or at the current ordinary scope.
TEST_F(SymbolsTest, ChainEndContinuesAtTheFileScopeWhenFlagged) {
  table.begin_module(true);
  Symbol* global = add(table.file_ordinary, "g");
  Scope* cls = table.new_class_scope("K", nullptr, 0);
  EXPECT_EQ(table.lookup(cls, "g"), nullptr);
  cls->flags |= kScopeContinueFile;
  EXPECT_EQ(table.lookup(cls, "g"), global);
  // Assigned, not or-ed, so that the flag for the file scope is gone. The local "g" can then only
  // be reached through the current scope.
  cls->flags = kScopeContinueCurrent;
  table.open_block();
  Symbol* local = add(table.current_ordinary, "g");
  EXPECT_EQ(table.lookup(cls, "g"), local);
}

// The message comes on the step from 15 to 16 open blocks and not at deeper levels. After 17
// blocks two are closed, leaving 15, so the next open makes that step again and counts a second
// time.
TEST_F(SymbolsTest, NestingLimitInCOnly) {
  for (bool cpp : {false, true}) {
    shown.numbers.clear();
    table.begin_module(cpp);
    for (int i = 0; i < 15; ++i) table.open_block();
    EXPECT_EQ(shown.count(793), 0);
    table.open_block();  // the 16th
    EXPECT_EQ(shown.count(793), cpp ? 0 : 1);
    table.open_block();  // deeper: not again
    EXPECT_EQ(shown.count(793), cpp ? 0 : 1);
    table.close_block();
    table.close_block();
    table.open_block();  // entering the 16th again
    EXPECT_EQ(shown.count(793), cpp ? 0 : 2);
    if (!cpp) {
      EXPECT_NE(shown.texts.back().find("ANSI limit of 15 'nested blocks' exceeded"),
                std::string::npos)
          << shown.texts.back();
    }
    table.end_module();
    // Sixteen blocks are still open when the module ends; end_module has to close them itself.
    EXPECT_EQ(table.block_depth(), 0);
  }
}

TEST_F(SymbolsTest, FunctionBodiesGetALabelScope) {
  table.begin_module(false);
  table.open_block(true);
  Scope* labels = table.label_scope;
  ASSERT_NE(labels, nullptr);
  // Without an enclosing scope a label lookup cannot run on into the blocks or the file scope,
  // which keeps labels a name space of their own.
  EXPECT_EQ(labels->enclosing, nullptr);
  add(labels, "out");
  table.open_block();
  EXPECT_EQ(table.label_scope, labels);  // inner blocks share it
  table.close_block();
  table.close_block();
  EXPECT_EQ(table.label_scope, nullptr);
}

// The linker and xtag scopes, the class table and the string pools are there as soon as the table
// is constructed. The file scopes are checked only after begin_module, which opens them.
TEST_F(SymbolsTest, StandardScopes) {
  EXPECT_STREQ(table.linker->name(), " lk");
  EXPECT_STREQ(table.xtag->name(), " xtag");
  EXPECT_EQ(table.linker->symbols.capacity(), 100);
  EXPECT_EQ(table.xtag->symbols.capacity(), 100);
  EXPECT_TRUE(table.xtag->flags & kScopeTag);
  EXPECT_EQ(table.class_table.capacity(), 32);
  EXPECT_EQ(table.permanent.name(), "permanent strings");
  EXPECT_EQ(table.mod_strings.name(), "mod strings");
  EXPECT_EQ(table.linker_strings.name(), "linker");
  table.begin_module(true);
  EXPECT_STREQ(table.file_ordinary->name(), " gord");
  EXPECT_STREQ(table.file_tag->name(), " gtag");
  EXPECT_EQ(table.file_ordinary->companion_tag, table.file_tag);
  EXPECT_EQ(symbol_kinds_text(SymbolKind::Function, SymbolKind::StaticData),
            "function vs. static data");
  EXPECT_EQ(symbol_kind_name(SymbolKind::Namespace), "");
}

// Slots count from 1, and 0 stands for "no slot" in the results of allocate, find and find_text.
// Only the addresses of `records` are stored; their contents are never read.
TEST_F(SymbolsTest, IdTableSlotsHintGrowthAndIteration) {
  int records[40];
  IdTable t;
  t.create(2, nullptr, &m);
  EXPECT_EQ(t.at(0), nullptr);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(t.allocate(&records[i]), i + 1);
  EXPECT_EQ(t.capacity(), 8);  // 2 -> 4 -> 8
  t.free_slot(2);
  // A freed slot is used again before the table goes on to slot 6.
  EXPECT_EQ(t.allocate(&records[10]), 2);  // the hint went down
  EXPECT_EQ(t.find(&records[10]), 2);
  EXPECT_EQ(t.allocate(nullptr), 0);  // a reference table needs a record

  std::vector<std::pair<int, int>> visits;
  t.iterate([&](int slot, void*) {
    t.iterate([&](int inner, void*) {
      visits.emplace_back(slot, inner);
      // -2 ends the walk and keeps the record, 0 goes on. The inner walk thus sees slots 1 and 2
      // for each of the five outer slots, which makes the ten visits counted below.
      return inner == 2 ? -2 : 0;
    });
    EXPECT_EQ(t.current(), slot);  // restored after the nested walk
    // -1 frees the current slot and the walk continues with slot 4.
    return slot == 3 ? -1 : 0;
  });
  EXPECT_EQ(visits.size(), 10u);
  EXPECT_EQ(t.at(3), nullptr);
  EXPECT_EQ(t.highest(), 5);
  t.clear_from(4);
  // 2, not 3: slot 3 was already freed by the walk, so the highest used slot falls past it.
  EXPECT_EQ(t.highest(), 2);

  IdTable texts;
  texts.create(4, nullptr, &m);
  char a[] = "alpha", b[] = "beta";
  texts.allocate(a);
  texts.allocate(b);
  EXPECT_EQ(texts.find_text("beta"), 2);
  // Whole strings are compared, so the beginning of a stored text is no match.
  EXPECT_EQ(texts.find_text("bet"), 0);

  IdTable full;
  full.create(4, nullptr, &m);
  // Growth doubles the capacity. The fifth record would need 4 -> 8, which is over 7, so the table
  // stops at four records, the count named in the message, and not at seven.
  full.limit = 7;
  for (int i = 0; i < 4; ++i) full.allocate(&records[i]);
  EXPECT_THROW(full.allocate(&records[5]), FatalStop);
  EXPECT_EQ(shown.count(324), 1);
  EXPECT_NE(shown.texts.back().find("Too many symbols (4)"), std::string::npos);
}

TEST_F(SymbolsTest, RecordPoolBlocksZeroFillDoubleFreeAndMemory) {
  RecordPool small(10, &m);
  RecordPool big(81, &m);
  EXPECT_EQ(small.record_size() % 4, 0u);
  void* first = small.take();
  for (int i = 0; i < 9; ++i) small.take();
  EXPECT_EQ(small.blocks(), 1u);  // ten records per block
  small.take();
  EXPECT_EQ(small.blocks(), 2u);
  big.take();
  big.take();
  EXPECT_EQ(big.blocks(), 2u);  // one record per block above 80 bytes

  // Dirties the ten bytes that were asked for, so that the check for zeros below proves that
  // take() clears a reused record.
  std::memset(first, 0xAB, 10);
  small.give(first);
  small.give(first);  // already at the head: 259
  EXPECT_EQ(shown.count(259), 1);
  auto* again = static_cast<unsigned char*>(small.take());
  // The record given back last is handed out first.
  EXPECT_EQ(again, first);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(again[i], 0) << i;

  RecordPool starved(16, &m);
  // Makes the next request for a block fail as if memory had run out. With a message layer this is
  // fatal (302); without one the caller gets a null pointer and must check for it.
  starved.fail_next_refill = true;
  EXPECT_THROW(starved.take(), FatalStop);
  EXPECT_EQ(shown.count(302), 1);
  // On its own, without a message layer, the pool only reports the failure.
  RecordPool alone(16, nullptr);
  alone.fail_next_refill = true;
  EXPECT_EQ(alone.take(), nullptr);
}

TEST_F(SymbolsTest, GrowableStacks) {
  StackManager manager(&m);
  std::vector<GrowableStack> stacks(31);
  // A manager holds at most 30 stacks; the 31st is refused with 262.
  for (int i = 0; i < 30; ++i) EXPECT_TRUE(manager.add(stacks[i], 4, 2));
  EXPECT_FALSE(manager.add(stacks[30], 4, 2));
  EXPECT_EQ(shown.count(262), 1);
  // The manager is still full here, yet the report is 269: a stack that was already started is
  // recognised regardless of the room left.
  EXPECT_FALSE(manager.add(stacks[0], 4, 2));  // already started
  EXPECT_EQ(shown.count(269), 1);
  GrowableStack loose;
  unsigned char* top = nullptr;
  EXPECT_FALSE(manager.grow(loose, top));
  EXPECT_EQ(shown.count(263), 1);

  // A second manager, because the first has no place left for another stack.
  StackManager own(&m);
  WorkStack<long> ws;
  ASSERT_TRUE(ws.start(own, 2));
  for (long i = 0; i < 100; ++i) ASSERT_TRUE(ws.push(i * 3));
  EXPECT_EQ(ws.size(), 100u);
  // Starting from 2, the capacity doubles until 100 values fit: 64 is too small, so 128. Reading
  // all values back shows that they survive each growth.
  EXPECT_EQ(ws.capacity(), 128u);
  for (long i = 0; i < 100; ++i) EXPECT_EQ(ws[static_cast<std::size_t>(i)], i * 3);
  ws.pop();
  EXPECT_EQ(ws.top(), 98 * 3);
}

}  // namespace

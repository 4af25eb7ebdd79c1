// Exact and approximate keyword search, and the hit lists.
#include <gtest/gtest.h>

#include "ScoringFixture.h"

namespace {

using cardtest::ScoredCard;

// Builds the binary form of one keyword from its text line: parse, turn into codes, then lay out
// the entry. The at(0) call throws if parsing gave no keyword, so the later k[0] is only reached
// with one present.
std::vector<uint8_t> EntryBytes(const std::string& line) {
  std::vector<KeywordLine> k;
  std::string error;
  EXPECT_TRUE(ParseKeywordList(line, k, error)) << error;
  std::vector<uint16_t> codes;
  EXPECT_TRUE(KeywordCodes(k.at(0), codes));
  return KeywordEntryBytes(k[0], codes);
}

// The expected value is the position one past the match, counting spaces, or -1 for none. In "fax
// 1 fax 2" the last "fax" covers 6 to 8, giving 9. A single trailing "s" still counts as the whole
// word, but "es" does not.
TEST(KeywordSearch, ExactWindowsAndWholeWords) {
  const struct {
    const char* entry;
    const char* text;
    int end;
  } cases[] = {
      {"8 e a l tel", "tel 555 0100", 3},
      {"8 e a l tel", "phone tel 555", -1},  // window of 5
      {"10 e - l fax", "telefax 5550", -1},  // starts inside the word
      {"15 e - l ext", "next", -1},
      {"15 e - l ext", "n ext", 5},
      {"10 e - l fax", "faxes", -1},
      {"10 e - l fax", "faxs", 3},
      {"10 e - l fax", "fax 1 fax 2", 9},  // the last occurrence
  };
  for (const auto& c : cases) {
    ScoredCard card({{c.text}});
    const std::vector<uint8_t> e = EntryBytes(c.entry);
    EXPECT_EQ(Field_FindKeyword(Field_Entry(e.data()), &card.Line(0)), c.end) << c.entry << " in " << c.text;
  }
  EXPECT_EQ(Field_FindKeyword(nullptr, nullptr), kCardBadArgument);
}

struct Approx {
  ApproxResult r{};
  int32_t code = 0;
};

// Runs one search with a fresh matrix that is freed on return. A negative scan means the whole
// text; passing it separately lets a test ask for more than the text holds.
Approx Search(const std::u16string& text, const std::u16string& keyword, int k, int direction,
              int scan = -1) {
  std::unique_ptr<MatchMatrix, void (*)(MatchMatrix*)> m(Field_AllocMatchMatrix(), Field_FreeMatchMatrix);
  Approx a;
  const int T = static_cast<int>(text.size());
  a.code = Field_ApproxSearch(&a.r, m.get(), reinterpret_cast<const uint16_t*>(text.data()), T,
                              scan < 0 ? T : scan, reinterpret_cast<const uint16_t*>(keyword.data()),
                              static_cast<int>(keyword.size()), k, direction);
  return a;
}

TEST(KeywordSearch, ApproximateSearchBothWays) {
  // Swapped letters cost two errors, one over the limit of 1, and 999 stands for no match.
  EXPECT_EQ(Search(u"xcompnay ltd", u"company", 1, 0).r.errors, 999);
  const Approx one = Search(u"xcompamy ltd", u"company", 1, 0);
  EXPECT_EQ(one.code, 0);
  EXPECT_EQ(one.r.errors, 1);
  // Forward positions count from 1 and include both ends: "x" is 1, so "compamy" runs from 2 to 8.
  // One letter is substituted, leaving 6 of 7 matched.
  EXPECT_EQ(one.r.start, 2);
  EXPECT_EQ(one.r.end, 8);
  EXPECT_EQ(one.r.matched, 6);
  // Two exact occurrences: forwards the first ends the scan, backwards the
  // one nearest the end (counted from the end, negated).
  const Approx fw = Search(u"tel 1 tel 2", u"tel", 1, 0);
  EXPECT_EQ(fw.r.errors, 0);
  EXPECT_EQ(fw.r.start, 1);
  EXPECT_EQ(fw.r.end, 3);
  const Approx bw = Search(u"tel 1 tel 2", u"tel", 1, 1);
  EXPECT_EQ(bw.r.errors, 0);
  // Counted from the end, "2" is -1 and the space -2, so the second "tel" runs from its "l" at -3
  // back to its "t" at -5.
  EXPECT_EQ(bw.r.start, -3);
  EXPECT_EQ(bw.r.end, -5);
  // One substitution in a 4-letter word, backwards.
  const Approx sub = Search(u"call mibile", u"mobile", 1, 1);
  EXPECT_EQ(sub.r.errors, 1);
  EXPECT_EQ(sub.r.start, -1);
  EXPECT_EQ(sub.r.end, -6);
  EXPECT_EQ(sub.r.matched, 5);
}

TEST(KeywordSearch, RefusedArguments) {
  const std::u16string k32(32, u'a'), k33(33, u'a'), t300(300, u'a');
  // With as many errors allowed as the keyword has letters, any text would match.
  EXPECT_EQ(Search(u"tel", u"tel", 3, 0).code, kCardBadArgument);  // k >= m
  EXPECT_EQ(Search(u"tel", u"", 0, 0).code, kCardBadArgument);
  EXPECT_EQ(Search(u"", u"tel", 1, 0).code, kCardBadArgument);
  // A keyword of 32 codes is the longest accepted; the next line goes one past it.
  EXPECT_EQ(Search(u"aaa" + k32, k32, 1, 0).code, 0);
  EXPECT_EQ(Search(u"aaa" + k33, k33, 1, 0).code, kCardBadArgument);  // past the table's columns
  // The scan of 257 lies inside the 300-character text, so only the row limit can refuse it.
  EXPECT_EQ(Search(t300, u"tel", 1, 0, 257).code, kCardBadArgument);   // past its rows
  EXPECT_EQ(Search(u"tel", u"tel", 1, 0, 4).code, kCardBadArgument);   // past the text
  ApproxResult r;
  // Called directly because Search always passes an allocated matrix.
  EXPECT_EQ(Field_ApproxSearch(&r, nullptr, reinterpret_cast<const uint16_t*>(u"a"), 1, 1,
                               reinterpret_cast<const uint16_t*>(u"ab"), 2, 1, 0),
            kCardBadArgument);
}

TEST(KeywordSearch, HitsReplaceByPassRuleAndFill) {
  // Hits are written as score, start, end, length, weight. The exact rule compares plain scores,
  // so 9 with weight 1 beats 4 with weight 3. The other two compare the score shifted left by the
  // weight: 9 << 1 = 18 loses to 8 << 2 = 32. For labels, 16 << 1 equals 8 << 2, and the shorter
  // keyword decides.
  const struct {
    HitRule rule;
    KeywordHit stored, incoming;
    bool replaced;
  } cases[] = {
      {HitRule::Exact, {4, 0, 1, 2, 3}, {9, 0, 2, 3, 1}, true},
      {HitRule::Exact, {9, 0, 2, 3, 1}, {9, 0, 3, 4, 1}, true},   // equal score, longer keyword
      {HitRule::Exact, {9, 0, 3, 4, 1}, {9, 0, 2, 3, 1}, false},
      {HitRule::Fuzzy, {9, 0, 2, 3, 1}, {8, 0, 2, 4, 2}, true},   // 9 << 1 < 8 << 2
      {HitRule::Fuzzy, {16, 0, 3, 4, 1}, {8, 0, 2, 4, 2}, false},
      {HitRule::Label, {16, 0, 3, 4, 1}, {8, 0, 2, 2, 2}, true},  // equal shifted, shorter wins
      {HitRule::Label, {8, 0, 2, 2, 2}, {16, 0, 3, 4, 1}, false},
  };
  for (const auto& c : cases) {
    FieldLine l{};
    ASSERT_TRUE(Field_RememberHit(l, 4, c.stored, c.rule));
    ASSERT_TRUE(Field_RememberHit(l, 4, c.incoming, c.rule));
    // An overlapping hit competes for the stored slot and does not take a second one, whichever
    // wins.
    EXPECT_EQ(l.hitCount[4], 1);
    EXPECT_EQ(Field_Hit(l, 4, 0).length, c.replaced ? c.incoming.length : c.stored.length);
  }
  // Half an overlap is not more than half: both stay; eight fill the list.
  FieldLine l{};
  ASSERT_TRUE(Field_RememberHit(l, 1, {9, 0, 3, 4, 3}, HitRule::Label));
  // Shares positions 2 and 3 with the hit before it, 2 of its 4 codes.
  ASSERT_TRUE(Field_RememberHit(l, 1, {9, 2, 5, 4, 3}, HitRule::Label));
  EXPECT_EQ(l.hitCount[1], 2);
  // Six hits at 20, 30 and so on to 70, clear of each other, bring the list from two to eight.
  for (int i = 2; i < 8; ++i)
    ASSERT_TRUE(Field_RememberHit(l, 1, {9, static_cast<int16_t>(10 * i), static_cast<int16_t>(10 * i + 2), 3, 1},
                                  HitRule::Label));
  // Overlaps nothing, so it would need a ninth slot; it is refused and the list stays as it was.
  EXPECT_FALSE(Field_RememberHit(l, 1, {9, 200, 202, 3, 1}, HitRule::Label));
  EXPECT_EQ(l.hitCount[1], 8);
}

}  // namespace

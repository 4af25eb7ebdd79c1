/*
 * Checks the passes that clean up recognized text, on small blocks whose characters are placed by
 * hand. A test fills a Block, runs one pass over its linked nodes and compares the resulting text,
 * and where nodes are added also the positions and numbering. FixLookAlikes and InsertSpaces take
 * the whole block, the other passes only the head of its list. Row builds the common case of one
 * line of equal boxes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "class_codes.h"
#include "line_driver.h"
#include "post_passes.h"

using namespace idscanx;

namespace {

struct Char {
  uint16_t code;
  int left, top, width, height;
  int line = 0;
};

// A block of nodes (freed by the destructor).
struct Block {
  RecognizedBlock block{0, 0, nullptr, nullptr};
  explicit Block(const std::vector<Char>& chars) {
    // The tail points at the link to fill next, so the first node needs no special case and the
    // list keeps the order of the input.
    CharNode** tail = &block.chars;
    for (const Char& c : chars) {
      CharRecord r{};
      r.codes[0] = c.code;
      // Zero is itself a class number, so the nine further candidates must not keep the zeros that
      // r{} leaves. Tests that need a second candidate overwrite codes[1].
      for (int k = 1; k < 10; ++k) r.codes[k] = 0xFFFF;
      r.left = uint16_t(c.left), r.top = uint16_t(c.top);
      r.width = uint16_t(c.width), r.height = uint16_t(c.height);
      r.lineIndex = uint8_t(c.line);
      r.lineTop = uint16_t(c.top);
      r.lineHeight = uint16_t(c.height);
      *tail = new CharNode{r, nullptr};
      tail = &(*tail)->next;
    }
    // Works on the linked list, so it has to come after the loop.
    RenumberLines(block.chars);
  }
  // Frees from the head as it stands at the end, so nodes added by a pass go too. Two Blocks must
  // not share one list, so don't copy a Block.
  ~Block() { FreeCharNodes(block.chars); }
  std::u16string Text() const {
    std::u16string s;
    for (const CharNode* n = block.chars; n; n = n->next) s += Utf16OfCode(n->rec.codes[0]);
    return s;
  }
  // The pointers lead into the nodes, so fetch them after the pass has run and use them only while
  // the block lives.
  std::vector<const CharRecord*> Records() const {
    std::vector<const CharRecord*> v;
    for (const CharNode* n = block.chars; n; n = n->next) v.push_back(&n->rec);
    return v;
  }
};

uint16_t Cls(char16_t unit) { return uint16_t(ClassOfUnit(unit)); }

// Characters of `text`, each w wide and h high, `gap` apart from x = 0.
std::vector<Char> Row(const std::u16string& text, int w, int h, int gap, int top = 0) {
  std::vector<Char> v;
  for (size_t i = 0; i < text.size(); ++i) v.push_back({Cls(text[i]), int(i) * (w + gap), top, w, h});
  return v;
}

}  // namespace

TEST(FixLookAlikes, InfinitySignsTenCrossesAndTripleW) {
  {
    // The sign, 21 wide at 24, must become two zeros: 11 wide at 24 and 10 wide at 34, which share
    // column 34. The index and line count below show that the line is numbered again after the
    // insertion.
    Block b({{ClassOf('1'), 0, 0, 10, 20}, {ClassOf('2'), 12, 0, 10, 20}, {kInfinity, 24, 0, 21, 20}});
    FixLookAlikes(&b.block);
    EXPECT_EQ(b.Text(), u"1200");
    const auto r = b.Records();
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[2]->left, 24);
    EXPECT_EQ(r[2]->width, 11);
    EXPECT_EQ(r[3]->left, 34);
    EXPECT_EQ(r[3]->width, 10);
    EXPECT_EQ(r[3]->index, 3);
    EXPECT_EQ(r[0]->lineCount, 4);
  }
  const struct {
    std::u16string in, out;
  } cases[] = {
      {u"：十5", u"：+5"}, {u"一十5", u"一十5"}, {u"WwW", u"WWW"}, {u"wWw", u"www"}, {u"WW", u"WW"},
  };
  for (const auto& c : cases) {
    Block b(Row(c.in, 20, 30, 4));
    FixLookAlikes(&b.block);
    EXPECT_EQ(b.Text(), c.out);
  }
}

TEST(FixDigitLetterPairs, ZeroAndOneByTheirNeighbours) {
  const struct {
    std::u16string in, out;
  } cases[] = {
      {u"a0b", u"aOb"}, {u"a0", u"a0"}, {u"O12", u"012"}, {u"AlB", u"AIB"}, {u"2l", u"21"}, {u"xIy", u"xly"},
  };
  for (const auto& c : cases) {
    Block b(Row(c.in, 12, 20, 3));
    FixDigitLetterPairs(b.block.chars);
    EXPECT_EQ(b.Text(), c.out);
  }
  // Neighbours further than the character's height away do not count.
  Block far({{Cls(u'a'), 0, 0, 12, 20}, {Cls(u'0'), 40, 0, 12, 20}, {Cls(u'b'), 80, 0, 12, 20}});
  // Both gaps are 28 columns (12 to 40 and 52 to 80) against a height of 20, while Row leaves only
  // 3 above.
  FixDigitLetterPairs(far.block.chars);
  EXPECT_EQ(far.Text(), u"a0b");
}

TEST(FixDigitRuns, LookAlikesBeforeAUnitOrBetweenDigitsTakeTheirDigit) {
  Block b(Row(u"朝阳路1O号楼9○4号", 20, 30, 3));
  FixDigitRuns(b.block.chars);
  EXPECT_EQ(b.Text(), u"朝阳路10号楼904号");
  // A digit among a mark's candidates comes before the look-alike's own.
  Block own(Row(u"楼3S2号", 20, 30, 3));
  own.block.chars->next->next->rec.codes[1] = Cls(u'8');
  FixDigitRuns(own.block.chars);
  EXPECT_EQ(own.Text(), u"楼382号");
  // No digit or unit stands beside these letters, so both O's stay.
  Block letters(Row(u"三里屯SOHO中心", 20, 30, 3));
  FixDigitRuns(letters.block.chars);
  EXPECT_EQ(letters.Text(), u"三里屯SOHO中心");
}

TEST(FixDigitRuns, AStrayBracketBesideADigitTakesItsDigitCandidate) {
  // The bracket's second candidate is 1; a pair of brackets stays. A stray
  // one without a digit candidate is still 1's look-alike before a figure.
  struct Case {
    std::u16string row;
    // Index in the row of the character that may get 1 as its second candidate.
    size_t bracket;
    bool digitCandidate;
    std::u16string want;
  };
  const Case cases[] = {{u"朝阳路]0号楼", 3, true, u"朝阳路10号楼"},
                        {u"珞喻路103[号", 6, true, u"珞喻路1031号"},
                        {u"路(2)号", 3, true, u"路(2)号"},
                        {u"路(2)号", 1, true, u"路(2)号"},
                        {u"朝阳路]0号楼", 3, false, u"朝阳路10号楼"}};
  for (const Case& c : cases) {
    Block b(Row(c.row, 20, 30, 3));
    CharNode* n = b.block.chars;
    for (size_t i = 0; i < c.bracket; ++i) n = n->next;
    if (c.digitCandidate) n->rec.codes[1] = Cls(u'1');
    FixDigitRuns(b.block.chars);
    EXPECT_EQ(b.Text(), c.want) << c.bracket;
  }
}

TEST(FixLatinCase, CaseFollowsTheReferenceBands) {
  // All four boxes end at row 30. H and o start at 0, n and S at 10, so height alone makes the o a
  // capital and the S small.
  Block b({{Cls(u'H'), 0, 0, 20, 30}, {Cls(u'n'), 24, 10, 16, 20}, {Cls(u'o'), 44, 0, 20, 30},
           {Cls(u'S'), 68, 10, 14, 20}});
  FixLatinCase(b.block.chars);
  EXPECT_EQ(b.Text(), u"HnOs");
}

TEST(InsertSpaces, GapsBecomeSpacesOnlyOnLinesTallerThan17) {
  {
    // A gap just over one hanzi unit: two half-width spaces.
    Block b({{Cls(u'中'), 0, 0, 40, 40}, {Cls(u'国'), 81, 0, 40, 40}});
    InsertSpaces(&b.block);
    EXPECT_EQ(b.Text(), u"中  国");
    const auto r = b.Records();
    EXPECT_EQ(r[1]->left, 40);
    EXPECT_EQ(r[1]->width, 20);
    EXPECT_EQ(r[2]->left, 60);
    EXPECT_EQ(r[3]->index, 3);
    EXPECT_EQ(r[3]->lineCount, 4);
  }
  {
    // The gap of 63 is far wider than a character, so only the height of 17 can keep the spaces
    // out.
    Block b({{Cls(u'中'), 0, 0, 17, 17}, {Cls(u'国'), 80, 0, 17, 17}});
    InsertSpaces(&b.block);
    EXPECT_EQ(b.Text(), u"中国");
  }
  {
    // Lines are told apart where the line ordinal changes.
    Block b({{Cls(u'中'), 0, 0, 40, 40, 0}, {Cls(u'国'), 200, 50, 40, 40, 1}});
    // Taken as one line, the first record would count both characters, so a count of 1 shows the
    // split.
    InsertSpaces(&b.block);
    EXPECT_EQ(b.Text().substr(0, 1), u"中");
    EXPECT_EQ(b.Records()[0]->lineCount, 1);
  }
}

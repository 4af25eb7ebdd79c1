// Regrouping of a line's characters into words by their gaps, and the box
// tightening of slanted glyphs around it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "WordFixtures.h"
#include "latin/LetterClasses.h"
#include "latin/post/BoxTightening.h"
#include "latin/post/WordRegroup.h"

namespace {

using namespace wordtest;
using Region = std::unique_ptr<LatinLineResult>;

class WordRegroupTest : public ::testing::Test {
 protected:
  LatinRunContext run;

 protected:
  void SetUp() override { Latin_SetupLetterClasses(); }
};

// Characters 'a'.. of width w and rows 0..19 at the given left columns.
std::vector<CharSpec> At(const std::vector<int>& lefts, int w = 14) {
  std::vector<CharSpec> specs;
  char code = 'a';
  for (int left : lefts) specs.push_back({std::string(1, code++), left, 0, left + w - 1, 19});
  return specs;
}

// One word holding all the characters, in one line of one region at left 0.
Region OneWordLine(const std::vector<CharSpec>& specs, int blanks = 1) {
  LatinWordCand* w = MakeWord(specs);
  w->spacesBefore = static_cast<int16_t>(blanks);
  return Region(MakeRegion({MakeLine({w})}));
}

std::string Words(const LatinWordSlot* line) {
  std::string s;
  for (const LatinWordCand* w = line->words.get(); w != nullptr; w = w->next.get())
    s += (s.empty() ? "" : "|") + Text(w);
  return s;
}

// Three words of three letters, letter gaps 2, word spaces 12, starting 60
// columns right of the region's left edge.
std::vector<CharSpec> ThreeWords() {
  std::vector<int> lefts;
  int x = 60;
  for (int word = 0; word < 3; ++word) {
    for (int k = 0; k < 3; ++k) {
      lefts.push_back(x);
      x += 14 + 2 - 1;
    }
    x += 12 - 2;
  }
  return At(lefts);
}

TEST_F(WordRegroupTest, BlanksBeforeWordsFromTheSmallestSpace) {
  LatinWordSlot line{};
  line.top = 0;
  line.bottom = 19;
  const std::unique_ptr<LatinWordCand> w(MakeWord(ThreeWords()));
  Latin_BuildWordsFromGaps(&line, std::move(w->chars), 0);
  ASSERT_EQ(line.wordCount, 3);
  EXPECT_EQ(Words(&line), "abc|def|ghi");
  EXPECT_EQ(line.words->spacesBefore, 5);  // 60 / 12
  EXPECT_EQ(line.words->next->spacesBefore, 1);
  EXPECT_EQ(line.words->next->left, line.words->next->chars->left);
  EXPECT_EQ(line.words->right, line.words->chars->next->next->right);

  // The regrouping puts back the old first word's count.
  Region r = OneWordLine(ThreeWords(), 7);
  Latin_RegroupLineWords(r.get());
  ASSERT_EQ(r->lines->wordCount, 3);
  EXPECT_EQ(r->lines->words->spacesBefore, 7);
  EXPECT_EQ(r->lines->words->flags, 0u);
}

TEST_F(WordRegroupTest, GapsOverTwiceTheCapAreSpacesUnlessThereAreMany) {
  // Wide letter spacing (14) makes the capped gap look like a letter gap
  // to the classification; over twice the cap it is a space all the same.
  Region one = OneWordLine(At({0, 28, 142, 170}));
  Latin_RegroupLineWords(one.get());
  EXPECT_EQ(Words(one->lines.get()), "ab|cd");

  // Two such gaps among five are a tenth and more: the classification
  // alone decides.
  Region two = OneWordLine(At({0, 28, 142, 170, 284, 312}));
  Latin_RegroupLineWords(two.get());
  EXPECT_EQ(Words(two->lines.get()), "abcdef");
}

TEST_F(WordRegroupTest, TallLinesAndLinesWithoutCharactersKeepNoNewWords) {
  Region tall = OneWordLine(ThreeWords());
  tall->lines->bottom = 501;
  tall->lines->words->flags = 0x80;
  Latin_RegroupLineWords(tall.get());
  EXPECT_EQ(tall->lines->wordCount, 1);
  EXPECT_EQ(tall->lines->words->flags, 0x80u);

  // Words that lost every character: the line ends with no word at all.
  LatinWordCand* a = MakeWord({});
  LatinWordCand* b = MakeWord({});
  Region empty(MakeRegion({MakeLine({a, b})}));
  Latin_RegroupLineWords(empty.get());
  EXPECT_EQ(empty->lines->words, nullptr);
  EXPECT_EQ(empty->lines->wordCount, 0);
}

TEST_F(WordRegroupTest, AdjustedGapShrinksNarrowGlyphsOnlyWhenFewAreSlanted) {
  struct Case {
    const char* p;
    uint32_t pFlags;
    const char* k;
    int gap, shrink, slanted, count, digits, want;
  };
  // p ends at column 9 (width 2 columns), k starts at 10 + gap - 1.
  const std::vector<Case> cases = {
      {"a", 0, "b", 10, 9, 0, 10, 0, 10},  // nothing narrow
      {"l", 0, "b", 10, 9, 0, 10, 0, 7},   // (9 + 2) / 3 off
      {"l", 4, "b", 10, 9, 0, 10, 0, 5},   // attribute 'l': (9 + 1) / 2
      {"l", 0, "b", 4, 9, 0, 10, 0, 2},    // a gap under the limit bounds it
      {"a", 0, "1", 10, 9, 0, 10, 6, 5},   // narrow, then a digit line's '1'
      {"l", 0, "b", 10, 9, 4, 10, 0, 10},  // many slanted: 'l' is no shrink
      {".", 0, "b", 10, 9, 4, 10, 0, 7},   // ...but a point is (step 4)
      {"a", 0, "B", 10, 9, 4, 10, 0, 12},  // small then capital grows the gap
      {"f", 1, "b", 10, 9, 0, 10, 0, 11},  // slanted 'f' leans over the gap
      {"r", 1, "b", 10, 9, 4, 10, 0, 11},  // so does a slanted 'r' on a slanted line
      {"r", 1, "b", 10, 9, 0, 10, 0, 10},  // ...but not one among upright letters
  };
  for (const Case& c : cases) {
    const std::unique_ptr<LatinChar> p = MakeChar({c.p, 8, 0, 9, 19, 50, c.pFlags});
    const std::unique_ptr<LatinChar> k = MakeChar({c.k, 9 + c.gap, 0, 9 + c.gap + 5, 19});
    EXPECT_EQ(Latin_AdjustedGap(p.get(), k.get(), c.gap, c.shrink, c.slanted, c.count, c.digits), c.want)
        << c.p << " " << c.k << " slanted " << c.slanted;
  }
}

// A '1' with its flag and foot read as 'l' is half a letter wide and more:
// beside a letter it has no narrow glyph's side room ("11 Queen's" keeps its
// space, so does "Office 1107"); a thin 'l', or two such glyphs side by side
// ("11"), still lose theirs.
TEST_F(WordRegroupTest, GlyphOfANarrowCodeDrawnWideKeepsItsGapBesideALetter) {
  const struct {
    const char* p;
    int pLeft, pRight;
    const char* k;
    int kLeft, kRight, want;
  } cases[] = {
      {"l", 0, 8, "Q", 18, 30, 10},
      {"e", 0, 8, "1", 18, 24, 10},
      {"l", 7, 8, "Q", 18, 30, 8},
      {"l", 0, 8, "l", 18, 26, 6},
  };
  for (const auto& c : cases) {
    const std::unique_ptr<LatinChar> p = MakeChar({c.p, c.pLeft, 0, c.pRight, 19});
    const std::unique_ptr<LatinChar> k = MakeChar({c.k, c.kLeft, 0, c.kRight, 19});
    EXPECT_EQ(Latin_AdjustedGap(p.get(), k.get(), 10, 4, 0, 10, 0), c.want) << c.p << c.pLeft << " " << c.k;
  }
}

// Among figures, a '1' gets the side room it lacks of the line's figure
// width: a footed '1' as wide as the figures none, so the space in a number
// is kept; a bar '1' still loses its room, so "11" stays one word.
TEST_F(WordRegroupTest, StemsAmongFiguresGetTheSideRoomTheyLackOfAFigure) {
  struct Glyph {
    char code;
    int gapBefore, width;
  };
  struct Case {
    const char* what;
    std::vector<Glyph> glyphs;
    const char* want;
  };
  const Case cases[] = {
      {"footed 1 as wide as the figures",
       {{'2', 0, 9}, {'5', 3, 9}, {'1', 4, 8}, {'1', 4, 8}, {'1', 9, 8}, {'2', 3, 9}, {'1', 4, 8}, {'2', 3, 9}},
       "2511|1212"},
      {"bar 1 in a figure's room",
       {{'2', 0, 10}, {'5', 3, 11}, {'1', 5, 3}, {'1', 10, 3}, {'1', 17, 3}, {'2', 7, 10}, {'1', 6, 3}, {'2', 7, 10}},
       "2511|1212"},
      {"a comma and a blank before a figure", {{'3', 0, 9}, {'8', 3, 9}, {'1', 3, 9}, {'9', 3, 9}, {',', 1, 2},
        {'1', 9, 9}, {'2', 3, 9}, {'/', 3, 7}, {'F', 3, 9}}, "3819,|12/F"},
      {"a stop and a blank before a bar 1", {{'9', 0, 9}, {'.', 2, 2}, {'1', 10, 3}, {'2', 6, 9}}, "9.|12"},
      {"a thousands comma", {{'3', 0, 9}, {',', 1, 2}, {'8', 3, 9}, {'1', 3, 9}, {'9', 3, 9}}, "3,819"},
      {"a decimal stop", {{'1', 0, 3}, {'2', 6, 9}, {'.', 1, 2}, {'5', 2, 9}}, "12.5"},
      {"flagged 1 at the left of its cell",
       {{'9', 0, 8}, {'0', 4, 8}, {'1', 4, 5}, {'2', 7, 9}, {'1', 9, 5}, {'7', 7, 9}, {'1', 3, 5}, {'8', 7, 8}},
       "9012|1718"},
      {"old-style figures set closer than the label's letters",
       {{'M', 0, 18}, {'o', 4, 9}, {'b', 3, 9}, {':', 3, 1}, {'9', 9, 8}, {'0', 3, 9}, {'1', 3, 4}, {'2', 3, 8},
        {'1', 7, 4}, {'7', 3, 8}, {'1', 3, 4}, {'8', 4, 7}},
       "Mob:|9012|1718"},
      {"one group with a flagged 1", {{'1', 0, 5}, {'1', 7, 5}, {'0', 7, 8}, {'7', 4, 9}, {'1', 7, 5}}, "11071"},
      {"tabular figures, a 1 standing off the figure after it",
       {{'3', 0, 13}, {'8', 5, 13}, {'1', 5, 8}, {'9', 10, 13}, {',', 4, 3}, {'1', 13, 8}, {'2', 10, 13},
        {'/', 3, 7}, {'F', 3, 11}},
       "3819,|12/F"},
  };
  for (const Case& c : cases) {
    std::vector<CharSpec> specs;
    int x = 0;
    for (const Glyph& g : c.glyphs) {
      x += g.gapBefore;
      specs.push_back({std::string(1, g.code), x, 0, x + g.width, 19});
      x += g.width;
    }
    Region r = OneWordLine(specs);
    Latin_RegroupLineWords(r.get());
    EXPECT_EQ(Words(r->lines.get()), c.want) << c.what;
  }

  // A stem beside a letter keeps the narrow-glyph correction; a label's
  // colon before its number, and a comma or stop before a figure, lose
  // none of the space after them; before a letter they are narrow glyphs as
  // before.
  const struct {
    const char *p, *k;
    int want;
  } gaps[] = {{"a", "1", 5}, {":", "2", 10}, {":", "+", 10}, {":", "b", 7},
              {",", "1", 10}, {".", "2", 10}, {",", "b", 7}};
  for (const auto& c : gaps) {
    const std::unique_ptr<LatinChar> p = MakeChar({c.p, 8, 0, 9, 19});
    const std::unique_ptr<LatinChar> k = MakeChar({c.k, 19, 0, 24, 19});
    EXPECT_EQ(Latin_AdjustedGap(p.get(), k.get(), 10, 9, 0, 10, 6, 9), c.want) << c.p << c.k;
  }

  // A bar '1' before a slash on a line of letters and figures ("11/F") has
  // its figure's room taken off as beside a figure: 11 - 5 - 5 / 3.
  {
    const std::unique_ptr<LatinChar> p = MakeChar({"1", 0, 0, 5, 19});
    const std::unique_ptr<LatinChar> k = MakeChar({"/", 16, 0, 26, 19});
    EXPECT_EQ(Latin_AdjustedGap(p.get(), k.get(), 11, 5, 0, 20, 6, 15), 5);
  }

  // Old-style figures read as letters after the colon or comma: a letter a
  // figure looks like with another such after it is a figure ahead ("Fax:
  // z6", "3819, iz/F"); one before a plain letter is a letter.
  const struct {
    const char *p, *k, *after;
    int want;
  } ahead[] = {{":", "z", "6", 10}, {",", "i", "z", 10}, {":", "b", "y", 7}, {",", "i", "x", 4}};
  for (const auto& c : ahead) {
    const std::unique_ptr<LatinChar> p = MakeChar({c.p, 8, 0, 9, 19});
    const std::unique_ptr<LatinChar> k = MakeChar({c.k, 19, 0, 24, 19});
    k->next = MakeChar({c.after, 27, 0, 32, 19});
    EXPECT_EQ(Latin_AdjustedGap(p.get(), k.get(), 10, 9, 0, 10, 6, 9), c.want) << c.p << c.k << c.after;
  }
}

// On a line without a word space the widest letter gaps stand out among the
// others; under a third of the characters' height they are no word spaces
// (a large "example" read "exa m ple"); wider ones still are.
TEST_F(WordRegroupTest, LetterGapsUnderAThirdOfTheHeightAreNoSpaces) {
  for (const auto& [wide, want] : {std::pair{6, "example"}, std::pair{10, "exa|m|ple"}}) {
    std::vector<CharSpec> specs;
    int x = 0;
    for (const auto& [code, gap, width] : std::vector<std::tuple<char, int, int>>{
             {'e', 0, 12}, {'x', 3, 12}, {'a', 3, 11}, {'m', wide, 20}, {'p', wide, 12}, {'l', 3, 3}, {'e', 3, 12}}) {
      x += gap;
      specs.push_back({std::string(1, code), x, 0, x + width, 19});
      x += width;
    }
    Region r = OneWordLine(specs);
    Latin_RegroupLineWords(r.get());
    EXPECT_EQ(Words(r->lines.get()), want) << "gaps of " << wide;
  }
}

// A 1-bit image w x h with the given boxes inked.
struct Image {
  int width, height;
  std::vector<uint8_t> bits;
  Image(int w, int h) : width(w), height(h), bits(static_cast<size_t>((w + 7) / 8) * h, 0) {}
  void Fill(int left, int top, int right, int bottom) {
    for (int y = top; y <= bottom; ++y)
      for (int x = left; x <= right; ++x)
        bits[static_cast<size_t>(y) * ((width + 7) / 8) + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
  }
};

TEST_F(WordRegroupTest, TighteningRegroupsByTheBodyAndGivesTheBoxesBack) {
  // "and" + "it" in slant: the 'd' leans right over the space by its
  // ascender (columns 55..64 in rows 0..6, body 42..54 below).
  Image img(120, 30);
  const std::vector<CharSpec> specs = {
      {"a", 10, 10, 22, 29, 50, 1}, {"n", 25, 10, 37, 29, 50, 1}, {"d", 40, 0, 64, 29, 50, 1},
      {"i", 70, 0, 74, 29, 50, 1},  {"t", 77, 3, 87, 29, 50, 1},
  };
  img.Fill(10, 10, 22, 29);
  img.Fill(25, 10, 37, 29);
  img.Fill(42, 7, 54, 29);  // the d's bowl and stem
  img.Fill(55, 0, 64, 6);   // its leaning ascender
  img.Fill(70, 0, 74, 29);
  img.Fill(77, 3, 87, 29);
  Region r = OneWordLine(specs);
  r->lines->bottom = 29;
  Latin_RegroupLineWords(r.get());
  EXPECT_EQ(Words(r->lines.get()), "andit") << "the leaning ascender closes the gap";

  Region t = OneWordLine(specs);
  t->lines->bottom = 29;
  t->lines->words->flags = 0x80 | 0x1;
  Latin_TightenCharBoxes(run, t.get(), img.bits.data(), img.width);
  ASSERT_EQ(Words(t->lines.get()), "and|it");
  const LatinWordCand* first = t->lines->words.get();
  const LatinChar* d = first->chars->next->next.get();
  EXPECT_EQ(d->left, 40);
  EXPECT_EQ(d->right, 64);
  EXPECT_EQ(first->right, 64);
  size_t k = 0;
  for (const LatinWordCand* w = first; w != nullptr; w = w->next.get()) {
    EXPECT_EQ(w->flags & ~3u, 0u);
    for (const LatinChar* c = w->chars.get(); c != nullptr; c = c->next.get(), ++k) {
      EXPECT_EQ(c->left, specs[k].left);
      EXPECT_EQ(c->right, specs[k].right);
    }
  }
  EXPECT_EQ(first->flags & 1u, 1u) << "the vote marks a slanted word again";

  // One glyph of an upright line taken for slanted keeps its columns: the
  // line is grouped as read.
  std::vector<CharSpec> upright = specs;
  for (CharSpec& c : upright) c.flags = &c == &upright[2] ? 1u : 0u;
  Region u = OneWordLine(upright);
  u->lines->bottom = 29;
  Latin_TightenCharBoxes(run, u.get(), img.bits.data(), img.width);
  EXPECT_EQ(Words(u->lines.get()), "andit");

  // A line of 501 rows keeps its words and their flags.
  Region tall = OneWordLine(specs);
  tall->lines->bottom = 501;
  tall->lines->words->flags = 0x80 | 0x1;
  Latin_TightenCharBoxes(run, tall.get(), img.bits.data(), img.width);
  EXPECT_EQ(Words(tall->lines.get()), "andit");
  EXPECT_EQ(tall->lines->words->flags, 0x81u);
  EXPECT_EQ(tall->lines->words->chars->next->next->right, 64);
}

TEST_F(WordRegroupTest, CopyOfTheLatticeIsDeep) {
  Region r = OneWordLine(ThreeWords());
  Region copy(Latin_CopyRegions(r.get()));
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(copy->lines, r->lines);
  ASSERT_NE(copy->lines->words->chars, r->lines->words->chars);
  EXPECT_EQ(Words(copy->lines.get()), Words(r->lines.get()));
  EXPECT_EQ(Latin_CopyRegions(nullptr), nullptr);
}

}  // namespace

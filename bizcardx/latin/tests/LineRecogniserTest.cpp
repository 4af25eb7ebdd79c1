// The line recogniser's entry and pass order with scripted later passes. No
// model is loaded, so every block component ends in an unresolved glyph and
// the scripted re-read decides what the word holds.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "LatinFixtures.h"
#include "latin/BitRect.h"
#include "latin/BlockRecognition.h"
#include "latin/ClassifyCache.h"
#include "latin/LetterClasses.h"
#include "latin/LineRecogniser.h"
#include "latin/PassStages.h"
#include "latin/PassState.h"
#include "latin/WordImagePool.h"
#include "seam/RecognitionSeam.h"

namespace {

// The scripted stages capture nothing and record here instead. SetUp clears the two lists;
// g_metricsAtGuide keeps the value from the latest guide call.
std::vector<std::string> g_calls;
std::vector<int> g_rereadK;
LatinZoneGuess g_metricsAtGuide{};

void Note(const std::string& name) { g_calls.push_back(name); }

// Each stored glyph re-reads as one 'x' over the whole glyph.
int ScriptedReread(LatinRunContext& run, int k, const LatinChar* glyph, const LatinWordCand*, LatinChar* out) {
  g_rereadK.push_back(k);
  *out = LatinChar{};
  out->count = 1;
  out->codes[0] = 'x';
  out->scores[0] = 5;
  // The box is relative to the glyph, with left and top at 0. The word pass shifts it back: a
  // glyph on columns 24..33 answers 0..9 and ends up at left 24.
  out->bottom = static_cast<int16_t>(glyph->bottom - glyph->top);
  out->right = static_cast<int16_t>(glyph->right - glyph->left);
  return 1;
}

class LineRecogniserTest : public ::testing::Test {
 protected:
  LatinRunContext run;

 protected:
  void SetUp() override {
    // Drops anything an earlier test loaded, so the results do not depend on test order.
    Card_FreeLatinDictionaries();
    g_calls.clear();
    g_rereadK.clear();
    // The stage table is shared by the whole process. Starting from the defaults leaves unscripted
    // stages real, and TearDown must restore them for other tests.
    LatinPassStages& s = Latin_PassStages();
    s = Latin_DefaultPassStages();
    s.rereadUnresolved = ScriptedReread;
    s.wordGuideLines = [](LatinRunContext& run, LatinWordCand*) {
      g_metricsAtGuide = run.lineMetrics;
      Note("guide");
    };
    s.regroupLineWords = [](LatinRunContext& run, LatinLineResult*) { Note("regroup"); };
    s.postProcessWords = [](LatinRunContext& run, LatinLineResult*) {
      Note("post");
      return LatinTextBlocks{};
    };
    s.tightenCharBoxes = [](LatinRunContext& run, LatinLineResult*, const uint8_t*, int) {
      // The pool must still exist at this stage; the name records it, so freeing the pool too
      // early breaks the order check.
      Note(run.wordImagePool != nullptr ? "tighten" : "tighten-without-pool");
    };
    s.repairMAndRn = [](LatinRunContext& run, LatinLineResult*) { Note("repair"); };
    s.finalWordPass = [](LatinRunContext& run, LatinLineResult*, LatinTextBlocks*, const uint8_t*, int) {
      // Tells whether the shape aliases, here 'f' filed under 't', are in force when the final
      // pass runs.
      Note(run.shapeFamily[static_cast<uint8_t>('f')] == 't' ? "final-alias" : "final-own");
    };
    s.readNumberWords = [](LatinRunContext& run, LatinLineResult*) { Note("numbers"); };
    s.clearWorkFlags = [](LatinRunContext& run, LatinLineResult*) { Note("clear"); };
  }
  void TearDown() override { Latin_PassStages() = Latin_DefaultPassStages(); }
};

// A one-bit image with rows of (width + 7) / 8 bytes, read as a single region.
struct Field {
  LatinRunContext& run;
  int width, height;
  std::vector<uint8_t> bits;
  Field(LatinRunContext& context, int w, int h)
      : run(context), width(w), height(h), bits(static_cast<size_t>((w + 7) / 8) * h, 0) {}
  void Fill(int top, int bottom, int left, int right) {
    for (int y = top; y <= bottom; ++y)
      for (int x = left; x <= right; ++x) Latin_SetBit(bits.data() + static_cast<size_t>(y) * ((width + 7) / 8), x);
  }
  // A word of bars, each bar w wide, gaps of w.
  void Bars(int top, int bottom, int left, int count, int w) {
    // Bar i starts at left + 2 * i * w: three bars of width 5 from column 20 cover 20..24, 30..34
    // and 40..44.
    for (int i = 0; i < count; ++i) Fill(top, bottom, left + 2 * i * w, left + 2 * i * w + w - 1);
  }
  LatinLineResults Read() {
    // Region bounds are inclusive, hence the last row and column rather than the sizes.
    LatinRegionNode node{0, static_cast<int16_t>(height - 1), 0, static_cast<int16_t>(width - 1), nullptr};
    return Latin_RecogniseLine(run, bits.data(), static_cast<int16_t>(width), static_cast<int16_t>(height), &node);
  }
};

using Result = LatinLineResults;

// The image has ink, so each null result comes from the one bad argument, and the empty call list
// shows that no recording stage ran.
TEST_F(LineRecogniserTest, RefusedInputGivesNullWithNothingAllocated) {
  Field f(run, 100, 40);
  f.Bars(10, 30, 10, 3, 4);
  LatinRegionNode node{0, 39, 0, 99, nullptr};
  EXPECT_EQ(Latin_RecogniseLine(run, nullptr, 100, 40, &node), nullptr);
  EXPECT_EQ(Latin_RecogniseLine(run, f.bits.data(), 0, 40, &node), nullptr);
  EXPECT_EQ(Latin_RecogniseLine(run, f.bits.data(), 100, 0, &node), nullptr);
  EXPECT_EQ(Latin_RecogniseLine(run, f.bits.data(), 100, 40, nullptr), nullptr);
  EXPECT_TRUE(g_calls.empty());
  // No ink: segmentation gives no line, no character, null; the pool is gone.
  Field blank(run, 100, 40);
  // A blank image passes the argument checks, so here the run itself has to end without leaving a
  // pool.
  EXPECT_EQ(blank.Read(), nullptr);
  EXPECT_EQ(run.wordImagePool, nullptr);
}

// The words cover columns 20..44 and 150..174, far enough apart to be separate. The guide stage
// runs once per word, and the line passes follow once each in a fixed order.
TEST_F(LineRecogniserTest, PassesRunOnceEachInOrderAroundTheWordPasses) {
  Field f(run, 300, 60);
  f.Bars(15, 44, 20, 3, 5);
  f.Bars(15, 44, 150, 3, 5);
  Result r(f.Read());
  ASSERT_NE(r, nullptr);
  const std::vector<std::string> tail{"regroup", "post", "tighten", "repair", "final-alias", "numbers", "clear"};
  ASSERT_GE(g_calls.size(), tail.size());
  const auto passes = static_cast<std::ptrdiff_t>(tail.size());
  EXPECT_EQ(std::vector<std::string>(g_calls.end() - passes, g_calls.end()), tail);
  // Whatever precedes the line passes must be guide calls, and their number must equal the word
  // count.
  for (size_t i = 0; i + tail.size() < g_calls.size(); ++i) EXPECT_EQ(g_calls[i], "guide");
  EXPECT_EQ(g_calls.size() - tail.size(), static_cast<size_t>(r->lines->wordCount));
  // The word pass sees unset lines, and the run leaves no pool behind.
  EXPECT_EQ(g_metricsAtGuide.baseLine, -2);
  EXPECT_EQ(g_metricsAtGuide.seen, 0);
  EXPECT_EQ(run.wordImagePool, nullptr);
  // Every unresolved run was read from its own stored glyph, k from 0 per word.
  int xs = 0;
  for (LatinWordCand* w = r->lines->words.get(); w != nullptr; w = w->next.get())
    for (LatinChar* c = w->chars.get(); c != nullptr; c = c->next.get()) xs += c->codes[0] == 'x';
  EXPECT_GT(xs, 0);
  for (int k : g_rereadK) EXPECT_EQ(k, 0);
}

// The two lines start at rows 10 and 60. With heights 20 and 35 the one at 60 stays, with 35 and
// 20 the one at 10; at 30 each the upper wins.
TEST_F(LineRecogniserTest, TallestLineOfARegionStaysEqualHeightsKeepTheUpper) {
  struct Case {
    int firstHeight, secondHeight, keptTop;
  } cases[] = {{20, 35, 60}, {35, 20, 10}, {30, 30, 10}};
  for (const Case& c : cases) {
    Field f(run, 200, 120);
    f.Bars(10, 10 + c.firstHeight - 1, 20, 4, 6);
    f.Bars(60, 60 + c.secondHeight - 1, 20, 4, 6);
    Result r(f.Read());
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->lineCount, 1);
    ASSERT_NE(r->lines, nullptr);
    EXPECT_EQ(r->lines->next, nullptr);
    EXPECT_NEAR(r->lines->top, c.keptTop, 2) << c.firstHeight << "/" << c.secondHeight;
  }
}

// A word built by hand for the word post-pass, with a pool of stored glyphs.
struct Word {
  LatinWordCand word{};
  // Plain pointers into the chain that word owns; do not use an entry once the pass has dropped
  // its character.
  std::vector<LatinChar*> chars;
  // No alternatives means unresolved. Two alternatives with a second code of 0 form a removal
  // mark, while a second code such as 'b' makes an ordinary character.
  void Add(int alternatives, uint16_t second, int top, int bottom, int left) {
    auto owned = std::make_unique<LatinChar>();
    // Taken before ownership moves into the chain, because owned is empty after that.
    LatinChar* c = owned.get();
    c->count = static_cast<int16_t>(alternatives);
    c->codes[0] = alternatives > 0 ? 'a' : 0;
    c->codes[1] = second;
    c->top = static_cast<int16_t>(top);
    c->bottom = static_cast<int16_t>(bottom);
    c->left = static_cast<int16_t>(left);
    c->right = static_cast<int16_t>(left + 9);
    (chars.empty() ? word.chars : chars.back()->next) = std::move(owned);
    chars.push_back(c);
    ++word.charCount;
  }
  std::string Codes() const {
    std::string s;
    for (const LatinChar* c = word.chars.get(); c != nullptr; c = c->next.get()) s += static_cast<char>(c->codes[0]);
    return s;
  }
};

// Starts an empty pool and adds placeholder glyphs. Their content does not matter to the scripted
// re-read, which uses only k and the character's box.
void MakePool(LatinRunContext& run, int items) {
  Latin_MakeWordImagePool(run);
  for (int i = 0; i < items; ++i) run.wordImagePool->emplace_back(64);
}

TEST_F(LineRecogniserTest, WordPostPassDropsRemovalsAndRereadsTheKthGlyph) {
  std::vector<LatinChar> scratch(128);
  LatinWordSlot slot{};
  {
    // removal mark; tall unresolved (not read, still counts); unresolved.
    Word w;
    w.Add(2, 0, 0, 30, 0);
    // At 251 rows this one is not read, yet it uses up stored glyph 0, so the next unresolved
    // character must ask for glyph 1. Skipping the count would read the wrong glyph.
    w.Add(0, 0, 0, 250, 12);
    w.Add(0, 0, 0, 30, 24);
    w.Add(2, 'b', 0, 30, 36);
    MakePool(run, 2);
    Latin_WordPostPass(run, &slot, &w.word, scratch.data());
    // The removal mark is gone, the tall character has become '~' with score 200, the third reads
    // 'x' and the 'a' is kept.
    EXPECT_EQ(w.Codes(), "~xa");
    EXPECT_EQ(w.word.charCount, 3);
    EXPECT_EQ(g_rereadK, std::vector<int>{1});
    EXPECT_EQ(w.word.chars->scores[0], 200);
    EXPECT_EQ(w.word.chars->next->left, 24);
    // The pass leaves the aliases switched on, which is why the test restores the own shapes at
    // its end.
    EXPECT_EQ(run.shapeFamily[static_cast<uint8_t>('7')], 'T');
  }
  {
    // Fewer stored glyphs than unresolved characters: the missing one reads nothing.
    g_rereadK.clear();
    Word w;
    w.Add(0, 0, 0, 30, 0);
    w.Add(0, 0, 0, 30, 12);
    // One glyph for two characters: k = 0 is read, and the second becomes '~' without a re-read
    // call.
    MakePool(run, 1);
    Latin_WordPostPass(run, &slot, &w.word, scratch.data());
    EXPECT_EQ(w.Codes(), "x~");
    EXPECT_EQ(g_rereadK, std::vector<int>{0});
    EXPECT_EQ(w.chars[1]->scores[0], 200);
  }
  Latin_FreeWordImagePool(run);
  Latin_SetOwnShapes(run);
}

// Each limit is tested on both sides: 251 ink rows are read and 252 refused, 50 components are
// read and 51 refused.
TEST_F(LineRecogniserTest, BlockLimitsOnInkRowsAndComponents) {
  LatinChar out[128];
  LatinBox ink{};
  struct Case {
    int height, bars;
    bool read;
  } cases[] = {{251, 3, true}, {252, 3, false}, {60, 50, true}, {60, 51, false}};
  for (const Case& c : cases) {
    Field f(run, 8 * 110, c.height);
    f.Bars(0, c.height - 1, 0, c.bars, 4);
    MakePool(run, 0);
    const int n = Latin_RecogniseBlock(run, out, f.bits.data(), f.width, f.height, &ink);
    EXPECT_EQ(n > 0, c.read) << c.height << " rows, " << c.bars << " bars";
    // The ink box is reported even when the block is refused.
    EXPECT_EQ(ink.top, 0);
    EXPECT_EQ(ink.bottom, c.height - 1);
    if (c.read) {
      // One unresolved run: its stored glyph carries the component count.
      ASSERT_EQ(n, 1);
      ASSERT_EQ(run.wordImagePool->size(), 1u);
      const int w = out[0].right - out[0].left + 1, h = out[0].bottom - out[0].top + 1;
      // The component count is the byte right after the bitmap. Three bars span 20 columns, so 3
      // bytes a row times 251 rows puts it at offset 753.
      EXPECT_EQ(Latin_PoolItemBits((*run.wordImagePool)[0].data())[(w + 7) / 8 * h], c.bars);
    }
  }
  Field blank(run, 64, 20);
  EXPECT_EQ(Latin_RecogniseBlock(run, out, blank.bits.data(), 64, 20, &ink), 0);
  // Without ink the top row is -1.
  EXPECT_EQ(ink.top, -1);
  Latin_FreeWordImagePool(run);
}

// The classifier's answer for a filled rectangle of the block, stored where
// the cell recognition looks it up first.
void ScriptRect(LatinRunContext& run, int left, int top, int right, int bottom, uint16_t code, uint16_t distance) {
  uint16_t codes[10] = {code}, distances[10] = {distance}, attributes[10] = {};
  uint8_t zone[64] = {};
  const int w = right - left + 1, h = bottom - top + 1;
  // Position, size and ink count must match the component exactly for the lookup to hit. A filled
  // rectangle has w * h ink pixels; note that height comes before width.
  Latin_ClassifyCacheStore(run, static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(h),
                           static_cast<int16_t>(w), static_cast<uint32_t>(w * h), codes, distances, attributes, zone,
                           1);
}

// The limit depends on the code: 'd' is refused at distance 30 while 'x' passes at 40. A '6' also
// needs height, and 15 rows are under half of the 40 ink rows.
TEST_F(LineRecogniserTest, AcceptanceDependsOnTheCharacter) {
  struct Case {
    const char* what;
    uint16_t code;
    int distance, height;  // of the scripted rectangle; a 40-row bar sets the block's ink
    bool accepted;
  } cases[] = {{"d at 10", 'd', 10, 30, true},   {"d at 30", 'd', 30, 30, false},
               {"tall 6", '6', 10, 30, true},    {"6 under half the ink", '6', 10, 15, false},
               {"plain x", 'x', 40, 30, true},   {"x at 100", 'x', 100, 30, false}};
  for (const Case& c : cases) {
    Field f(run, 64, 60);
    f.Fill(10, 49, 2, 4);  // a bar read as nothing: the block's ink rows 10..49
    // The rectangle always ends at row 49, so 30 rows start at row 20 and 15 rows at row 35.
    const int top = 50 - c.height;
    f.Fill(top, 49, 20, 31);
    // Several cases script the same rectangle with different answers, so the previous one has to
    // go first.
    Latin_ClassifyCacheClear(run);
    ScriptRect(run, 20, top, 31, 49, c.code, static_cast<uint16_t>(c.distance));
    MakePool(run, 0);
    LatinChar out[128];
    LatinBox ink{};
    const int n = Latin_RecogniseBlock(run, out, f.bits.data(), f.width, f.height, &ink);
    bool found = false;
    // An unresolved character has no alternatives, so its code is not looked at.
    for (int i = 0; i < n; ++i) found = found || (out[i].count > 0 && out[i].codes[0] == c.code);
    EXPECT_EQ(found, c.accepted) << c.what;
  }
  Latin_ClassifyCacheClear(run);
  Latin_FreeWordImagePool(run);
}

}  // namespace

// The post-pass on crafted results with glyphk scripted by box width: the
// re-segmentation of doubtful runs, the clean-ups, the width hint, the
// span score and the cut column.
#include <gtest/gtest.h>

#include <vector>

#include "HeapResult.h"
#include "RingTestSupport.h"
#include "ScriptedGlyphk.h"
#include "recog/ClassCodes.h"
#include "recog/PostPass.h"
#include "recog/Resegmentation.h"
#include "recog/SymbolScore.h"

using namespace sylla32_test;

namespace {

// Codes hold the first byte of the EUC-KR pair in the low half: 가 is the bytes B0 A1 and so
// 0xA1B0.
constexpr uint16_t kGa = 0xA1B0;   // 가
constexpr uint16_t kGak = 0xB3B0;  // 개: trail of 0xB0 up, counted by the width hint
constexpr uint16_t kDa = 0xD9B4;   // 다
constexpr uint16_t kDegree = 0xC6A1;
constexpr uint16_t kStop = 0xA3A1;  // 。
constexpr uint16_t kFullComma = 0xACA3;

class PostPass : public ::testing::Test {
 protected:
  int Run(HeapResult& r) {
    return sylla32::PostProcessResult(r.region, page_.data(), page_.width, page_.height, ctx_.get());
  }
  BlankPage page_;
  std::unique_ptr<sylla32::WorkContext> ctx_ = NewContext();
};

// prev 가 | two doubtful halves | next 가; glyphk reads the merged box
// (20 wide) as 가 at mergedDist, a half as 가 at halfDist.
std::vector<CharSpec> Halves(int doubt = 1500) {
  // Edges are inclusive: the halves 124..132 and 134..143 are 9 and 10 wide, and merged they span
  // 124..143, which is 20. That is why ByWidth tells the two readings apart at w >= 20.
  return {{kGa, 100, 119}, {kGa, 124, 132, doubt}, {kGa, 134, 143, doubt}, {kGa, 148, 167}};
}
GlyphkAnswer ByWidth(int mergedDist, int halfDist, int code = 0) {
  return [=](int, int w, int, int, GlyphCandidates* out) {
    return ScriptedGlyphk::One(out, code, w >= 20 ? mergedDist : halfDist);
  };
}

TEST_F(PostPass, ConfidentLineOnlyCleanedUp) {
  ScriptedGlyphk glyphk;
  // Both limits are touched: 134 is reported as 79 while 135 stays, and a distance of 999 does not
  // yet make a character doubtful, so glyphk is not called.
  HeapResult r({{kGa, 100, 119, 134, 9}, {kGa, 124, 143, 135}, {kGa, 148, 167, 999}});
  EXPECT_EQ(Run(r), 0);
  EXPECT_TRUE(glyphk.calls.empty());
  const auto c = r.Chars();
  ASSERT_EQ(c.size(), 3u);
  EXPECT_EQ(c[0]->distance, 79);
  EXPECT_EQ(c[1]->distance, 135);
  EXPECT_EQ(c[2]->distance, 999);
  for (ResultChar* ch : c) EXPECT_EQ(ch->codes[0], kGa);
}

// One box at 100 beats two halves at 400, so the count drops from 4 to 3. The merged cost of 65 is
// below 135 and is therefore reported as 79.
TEST_F(PostPass, DoubtfulHalvesMerge) {
  ScriptedGlyphk glyphk(ByWidth(100, 400));
  HeapResult r(Halves());
  Run(r);
  const auto c = r.Chars();
  ASSERT_EQ(c.size(), 3u);
  EXPECT_TRUE(r.CountHolds());
  EXPECT_EQ(c[1]->left, 124);
  EXPECT_EQ(c[1]->right, 143);
  EXPECT_EQ(c[1]->codes[0], kGa);
  EXPECT_EQ(c[1]->distance, 79);  // 100 - 50 + 15, then the report value
  EXPECT_EQ(c[2]->left, 148);
}

TEST_F(PostPass, RunOverFiveHundredKeptWithDoubtLowered) {
  // Merged or apart, the spans read at 700, so no cutting of the run gets down to 500 and the
  // characters keep their old edges.
  ScriptedGlyphk glyphk(ByWidth(700, 700));
  HeapResult r(Halves(2600 - 0));  // raw-distance span marks: 2001..3000
  HeapResult r2(Halves(1800));
  Run(r);
  Run(r2);
  for (HeapResult* h : {&r, &r2}) {
    const auto c = h->Chars();
    ASSERT_EQ(c.size(), 4u);
    EXPECT_EQ(c[1]->right, 132);
    EXPECT_TRUE(h->CountHolds());
  }
  EXPECT_EQ(r.Chars()[1]->distance, 600);  // 2600 less 1000 twice
  EXPECT_EQ(r2.Chars()[1]->distance, 800);
  EXPECT_EQ(r2.Chars()[1]->distance2, 1800);  // a count of 1: only the first
}

TEST_F(PostPass, FarSpanCostsSaturate) {
  // 65530 + 15 would wrap to 9 in 16 bits and merge the halves cheaply.
  ScriptedGlyphk glyphk(ByWidth(65530, 65530, 200));
  HeapResult r(Halves());
  Run(r);
  EXPECT_EQ(r.Chars().size(), 4u);
}

struct CleanCase {
  const char* name;
  std::vector<CharSpec> chars;
  std::vector<uint16_t> codes;
  std::vector<int> spaces;
};

TEST_F(PostPass, CleanUps) {
  ScriptedGlyphk glyphk;
  // The expected lists describe the line after the pass, so they can be longer than the input. An
  // inserted '.' gets no space and the one before the next word stays with that word; a full-width
  // comma becomes ',' and gives the character after it a space.
  const std::vector<CleanCase> cases = {
      {"다 at the end", {{kGa, 100, 119}, {kDa, 124, 143}}, {kGa, kDa, '.'}, {0, 0, 0}},
      {"다 before a space", {{kDa, 100, 119}, {kGa, 140, 159, 50, 1}}, {kDa, '.', kGa}, {0, 0, 1}},
      {"다°", {{kDa, 100, 119}, {kDegree, 121, 126}}, {kDa, kStop}, {0, 0}},
      {"full-width comma", {{kFullComma, 100, 105}, {kGa, 108, 127}}, {',', kGa}, {0, 1}},
      {"′ and `", {{0xC7A1, 100, 105}, {0xE0A3, 108, 113}}, {'\'', '\''}, {0, 0}},
  };
  for (const CleanCase& k : cases) {
    SCOPED_TRACE(k.name);
    HeapResult r(k.chars, 1);  // vertical: no word segmentation to re-space
    Run(r);
    const auto c = r.Chars();
    ASSERT_EQ(c.size(), k.codes.size());
    EXPECT_TRUE(r.CountHolds());
    for (size_t i = 0; i < c.size(); ++i) {
      EXPECT_EQ(c[i]->codes[0], k.codes[i]) << i;
      EXPECT_EQ(c[i]->spaces, k.spaces[i]) << i;
    }
  }
  HeapResult r({{kGa, 100, 119}, {kDa, 124, 143}});
  Run(r);
  const ResultChar* stop = r.Chars().back();
  EXPECT_EQ(stop->candidateCount, 1);
  EXPECT_EQ(stop->distance, 79);  // 10, reported as 79
  // The new stop is a 3 x 3 box, 141..143 by 22..24, inside the right edge of 다 (124..143), so the
  // line does not grow wider.
  EXPECT_EQ(stop->left, 141);
  EXPECT_EQ(stop->top, 22);
  EXPECT_EQ(stop->right, 143);
  EXPECT_EQ(stop->bottom, 24);
}

TEST_F(PostPass, VerticalFirstRegionKeepsTheSpaces) {
  ScriptedGlyphk glyphk;
  // Twelve characters with gaps of 2, and of 30 before characters 4 and 8. The distance of 50
  // keeps them out of the re-segmentation, so a space count other than the preset 9 can only come
  // from word segmentation.
  std::vector<CharSpec> wide;
  for (int i = 0, x = 100; i < 12; ++i) {
    wide.push_back({kGa, x, x + 19, 50, 9});
    x += 20 + (i == 3 || i == 7 ? 30 : 2);
  }
  HeapResult vertical(wide, 1), horizontal(wide, 0);
  Run(vertical);
  Run(horizontal);
  for (ResultChar* c : vertical.Chars()) EXPECT_EQ(c->spaces, 9);
  int changed = 0;
  for (ResultChar* c : horizontal.Chars()) changed += c->spaces != 9;
  EXPECT_GT(changed, 0);
}

TEST_F(PostPass, NullResult) {
  EXPECT_EQ(sylla32::PostProcessResult(nullptr, page_.data(), 10, 10, ctx_.get()), -1);
}

// Two widths give a negative hint and six a positive one. For five of 20 and one of 21 the result
// is the widest, 21, and not the mean, 121 / 6 or about 20.
TEST(WidthHint, ByCountAndSpread) {
  struct Case {
    std::vector<int> widths;
    int hint;
  };
  const std::vector<Case> cases = {
      {{}, 0},
      {{20, 21}, -20},
      {{20, 20, 20, 20, 20, 21}, 21},
      {{44, 44, 44, 44, 44, 44}, 44},
  };
  for (const Case& k : cases) {
    std::vector<CharSpec> chars;
    int x = 0;
    for (int w : k.widths) {
      chars.push_back({kGak, x, x + w - 1});
      x += w + 2;
    }
    // In the empty case this is the only character of the line, so the hint of 0 shows that it is
    // left out.
    chars.push_back({'a', x, x + 5});  // not Hangul: not counted
    HeapResult r(chars);
    EXPECT_EQ(sylla32::LineWidthHint(r.line()), k.hint);
  }
}

// The call returns the new score and also edits the candidates in place, so both are checked;
// code1 = -1 means the second code is not. Later candidates lie 10 apart: in the percent row 7381
// stands at 110 and still moves to the front. The floor shows in the digit rows: 100 becomes 40, a
// drop of 60, so 20 would become -40 and is returned as 10.
TEST(AdjustSymbolScore, Rules) {
  struct Case {
    const char* name;
    std::vector<int> codes;  // first is the best class, distance d
    int d, Z, left, right, top, bottom;
    int score, code0, code1;
  };
  const std::vector<Case> cases = {
      {"tiny box", {0}, 40, 30, 0, 2, 0, 2, 60, 0, -1},
      {"percent among three", {7250, 7300, 7381}, 90, 30, 0, 9, 0, 29, 30, 7381, -1},
      {"small comma", {7302}, 70, 30, 0, 5, 25, 29, 40, 7302, -1},
      {"high degree", {7310}, 70, 30, 0, 5, 12, 17, 40, 7301, -1},
      {"open quote high", {7338}, 100, 30, 0, 9, 2, 11, 30, 7338, -1},
      {"flat l to quote", {7285, 7250, 7337}, 80, 30, 0, 3, 0, 5, 70, 7337, -1},
      {"digit", {7240}, 100, 30, 0, 15, 0, 29, 40, 7240, -1},
      {"게 sure", {51}, 40, 30, 0, 29, 0, 29, 10, 51, -1},
      {"이 middling", {1547}, 100, 30, 0, 29, 0, 29, 50, 1547, -1},
      {"block doubled", {7395}, 60, 30, 0, 29, 0, 29, 120, 7395, -1},
      {"힌 gets 한", {2344, 7}, 60, 30, 0, 29, 0, 29, 60, 2344, 2210},
      {"하 eased", {2208}, 60, 30, 0, 29, 0, 29, 30, 2208, -1},
      {"negative to 10", {7240}, 20, 30, 0, 15, 0, 29, 10, 7240, -1},
      {"low 、 to 。", {7304}, 50, 30, 0, 15, 21, 29, 20, 7303, -1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    GlyphCandidates cand{};
    for (size_t i = 0; i < k.codes.size(); ++i) {
      cand.code[i] = static_cast<uint16_t>(k.codes[i]);
      cand.dist[i] = static_cast<uint16_t>(k.d + 10 * i);
    }
    auto ctx = NewContext();
    ctx->modeLetter = 'H';
    EXPECT_EQ(sylla32::AdjustSymbolScore(&cand, k.Z, k.left, k.right, k.top, k.bottom, ctx.get()), k.score);
    EXPECT_EQ(cand.code[0], k.code0);
    if (k.code1 >= 0) {
      EXPECT_EQ(cand.code[1], k.code1);
    }
  }
}

// The walk starts in the middle, column 3 for 0..6, and goes both ways. To the left an equal
// column is taken, so a flat profile ends at 0; to the right it must have less ink. In the last
// row, 2..3, column 3 is `to`, which is not tried going right, so it can only be the start: the
// middle rounds up.
TEST(FindCutColumn, LeastInkNearTheMiddle) {
  struct Case {
    std::vector<uint16_t> P, Q;
    int from, to, column;
  };
  const std::vector<Case> cases = {
      {{9, 9, 9, 9, 9, 9, 9}, {1, 1, 1, 1, 1, 1, 1}, 0, 6, 0},  // ties are taken going left
      {{9, 9, 9, 5, 9, 9, 9}, {1, 1, 1, 1, 1, 1, 1}, 0, 6, 3},
      {{9, 9, 9, 5, 9, 2, 9}, {1, 1, 1, 1, 1, 1, 1}, 0, 6, 5},
      {{9, 1, 9, 5, 9, 9, 9}, {1, 1, 1, 1, 1, 1, 1}, 0, 6, 1},
      {{9, 9, 9, 5, 9, 2, 9}, {1, 1, 1, 1, 1, 3, 1}, 0, 6, 3},  // more runs: not taken
      {{9, 9, 9, 5, 9, 9, 0}, {1, 1, 1, 1, 1, 1, 1}, 0, 6, 3},  // `to` is not tried going right
      {{9, 9, 9, 5, 9, 9, 9}, {1, 1, 1, 1, 1, 1, 1}, 2, 3, 3},
  };
  for (const Case& k : cases) {
    auto ctx = NewContext();
    // The ink profile is an argument but the run counts are read from the context, so they must be
    // in place before the call.
    std::copy(k.Q.begin(), k.Q.end(), ctx->cutRuns);
    EXPECT_EQ(sylla32::FindCutColumn(k.P.data(), k.from, k.to, ctx.get()), k.column);
  }
}

}  // namespace

// The recognition walk on crafted segmentations with a scripted classifier:
// which regions, lines and characters come back, the progress and cancel
// callbacks, and the classifier calls of a piece.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ScriptedGlyphk.h"
#include "SegmentationBuilder.h"
#include "testsupport/TempDir.h"
#include "recog/CandidateRing.h"
#include "recog/PieceClassifier.h"
#include "recog/WorkContext.h"
#include "sylla32/sylla32.h"

namespace {

using sylla32_test::Page;
using sylla32_test::ScriptedGlyphk;
using sylla32_test::SegmentationBuilder;

// The callbacks are plain functions without a user pointer, so what they record has to live in
// globals.
std::vector<std::string> g_progress;
// Copies the text into a string of its own, one entry per call, so the tests can check how the
// output is divided into calls.
void Capture(char* text) { g_progress.emplace_back(text); }

int g_polls = 0;
// Asks for a cancel at every poll once g_polls has been reset, and counts the polls that still
// follow.
int CancelAtFirstPoll() { return ++g_polls >= 1; }
int NeverCancel() {
  ++g_polls;
  return 0;
}

// Frees the whole result chain even when a failed ASSERT leaves the test early.
struct ResultDeleter {
  void operator()(_regioninfo* r) const { TQ_SYLLA32_FreeInfo(r); }
};
using Result = std::unique_ptr<_regioninfo, ResultDeleter>;

class RecognitionWalk : public ::testing::Test {
 protected:
  // Resets the globals once per test; a test that calls Run twice has to clear them in between.
  void SetUp() override {
    g_progress.clear();
    g_polls = 0;
  }
  // An empty folder stands for the temporary directory with a trailing slash; any other is passed
  // on as given. The model argument stays null because the scripted glyphk answers the classifier
  // calls.
  Result Run(LineProgressProc progress = nullptr, LineCancelProc cancel = nullptr, bool noDynamic = false,
             std::string folder = {}) {
    if (folder.empty()) folder = dir.path() + "/";
    const auto recognise = noDynamic ? TQ_SYLLA32_RecogIdx_NODYNAMIC : TQ_SYLLA32_RecogIdx;
    return Result(recognise(page.data(), page.width, page.height, seg.head(), 0, folder.data(), nullptr, progress,
                            cancel));
  }
  // Counts the characters of each line of one region by following the links, and checks each count
  // against the stored charCount. Later regions are not visited.
  static std::vector<int> CharCounts(const _regioninfo* r) {
    std::vector<int> counts;
    for (const ResultLine* l = r->first; l != nullptr; l = l->next) {
      int n = 0;
      for (const ResultChar* c = l->first; c != nullptr; c = c->next) ++n;
      EXPECT_EQ(n, l->charCount);
      counts.push_back(n);
    }
    return counts;
  }

  testsupport::TempDir dir;
  // Wide enough for the longest line below: 257 boxes at a step of 24 end at column 29 + 256 * 24
  // = 6173.
  Page page{6400, 400};
  SegmentationBuilder seg;
  ScriptedGlyphk glyphk;
};

// Each null is tried with the other arguments valid, and the call must end before anything is
// classified.
TEST_F(RecognitionWalk, NullImageOrChainGivesNull) {
  seg.AddRow(3, 10, 10, 20, 20, 4);
  EXPECT_EQ(TQ_SYLLA32_RecogIdx(nullptr, page.width, page.height, seg.head(), 0, nullptr, nullptr, nullptr, nullptr),
            nullptr);
  EXPECT_EQ(TQ_SYLLA32_RecogIdx(page.data(), page.width, page.height, nullptr, 0, nullptr, nullptr, nullptr, nullptr),
            nullptr);
  EXPECT_TRUE(glyphk.calls.empty());
}

TEST_F(RecognitionWalk, RegionWithoutLinesGivesEmptyRegion) {
  _seg_regioninfo* r = seg.AddRegion(1);
  // Two sides get values of their own, to show that the region's box is carried over to the
  // result.
  r->left = 5;
  r->bottom = 77;
  Result out = Run();
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out->lineCount, 0);
  EXPECT_EQ(out->first, nullptr);
  EXPECT_EQ(out->left, 5);
  EXPECT_EQ(out->bottom, 77);
  EXPECT_EQ(out->flags, 1);
  EXPECT_EQ(out->next, nullptr);
}

// Announced counts against the boxes the chain holds. Counts above 255 are
// read as 255 (a line of 256 boxes is not dropped).
TEST_F(RecognitionWalk, LineCountsAgainstTheChain) {
  // An empty expected list means that the line is missing from the result, not that it is there
  // without characters.
  struct Case {
    int announced, inChain;
    std::vector<int> expected;
  };
  // A line announcing more boxes than the chain holds is dropped, as with 3 against 2; one
  // announcing fewer keeps the first ones. The limit of 255 comes first: 300 announced against 256
  // boxes is read as 255, which the chain can supply.
  const Case cases[] = {
      {0, 2, {}}, {3, 2, {}}, {1, 2, {1}}, {2, 2, {2}}, {256, 256, {255}}, {257, 257, {255}}, {300, 256, {255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.announced) + " announced, " + std::to_string(c.inChain) + " in the chain");
    SegmentationBuilder s;
    std::vector<sylla32_test::BoxSpec> boxes;
    for (int i = 0; i < c.inChain; ++i) boxes.push_back({10 + i * 24, 10, 29 + i * 24, 29});
    s.AddLine(boxes, {10, 10, 10 + c.inChain * 24, 29}, c.announced);
    Result out(TQ_SYLLA32_RecogIdx(page.data(), page.width, page.height, s.head(), 0, nullptr, nullptr, nullptr,
                                   nullptr));
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(CharCounts(out.get()), c.expected);
    EXPECT_EQ(out->lineCount, static_cast<int>(c.expected.size()));
  }
}

TEST_F(RecognitionWalk, NoiseLineGivesLineWithoutCharacters) {
  // Sides are inclusive, so both boxes are single pixels. They are taken as noise and never reach
  // the classifier: the three calls expected below belong to the second line.
  seg.AddLine({{10, 10, 10, 10}, {40, 50, 40, 50}}, {0, 0, 200, 99});
  seg.AddRow(3, 10, 200, 20, 20, 4);
  Result out = Run();
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(CharCounts(out.get()), (std::vector<int>{0, 3}));
  EXPECT_EQ(glyphk.calls.size(), 3u);
}

TEST_F(RecognitionWalk, EachLineIsReportedOnceWithALineFeed) {
  seg.AddRow(3, 10, 10, 20, 20, 4);
  seg.AddRow(2, 10, 50, 20, 20, 4);
  Result out = Run(Capture);
  ASSERT_NE(out, nullptr);
  // The syllable 가 in EUC-KR, the scripted classifier's default answer.
  const std::string ga = "\xB0\xA1";
  // The text of a line and its line feed arrive as two separate calls.
  EXPECT_EQ(g_progress, (std::vector<std::string>{ga + ga + ga, "\n", ga + ga, "\n"}));
  g_progress.clear();
  Result quiet = Run();
  EXPECT_NE(quiet, nullptr);
  EXPECT_TRUE(g_progress.empty());
}

TEST_F(RecognitionWalk, FirstBoxAsNoiseJoinsTheLineToThePreviousReport) {
  seg.AddRow(2, 10, 10, 20, 20, 4);
  // The first box is a single pixel. It removes the break between the two reports, so four
  // syllables arrive as one text, while the result still has two lines.
  seg.AddLine({{28, 55, 28, 55}, {30, 50, 49, 69}, {54, 50, 73, 69}}, {10, 50, 73, 69});
  Result out = Run(Capture);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(CharCounts(out.get()), (std::vector<int>{2, 2}));
  const std::string ga = "\xB0\xA1";
  EXPECT_EQ(g_progress, (std::vector<std::string>{ga + ga + ga + ga, "\n"}));
}

TEST_F(RecognitionWalk, OversizePieceIsTheFixedMarkWithDistanceZero) {
  // The first box is 400 x 201 pixels, one row more than the 400 x 200 that ClassifyPiece still
  // accepts.
  seg.AddLine({{10, 10, 409, 210}, {420, 10, 439, 210}}, {10, 10, 439, 210});
  Result out = Run();
  ASSERT_NE(out, nullptr);
  const ResultChar* c = out->first->first;
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->codes[0], 0xA2A1);  // 、
  EXPECT_EQ(c->distance, 79);  // 0, reported as 79 by the post-pass
  EXPECT_EQ(c->candidateCount, 1);
  EXPECT_EQ(glyphk.calls.size(), 1u);  // only the second box is classified
}

// A cancel after the first line still returns every line of that region, each
// with its characters; the regions after it are not read.
TEST_F(RecognitionWalk, CancelEndsTheWalkAfterTheRegion) {
  seg.AddRegion();
  for (int l = 0; l < 3; ++l) seg.AddRow(3, 10, 10 + 40 * l, 20, 20, 4);
  seg.AddRegion();
  seg.AddRow(3, 10, 200, 20, 20, 4);
  Result out = Run(Capture, CancelAtFirstPoll);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out->next, nullptr);
  EXPECT_EQ(CharCounts(out.get()), (std::vector<int>{3, 3, 3}));
  // One poll for each line of the region, although the first one already asked to stop.
  EXPECT_EQ(g_polls, 3);
  // Three lines, each reported as a text and a line feed.
  EXPECT_EQ(g_progress.size(), 6u);
  g_polls = 0;
  Result whole = Run(nullptr, NeverCancel);
  ASSERT_NE(whole, nullptr);
  ASSERT_NE(whole->next, nullptr);
  // The three lines of the first region and the one of the second.
  EXPECT_EQ(g_polls, 4);
}

TEST_F(RecognitionWalk, FolderWithoutSeparatorStillRecognises) {
  seg.AddRow(3, 10, 10, 20, 20, 4);
  // The path is not empty, so Run does not add the slash.
  Result out = Run(nullptr, nullptr, false, dir.path());
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(CharCounts(out.get()), (std::vector<int>{3}));
}

TEST_F(RecognitionWalk, NoDynamicGivesTheSameRegionsAndLines) {
  seg.AddRegion();
  seg.AddRow(4, 10, 10, 20, 20, 4);
  seg.AddRow(2, 10, 50, 20, 20, 30);
  seg.AddRegion(1);
  // Two 20 x 20 boxes one above the other, so the comparison also covers a line running downwards.
  seg.AddLine({{100, 100, 119, 119, 0x80}, {100, 124, 119, 143, 0x80}}, {100, 100, 119, 143});
  Result dynamic = Run();
  Result plain = Run(nullptr, nullptr, true);
  ASSERT_NE(dynamic, nullptr);
  ASSERT_NE(plain, nullptr);
  const _regioninfo *a = dynamic.get(), *b = plain.get();
  for (; a != nullptr && b != nullptr; a = a->next, b = b->next) {
    EXPECT_EQ(a->lineCount, b->lineCount);
    EXPECT_EQ(a->flags, b->flags);
    EXPECT_EQ(CharCounts(a), CharCounts(b));
  }
  // The loop ends as soon as one chain does, so the pointers are equal only if both are null, that
  // is, if both results have the same number of regions.
  EXPECT_EQ(a, b);
}

// ClassifyPiece: which entries a piece reaches.
TEST(ClassifyPiece, EntriesByBoxAndAnswer) {
  // One piece and one scripted answer. ordinals lists the classifier entries expected, in the
  // order of the calls; count is the return value of ClassifyPiece.
  struct Case {
    const char* name;
    int along, across, refs, answerCode, answerDist, jamoAllowed;
    std::vector<int> ordinals;
    int count;
  };
  // The reference size decides what is small: 40 x 40 goes straight to entry 3 with refs 40, but
  // to entry 7 first with refs 100. There a distance of 100 is kept and 101 leads to a second
  // call, to entry 3. The odd shape is 58 + 2 = 3 x 20.
  const Case cases[] = {
      {"400 x 200 is classified", 400, 200, 40, 0, 50, 1, {3}, 1},
      {"401 x 200 is not", 401, 200, 40, 0, 50, 1, {}, 0},
      {"along + 2 = 3 x across is odd", 58, 20, 40, 0, 50, 1, {7}, 1},
      {"small box, distance 100 stands", 40, 40, 100, 0, 100, 1, {7}, 1},
      {"small box, distance 101 asks the full model", 40, 40, 100, 0, 101, 1, {7, 3}, 1},
      {"jamo stands in the walk", 40, 40, 100, 7430, 50, 1, {7}, 1},
      {"jamo does not with jamoAllowed 0", 40, 40, 100, 7430, 50, 0, {7, 9}, 1},
      {"normal box", 40, 40, 40, 0, 50, 1, {3}, 1},
  };
  Page page(1000, 1000);
  // Covers the largest box of the table, whose columns are 0..400.
  page.Fill(0, 0, 400, 200);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Built anew for each case, so the recorded calls start empty; every call within a case gets
    // the same answer.
    ScriptedGlyphk glyphk([&](int, int, int, int, GlyphCandidates* out) {
      return ScriptedGlyphk::One(out, c.answerCode, c.answerDist);
    });
    auto ctx = std::make_unique<sylla32::WorkContext>();
    sylla32::InitWorkContext(ctx.get());
    GlyphCandidates result{};
    // The sides are passed inclusive, so a piece 400 long runs from 0 to 399.
    const int n = sylla32::ClassifyPiece(page.data(), page.width, page.height, 0, c.along - 1, 0, c.across - 1,
                                         c.refs, c.refs, &ctx->feature, &result, 72, c.jamoAllowed, ctx.get());
    EXPECT_EQ(n, c.count);
    std::vector<int> ordinals;
    for (const auto& call : glyphk.calls) ordinals.push_back(call.ordinal);
    EXPECT_EQ(ordinals, c.ordinals);
    // The size is stored even for the 401 x 200 piece, which is not classified.
    EXPECT_EQ(ctx->width, c.along);
    EXPECT_EQ(ctx->height, c.across);
  }
}

TEST(ClassifyPiece, VerticalBoxIsCutWithItsTrueSize) {
  Page page(100, 100);
  page.Fill(5, 10, 24, 49);
  ScriptedGlyphk glyphk;
  auto ctx = std::make_unique<sylla32::WorkContext>();
  sylla32::InitWorkContext(ctx.get());
  GlyphCandidates result{};
  // The pair along the line comes first, here rows 10 to 49, then the columns 5 to 24. The
  // classifier must still get the piece upright, 20 wide and 40 high.
  sylla32::ClassifyPiece(page.data(), page.width, page.height, 10, 49, 5, 24, 40, 20, &ctx->feature, &result, 86, 1,
                         ctx.get());
  ASSERT_EQ(glyphk.calls.size(), 1u);
  EXPECT_EQ(glyphk.calls[0].w, 20);
  EXPECT_EQ(glyphk.calls[0].h, 40);
  EXPECT_EQ(glyphk.calls[0].mode, 86);
  // The whole box is ink: every bit of the 20-pixel rows is set, none past them.
  EXPECT_EQ(ctx->pieceBits[0], 0xFF);
  // A row of 20 pixels takes two full bytes and the upper four bits of the third.
  EXPECT_EQ(ctx->pieceBits[2], 0xF0);
}

}  // namespace

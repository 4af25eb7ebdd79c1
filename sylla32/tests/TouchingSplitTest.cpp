// Splitting of touching pieces: the size limits, the column runs and forced
// cuts, the part scores, the components and the part records.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "SplitTestSupport.h"
#include "recog/TouchingSplit.h"

namespace {

using sylla32::PartRecord;
using sylla32_test::Blocks;
using sylla32_test::Page;
using sylla32_test::PartDistances;
using sylla32_test::ScriptedGlyphk;
using sylla32_test::SplitContext;

// Tests the splitting of touching pieces at two levels. Split sends a packed page through
// SplitTouchingPiece as a whole, while SplitImage prepares the padded byte image itself so that
// runs, scores and components can be checked one by one. In both, a ScriptedGlyphk must be alive
// before parts are classified, and its list of distances is used up in call order, so the order of
// the numbers decides which part gets which.
struct Split {
  std::unique_ptr<sylla32::WorkContext> ctx;
  std::vector<PartRecord> parts = std::vector<PartRecord>(500);
  sylla32::PieceRecord box = sylla32_test::Piece(200, 40, 100, 30);
  explicit Split(bool noDictionary = true) : ctx(SplitContext(noDictionary)) {}
  int Run(Page& p, int vertical = 0) {
    // In a vertical line the page height runs along the line and the width across it.
    const int along = vertical ? p.height : p.width, across = vertical ? p.width : p.height;
    return sylla32::SplitTouchingPiece(p.data(), along, across, vertical, parts.data(), box, ctx.get());
  }
};

// The helpers on a split image set up by hand.
struct SplitImage {
  // The context keeps a bare pointer into pixels, so the vector must not be resized after
  // construction.
  std::unique_ptr<sylla32::WorkContext> ctx = SplitContext();
  std::vector<uint8_t> pixels;
  explicit SplitImage(Page& p) {
    // The width is rounded up to whole bytes and a one-pixel border added on each side: 30 columns
    // give a stride of 34, and 30 rows a height of 32. The border stays 0, and a page pixel (x, y)
    // lands at (x + 1, y + 1).
    ctx->splitStride = ((p.width + 7) / 8) * 8 + 2;
    ctx->splitHeight = p.height + 2;
    pixels.assign(static_cast<size_t>(ctx->splitStride) * ctx->splitHeight, 0);
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x)
        if ((p.bits[y * ((p.width + 7) / 8) + x / 8] >> (7 - x % 8)) & 1)
          pixels[(y + 1) * ctx->splitStride + x + 1] = 255;
    ctx->splitImage = pixels.data();
    // Needs the image pointer, stride and height set above.
    sylla32::ProjectPiece(ctx.get());
  }
  int Runs() {
    const int n = sylla32::FindPieceColumnRuns(ctx.get());
    // The heights are stored for every run before Score hands the runs to the classifier.
    for (int k = 0; k < n; ++k) ctx->runHeight[k] = sylla32::MeasureRunRows(k, ctx.get());
    return n;
  }
  int Score(int n, sylla32::PieceRecord box, std::vector<PartRecord>* parts) {
    parts->resize(500);
    return sylla32::ClassifyColumnRuns(n, 0, 0, parts->data(), box, ctx.get());
  }
};

TEST(TouchingSplit, SizeLimits) {
  struct Case {
    int w, h;
    bool splits;
  };
  // Pieces are accepted from 5 wide and 8 high, and refused when a side reaches 500.
  for (const Case& c : {Case{4, 20, false}, Case{5, 20, true}, Case{40, 7, false}, Case{40, 8, true},
                        Case{500, 20, false}, Case{40, 500, false}, Case{40, 499, true}}) {
    ScriptedGlyphk glyphk(PartDistances({}));
    Split s;
    Page p(c.w, c.h);
    // Two blocks around one blank column; at width 5 they are columns 0..1 and 3..4.
    p.Fill(0, 0, c.w / 2 - 1, c.h - 1);
    p.Fill(c.w / 2 + 1, 0, c.w - 1, c.h - 1);
    const int n = s.Run(p);
    if (!c.splits) {
      EXPECT_EQ(n, 0) << c.w << "x" << c.h;
      // A refused piece must return before the classifier is asked at all; for an accepted one a
      // call is proof enough, whatever the split gives.
      EXPECT_TRUE(glyphk.calls.empty()) << c.w << "x" << c.h;
    } else {
      EXPECT_FALSE(glyphk.calls.empty()) << c.w << "x" << c.h;
    }
  }
}

TEST(TouchingSplit, CleanGapGivesTwoRunsAndPartBoxes) {
  ScriptedGlyphk glyphk(PartDistances({50, 50}));
  Split s;
  Page p = Blocks(40, 30, {{0, 17}, {22, 39}});
  ASSERT_EQ(s.Run(p), 2);
  EXPECT_EQ(glyphk.calls.size(), 2u);  // no forced cut, no components
  EXPECT_EQ(s.ctx->modeLetter, 'H');
  EXPECT_EQ(s.parts[0].box.alongStart, 200);
  EXPECT_EQ(s.parts[0].box.alongExtent, 18);
  // The second block starts at column 22 and the piece at 200, hence 222.
  EXPECT_EQ(s.parts[1].box.alongStart, 222);
  EXPECT_EQ(s.parts[1].box.alongExtent, 18);
  EXPECT_EQ(s.parts[1].box.acrossStart, 100);
  EXPECT_EQ(s.parts[1].box.acrossExtent, 30);
  EXPECT_EQ(s.parts[1].box.subCount, 1);
  EXPECT_EQ(s.parts[1].dists[0], 50);

  // A vertical piece: the runs lie across the line, right edge first.
  ScriptedGlyphk again(PartDistances({50, 50}));
  // The newer script has made itself the current one, so these calls draw on its list and not on
  // what is left of the first.
  Split v;
  v.box = sylla32_test::Piece(200, 30, 139, 40, 2, 0x80);
  ASSERT_EQ(v.Run(p, 1), 2);
  // The piece starts at its right edge, 139, and reaches down to 100. Columns 0..17 are page
  // columns 100..117, so their start is 117; columns 22..39 end at 139.
  EXPECT_EQ(v.parts[0].box.acrossStart, 117);  // page columns 100..117
  EXPECT_EQ(v.parts[0].box.acrossExtent, 18);
  EXPECT_EQ(v.parts[1].box.acrossStart, 139);
  EXPECT_EQ(v.parts[1].box.alongStart, 200);
  EXPECT_EQ(v.parts[1].box.alongExtent, 30);
}

TEST(TouchingSplit, EveryDistanceIsMarkedWithoutTheNoDictionaryFlag) {
  Page p = Blocks(40, 30, {{0, 17}, {22, 39}});
  ScriptedGlyphk near(PartDistances({50, 60}));
  Split t(false);
  ASSERT_EQ(t.Run(p), 2);
  // Without the flag 1000 is added to each distance: 50 becomes 1050.
  EXPECT_EQ(t.parts[0].dists[0], 1050);
  EXPECT_EQ(t.parts[1].dists[0], 1060);
  // The mark saturates: a far part never wraps to a near one.
  ScriptedGlyphk far(PartDistances({65000, 50, 65000, 50}));
  Split u(false);
  // The parts add up to 65050, and a sum above bestUnsplit would be rejected, so the usual 10000
  // is too low here.
  u.ctx->bestUnsplit = 70000;
  EXPECT_EQ(u.Run(p), 2);  // the runs score 0; the components 1 of 2
  // 65000 + 1000 does not fit in 16 bits and would wrap to 464, a very good distance.
  EXPECT_EQ(u.parts[0].dists[0], 65535);
}

TEST(TouchingSplit, ForcedMiddleKeptOnlyWhenEveryPartScores) {
  // Solid ink from edge to edge: no blank column offers a place to cut.
  Page wide = Blocks(60, 30, {{0, 59}});
  {
    ScriptedGlyphk glyphk(PartDistances({50, 50}));
    Split s;
    EXPECT_EQ(s.Run(wide), 2);
  }
  {
    // One middle part neutral: the thirds are cut and read instead.
    ScriptedGlyphk glyphk(PartDistances({50, 100, 50, 50, 50}));
    Split s;
    EXPECT_EQ(s.Run(wide), 3);
    // Two calls for the halves and three for the thirds.
    EXPECT_EQ(glyphk.calls.size(), 5u);
  }
  {
    // Nothing reads well: one component left, the piece stays whole.
    ScriptedGlyphk glyphk(PartDistances({200, 200, 200, 200, 200, 200}));
    Split s;
    EXPECT_EQ(s.Run(wide), 0);
  }
}

TEST(TouchingSplit, FirstDistanceBands) {
  struct Case {
    int d, score;
  };
  // A part below 85 adds one, from 85 to 109 nothing, and from 110 it takes one off. The second
  // part at 50 always adds one, so 84, 85 and 110 give 2, 1 and 0.
  for (const Case& c : {Case{84, 2}, Case{85, 1}, Case{109, 1}, Case{110, 0}}) {
    ScriptedGlyphk glyphk(PartDistances({c.d, 50}));
    Page p = Blocks(40, 30, {{0, 17}, {22, 39}});
    SplitImage img(p);
    std::vector<PartRecord> parts;
    EXPECT_EQ(img.Score(img.Runs(), sylla32_test::Piece(0, 40, 0, 30), &parts), c.score) << c.d;
  }
}

TEST(TouchingSplit, PartsAddingUpPastTheWholePieceAreRejected) {
  // The two parts sum to 100: one more than 99 is rejected, while an equal sum still counts.
  for (const auto& [best, score] : {std::pair{99, 0}, {100, 2}}) {
    ScriptedGlyphk glyphk(PartDistances({50, 50}));
    Page p = Blocks(40, 30, {{0, 17}, {22, 39}});
    SplitImage img(p);
    img.ctx->bestUnsplit = best;
    std::vector<PartRecord> parts;
    EXPECT_EQ(img.Score(img.Runs(), sylla32_test::Piece(0, 40, 0, 30), &parts), score) << best;
  }
}

TEST(TouchingSplit, PartWithoutCandidatesCountsAgainstAndAddsNothing) {
  ScriptedGlyphk glyphk(PartDistances({50, -1, 50}));
  Page p = Blocks(60, 30, {{0, 17}, {21, 38}, {42, 59}});
  SplitImage img(p);
  img.ctx->bestUnsplit = 100;
  std::vector<PartRecord> parts;
  // Two good parts and an empty one give 1 - 1 + 1 = 1. The sum is 100, just within the limit,
  // which shows that the empty part contributes no distance.
  EXPECT_EQ(img.Score(img.Runs(), sylla32_test::Piece(0, 60, 0, 30), &parts), 1);
  EXPECT_EQ(parts[1].box.subCount, 0);
}

TEST(TouchingSplit, TinyDotsDropAndSixComponentsStayWhole) {
  Page p = Blocks(40, 30, {{0, 15}, {24, 39}});
  p.Fill(19, 28, 20, 29);  // a 2 x 2 dot low in the gap
  SplitImage img(p);
  ASSERT_EQ(sylla32::LabelComponents(img.ctx.get()), 2);
  // Component bounds are in image coordinates, one more than the page column because of the
  // border: 15 becomes 16 and 24 becomes 25.
  EXPECT_EQ(img.ctx->components[0].maxX, 16);
  EXPECT_EQ(img.ctx->components[1].minX, 25);

  Page six = Blocks(60, 30, {{0, 5}, {10, 15}, {20, 25}, {30, 35}, {40, 45}, {50, 55}});
  SplitImage many(six);
  // Six separate blocks are reported as a single component, which means no split by components.
  EXPECT_EQ(sylla32::LabelComponents(many.ctx.get()), 1);
  // At 200 each part counts against the split, so the column runs cannot win either.
  ScriptedGlyphk glyphk(PartDistances(std::vector<int>(100, 200)));
  Split s;
  EXPECT_EQ(s.Run(six), 0);
}

TEST(TouchingSplit, DiagonalJoinIsCut) {
  // Two strokes meeting only corner to corner: no blank column between them.
  Page p(30, 30);
  // Each column holds 15 ink pixels, so the column counts show neither a gap nor a dip at the join
  // between 14 and 15.
  p.Fill(0, 0, 14, 14);
  p.Fill(15, 15, 29, 29);
  ScriptedGlyphk glyphk(PartDistances({50, 50}));
  Split s;
  EXPECT_EQ(s.Run(p), 2);
}

}  // namespace

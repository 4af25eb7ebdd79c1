#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "classifier.h"
#include "line_driver.h"
#include "line_fixture.h"
#include "segment_runs.h"

using namespace idscanx;
using fixture::Bitmap;

namespace {

constexpr uint16_t kScriptClass = 9700;

// A scripted classification: pieces from x0 to x1 read with the given
// distance as a symbol class (no hanzi proportion rules apply); every
// other piece is unreadable.
struct Script {
  struct Entry {
    int x0, x1, distance;
  };
  std::vector<Entry> entries;
  int fallback = -1;  // distance of every other piece, -1 unreadable
  PieceClassifier Hook() const {
    return [this](int x0, int x1, int, int, uint16_t* cand) {
      int d = fallback;
      for (const Entry& e : entries)
        if (e.x0 == x0 && e.x1 == x1) d = e.distance;
      if (d < 0) return 0;
      cand[0] = kScriptClass;
      cand[20] = uint16_t(d);
      return 1;
    };
  }
};

int Segment(SegmentWorkspace& ws, const Bitmap& img, const Script& script, int mode = 0) {
  ws.scoreHook = script.Hook();
  return SegmentLineImage(&ws, img.Packed().data(), img.width, img.height, mode);
}

// Hanzi-like boxes 34 wide and 40 high (too wide for a narrow letter)
// every 42 columns from `left`.
int Boxes(Bitmap& img, int left, int count) {
  for (int i = 0; i < count; ++i) img.Box(left + 42 * i, 5, left + 42 * i + 33, 44);
  return left + 42 * count;
}

}  // namespace

TEST(SegmentRuns, ThreeCloseRunsMergeWhenTheyReadWell) {
  Bitmap img(500, 50);
  int x = Boxes(img, 10, 4);
  for (int k = 0; k < 3; ++k) img.Fill(x + 6 * k, 5, x + 6 * k + 4, 44);  // 5 wide, 1 apart
  Boxes(img, x + 25, 3);
  const Script script{{{x, x + 16, 60}}};
  for (const int mode : {0, 1}) {
    auto ws = fixture::NewWorkspace();
    const int n = Segment(*ws, img, script, mode);
    if (mode == 0) {
      ASSERT_EQ(n, 8);
      EXPECT_EQ(ws->records[4].left, x);
      EXPECT_EQ(ws->records[4].width, 17);
      EXPECT_EQ(ws->records[4].flags & 3, 3);
      EXPECT_EQ(ws->records[4].codes[0], kScriptClass);  // the trial's candidates kept
    } else {
      // Mode 1 writes every run of a merge as its own character.
      ASSERT_EQ(n, 10);
      for (int k = 0; k < 3; ++k) EXPECT_EQ(ws->records[4 + k].width, 5);
    }
  }
}

TEST(SegmentRuns, AVeryWideRunIsCutAtThePitch) {
  Bitmap img(500, 50);
  int x = Boxes(img, 10, 4);
  img.Box(x, 5, x + 101, 44);  // 102 wide: 2.4 times its height, three pitches
  Boxes(img, x + 110, 2);
  auto ws = fixture::NewWorkspace();
  const int n = Segment(*ws, img, Script{});
  ASSERT_GT(n, 5);
  ASSERT_EQ(ws->est.W, 34);
  EXPECT_EQ(ws->records[4].cutRule, 904);
  EXPECT_EQ(ws->records[4].left, x);
  EXPECT_EQ(ws->records[4].width, 34);
}

TEST(SegmentRuns, AFlatDashIsSplitInHalves) {
  Bitmap img(500, 50);
  int x = Boxes(img, 10, 4);
  img.Fill(x, 23, x + 69, 26);  // height 4, about twice the pitch
  Boxes(img, x + 78, 2);
  auto ws = fixture::NewWorkspace();
  const int n = Segment(*ws, img, Script{});
  ASSERT_EQ(n, 8);
  EXPECT_EQ(ws->records[4].cutRule, 430);
  EXPECT_EQ(ws->records[5].cutRule, 431);
  EXPECT_EQ(ws->records[4].left, x);
  EXPECT_EQ(ws->records[5].left + ws->records[5].width - 1, x + 69);
}

TEST(SegmentRuns, ASingleShortRunIsOneCharacter) {
  Bitmap img(60, 40);
  img.Box(20, 5, 34, 34);
  auto ws = fixture::NewWorkspace();
  ASSERT_EQ(Segment(*ws, img, Script{}), 1);
  EXPECT_EQ(ws->records[0].left, 20);
  EXPECT_EQ(ws->records[0].width, 15);
}

TEST(SegmentRuns, ALineKeepsItsFirst254Records) {
  Bitmap img(700, 20);
  img.Fill(0, 2, 699, 12);
  auto ws = fixture::NewWorkspace();
  ws->image = img.px;
  ws->stride = 700;
  ws->imageHeight = 20;
  for (int i = 0; i < 300; ++i) EmitPiece(2 * i, 2 * i + 1, 0, 19, *ws, i);
  EXPECT_EQ(ws->recordCount, 254);
  EXPECT_EQ(ws->records[0].cutRule, 0);
  EXPECT_EQ(ws->records[253].cutRule, 253);
  EXPECT_EQ(ws->records[253].left, 506);
}

TEST(SegmentRuns, EveryLineEndsWithRecordsInsideIt) {
  // Noise with every trial reading well, so cuts are taken wherever the
  // rules allow: the walk must end and stay within the image.
  for (const uint32_t seed : {1u, 2u, 3u, 4u}) {
    std::mt19937 rng(seed);
    Bitmap img(600, 60);
    for (int k = 0; k < 400; ++k) {
      const int x = int(rng() % 590), y = int(rng() % 50);
      img.Fill(x, y, x + int(rng() % 40), y + int(rng() % 12));
    }
    Script script;
    script.fallback = 40;
    auto ws = fixture::NewWorkspace();
    const int n = Segment(*ws, img, script);
    EXPECT_LE(n, 254);
    for (int i = 0; i < n; ++i) {
      const CharRecord& r = ws->records[i];
      EXPECT_LT(r.left + r.width - 1, 600);
      EXPECT_LT(r.top + r.height - 1, 60);
      EXPECT_GT(r.width, 0);
    }
  }
}

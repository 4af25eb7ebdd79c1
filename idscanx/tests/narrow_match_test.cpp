/*
 * Checks the matcher for narrow characters in three stages: the features of a 32 x 32 image, the
 * choice of a letter from given template scores, and the early exit for unsuitable runs. Images
 * and scores are made by hand, so no model is needed. A lower score is a better match, and 0 as a
 * letter means none was accepted.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "line_fixture.h"
#include "narrow_match.h"
#include "narrow_templates.h"

using namespace idscanx;

namespace {

// Both corners are included and nothing is clipped, so coordinates must lie within 0 to 31.
void Fill32(NarrowFeatures& f, int l, int t, int r, int b) {
  for (int y = t; y <= b; ++y)
    for (int x = l; x <= r; ++x) f.image[y * 32 + x] = 1;
}

// A "9": a loop on a right stem with a foot; and a "[".
NarrowFeatures Nine() {
  NarrowFeatures f{};
  Fill32(f, 4, 0, 27, 3), Fill32(f, 4, 12, 27, 15), Fill32(f, 4, 0, 7, 15);
  Fill32(f, 24, 0, 27, 31), Fill32(f, 4, 28, 27, 31);
  // Both calls derive their results from the pixels, so they have to come after the last stroke is
  // drawn.
  ContourProfiles32(f);
  StrokeCounts32(f);
  return f;
}
NarrowFeatures Bracket() {
  NarrowFeatures f{};
  Fill32(f, 0, 0, 5, 31), Fill32(f, 0, 0, 31, 4), Fill32(f, 0, 27, 31, 31);
  ContourProfiles32(f);
  StrokeCounts32(f);
  return f;
}

// The character must be among the template letters, since strchr gives null for others and the
// difference would be meaningless.
int IndexOf(char c) { return int(std::strchr(kNarrowTemplateLetters, c) - kNarrowTemplateLetters); }

// Template scores: every template 120 but the given ones.
struct Scores {
  int v[kNarrowTemplateCount];
  Scores(std::initializer_list<std::pair<int, int>> set) {
    for (int& s : v) s = 120;
    for (auto [i, s] : set) v[i] = s;
  }
};

}  // namespace

TEST(NarrowMatcher, RunsTooFlatOrTooWideGetNoLetter) {
  fixture::Bitmap img(200, 40);
  img.Fill(10, 20, 20, 21);   // 2 rows high
  img.Fill(30, 5, 159, 30);   // 130 columns wide
  auto ws = fixture::NewWorkspace();
  // The bitmap is copied with one byte per pixel, so the stride is its width in pixels and not the
  // packed row length.
  ws->stride = 200;
  ws->imageHeight = 40;
  ws->image = img.px;
  ws->runs[0] = {10, 20, 0, 11, 2, 0, 20, 21};
  ws->runs[1] = {30, 159, 0, 130, 26, 0, 5, 30};
  EXPECT_EQ(ClassifyNarrowRun(*ws, 0), 0);
  EXPECT_EQ(ClassifyNarrowRun(*ws, 1), 0);
}

TEST(NarrowMatcher, FinalChecksAgainstTheLineHeight) {
  NarrowFeatures nine = Nine(), bracket = Bracket();
  const int n9 = IndexOf('9'), nb = IndexOf('[');
  // The same shape and template can end differently by size alone. A "9" of 15 rows starting at
  // row 20 of a 40-row line lies in its lower half and becomes a comma, and a bracket needs both
  // enough width and at least half the line height.
  const struct {
    NarrowFeatures* f;
    Scores scores;
    int w, h, top, L;
    int letter;
  } cases[] = {
      {&nine, {{n9, 63}}, 12, 30, 5, 40, '9'},   // 61..65 counts as 50
      {&nine, {{n9, 66}}, 12, 30, 5, 40, 0},     // weak and not lifted
      {&nine, {{n9, 40}}, 8, 15, 20, 40, ','},   // a short "9" is a comma
      {&bracket, {{nb, 20}}, 5, 30, 5, 40, 0},   // too narrow for a bracket
      {&bracket, {{nb, 20}}, 8, 30, 5, 40, '['},
      {&bracket, {{nb, 20}}, 8, 15, 5, 40, 0},   // lower than half the line
      {&nine, {{IndexOf('j'), 10}}, 8, 30, 5, 40, 0},
      {&nine, {{IndexOf('p'), 10}}, 8, 30, 5, 40, 0},
      {&nine, {{41, 0}, {42, 0}}, 8, 30, 5, 40, 0},  // never matched
  };
  for (const auto& c : cases)
    EXPECT_EQ(DecideNarrowLetter(*c.f, c.scores.v, c.w, c.h, c.top, c.top + c.h - 1, c.L), c.letter)
        << int(&c - cases);
}

TEST(NarrowMatcher, StrokeHistogramsHoldSixteenStrokes) {
  NarrowFeatures f{};
  // Every second column is inked, so each of the 32 rows crosses 16 strokes, the highest count
  // possible. The 16 empty columns have a top depth of 32, so that histogram needs 33 entries, and
  // the right depth is 1 because column 31 is empty.
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; x += 2) f.image[y * 32 + x] = 1;
  ContourProfiles32(f);
  StrokeCounts32(f);
  EXPECT_EQ(f.rowStrokeHist[16], 32);
  EXPECT_EQ(f.colStrokeHist[1], 16);
  EXPECT_EQ(f.colStrokeHist[0], 16);
  EXPECT_EQ(f.topHist[32], 16);
  EXPECT_EQ(f.rightDepth[0], 1);
}

// Layout records, profiles and runs, partial selection and the working scale.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

#include "card/Profiles.h"
#include "card/ReduceImage.h"
#include "latin/SelectKth.h"

namespace {

// Checks the low-level layout helpers on small hand-made data: run finding, ink profiles, box and
// list operations, noise level, partial selection, overlap tests and image reduction. Expected
// values are worked out by hand or against a plain reference such as a sorted copy. Runs wraps the
// run finder, turns its linked list into pairs and frees it; it takes the profile by value because
// the finder writes to it.
std::vector<std::pair<int, int>> Runs(std::vector<int16_t> profile, int threshold, int drop,
                                      int bridge, int minLength) {
  ProfileRun* list = nullptr;
  int16_t count = 0;
  int16_t closed = 0;
  EXPECT_EQ(Layout_FindRuns(profile.data(), static_cast<int>(profile.size()), threshold, drop,
                            bridge, minLength, &list, &count, &closed),
            0);
  std::vector<std::pair<int, int>> out;
  for (ProfileRun* r = list; r != nullptr; r = r->next) out.emplace_back(r->start, r->end);
  EXPECT_EQ(count, static_cast<int>(out.size()));
  Layout_FreeRuns(&list);
  return out;
}

using RunList = std::vector<std::pair<int, int>>;

TEST(FindRuns, BridgesDropsAndMinimumLengths) {
  const std::vector<int16_t> p = {0, 3, 3, 0, 3, 3, 3, 0};
  // A run's end is the first entry after its ink: entries 1 and 2 give {1, 3}.
  EXPECT_EQ(Runs(p, 2, 2, 0, 0), (RunList{{1, 3}, {4, 7}}));
  // A bridge of 1 closes the single empty entry at index 3.
  EXPECT_EQ(Runs(p, 2, 2, 1, 0), (RunList{{1, 7}}));
  // One inked entry is no run, even with a minimum length of 0.
  EXPECT_EQ(Runs({0, 3, 0, 0}, 2, 2, 0, 0), RunList{});
  EXPECT_EQ(Runs({0, 3, 3, 0}, 2, 2, 0, 2), (RunList{{1, 3}}));
  // The length compared is end minus start, here 2, so a minimum of 2 keeps the run and 3 drops
  // it.
  EXPECT_EQ(Runs({0, 3, 3, 0}, 2, 2, 0, 3), RunList{});
  // The last entry is zeroed, so a run reaching the end still closes.
  EXPECT_EQ(Runs({0, 3, 3, 3, 3}, 2, 0, 0, 0), (RunList{{1, 4}}));
}

TEST(Profiles, SpecksAreLeftOutOnlyInsideTheRow) {
  const int width = 64;
  std::vector<uint8_t> img(8, 0);
  const CardBox box{0, 0, 63, 0};
  int16_t n = 0;
  img[3] = 0x18;  // a 2-pixel speck in an inner byte
  Layout_RowProfileNoSpecks(img.data(), width, box, &n);
  EXPECT_EQ(n, 0);
  Layout_RowProfile(img.data(), width, box, &n);
  EXPECT_EQ(n, 2);
  img[3] = 0;
  img[0] = 0x18;  // the same speck in the first byte
  Layout_RowProfileNoSpecks(img.data(), width, box, &n);
  EXPECT_EQ(n, 2);
  img[0] = 0;
  img[7] = 0x18;  // and in the last
  Layout_RowProfileNoSpecks(img.data(), width, box, &n);
  EXPECT_EQ(n, 2);
  img[3] = 0x18;
  img[4] = 0x80;  // a neighbour makes it ink
  Layout_RowProfileNoSpecks(img.data(), width, box, &n);
  // Two pixels in byte 7, two in byte 3 and one in byte 4.
  EXPECT_EQ(n, 5);
  // Column profile and ink of a box inside one byte.
  std::vector<int16_t> cols(3);
  // 0x18 in byte 3 is pixels 27 and 28, so column 29 stays 0.
  EXPECT_EQ(Layout_ColumnProfile(img.data(), width, {27, 0, 29, 0}, cols.data()), 1);
  EXPECT_EQ(cols, (std::vector<int16_t>{1, 1, 0}));
  // Pixel 32, the top bit of byte 4, is the third.
  EXPECT_EQ(Layout_BoxInk(img.data(), width, {27, 0, 32, 0}), 3);
  EXPECT_EQ(Layout_BoxInk(nullptr, width, box), 0);
}

TEST(BoxTools, TightenCropAndMerge) {
  const int width = 40, stride = BilevelStride(width);
  std::vector<uint8_t> img(stride * 20, 0);
  SetBit(img.data(), stride, 12, 5);
  SetBit(img.data(), stride, 20, 9);
  int empty = 0;
  // The ink spans (12, 5) to (20, 9), and the margin of 2 widens it on each side.
  CardBox t = Layout_TightenBox(img.data(), width, {0, 0, 39, 19}, 2, &empty);
  EXPECT_EQ(empty, 0);
  EXPECT_EQ(t.left, 10);
  EXPECT_EQ(t.top, 3);
  EXPECT_EQ(t.right, 22);
  EXPECT_EQ(t.bottom, 11);
  // No ink lies from column 25 on: the flag is raised and the box comes back unchanged.
  t = Layout_TightenBox(img.data(), width, {25, 0, 39, 19}, 2, &empty);
  EXPECT_EQ(empty, 1);
  EXPECT_EQ(t.left, 25);
  // Cropping columns 13..20 of rows 5..9: bytes 1 and 2, bits outside cleared.
  std::vector<uint8_t> crop(2 * 5, 0xAA);
  SetBit(img.data(), stride, 8, 5);  // left of the box, in its first byte
  // The crop stays aligned to bytes: column 13 is not shifted to the first bit, so pixel 20 keeps
  // its place in the second byte.
  EXPECT_EQ(Layout_CropBox(img.data(), width, {13, 5, 20, 9}, crop.data()), 2);
  EXPECT_EQ(crop[0], 0);          // pixels 8 and 12 lie left of column 13
  EXPECT_EQ(crop[4 * 2 + 1], 0x08);  // pixel 20 of row 9
  // Regions become their inked boxes; an empty one keeps its box.
  LayoutRegion* a = Layout_NewRegion();
  a->SetBox({0, 0, 39, 19});
  a->level = 3;
  Layout_AppendPiece(a, Layout_NewPiece({0, 0, 39, 19}));
  LayoutRegion* b = Layout_NewRegion();
  b->SetBox({30, 0, 39, 19});
  b->inkCount = 9;
  a->next = b;
  b->prev = a;
  EXPECT_EQ(Layout_TightenRegions(img.data(), width, a, 0), 0);
  // The pixel added at column 8 for the crop is now the leftmost ink, and the margin is 0.
  EXPECT_EQ(a->left, 8);
  EXPECT_EQ(a->pieces->right, 20);
  EXPECT_EQ(a->level, 0);
  EXPECT_EQ(b->left, 30);
  EXPECT_EQ(b->inkCount, 0);
  // Frees b as well, since it is linked behind a.
  Layout_FreeRegionList(&a);
  // Runs closer than the limit join.
  ProfileRun* list = nullptr;
  int16_t count = 0;
  std::vector<int16_t> p = {0, 3, 3, 0, 0, 3, 3, 0, 0, 0, 0, 3, 3, 0};
  ASSERT_EQ(Layout_FindRuns(p.data(), 14, 2, 0, 0, 0, &list, &count, nullptr), 0);
  ASSERT_EQ(count, 3);
  // One entry lies between end 3 and start 5, within the limit of 1, so those runs join. Three lie
  // between 7 and 11, so the last run stays apart.
  Layout_MergeCloseRuns(list, 1, &count);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(list->end, 7);
  EXPECT_EQ(list->next->start, 11);
  Layout_FreeRuns(&list);
}

TEST(NoiseLevel, ShortStretchesAndWideSums) {
  std::vector<int16_t> p(60, 0);
  for (int i = 10; i < 50; ++i) p[i] = 3;  // ink over 40 entries
  EXPECT_EQ(Layout_NoiseLevel(p.data(), 60), 0);
  // Large counts: the 33 smallest of 128 sum to 33 000, past 16 bits.
  std::vector<int16_t> dense(128, 1000);
  EXPECT_EQ(Layout_NoiseLevel(dense.data(), 128), 5);
  std::vector<int16_t> sparse(128, 0);
  sparse[0] = sparse[127] = 9;
  // The nines put ink at both ends of the profile. Between them 42 entries hold 1 and 84 hold 0,
  // yet the expected level is 1.
  for (int i = 1; i < 127; i += 3) sparse[i] = 1;
  EXPECT_EQ(Layout_NoiseLevel(sparse.data(), 128), 1);
}

TEST(SelectKthShort, MatchesASortedCopy) {
  // The fixed seed makes each run of the test use the same arrays.
  std::mt19937 rng(7);
  for (int trial = 0; trial < 300; ++trial) {
    const int n = 1 + static_cast<int>(rng() % 60);
    std::vector<int16_t> v(n);
    // Values from -10 to 10 in arrays of up to 60 entries bring many duplicates.
    for (auto& x : v) x = static_cast<int16_t>(static_cast<int>(rng() % 21) - 10);
    std::vector<int16_t> sorted = v;
    std::sort(sorted.begin(), sorted.end());
    const int a = static_cast<int>(rng() % n);
    // Keeps 0 <= a <= b < n, including ranges of a single entry.
    const int b = a + static_cast<int>(rng() % (n - a));
    SelectKthShort(v.data(), n, a, b);
    // Selection puts the right values into positions a to b but need not order them, so both sides
    // are compared sorted.
    std::vector<int16_t> middle(v.begin() + a, v.begin() + b + 1);
    std::sort(middle.begin(), middle.end());
    ASSERT_EQ(middle, std::vector<int16_t>(sorted.begin() + a, sorted.begin() + b + 1));
    // Equal values may fall on either side of the range, hence no strict comparison.
    for (int i = 0; i < a; ++i) ASSERT_LE(v[i], sorted[a]);
    for (int i = b + 1; i < n; ++i) ASSERT_GE(v[i], sorted[b]);
  }
}

TEST(BoxPredicates, OverlapTable) {
  struct Case {
    CardBox a, b;
    int half, threeTaller, threeShorter, fourFifths, band;
  };
  // All boxes span the same columns, so only their vertical overlap differs. In the third case 8
  // of 10 rows are shared, which exactly meets four fifths but not the band test, which wants
  // more.
  const Case cases[] = {
      {{0, 0, 10, 10}, {0, 0, 10, 10}, 1, 1, 1, 1, 1},
      {{0, 0, 10, 10}, {0, 6, 10, 16}, 0, 0, 0, 0, 0},    // overlap 4 of 10
      {{0, 0, 10, 10}, {0, 2, 10, 12}, 1, 1, 1, 1, 0},    // overlap 8, but 5*0 < 20 -> band needs 5*8 > 40
      {{0, 0, 10, 20}, {0, 2, 10, 10}, 0, 0, 1, 1, 0},    // shorter inside taller
      {{0, 0, 10, 10}, {0, 10, 10, 20}, 0, 0, 0, 0, 0},   // touching rows do not overlap
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Layout_OverlapHalfOfTaller(c.a, c.b), c.half);
    EXPECT_EQ(Layout_OverlapThreeQuartersOfTaller(c.a, c.b), c.threeTaller);
    EXPECT_EQ(Layout_OverlapThreeQuartersOfShorter(c.a, c.b), c.threeShorter);
    EXPECT_EQ(Layout_OverlapFourFifthsOfShorter(c.a, c.b), c.fourFifths);
    EXPECT_EQ(Layout_SameLineBand(c.a, c.b), c.band);
  }
}

TEST(RunStatistics, ClusterAndTypicalLength) {
  const int16_t values[] = {30, 31, 29, 60, 61, 30, 90};
  int16_t mean = 0, members = 0;
  ASSERT_EQ(Layout_ClusterMean(values, 7, &mean, &members), 0);
  // 30, 31, 29 and 30 form the cluster; 60, 61 and 90 are left out of the mean.
  EXPECT_EQ(members, 4);
  EXPECT_EQ(mean, 30);
  // Built back to front so that each run can point to its successor. These live on the stack and
  // must not go to Layout_FreeRuns.
  ProfileRun r3{20, 30, nullptr}, r2{10, 14, &r3}, r1{0, 8, &r2};
  int16_t length = 0;
  ASSERT_EQ(Layout_TypicalRunLength(&r1, 3, &length), 0);
  // The lengths, counting both ends, are 9, 5 and 11; the short one does not enter the mean.
  EXPECT_EQ(length, (9 + 11) / 2);
  // Counts the entries strictly between runs: 15 to 19 between the last two.
  EXPECT_EQ(Layout_LargestRunGap(&r1), 5);
}

TEST(RegionLists, FreeSpliceDropReset) {
  LayoutRegion* head = nullptr;
  Layout_FreeRegionList(&head);
  EXPECT_EQ(head, nullptr);
  LayoutRegion* a = Layout_NewRegion();
  LayoutRegion* b = Layout_NewRegion();
  a->next = b;
  b->prev = a;
  Layout_AppendPiece(a, Layout_NewPiece({1, 2, 3, 4}));
  head = a;
  LayoutRegion* x = Layout_NewRegion();
  LayoutRegion* y = Layout_NewRegion();
  x->next = y;
  y->prev = x;
  // The chain x, y takes the place of a, so head and the back link of b must both change.
  Layout_SpliceRegions(&head, a, x);
  EXPECT_EQ(head, x);
  EXPECT_EQ(y->next, b);
  EXPECT_EQ(b->prev, y);
  Layout_DropRegion(&head, x);
  EXPECT_EQ(head, y);
  EXPECT_EQ(y->prev, nullptr);
  Layout_ResetRegion(b);
  EXPECT_EQ(b->direction, 2);
  EXPECT_EQ(b->prev, nullptr);
  // Resetting b did not clear the link from y to it. Without this cut, b would be freed with the
  // list and then again on its own.
  y->next = nullptr;
  Layout_FreeRegionList(&head);
  Layout_FreeRegionList(&b);
  EXPECT_EQ(head, nullptr);
}

TEST(ReduceImage, FactorsAndSamples) {
  struct Case {
    int w, h, factor;
  };
  for (const Case& c : {Case{800, 600, 2}, Case{1000, 600, 2}, Case{1600, 1000, 3},
                        Case{4000, 3000, 10}, Case{500, 300, 1}, Case{900, 320, 1},
                        Case{3000, 4000, 10}, Case{449, 2000, 1}})
    EXPECT_EQ(Layout_ReductionFactor(c.w, c.h), c.factor) << c.w << " x " << c.h;

  std::vector<uint8_t> img(51 * 51);
  for (size_t i = 0; i < img.size(); ++i) img[i] = static_cast<uint8_t>(i);
  uint8_t* out = nullptr;
  int16_t w = 0, h = 0;
  ASSERT_EQ(Layout_ReduceImage(img.data(), 51, 51, &out, &w, &h), 0);
  EXPECT_EQ(std::vector<uint8_t>(out, out + img.size()), img);
  std::free(out);
  // A width of 50 is turned down with return code 0 and a null image, so the code alone does not
  // tell whether there is a result.
  EXPECT_EQ(Layout_ReduceImage(img.data(), 50, 51, &out, &w, &h), 0);
  EXPECT_EQ(out, nullptr);

  // 800 x 600 and 801 x 601 give the same 400 x 300 image: the extra row and
  // column are never read.
  std::mt19937 rng(3);
  std::vector<uint8_t> a(800 * 600), b(801 * 601, 0);
  for (auto& v : a) v = static_cast<uint8_t>(rng());
  for (int y = 0; y < 600; ++y)
    std::copy(a.begin() + y * 800, a.begin() + y * 800 + 800, b.begin() + y * 801);
  // White in the extra column and row would shift the result if it were sampled.
  for (int y = 0; y < 601; ++y) b[y * 801 + 800] = 255;
  std::fill(b.begin() + 600 * 801, b.end(), 255);
  uint8_t* ra = nullptr;
  uint8_t* rb = nullptr;
  ASSERT_EQ(Layout_ReduceImage(a.data(), 800, 600, &ra, &w, &h), 0);
  EXPECT_EQ(w, 400);
  EXPECT_EQ(h, 300);
  // Row 0 is a plain sample; inner pixels are the weighted 3 x 3 mean.
  EXPECT_EQ(ra[5], a[10]);
  const int x = 7, y = 9;
  // At factor 2, output pixel (7, 9) is centred on source pixel (14, 18).
  const int sx = 2 * x, sy = 2 * y;
  auto A = [&](int dx, int dy) { return a[(sy + dy) * 800 + sx + dx]; };
  const int sum = A(-1, -1) + 2 * A(0, -1) + A(1, -1) + 2 * A(-1, 0) + 4 * A(0, 0) + 2 * A(1, 0) +
                  A(-1, 1) + 2 * A(0, 1) + A(1, 1);
  // The weights add up to 16, so the shift by 4 gives the mean, rounded down.
  EXPECT_EQ(ra[y * 400 + x], sum >> 4);
  ASSERT_EQ(Layout_ReduceImage(b.data(), 801, 601, &rb, &w, &h), 0);
  EXPECT_EQ(std::vector<uint8_t>(ra, ra + 400 * 300), std::vector<uint8_t>(rb, rb + 400 * 300));
  std::free(ra);
  std::free(rb);
}

}  // namespace

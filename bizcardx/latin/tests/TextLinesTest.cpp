// Text-line finding in field images: row measurements, band thresholds, the
// bands of a region, band repair and the repair of a region's lines.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "latin/BandRepair.h"
#include "latin/BitRect.h"
#include "latin/SelectKth.h"
#include "latin/TextBands.h"
#include "latin/TextLines.h"

namespace {

// A packed 1-bit image drawn with filled rectangles.
struct Image {
  int width, height;
  std::vector<uint8_t> bits;
  Image(int w, int h) : width(w), height(h), bits(static_cast<size_t>(Latin_BytesPerRow(w)) * h, 0) {}
  // All four bounds are inclusive and none is clipped, so a caller must keep the rectangle inside
  // the image. Returning the image lets calls be chained.
  Image& Ink(int top, int bottom, int left, int right) {
    for (int y = top; y <= bottom; ++y)
      for (int x = left; x <= right; ++x)
        Latin_SetBit(bits.data() + static_cast<size_t>(y) * Latin_BytesPerRow(width), x);
    return *this;
  }
  // Bars of a text row: width w every pitch columns from left to right.
  Image& Bars(int top, int bottom, int left, int right, int w = 6, int pitch = 10) {
    // The last bar is cut at right rather than dropped. With the defaults a bar covers 6 columns
    // and leaves 4 blank, so 0..99 gets bars at 0..5, 10..15 and so on to 90..95.
    for (int x = left; x <= right; x += pitch) Ink(top, bottom, x, std::min(x + w - 1, right));
    return *this;
  }
  // The same rectangle fills both sets of bounds, rows before columns, unlike LatinBox, which
  // takes left, top, right, bottom. The window only points at bits, so the image must outlive it.
  LatinBandWindow Window(int top, int bottom, int left, int right) const {
    return LatinBandWindow{static_cast<int16_t>(top),
                           static_cast<int16_t>(bottom),
                           static_cast<int16_t>(left),
                           static_cast<int16_t>(right),
                           bits.data(),
                           width,
                           height,
                           static_cast<int16_t>(top),
                           static_cast<int16_t>(bottom),
                           static_cast<int16_t>(left),
                           static_cast<int16_t>(right)};
  }
};

struct Strip {
  int top, bottom, left, right, centre;
  bool operator==(const Strip&) const = default;
};
struct Line {
  int top, bottom;
  std::vector<Strip> strips;
};
struct Region {
  int top = 0, bottom = 0, left = 0, right = 0;
  std::vector<Line> lines;
};

// Copies the linked results into plain vectors, so that they outlive the chain. On the way it
// checks that the stored counts match the lists and that each line spans its region's full width.
std::vector<Region> Segment(const Image& img, std::vector<LatinRegionNode> nodes) {
  // nodes is a by-value copy, so linking its elements leaves the caller's alone. The links point
  // into the vector's storage, which must not grow after this.
  for (size_t i = 0; i + 1 < nodes.size(); ++i) nodes[i].next = &nodes[i + 1];
  const LatinLineResults chain = Latin_SegmentRegions(nodes.data(), img.bits.data(), img.width, img.height);
  std::vector<Region> out;
  for (const LatinLineResult* r = chain.get(); r != nullptr; r = r->next.get()) {
    Region g{r->top, r->bottom, r->left, r->right, {}};
    int lines = 0;
    for (const LatinWordSlot* s = r->lines.get(); s != nullptr; s = s->next.get(), ++lines) {
      Line l{s->top, s->bottom, {}};
      int words = 0;
      for (const LatinWordCand* w = s->words.get(); w != nullptr; w = w->next.get(), ++words)
        l.strips.push_back({w->top, w->bottom, w->left, w->right, static_cast<int32_t>(w->flags)});
      EXPECT_EQ(words, s->wordCount);
      EXPECT_EQ(s->left, r->left);
      EXPECT_EQ(s->right, r->right);
      g.lines.push_back(l);
    }
    EXPECT_EQ(lines, r->lineCount);
    out.push_back(g);
  }
  return out;
}

std::vector<Region> SegmentWhole(const Image& img) {
  return Segment(
      img, {LatinRegionNode{0, static_cast<int16_t>(img.height - 1), 0, static_cast<int16_t>(img.width - 1), nullptr}});
}

using Spans = std::vector<std::pair<int, int>>;

Spans SpansOf(const LatinTextBands& bands) {
  Spans out;
  for (const LatinTextBand& b : bands) out.emplace_back(b.start, b.end);
  return out;
}

// Bands with the given rows.
LatinTextBands Bands(const Spans& rows) {
  LatinTextBands bands;
  for (auto [s, e] : rows) bands.push_back(LatinTextBand{s, e, -1, 0});
  return bands;
}

}  // namespace

TEST(TextBandsTest, InkBox) {
  Image img(64, 40);
  img.Ink(5, 9, 20, 30).Ink(30, 30, 60, 63);
  struct Case {
    const char* what;
    int top, bottom, left, right;
    std::vector<int> box;
  };
  // The second block, at columns 60..63, is outside the first case's columns. In the second case
  // the mask 22..61 cuts both blocks, so the box runs from 22 to 61 over rows 5..30. Columns
  // 16..31 fill just two bytes, and rows 12..25 fall between the blocks.
  const Case cases[] = {
      {"tight box of the ink inside", 0, 39, 0, 50, {5, 9, 20, 30}},
      {"columns masked at both edges", 0, 39, 22, 61, {5, 30, 22, 61}},
      {"fewer than 3 bytes: unchanged", 0, 39, 16, 31, {0, 39, 16, 31}},
      {"no ink: the top-left pixel", 12, 25, 0, 40, {12, 12, 0, 0}},
      {"no row: unchanged", 10, 9, 0, 40, {10, 9, 0, 40}},
  };
  for (const Case& c : cases) {
    int16_t out[4];
    Latin_InkBox(img.bits.data(), img.width, Latin_PackPair(c.top, c.bottom), Latin_PackPair(c.left, c.right), out);
    EXPECT_EQ((std::vector<int>{out[0], out[1], out[2], out[3]}), c.box) << c.what;
  }
}

TEST(TextBandsTest, RowMeasurements) {
  Image img(40, 8);
  img.Ink(0, 7, 3, 5);   // a stroke through every row
  img.Ink(3, 3, 0, 39);  // a one-row rule: no thick ink in the middle
  img.Ink(0, 0, 30, 39);
  const LatinBandWindow w = img.Window(0, 7, 0, 39);
  int16_t thick[8], density[8];
  // Row 0 has ink in columns 4, 5 and 30..35, which makes 8. Row 3 is inked across all 32 columns
  // but still gives 2, since outside the stroke its rule has no ink above or below it.
  Latin_ThickInkProfile(&w, LatinPoint{4, 0}, LatinPoint{35, 7}, thick);
  // Columns 4..35: the stroke gives 2, the first row counts plainly.
  EXPECT_EQ((std::vector<int16_t>(thick, thick + 8)), (std::vector<int16_t>{8, 2, 2, 2, 2, 2, 2, 2}));
  // The quotient is cut to a whole number: 8 / 3 gives 2 and 32 / 5 gives 6. The other rows have 2
  // pixels in a single byte.
  EXPECT_EQ(Latin_RowInkDensity(&w, LatinPoint{4, 0}, LatinPoint{35, 7}, density), 1);
  // Row 0: 8 pixels over 3 bytes with ink; row 3: 32 over 5 bytes.
  EXPECT_EQ((std::vector<int16_t>(density, density + 8)), (std::vector<int16_t>{2, 2, 2, 6, 2, 2, 2, 2}));
  // Both ends in one byte.
  Latin_RowInkDensity(&w, LatinPoint{4, 3}, LatinPoint{6, 3}, density);
  // Results are stored from the first row asked for, so entry 0 is row 3 here; its columns 4..6
  // are all inked.
  EXPECT_EQ(density[0], 3);
  Image empty(40, 2);
  const LatinBandWindow e = empty.Window(0, 1, 0, 39);
  Latin_RowInkDensity(&e, LatinPoint{0, 0}, LatinPoint{39, 1}, density);
  // A blank row has no byte with ink to divide by and must give 0.
  EXPECT_EQ(density[0], 0);
}

TEST(TextBandsTest, ThresholdBands) {
  struct Case {
    const char* what;
    std::vector<int16_t> profile;
    Spans bands;
  };
  // Middle thirds of 50 and more: threshold 10.
  const Case cases[] = {
      {"strong runs; one open at the last row", {0, 0, 50, 50, 50, 0, 0, 50, 50, 50, 50, 50}, {{2, 4}, {7, 11}}},
      {"faint runs kept only with a blank row to each neighbour",
       {5, 0, 0, 200, 200, 200, 200, 0, 5, 0, 200, 200, 200, 200, 5, 0, 0, 5},
       {{0, 0}, {3, 6}, {8, 8}, {10, 13}, {17, 17}}},
      {"a faint run touching a strong one is dropped", {50, 50, 50, 5, 5, 50, 50, 50, 1, 50}, {{0, 2}, {5, 7}, {9, 9}}},
      {"under 3 rows: every inked row is strong", {0, 1}, {{1, 1}}},
  };
  for (const Case& c : cases) {
    // The selection reorders its input, while the profile must stay in row order for finding runs,
    // so it works on a copy.
    std::vector<int16_t> sorted = c.profile;
    const int n = static_cast<int>(sorted.size());
    // Puts the middle third in place. Twelve rows give positions 4..7, which in the first case are
    // all 50. Two rows give n / 3 = 0, where 2 * 0 - 1 would be -1, so the upper end is raised to
    // 0.
    SelectKthShort(sorted.data(), n, n / 3, std::max(2 * (n / 3) - 1, n / 3));
    LatinTextBands list = Bands({{1, 2}});  // an old list is replaced
    Latin_ThresholdBands(c.profile.data(), n, sorted.data(), &list);
    EXPECT_EQ(SpansOf(list), c.bands) << c.what;
  }
}

TEST(TextLinesTest, RegionsWithoutLines) {
  Image img(100, 60);
  img.Ink(10, 13, 5, 90);  // 4 rows: bottom - top is 3
  const auto flat = SegmentWhole(img);
  ASSERT_EQ(flat.size(), 1u);
  EXPECT_EQ((std::vector<int>{flat[0].top, flat[0].bottom, flat[0].left, flat[0].right}),
            (std::vector<int>{10, 13, 5, 90}));
  EXPECT_TRUE(flat[0].lines.empty());

  // Regions are clipped to the image; one outside it gets a result but no
  // line, and the regions after it are still segmented.
  Image text(100, 60);
  text.Bars(20, 49, 0, 99);
  // The first region overhangs the image on all sides; the second starts below its last row, 59,
  // and the third to the right of its last column, 99.
  const auto r = Segment(text, {LatinRegionNode{-30, 200, -10, 300, nullptr}, LatinRegionNode{70, 90, 0, 99, nullptr},
                                LatinRegionNode{0, 59, 120, 150, nullptr}, LatinRegionNode{0, 59, 0, 99, nullptr}});
  ASSERT_EQ(r.size(), 4u);
  ASSERT_EQ(r[0].lines.size(), 1u);
  EXPECT_EQ(r[0].lines[0].top, 20);
  EXPECT_EQ(r[0].lines[0].bottom, 49);
  EXPECT_TRUE(r[1].lines.empty());
  EXPECT_TRUE(r[2].lines.empty());
  EXPECT_EQ(r[3].lines.size(), 1u);
  EXPECT_TRUE(Segment(Image(50, 50), {LatinRegionNode{0, 49, 0, 49, nullptr}})[0].lines.empty());
}

TEST(TextLinesTest, BandsOfARegion) {
  struct Case {
    int width;
    std::vector<std::pair<int, int>> bands;
  };
  // Bands are 200 columns wide and start every 150, so neighbours share 50. At 450 columns the
  // last one starts at 300 and is cut to 150; at 260 a second band is not opened.
  const Case cases[] = {
      {150, {{0, 149}}},
      {260, {{0, 259}}},  // 60 columns would remain: widened to 300
      {450, {{0, 199}, {150, 349}, {300, 449}}},
      {600, {{0, 199}, {150, 349}, {300, 499}, {450, 599}}},
  };
  for (const Case& c : cases) {
    Image img(c.width, 60);
    img.Ink(10, 39, 0, c.width - 1);
    const auto r = SegmentWhole(img);
    ASSERT_EQ(r.size(), 1u);
    ASSERT_EQ(r[0].lines.size(), 1u) << c.width;
    const Line& l = r[0].lines[0];
    EXPECT_EQ(l.top, 10);
    EXPECT_EQ(l.bottom, 39);
    std::vector<std::pair<int, int>> columns;
    for (const Strip& s : l.strips) {
      columns.emplace_back(s.left, s.right);
      EXPECT_EQ(s.top, 10);
      EXPECT_EQ(s.bottom, 39);
      EXPECT_EQ(s.centre, 25);  // the strip's centre row goes in the word's flags
    }
    EXPECT_EQ(columns, c.bands) << c.width;
  }
}

TEST(TextLinesTest, LinesOfARegion) {
  // Two text rows, a rule under the second, an accent row above the first.
  struct Case {
    const char* what;
    Image image;
    std::vector<std::pair<int, int>> lines;
  };
  Image two(300, 120);
  two.Bars(10, 39, 0, 299).Bars(60, 89, 0, 299);
  Image ruled = two;
  ruled.Ink(100, 102, 0, 299);  // a thick rule, the window's last rows
  Image thinRule = two;
  thinRule.Ink(104, 104, 0, 299);
  Image accents(300, 80);
  accents.Bars(20, 49, 0, 299);
  // Dots at 21..24 sit over the bar at 20..25 with rows 16..19 blank between them, so the accent
  // row does not touch the text and has to be joined to it; the line's top moves from 20 to 12.
  for (int x = 21; x < 280; x += 20) accents.Ink(12, 15, x, x + 3);  // dots over every other bar
  const Case cases[] = {
      {"two rows", two, {{10, 39}, {60, 89}}},
      {"a thick rule under a row is no line", ruled, {{10, 39}, {60, 89}}},
      {"a one-row rule under a row is no line", thinRule, {{10, 39}, {60, 89}}},
      {"an accent row extends its line upward", accents, {{12, 49}}},
  };
  for (const Case& c : cases) {
    const auto r = SegmentWhole(c.image);
    ASSERT_EQ(r.size(), 1u);
    std::vector<std::pair<int, int>> rows;
    for (const Line& l : r[0].lines) rows.emplace_back(l.top, l.bottom);
    EXPECT_EQ(rows, c.lines) << c.what;
  }
}

// Only the position asked for is checked after each call. The second call runs on the array as the
// first left it, since reordering loses no value.
TEST(BandRepairTest, SelectKthAtAPosition) {
  std::vector<int16_t> v = {9, -3, 7, 7, 0, 12, 5};
  SelectKthShort(v.data(), 7, 3, 3);
  EXPECT_EQ(v[3], 7);  // sorted: -3 0 5 7 7 9 12
  SelectKthShort(v.data(), 7, 6, 6);
  EXPECT_EQ(v[6], 12);
}

TEST(BandRepairTest, BandHeightEstimate) {
  struct Case {
    const char* what;
    std::vector<int> heights;
    int typical;
  };
  // In the first case 10 is left out and (20 + 30 + 30) / 3 is cut to 26. A height of exactly 17
  // does not count as over 17, so the third case falls back to 40, as the empty list does. In the
  // last, 25 is the mean of 24 and 26.
  const Case cases[] = {
      {"four bands: the mean of those near the tallest", {20, 30, 30, 10}, 26},
      {"five bands, two over 17: the second", {5, 30, 6, 20, 7}, 20},
      {"none over 17", {10, 17, 12}, 40},
      {"none at all", {}, 40},
      {"the third above the median", {18, 20, 22, 24, 26, 28}, 25},
  };
  for (const Case& c : cases) {
    Spans rows;
    int y = 0;
    for (int h : c.heights) {
      rows.emplace_back(y, y + h - 1);
      y += h + 5;
    }
    const LatinTextBands list = Bands(rows);
    std::vector<int16_t> scratch(c.heights.size() + 1);
    EXPECT_EQ(Latin_BandHeightEstimate(list, scratch.data(), static_cast<int>(c.heights.size())), c.typical) << c.what;
  }
}

TEST(BandRepairTest, BandsInTallGaps) {
  // Six bands of 20 rows (typical 20) and a text row inside a tall gap.
  const Spans rows = {{0, 19}, {30, 49}, {60, 79}, {90, 109}, {120, 139}, {250, 269}};
  // The two widths straddle a limit: at 199 columns the list stays as it was, at 200 the bands in
  // the gaps are added. The typical height is returned in both cases.
  for (int width : {199, 200}) {
    Image img(width, 300);
    for (auto [s, e] : rows) img.Ink(s, e, 0, width - 1);
    img.Ink(180, 199, 0, width - 1).Ink(290, 299, 0, width - 1);
    const LatinBandWindow w = img.Window(0, 299, 0, width - 1);
    const LatinBox box{0, 0, static_cast<int16_t>(width - 1), 299};
    LatinTextBands list = Bands(rows);
    std::vector<int16_t> profile(301);  // window height + 1 entries
    EXPECT_EQ(Latin_FindBandsInGaps(&w, &list, profile.data(), &box), 20);
    Spans expected = rows;
    if (width == 200) {
      // Index 5 is just before 250..269: the found band has to be in row order, not appended.
      expected.insert(expected.begin() + 5, {180, 199});
      expected.emplace_back(290, 297);  // profiled to typical / 6 rows above the window's end
    }
    EXPECT_EQ(SpansOf(list), expected) << width;
  }
}

TEST(BandRepairTest, InkReachStaysInsideImageAndWindow) {
  Image img(24, 30);
  img.Ink(2, 20, 0, 0);    // a stroke in the image's first column
  img.Ink(0, 28, 23, 23);  // and in its last, from the top row to the bottom
  img.Ink(6, 20, 12, 12);  // a stroke whose top lies above the window
  img.Ink(20, 20, 0, 23);
  // Of the strokes crossing the band, the one in the last column reaches furthest, up to row 0 and
  // down to row 28, so both results come from an image edge.
  LatinTextBand band{10, 20, -1, 0};
  const LatinBox whole{0, 0, 23, 29};
  EXPECT_EQ(Latin_InkReachAbove(img.bits.data(), img.width, &band, &whole, 20), 0);
  EXPECT_EQ(Latin_InkReachBelow(img.bits.data(), img.width, img.height, &band, &whole, 20), 28);
  // Window rows 8..24, columns 1..22: the strokes at the image's edges lie
  // outside it; the middle one is cut at the window's top.
  const LatinBox window{1, 8, 22, 24};
  // Band rows count from the window's top, 8, so 2..12 is image rows 10..20. The results count the
  // same way: 0 is image row 8, and 12 is the band's own end, as no ink goes on below it within
  // the window.
  LatinTextBand inside{2, 12, -1, 0};
  EXPECT_EQ(Latin_InkReachAbove(img.bits.data(), img.width, &inside, &window, 20), 0);
  EXPECT_EQ(Latin_InkReachBelow(img.bits.data(), img.width, img.height, &inside, &window, 20), 12);
  // limit bounds the trace.
  EXPECT_EQ(Latin_InkReachAbove(img.bits.data(), img.width, &band, &whole, 3), 7);
}

TEST(BandRepairTest, MergesNeedAWindowAndAList) {
  Image img(40, 40);
  const LatinBandWindow w = img.Window(0, 39, 0, 39);
  const LatinBox box{0, 0, 39, 39};
  LatinTextBands list;
  EXPECT_EQ(Latin_MergeCloseBands(nullptr, &list, 30, &box), 0);
  EXPECT_EQ(Latin_MergeCloseBands(&w, &list, 30, &box), 0);
  EXPECT_EQ(Latin_MergeCloseBands(&w, nullptr, 30, &box), 0);
  Latin_MergeThinBands(&w, &list, 8, &box);
  EXPECT_TRUE(list.empty());
}

TEST(BandRepairTest, ThinBandsJoinTheBandTheirStrokesReach) {
  // A cut-off top (rows 0..3) joined by a stroke to the band below; a
  // descender piece (rows 40..43) reached from the band above.
  Image img(60, 50);
  // The stroke in column 5 bridges blank rows 4..7 and the one in column 15 bridges 36..39. Both
  // columns belong to a bar, so each stroke meets ink at both ends.
  img.Bars(0, 3, 0, 59).Bars(8, 35, 0, 59).Ink(3, 8, 5, 5).Bars(40, 43, 0, 59).Ink(35, 40, 15, 15);
  const LatinBandWindow w = img.Window(0, 49, 0, 59);
  const LatinBox box{0, 0, 59, 49};
  LatinTextBands list = Bands({{0, 3}, {8, 35}, {40, 43}});
  Latin_MergeThinBands(&w, &list, 7, &box);
  EXPECT_EQ(SpansOf(list), (Spans{{0, 43}}));
}

namespace {

// Builds the chain in the order given; tail points at the empty link to fill next, so the first
// strip needs no special case. centre goes into flags, where Segment reads it back.
std::unique_ptr<LatinWordCand> Strips(const std::vector<Strip>& strips) {
  std::unique_ptr<LatinWordCand> head;
  std::unique_ptr<LatinWordCand>* tail = &head;
  for (const Strip& s : strips) {
    *tail = std::make_unique<LatinWordCand>();
    LatinWordCand* w = tail->get();
    tail = &w->next;
    w->top = static_cast<int16_t>(s.top);
    w->bottom = static_cast<int16_t>(s.bottom);
    w->left = static_cast<int16_t>(s.left);
    w->right = static_cast<int16_t>(s.right);
    w->flags = static_cast<uint32_t>(s.centre);
  }
  return head;
}

// Builds a region by hand, so the line repairs can be tried without an image. Counts are kept
// equal to the lists, and the region's own top and bottom are not set.
LatinLineResults RegionOf(int left, int right, const std::vector<Line>& lines) {
  auto r = std::make_unique<LatinLineResult>();
  r->left = static_cast<int16_t>(left);
  r->right = static_cast<int16_t>(right);
  std::unique_ptr<LatinWordSlot>* tail = &r->lines;
  for (const Line& l : lines) {
    *tail = std::make_unique<LatinWordSlot>();
    LatinWordSlot* s = tail->get();
    tail = &s->next;
    s->top = static_cast<int16_t>(l.top);
    s->bottom = static_cast<int16_t>(l.bottom);
    s->left = r->left;
    s->right = r->right;
    s->words = Strips(l.strips);
    s->wordCount = static_cast<int16_t>(l.strips.size());
    ++r->lineCount;
  }
  return r;
}

std::vector<std::pair<int, int>> RowsOf(const LatinLineResult* r) {
  std::vector<std::pair<int, int>> out;
  int n = 0;
  for (const LatinWordSlot* s = r->lines.get(); s != nullptr; s = s->next.get(), ++n) out.emplace_back(s->top, s->bottom);
  // A repair that removes a line must also lower the count.
  EXPECT_EQ(n, r->lineCount);
  return out;
}

}  // namespace

TEST(LineRepairTest, AccentLinesFoldIntoTheirLine) {
  using Rows = std::vector<std::pair<int, int>>;
  // An accent row of one strip (the middle band's), rows top..bottom.
  struct Case {
    const char* what;
    int width, top, bottom;
    Rows rows;
  };
  // The strips follow the 200-column bands at 0, 150 and 300. The accent has the columns of the
  // second strip, whose top is 16; folding moves that to 10, while the line's top is already 8 and
  // stays.
  const Line text{8, 40, {{8, 40, 0, 199, 24}, {16, 40, 150, 349, 28}, {16, 40, 300, 499, 28}}};
  const std::vector<Case> cases = {
      {"folded", 500, 10, 14, {{8, 40}}},
      {"a region of 400 columns is left as it is", 400, 10, 14, {{10, 14}, {8, 40}}},
      {"rows outside the line's", 500, 2, 5, {{2, 5}, {8, 40}}},
  };
  for (const Case& c : cases) {
    const Line accent{c.top, c.bottom, {{c.top, c.bottom, 150, 349, (c.top + c.bottom) / 2}}};
    const LatinLineResults r = RegionOf(0, c.width - 1, {accent, text});
    Latin_MergeAccentLines(r.get(), 30);
    EXPECT_EQ(RowsOf(r.get()), c.rows) << c.what;
    if (r->lineCount == 1) {
      EXPECT_EQ(r->lines->words->next->top, 10) << "the strip of the same band took its rows";
    }
  }
}

TEST(LineRepairTest, BrokenLinesJoin) {
  using Rows = std::vector<std::pair<int, int>>;
  // Height here is bottom - top, so this line sets 20. It has two strips because a one-strip line
  // does not serve as a reference, as the last check shows.
  const Line reference{0, 20, {{0, 20, 0, 199, 10}, {0, 20, 150, 349, 10}}};  // typical height 20
  // A line at rows 40..50 of one or two strips over one of rows 52..bottom.
  struct Case {
    const char* what;
    int strips, bottom;
    Rows rows;
  };
  // Joined, rows 40..65 measure 25, just 5 over the typical 20; 40..66 measure 26 and stay apart.
  // The fourth case would fit in height, but its first line has two strips.
  const std::vector<Case> cases = {
      {"one line of the typical height", 1, 60, {{0, 20}, {40, 60}}},
      {"within the tolerance of 5", 1, 65, {{0, 20}, {40, 65}}},
      {"too tall together", 1, 66, {{0, 20}, {40, 50}, {52, 66}}},
      {"two strips", 2, 60, {{0, 20}, {40, 50}, {52, 60}}},
  };
  for (const Case& c : cases) {
    Line first{40, 50, {{40, 50, 0, 199, 45}}};
    if (c.strips == 2) first.strips.push_back({40, 50, 150, 349, 45});
    const Line second{52, c.bottom, {{52, c.bottom, 0, 199, 56}}};
    const LatinLineResults r = RegionOf(0, 499, {reference, first, second});
    Latin_JoinBrokenLines(r.get());
    EXPECT_EQ(RowsOf(r.get()), c.rows) << c.what;
  }
  // A one-strip line as the reference joins nothing.
  const LatinLineResults r = RegionOf(
      0, 499, {{0, 20, {{0, 20, 0, 199, 10}}}, {40, 50, {{40, 50, 0, 199, 45}}}, {52, 60, {{52, 60, 0, 199, 56}}}});
  // The line rows match the first case, which joined; the reference's single strip is the only
  // difference.
  Latin_JoinBrokenLines(r.get());
  EXPECT_EQ(r->lineCount, 3);
}

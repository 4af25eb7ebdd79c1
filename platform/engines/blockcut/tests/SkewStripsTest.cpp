// Strip ink counts of the skew sweep against a pixel-by-pixel count, on
// random pages whose sizes leave partial words, strips and bins, with
// garbage in the padding bits past the width.
#include "../SkewStrips.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "TestPages.h"

namespace blockcut {
namespace {

struct Size {
  int width, height;
};

testpages::PackedPage RandomPage(Size size, unsigned seed) {
  testpages::PackedPage page;
  page.width = size.width;
  page.height = size.height;
  page.bits.resize(size_t(page.Stride()) * page.height);
  std::mt19937 rng(seed);
  // Sparse bytes and some blank rows, as on a page of text, between solid
  // black bands of 40 rows; every padding bit is set.
  const uint8_t padding = page.width % 8 ? 0xFF >> page.width % 8 : 0;
  for (int y = 0; y < page.height; ++y) {
    const bool solid = y / 40 % 3 == 1, blank = rng() % 4 == 0;
    uint8_t* row = page.bits.data() + size_t(y) * page.Stride();
    for (int b = 0; b < page.Stride(); ++b)
      row[b] = solid ? 0xFF : blank ? 0 : static_cast<uint8_t>(rng() & rng());
    row[page.Stride() - 1] |= padding;
  }
  return page;
}

// Strip k spans `span` pixels across the profile, bin j `bin` pixels along
// it; `byRows`: strips of columns, bins of rows.
template <class Cell>
void ExpectCounts(const Strips<Cell>& s, const testpages::PackedPage& page, int span, int bin,
                  bool byRows, const char* what) {
  const int across = byRows ? page.width : page.height, along = byRows ? page.height : page.width;
  ASSERT_EQ(s.strips, (across + span - 1) / span) << what;
  ASSERT_EQ(s.bins, (along + bin - 1) / bin) << what;
  EXPECT_EQ(s.binSize, bin) << what;
  std::vector<int> expected(size_t(s.strips) * s.bins, 0);
  for (int y = 0; y < page.height; ++y)
    for (int x = 0; x < page.width; ++x)
      if (page.Black(x, y)) {
        const int a = byRows ? x : y, b = byRows ? y : x;
        ++expected[size_t(a / span) * s.bins + b / bin];
      }
  for (int k = 0; k < s.strips; ++k) {
    EXPECT_DOUBLE_EQ(s.centre[k], k * span + span / 2.0 - across / 2.0) << what << " strip " << k;
    const int* e = expected.data() + size_t(k) * s.bins;
    int first = 0, last = -1;
    for (int j = 0; j < s.bins; ++j) {
      ASSERT_EQ(int(s.counts[size_t(k) * s.bins + j]), e[j])
          << what << " strip " << k << " bin " << j;
      ASSERT_LE(e[j], s.cellMax) << what;
      if (e[j] != 0) {
        if (last < 0) first = j;
        last = j;
      }
    }
    EXPECT_EQ(s.first[k], first) << what << " strip " << k;
    EXPECT_EQ(s.last[k], last) << what << " strip " << k;
  }
}

class SkewStripsTest : public testing::TestWithParam<Size> {};

TEST_P(SkewStripsTest, CountsMatchThePixels) {
  const Size size = GetParam();
  const testpages::PackedPage page = RandomPage(size, size.width * 31 + size.height);
  const PageStrips strips = CountPage(page.bits.data(), page.width, page.height);
  long ink = 0;
  for (int y = 0; y < page.height; ++y)
    for (int x = 0; x < page.width; ++x) ink += page.Black(x, y);
  EXPECT_EQ(strips.ink, ink);
  ExpectCounts(strips.rows, page, 16, 1, true, "rows");
  ExpectCounts(strips.coarseRows, page, 32, 4, true, "coarse rows");
  ExpectCounts(strips.coarseColumns, page, 64, 8, false, "coarse columns");
  const Strips<uint8_t> columns = CountColumns(page.bits.data(), page.width, page.height);
  ExpectCounts(columns, page, 16, 1, false, "columns");
}

INSTANTIATE_TEST_SUITE_P(PageSizes, SkewStripsTest,
                         testing::Values(Size{1, 1}, Size{7, 3}, Size{64, 64}, Size{65, 17},
                                         Size{333, 129}, Size{1701, 97}, Size{40, 1000}),
                         [](const testing::TestParamInfo<Size>& info) {
                           const Size& s = info.param;
                           return std::to_string(s.width) + "x" + std::to_string(s.height);
                         });

}  // namespace
}  // namespace blockcut

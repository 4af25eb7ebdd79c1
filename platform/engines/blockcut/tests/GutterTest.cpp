// Column ink of the gutter finder against a pixel-by-pixel count of each
// column's vertical runs, on random pages with long runs, areas that start
// and end inside bytes, and set padding bits past the width.
#include "../Gutter.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "TestPages.h"

namespace blockcut {
namespace {

ColumnInk Counted(const testpages::PackedPage& page, const Block& area, int longRun) {
  ColumnInk ink{std::vector<int>(area.Width(), 0), std::vector<int>(area.Width(), 0)};
  for (int x = area.left; x <= area.right; ++x) {
    int run = 0;
    for (int y = area.top; y <= area.bottom + 1; ++y) {
      const bool black = y <= area.bottom && ((page.bits[size_t(y) * page.Stride() + x / 8] >> (7 - x % 8)) & 1);
      if (black) {
        ++run;
        continue;
      }
      (run >= longRun ? ink.inLongRuns : ink.text)[x - area.left] += run;
      run = 0;
    }
  }
  return ink;
}

TEST(Gutter, ColumnInkCountsEachColumnsRuns) {
  std::mt19937 rng(3);
  testpages::PackedPage page;
  page.width = 203;
  page.height = 150;
  page.bits.assign(size_t(page.Stride()) * page.height, 0);
  for (int y = 0; y < page.height; ++y)
    for (int b = 0; b < page.Stride(); ++b) {
      uint8_t& byte = page.bits[size_t(y) * page.Stride() + b];
      byte = rng() % 3 == 0 ? static_cast<uint8_t>(rng()) : 0;
      if (b == page.Stride() - 1) byte |= 0xFF >> (page.width % 8);  // padding past the width
    }
  // Long runs: a fold, a seam, a column of ink reaching the bottom.
  for (int x : {17, 100, 101, 202})
    for (int y = 5; y < page.height; ++y) page.bits[size_t(y) * page.Stride() + x / 8] |= 0x80 >> (x % 8);
  for (const Block& area : {Block{0, 0, 202, 149, 0}, Block{3, 7, 190, 140, 0}, Block{9, 0, 14, 149, 0},
                            Block{96, 20, 107, 20, 0}}) {
    for (int longRun : {4, 50}) {
      const ColumnInk expected = Counted(page, area, longRun), found = InkPerColumn(page.bits.data(), page.width, area, longRun);
      EXPECT_EQ(found.text, expected.text) << area.left << "-" << area.right << ", " << longRun;
      EXPECT_EQ(found.inLongRuns, expected.inLongRuns) << area.left << "-" << area.right << ", " << longRun;
    }
  }
}

}  // namespace
}  // namespace blockcut

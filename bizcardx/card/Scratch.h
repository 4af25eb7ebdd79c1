// Work buffers of the image stages (thresholding, edge windows, scaled
// rows), kept between calls so that they grow once. Whoever starts a run
// owns one set and hands it down; runs on different threads share none.
#pragma once

#include <cstdint>
#include <vector>

// Source column and weights 256 - f (low half) and f (high half) of the
// output columns 0 .. n - 1 of one scale step: every row of a scale reads
// the same ones.
struct ColumnPlan {
  int64_t step = 0;
  std::vector<int32_t> index;
  std::vector<uint32_t> weights;
};

// One edge window's magnitudes, edge states and trace stack.
struct WindowScratch {
  std::vector<int16_t> magnitude;
  std::vector<uint8_t> state;
  std::vector<int> stack;
};

struct CardScratch {
  // A thresholded block's cells: histograms (256 each), sums, mask counts.
  std::vector<uint32_t> cellHist;
  std::vector<uint64_t> cellSum;
  std::vector<uint32_t> cellMask;
  // A rotated block's window: its grey samples and its edge mask.
  std::vector<uint8_t> sample;
  std::vector<uint8_t> mask;
  WindowScratch window;
  // A scaled row: the plan of its step and the two source rows blended down.
  ColumnPlan plan;
  std::vector<uint16_t> column;
};

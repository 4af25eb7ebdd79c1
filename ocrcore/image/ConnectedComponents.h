// CNCRec: 8-connected black regions of a packed 1-bit bitmap, labelled row
// by row from runs, one bounding box per region; then the page-relative size
// rules and the merging of overlapping boxes.
#pragma once

#include <cstdint>
#include <vector>

namespace ocr {

// One region: inclusive box, the pixel count gathered while labelling, and
// `link` (0 kept; otherwise 1 + the index of the box it went into, which is
// its own index for an excluded box).
struct ComponentBox {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
  int32_t area;
  int32_t link;
};
static_assert(sizeof(ComponentBox) == 24);

// Runs of one byte (bit positions 0 = most significant to 7): gaps of one
// or two white pixels are bridged, three or more split the byte.
struct ByteRuns {
  uint8_t count;
  uint8_t start[2];
  uint8_t end[2];
  bool firstBitSet;  // bit 7 (position 0)
  bool lastBitSet;   // bit 0 (position 7)
};
const ByteRuns& RunsOfByte(uint8_t value);

class CNCRec {
 public:
  // Rows that hold more runs than this are refused.
  static constexpr int kMaxRunsPerRow = 3333;

  // Takes a copy of `bits` (rows of (width + 7) / 8 bytes).
  CNCRec(const uint8_t* bits, int32_t width, int32_t height, int32_t dpi);
  CNCRec(const CNCRec&) = delete;
  CNCRec& operator=(const CNCRec&) = delete;
  virtual ~CNCRec() = default;

  // Labels the bitmap; 1 on success, 0 when memory runs out or a row holds
  // more than kMaxRunsPerRow runs (no boxes then).
  int Label();
  // With `exclude`, drops regions within dpi * 20 / 300 pixels of an edge or
  // wider or higher than dpi * 1000 / 300; then merges overlapping boxes
  // until none overlap. The boxes left are kept in their order.
  void FilterAndMerge(bool exclude);

  const std::vector<ComponentBox>& Boxes() const { return boxes_; }
  int32_t Count() const { return static_cast<int32_t>(boxes_.size()); }

 private:
  std::vector<uint8_t> bits_;
  int32_t width_;
  int32_t height_;
  int32_t rowBytes_;
  int32_t dpi_;
  std::vector<ComponentBox> boxes_;
};

}  // namespace ocr

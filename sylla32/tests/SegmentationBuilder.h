// Crafted segmentations (_seg_regioninfo chains) and blank pages for the
// recogniser's tests.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "records/linerecords.h"

namespace sylla32_test {

// Builds chained segmentation input and blank 1-bit pages for the recogniser. SegmentationBuilder
// owns regions, lines and boxes in deques, so the raw pointers linking them stay valid as more are
// appended; the chains live only as long as the builder. Lines go to the newest region, and head()
// gives the first. A Page is filled separately, in the same pixel coordinates.
struct BoxSpec {
  int left, top, right, bottom;
  uint8_t flags = 0;
};

class SegmentationBuilder {
 public:
  _seg_regioninfo* AddRegion(int orientation = 0) {
    _seg_regioninfo& r = regions_.emplace_back();
    r.orientation = orientation;
    r.left = 0;
    r.top = 0;
    r.right = 999;
    r.bottom = 999;
    if (regions_.size() > 1) regions_[regions_.size() - 2].next = &r;
    return &r;
  }
  // A line of the last region; count < 0 announces boxes.size().
  SegLine* AddLine(const std::vector<BoxSpec>& boxes, BoxSpec lineBox, int count = -1) {
    // A test may add lines straight away; without a region, back() below would be undefined.
    if (regions_.empty()) AddRegion();
    SegLine& line = lines_.emplace_back();
    line.charCount = static_cast<int16_t>(count < 0 ? static_cast<int>(boxes.size()) : count);
    line.left = lineBox.left;
    line.top = lineBox.top;
    line.right = lineBox.right;
    line.bottom = lineBox.bottom;
    // The tail points at the link to fill next, so the first box needs no special case and an
    // empty list leaves line.first as it was.
    SegCharBox** tail = &line.first;
    for (const BoxSpec& b : boxes) {
      SegCharBox& c = boxes_.emplace_back();
      c.left = b.left;
      c.top = b.top;
      c.right = b.right;
      c.bottom = b.bottom;
      c.flags = b.flags;
      *tail = &c;
      tail = &c.next;
    }
    _seg_regioninfo& r = regions_.back();
    SegLine** lineTail = &r.first;
    while (*lineTail != nullptr) lineTail = &(*lineTail)->next;
    *lineTail = &line;
    ++r.lineCount;
    return &line;
  }
  // A horizontal line of n boxes of size w x h from x0, gap apart, at top.
  SegLine* AddRow(int n, int x0, int top, int w, int h, int gap, uint8_t flags = 0) {
    std::vector<BoxSpec> boxes;
    // Right and bottom are inclusive: three boxes of width 27 from 10 with gap 10 cover 10..36,
    // 47..73 and 84..110, and the line ends at 10 + 3 * 37 - 10 - 1 = 110.
    for (int i = 0; i < n; ++i) boxes.push_back({x0 + i * (w + gap), top, x0 + i * (w + gap) + w - 1, top + h - 1, flags});
    return AddLine(boxes, {x0, top, x0 + n * (w + gap) - gap - 1, top + h - 1});
  }
  _seg_regioninfo* head() { return regions_.empty() ? nullptr : &regions_.front(); }

 private:
  std::deque<_seg_regioninfo> regions_;
  std::deque<SegLine> lines_;
  std::deque<SegCharBox> boxes_;
};

// A blank packed 1-bit page.
struct Page {
  int width, height;
  std::vector<uint8_t> bits;
  Page(int w, int h) : width(w), height(h), bits(static_cast<size_t>((w + 7) / 8) * h, 0) {}
  // The leftmost pixel is the high bit: x = 10 sets 0x20 in byte 1 of the row. Nothing checks the
  // range, so x and y must lie on the page.
  void Set(int x, int y) { bits[static_cast<size_t>(y) * ((width + 7) / 8) + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8)); }
  void Fill(int l, int t, int r, int b) {
    for (int y = t; y <= b; ++y)
      for (int x = l; x <= r; ++x) Set(x, y);
  }
  uint8_t* data() { return bits.data(); }
};

}  // namespace sylla32_test

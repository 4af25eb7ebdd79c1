// The segmentation records of a page: regions, lines of at most 255 boxes,
// character boxes. Made and freed here only.
#include <algorithm>
#include <memory>
#include <new>

#include "RowSplitKSeg.h"

namespace rowsplitk_seg {
namespace {

constexpr int kMaxPageSide = 32767;

struct SegDeleter {
  void operator()(_seg_regioninfo* seg) const { FreeSegmentation(seg); }
};

// Appends a line of boxes[from, to) at *tail; its box is the line's across
// and runs along from its first box to its last. Every node is linked as it
// is made, so a failure leaves nothing unreachable.
SegLine* AppendLine(SegLine** tail, const Box& line, bool vertical, const std::vector<Box>& boxes, size_t from,
                    size_t to) {
  auto* out = new SegLine{};
  *tail = out;
  out->charCount = static_cast<int16_t>(to - from);
  out->left = line.left;
  out->top = line.top;
  out->right = line.right;
  out->bottom = line.bottom;
  if (vertical) {
    if (from > 0) out->top = boxes[from].top;
    if (to < boxes.size()) out->bottom = boxes[to - 1].bottom;
  } else {
    if (from > 0) out->left = boxes[from].left;
    if (to < boxes.size()) out->right = boxes[to - 1].right;
  }
  SegCharBox** boxTail = &out->first;
  for (size_t i = from; i < to; ++i) {
    auto* b = new SegCharBox{};
    *boxTail = b;
    boxTail = &b->next;
    b->left = boxes[i].left;
    b->top = boxes[i].top;
    b->right = boxes[i].right;
    b->bottom = boxes[i].bottom;
    b->flags = vertical ? 0x80 : 0;
  }
  return out;
}

}  // namespace

_seg_regioninfo* BuildSegmentation(const uint8_t* page, int width, int height,
                                   const std::vector<RegionLines>& regions) {
  if (page == nullptr || width <= 0 || height <= 0 || width > kMaxPageSide || height > kMaxPageSide)
    return nullptr;
  try {
    std::unique_ptr<_seg_regioninfo, SegDeleter> head;
    _seg_regioninfo* last = nullptr;
    for (const RegionLines& r : regions) {
      auto* region = new _seg_regioninfo{};
      if (last == nullptr)
        head.reset(region);
      else
        last->next = region;
      last = region;
      region->left = r.box.left;
      region->top = r.box.top;
      region->right = r.box.right;
      region->bottom = r.box.bottom;
      region->orientation = r.vertical ? 1 : 0;
      SegLine** tail = &region->first;
      for (const Box& line : r.lines) {
        const std::vector<Box> boxes = CutCharBoxes(page, width, height, line, r.vertical);
        if (boxes.empty()) continue;
        for (size_t from = 0; from < boxes.size(); from += kMaxBoxesPerLine) {
          const size_t to = std::min(boxes.size(), from + kMaxBoxesPerLine);
          tail = &AppendLine(tail, line, r.vertical, boxes, from, to)->next;
          ++region->lineCount;
        }
      }
    }
    return head.release();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void FreeSegmentation(_seg_regioninfo* seg) {
  while (seg != nullptr) {
    _seg_regioninfo* nextRegion = seg->next;
    for (SegLine* line = seg->first; line != nullptr;) {
      SegLine* nextLine = line->next;
      for (SegCharBox* b = line->first; b != nullptr;) {
        SegCharBox* nextBox = b->next;
        delete b;
        b = nextBox;
      }
      delete line;
      line = nextLine;
    }
    delete seg;
    seg = nextRegion;
  }
}

}  // namespace rowsplitk_seg

// Multi-document detection: several cards or small pages side by side on the
// desk, each with its own corners, angle and crop box.
//
// Label buffer: 0 not visited, 1 visited but not a document, n + 2 a pixel of
// document n. Documents are numbered by their first pixel in a row-by-row scan.
#include "imaging/core/DeskewDetector.h"

#include <algorithm>
#include <new>

namespace scandesk::imaging {
namespace {

constexpr int kMinDocumentPixels = 2304;  // more than a 48 x 48 square, working pixels
constexpr int kMinLevel = 25;

struct CornerBox {
  int l, t, r, b;
};

// Takes the corners in any order; r and b are the largest coordinates themselves, not one past
// them.
CornerBox BoxOf(const cv::Point* c) {
  CornerBox b{c[0].x, c[0].y, c[0].x, c[0].y};
  for (int i = 1; i < 4; ++i) {
    b.l = std::min(b.l, c[i].x);
    b.t = std::min(b.t, c[i].y);
    b.r = std::max(b.r, c[i].x);
    b.b = std::max(b.b, c[i].y);
  }
  return b;
}

}  // namespace

// Each unvisited pixel brighter than the level starts a breadth-first fill, with nodes as both its
// queue and its pixel list. The scan ends at kMaxDocuments, so documents further down are not
// looked at.
int DeskewDetector::label_documents(Work& w, cv::Point* corners, float* angles) {
  const cv::Mat& g = w.grey;
  const int width = g.cols;
  const int level = w.level;
  uint8_t* label = w.region.data();
  std::fill(w.region.begin(), w.region.end(), 0);
  w.onePart = true;  // each document is one breadth-first fill

  // One node per working pixel at most; reused for every component.
  std::vector<int>& nodes = w.nodes;
  nodes.reserve(w.region.size());
  int count = 0;
  for (int y = w.top; y < w.bottom && count < kMaxDocuments; ++y) {
    const uint8_t* row = g.ptr<uint8_t>(y);
    for (int x = w.left; x < w.right && count < kMaxDocuments; ++x) {
      const int start = y * width + x;
      if (row[x] <= level || label[start] != 0) continue;
      nodes.clear();
      // Marked when queued, not when taken out, so a pixel enters nodes once and the list fits the
      // reserved size.
      label[start] = 1;
      nodes.push_back(start);
      for (size_t next = 0; next < nodes.size(); ++next) {
        const int i = nodes[next];
        const int px = i % width, py = i / width;
        const int nb[4][2] = {{px - 1, py}, {px + 1, py}, {px, py - 1}, {px, py + 1}};
        for (const auto& n : nb) {
          const int nx = n[0], ny = n[1];
          // Tested as x and y, not as an index: one past a line's last pixel would be the next
          // line's first.
          if (nx < w.left + 1 || nx > w.right - 1 || ny < w.top || ny > w.bottom - 1) continue;
          const int j = ny * width + nx;
          if (label[j] != 0 || g.ptr<uint8_t>(ny)[nx] <= level) continue;
          label[j] = 1;
          nodes.push_back(j);
        }
      }
      // A part of 2304 pixels is passed over, one of 2305 is kept; the small one stays at 1, so
      // the scan does not fill it again.
      if (int(nodes.size()) <= kMinDocumentPixels) continue;
      const auto mark = uint8_t(count + 2);
      // The corners are looked up by label, so the marks must be set first; they run from 2 to 9.
      for (int i : nodes) label[i] = mark;
      find_page_corners(w, mark, corners + 4 * count, angles[count]);
      ++count;
    }
  }
  return count;
}

// The test is strict on all four sides: a box 10..50 both ways is dropped inside one 0..100, while
// two equal boxes both stay.
int DeskewDetector::drop_contained_documents(int count, cv::Point* corners, float* angles) {
  bool dropped[kMaxDocuments] = {};
  CornerBox boxes[kMaxDocuments];
  for (int i = 0; i < count; ++i) boxes[i] = BoxOf(corners + 4 * i);
  for (int i = 0; i < count; ++i) {
    for (int j = 0; j < count; ++j) {
      // Skipping a dropped box loses nothing: whatever lies inside it also lies inside the box
      // that holds it.
      if (j == i || dropped[j]) continue;
      const CornerBox& a = boxes[i];
      const CornerBox& b = boxes[j];
      if (a.l > b.l && a.t > b.t && a.r < b.r && a.b < b.b) {
        dropped[i] = true;
        break;
      }
    }
  }
  int kept = 0;
  for (int i = 0; i < count; ++i) {
    if (dropped[i]) continue;
    // kept never exceeds i, so moving down overwrites only entries already handled.
    if (kept != i) {
      std::copy(corners + 4 * i, corners + 4 * i + 4, corners + 4 * kept);
      angles[kept] = angles[i];
    }
    ++kept;
  }
  return kept;
}

int DeskewDetector::multiAutoRotate(const cv::Mat& src, int* count, int* reserved, float* angles,
                                    cv::Point* corners, int* boxes, int flag) const {
  if (src.empty() || src.depth() != CV_8U || (src.channels() != 1 && src.channels() != 3) || !count ||
      !reserved || !angles || !corners || !boxes)
    return kBadArguments;
  return WithMemoryGuard(kOutOfMemory, [&]() -> int {
    Work& w = ThreadWork();
    if (const int r = prepare(src, w); r != kFound) return r;
    find_search_box(w);
    w.level = otsu_level(w.histogram);
    if (w.level < kMinLevel) return kRejected;

    // Found in local arrays first, so a rejected image leaves the caller's outputs as they were.
    cv::Point found[4 * kMaxDocuments];
    float a[kMaxDocuments] = {};
    int n = label_documents(w, found, a);
    if (n == 0) return kRejected;
    n = drop_contained_documents(n, found, a);
    // Back to source pixels, as canvas_box expects: at scale 4, (30, 20) becomes (120, 80). The
    // angles need no scaling.
    for (int i = 0; i < 4 * n; ++i) found[i] *= w.scale;

    for (int i = 0; i < n; ++i) {
      reserved[i] = 0;
      canvas_box(found + 4 * i, src.size(), a[i], flag, boxes + 4 * i);
      sort_corners(found + 4 * i);
      angles[i] = a[i];
      std::copy(found + 4 * i, found + 4 * i + 4, corners + 4 * i);
    }
    *count = n;
    return kFound;
  });
}

}  // namespace scandesk::imaging

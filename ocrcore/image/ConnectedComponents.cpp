// CNCRec labelling over byte runs (one table lookup per byte), with a
// union-find in which the lowest region number survives, and the size rules
// and box merging of FilterAndMerge.
#include "image/ConnectedComponents.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <numeric>

#include "image/PackedBits.h"

namespace ocr {
namespace {

// Works out, for each byte value, the runs of set bits, with position 0 the leftmost (most
// significant) bit. 0x90 has bits 0 and 3 set, a distance of 3, and gives one run 0..3; 0x88 has
// bits 0 and 4 and gives two runs. Only gaps inside one byte are bridged this way.
constexpr std::array<ByteRuns, 256> MakeRunTable() {
  std::array<ByteRuns, 256> table{};
  for (int v = 0; v < 256; ++v) {
    ByteRuns r{};
    int lastSet = -10;
    for (int pos = 0; pos < 8; ++pos) {
      if (!(v & (0x80 >> pos))) continue;
      if (r.count > 0 && pos - lastSet <= 3) {
        r.end[r.count - 1] = static_cast<uint8_t>(pos);  // a gap of 1 or 2 is bridged
      } else {
        r.start[r.count] = static_cast<uint8_t>(pos);
        r.end[r.count] = static_cast<uint8_t>(pos);
        ++r.count;
      }
      lastSet = pos;
    }
    r.firstBitSet = (v & 0x80) != 0;
    r.lastBitSet = (v & 0x01) != 0;
    table[v] = r;
  }
  return table;
}
constexpr std::array<ByteRuns, 256> kRunTable = MakeRunTable();

// Columns are inclusive. The label indexes Label's records and parent lists and may since have
// been merged into a lower one, so it is read through Find.
struct Run {
  int32_t start;
  int32_t end;
  int32_t label;
};

// Halves the path on the way up. Unions hang the higher number under the lower, so parent[x] <= x
// holds and the walk ends at the group's lowest number.
int32_t Find(std::vector<int32_t>& parent, int32_t x) {
  while (parent[x] != x) {
    parent[x] = parent[parent[x]];
    x = parent[x];
  }
  return x;
}

// Area is left alone; callers add it themselves.
void Grow(ComponentBox& b, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  b.left = std::min(b.left, left);
  b.top = std::min(b.top, top);
  b.right = std::max(b.right, right);
  b.bottom = std::max(b.bottom, bottom);
}

// Edges are inclusive: boxes sharing one pixel overlap, while columns 0..4 and 5..9 do not.
bool Overlap(const ComponentBox& a, const ComponentBox& b) {
  return std::max(a.left, b.left) <= std::min(a.right, b.right) &&
         std::max(a.top, b.top) <= std::min(a.bottom, b.bottom);
}

}  // namespace

const ByteRuns& RunsOfByte(uint8_t value) { return kRunTable[value]; }

CNCRec::CNCRec(const uint8_t* bits, int32_t width, int32_t height, int32_t dpi)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      rowBytes_((std::max(width, 0) + 7) / 8),
      dpi_(dpi) {
  // Label reads whole bytes, so a set bit past the width would count as a pixel. Without pixels or
  // a positive size bits_ stays empty, and Label then succeeds with no boxes.
  if (bits != nullptr && width_ > 0 && height_ > 0) {
    bits_.assign(bits, bits + static_cast<size_t>(rowBytes_) * height_);
    ClearRowTails(bits_.data(), width_, height_);
  }
}

// Works row by row, matching each row's runs against those of the row above. The pixels are
// released at the end, so a second call finds none and leaves no boxes. Returns 0, with no boxes,
// when a row has too many runs or memory runs out.
int CNCRec::Label() {
  boxes_.clear();
  if (bits_.empty()) return 1;
  std::vector<ComponentBox> records;
  std::vector<int32_t> parent;
  bool ok = true;
  try {
    std::vector<Run> prev, cur;
    prev.reserve(kMaxRunsPerRow + 1);
    cur.reserve(kMaxRunsPerRow + 1);
    records.reserve(1000);
    parent.reserve(1000);
    for (int32_t y = 0; y < height_ && ok; ++y) {
      cur.clear();
      const uint8_t* row = bits_.data() + static_cast<size_t>(rowBytes_) * y;
      for (int32_t i = 0; i < rowBytes_; ++i) {
        if (row[i] == 0) continue;
        const ByteRuns& r = kRunTable[row[i]];
        const int32_t base = 8 * i;
        for (int k = 0; k < r.count; ++k) {
          const int32_t s = base + r.start[k], e = base + r.end[k];
          // A run reaching a byte's last bit goes on into a byte whose
          // first bit is set.
          if (k == 0 && r.firstBitSet && !cur.empty() && cur.back().end == base - 1) {
            cur.back().end = e;
            continue;
          }
          if (static_cast<int>(cur.size()) == kMaxRunsPerRow) {
            ok = false;
            break;
          }
          cur.push_back(Run{s, e, -1});
        }
        if (!ok) break;
      }
      if (!ok) break;
      size_t j = 0;
      for (Run& c : cur) {
        while (j < prev.size() && prev[j].end + 1 < c.start) ++j;
        int32_t label = -1;
        for (size_t k = j; k < prev.size() && prev[k].start - 1 <= c.end; ++k) {
          const int32_t root = Find(parent, prev[k].label);
          if (label < 0) {
            label = root;
          } else if (root != label) {
            const int32_t keep = std::min(root, label), gone = std::max(root, label);
            const ComponentBox& g = records[gone];
            Grow(records[keep], g.left, g.top, g.right, g.bottom);
            records[keep].area += g.area;
            parent[gone] = keep;
            label = keep;
          }
        }
        if (label < 0) {
          label = static_cast<int32_t>(records.size());
          records.push_back(ComponentBox{c.start, y, c.end, y, 0, 0});
          parent.push_back(label);
        } else {
          Grow(records[label], c.start, y, c.end, y);
        }
        // Counts the run's full length, bridged white pixels included: a lone 0x90 adds 4. New
        // records start at area 0 for this reason.
        records[label].area += c.end - c.start + 1;
        c.label = label;
      }
      std::swap(prev, cur);
    }
    if (ok) {
      for (size_t i = 0; i < records.size(); ++i)
        if (parent[i] == static_cast<int32_t>(i)) boxes_.push_back(records[i]);
    }
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  bits_.clear();
  bits_.shrink_to_fit();
  if (!ok) boxes_.clear();
  return ok ? 1 : 0;
}

void CNCRec::FilterAndMerge(bool exclude) {
  const int32_t n = Count();
  if (exclude) {
    // At 300 dpi the margin is 20 pixels and the limit 1000; at 200 dpi they round down to 13 and
    // 666. A non-zero link takes a box out of the merging and the result.
    const int32_t m = dpi_ * 20 / 300, limit = dpi_ * 1000 / 300;
    for (int32_t i = 0; i < n; ++i) {
      ComponentBox& b = boxes_[i];
      const bool inside = b.left >= m && b.top >= m && b.right <= width_ - 1 - m &&
                          b.bottom <= height_ - 1 - m;
      if (!inside || b.right - b.left > limit || b.bottom - b.top > limit) b.link = i + 1;
    }
  }
  // Merge until no two kept boxes overlap; each group keeps the box of its
  // first member.
  std::vector<int32_t> kept;
  for (int32_t i = 0; i < n; ++i)
    if (boxes_[i].link == 0) kept.push_back(i);
  std::vector<int32_t> parent(static_cast<size_t>(n));
  std::vector<int32_t> active;
  // A merged box can reach one that none of its members touched, hence the repeated passes.
  // Columns 0..9, rows 0..1 joined with columns 8..9, rows 0..9 covers a box at columns 2..3, rows
  // 5..6. Each pass that changes something shortens the kept list, so the loop ends.
  for (bool changed = true; changed;) {
    changed = false;
    std::iota(parent.begin(), parent.end(), 0);
    std::vector<int32_t> order = kept;
    std::sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
      return boxes_[a].left < boxes_[b].left || (boxes_[a].left == boxes_[b].left && a < b);
    });
    active.clear();
    for (int32_t i : order) {
      const ComponentBox& bi = boxes_[i];
      // Left edges ascend, so a box ending before this one starts cannot meet a later one either.
      // Boxes grow only after the sweep, which keeps the sort order valid.
      std::erase_if(active, [&](int32_t a) { return boxes_[a].right < bi.left; });
      for (int32_t a : active) {
        if (!Overlap(boxes_[a], bi)) continue;
        const int32_t ra = Find(parent, a), rb = Find(parent, i);
        if (ra != rb) {
          parent[std::max(ra, rb)] = std::min(ra, rb);
          changed = true;
        }
      }
      active.push_back(i);
    }
    if (!changed) break;
    std::vector<int32_t> next;
    for (int32_t i : kept) {
      const int32_t r = Find(parent, i);
      if (r == i) {
        next.push_back(i);
        continue;
      }
      ComponentBox& root = boxes_[r];
      Grow(root, boxes_[i].left, boxes_[i].top, boxes_[i].right, boxes_[i].bottom);
      root.area += boxes_[i].area;
      boxes_[i].link = r + 1;
    }
    kept.swap(next);
  }
  std::vector<ComponentBox> left;
  left.reserve(kept.size());
  for (int32_t i : kept) left.push_back(boxes_[i]);
  boxes_.swap(left);
}

}  // namespace ocr

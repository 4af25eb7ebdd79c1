// Builds recognised results (_regioninfo chains) for the word segmentation
// tests: characters placed along a line from their widths and the gaps
// before them.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "sylla32/sylla32.h"

namespace sylla32_test {

struct GlyphSpec {
  uint16_t code;
  int gapBefore;  // left minus the previous right (ignored for the first)
  int width = 20;
  uint32_t flags = 0;
};

constexpr uint16_t kHangul = 0xA1B0;  // 가, lead byte in the low byte

class ResultBuilder {
 public:
  // Appends a line to the region (a new region when `newRegion`); its
  // characters stand between top and bottom. Returns the line.
  ResultLine* AddLine(const std::vector<GlyphSpec>& glyphs, int top = 0, int bottom = 29,
                      bool newRegion = false, int initialSpaces = 9) {
    if (regions_.empty() || newRegion) {
      _regioninfo& r = regions_.emplace_back();
      if (regions_.size() > 1) regions_[regions_.size() - 2].next = &r;
    }
    _regioninfo& region = regions_.back();
    ResultLine& line = lines_.emplace_back();
    line.top = top;
    line.bottom = bottom;
    line.charCount = static_cast<int16_t>(glyphs.size());
    if (region.first == nullptr) {
      region.first = &line;
    } else {
      ResultLine* last = region.first;
      while (last->next != nullptr) last = last->next;
      last->next = &line;
    }
    ++region.lineCount;
    int x = 100;
    ResultChar* prev = nullptr;
    for (size_t i = 0; i < glyphs.size(); ++i) {
      const GlyphSpec& g = glyphs[i];
      ResultChar& c = chars_.emplace_back();
      if (i > 0) x = prev->right + g.gapBefore;
      c.candidateCount = 1;
      c.spaces = static_cast<int16_t>(initialSpaces);
      c.codes[0] = g.code;
      c.left = x;
      c.right = x + g.width - 1;
      c.top = top;
      c.bottom = bottom;
      c.flags = g.flags;
      c.distance = 77;
      if (prev != nullptr) prev->next = &c;
      else line.first = &c;
      prev = &c;
    }
    line.left = line.first != nullptr ? line.first->left : 0;
    line.right = prev != nullptr ? prev->right : 0;
    return &line;
  }

  _regioninfo* result() { return regions_.empty() ? nullptr : &regions_.front(); }

 private:
  std::deque<_regioninfo> regions_;
  std::deque<ResultLine> lines_;
  std::deque<ResultChar> chars_;
};

// Hangul characters with the given gaps before characters 1..n-1.
inline std::vector<GlyphSpec> HangulLine(const std::vector<int>& gaps) {
  std::vector<GlyphSpec> g{{kHangul, 0}};
  for (int gap : gaps) g.push_back({kHangul, gap});
  return g;
}

inline std::vector<int> Spaces(const ResultLine* line) {
  std::vector<int> s;
  for (const ResultChar* c = line->first; c != nullptr; c = c->next) s.push_back(c->spaces);
  return s;
}

}  // namespace sylla32_test

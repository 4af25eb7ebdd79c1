// Pieces for the splitting tests: packed bitmaps of blocks, a context set
// for the splitter, and a classifier that answers part by part from a list.
#pragma once

#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "RingTestSupport.h"
#include "ScriptedGlyphk.h"
#include "SegmentationBuilder.h"
#include "recog/WorkContext.h"

namespace sylla32_test {

// A w x h piece with solid blocks of columns [l, r] over all rows.
inline Page Blocks(int w, int h, std::initializer_list<std::pair<int, int>> columns) {
  Page p(w, h);
  for (const auto& [l, r] : columns) p.Fill(l, 0, r, h - 1);
  return p;
}

inline std::unique_ptr<sylla32::WorkContext> SplitContext(bool noDictionary = true) {
  auto ctx = NewContext();
  ctx->noDictionary = noDictionary ? 1 : 0;
  ctx->splitAcross = 30;
  ctx->bestUnsplit = 10000;
  return ctx;
}

// Answers the 8-bit (part) calls in turn with one candidate at the listed
// distance (-1: no candidate), then 50; the 1-bit calls get class 0 at 50.
inline GlyphkAnswer PartDistances(std::vector<int> dists) {
  auto next = std::make_shared<size_t>(0);
  return [dists = std::move(dists), next](int ordinal, int, int, int, GlyphCandidates* out) {
    if (ordinal != 4 && ordinal != 8) return ScriptedGlyphk::One(out, 0, 50);
    const int d = *next < dists.size() ? dists[(*next)++] : 50;
    if (d < 0) return 0;
    return ScriptedGlyphk::One(out, 100 + static_cast<int>(*next), d);
  };
}

}  // namespace sylla32_test

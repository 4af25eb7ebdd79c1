#include "dotted_lookalikes.h"

#include <algorithm>
#include <array>
#include <utility>

#include "class_codes.h"
#include "glyph_rules.h"

namespace idscanx {
namespace {

// (plain, dotted): each plain character's top is a bar across the glyph.
const std::array<std::pair<int, int>, 6>& DottedPairs() {
  static const std::array<std::pair<int, int>, 6> pairs = [] {
    constexpr char16_t kPairs[][2] = {{u'\u5382', u'\u5E7F'},   // 厂 广
                                      {u'\u65E5', u'\u767D'},   // 日 白
                                      {u'\u738B', u'\u4E3B'},   // 王 主
                                      {u'\u4E07', u'\u65B9'},   // 万 方
                                      {u'\u5C38', u'\u6237'},   // 尸 户
                                      {u'\u76EE', u'\u81EA'}};  // 目 自
    std::array<std::pair<int, int>, 6> out{};
    for (size_t i = 0; i < out.size(); ++i) out[i] = {ClassOfUnit(kPairs[i][0]), ClassOfUnit(kPairs[i][1])};
    return out;
  }();
  return pairs;
}

}  // namespace

bool HasMarkAboveTopBar(const uint8_t* image, int stride, int x0, int y0, int w, int h) {
  if (w < 8 || h < 8) return false;
  auto at = [&](int x, int y) { return image[size_t(y0 + y) * size_t(stride) + size_t(x0 + x)] != 0; };
  int bar = -1;
  for (int y = 0; 3 * y <= h && bar < 0; ++y) {
    int ink = 0;
    for (int x = 0; x < w; ++x) ink += at(x, y);
    if (2 * ink >= w) bar = y;
  }
  // A bar on the glyph's first rows, or none, leaves no room for a mark.
  if (bar < std::max(2, h / 10)) return false;
  int barLeft = w, barRight = -1;
  for (int x = 0; x < w; ++x)
    if (at(x, bar)) barLeft = std::min(barLeft, x), barRight = std::max(barRight, x);
  int left = w, right = -1, rows = 0;
  for (int y = 0; y < bar; ++y) {
    bool any = false;
    for (int x = 0; x < w; ++x)
      if (at(x, y)) left = std::min(left, x), right = std::max(right, x), any = true;
    rows += any;
  }
  // A dot or tick: narrow, on most rows above the bar, clear of the bar's
  // ends (where a serif or the turn of a slightly rotated bar rises).
  const int margin = (barRight - barLeft + 1) / 10;
  return 3 * (right - left + 1) <= w && 4 * rows >= 3 * bar && left > barLeft + margin &&
         right < barRight - margin;
}

void ReadDottedLookAlikes(CharRecord* records, int count, const uint8_t* image, int stride) {
  for (int i = 0; i < count; ++i) {
    CharRecord& r = records[i];
    const auto pair = std::find_if(DottedPairs().begin(), DottedPairs().end(),
                                   [&](const auto& p) { return r.codes[0] == p.first; });
    if (pair == DottedPairs().end() || !HasMarkAboveTopBar(image, stride, r.left, r.top, r.width, r.height))
      continue;
    // The dotted character moves (or comes) to the front; the last slot
    // makes room for a newcomer.
    int k = 1;
    while (k < kMaxCandidates - 1 && r.codes[k] != kNoClass && r.codes[k] != pair->second) ++k;
    std::rotate(r.codes, r.codes + k, r.codes + k + 1);
    std::rotate(r.distances, r.distances + k, r.distances + k + 1);
    r.codes[0] = uint16_t(pair->second);
    r.distances[0] = r.distances[1];
    r.distances[1] = uint16_t(std::min(r.distances[1] + 1, 0xFFFF));
    ResortCandidates(r.codes, r.distances);
  }
}

}  // namespace idscanx

// Repeated glyphs of a page read alike (see GlyphAgreement.h).
#include "GlyphAgreement.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>
#include <numeric>

namespace tesslines {
namespace {

// The ink of a box, row by row.
struct Glyph {
  int w = 0, h = 0;
  std::vector<unsigned char> ink;
  int count = 0;
  // Ink shares of a 6 x 6 grid over the box: a cheap first look.
  std::array<float, 36> grid{};

  bool At(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h && ink[y * w + x]; }
};

Glyph GlyphOf(const PixBits& bits, const Box& b) {
  Glyph g;
  g.w = b.right - b.left + 1;
  g.h = b.bottom - b.top + 1;
  g.ink.assign(static_cast<size_t>(g.w) * g.h, 0);
  std::array<int, 36> area{};
  for (int y = 0; y < g.h; ++y)
    for (int x = 0; x < g.w; ++x) {
      const int cell = (y * 6 / g.h) * 6 + x * 6 / g.w;
      ++area[cell];
      if (!bits.Black(b.left + x, b.top + y)) continue;
      g.ink[y * g.w + x] = 1;
      ++g.count;
      g.grid[cell] += 1;
    }
  for (int i = 0; i < 36; ++i) g.grid[i] = area[i] ? g.grid[i] / area[i] : 0;
  return g;
}

// Glyphs too small to tell apart (marks, dots) are never pooled.
bool Pooled(const Glyph& g) { return std::max(g.w, g.h) >= 12 && g.count >= 20; }

// Pixels that only one of two copies inks, in hundredths of their ink.
constexpr int kMismatchPercent = 20;

bool Alike(const Glyph& a, const Glyph& b) {
  const int tolerance = std::max(2, std::max(a.w, a.h) / 12);
  if (std::abs(a.w - b.w) > tolerance || std::abs(a.h - b.h) > tolerance) return false;
  float grid = 0;
  for (int i = 0; i < 36; ++i) grid += std::abs(a.grid[i] - b.grid[i]);
  if (grid > 36 * 0.08f) return false;
  // Centre on centre, then the best shift of up to a pixel each way: the
  // pixels that only one of them inks.
  const int w = std::max(a.w, b.w) + 2, h = std::max(a.h, b.h) + 2;
  int best = a.count + b.count;
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) {
      int differ = 0;
      for (int v = -h / 2; v <= h / 2 && differ < best; ++v)
        for (int u = -w / 2; u <= w / 2; ++u)
          differ += a.At(a.w / 2 + u, a.h / 2 + v) != b.At(b.w / 2 + u + dx, b.h / 2 + v + dy);
      best = std::min(best, differ);
    }
  return best * 100 <= (a.count + b.count) / 2 * kMismatchPercent;
}

// The copies of each cell's glyph joined into groups: each cell's group is
// named by one of its members. `inked` tells the cells with votes and ink.
std::vector<size_t> Groups(const PagePicture& page, const std::vector<GlyphVotes>& cells, std::vector<bool>& inked) {
  const size_t n = cells.size();
  std::vector<size_t> group(n);
  std::iota(group.begin(), group.end(), 0);
  inked.assign(n, false);
  if (page.get() == nullptr) return group;
  const PixBits bits(page.get());
  std::vector<Glyph> glyphs;
  glyphs.reserve(n);
  for (const GlyphVotes& c : cells)
    glyphs.push_back(c.ink.Empty() || c.votes.empty() ? Glyph{} : GlyphOf(bits, c.ink));
  const auto root = [&](size_t i) {
    while (group[i] != i) i = group[i] = group[group[i]];
    return i;
  };
  for (size_t i = 0; i < n; ++i) {
    inked[i] = glyphs[i].count != 0;
    if (!inked[i] || !Pooled(glyphs[i])) continue;
    for (size_t j = i + 1; j < n; ++j)
      if (glyphs[j].count != 0 && Pooled(glyphs[j]) && root(i) != root(j) && Alike(glyphs[i], glyphs[j]))
        group[root(j)] = root(i);
  }
  for (size_t i = 0; i < n; ++i) group[i] = root(i);
  return group;
}

}  // namespace

bool SameGlyph(const PagePicture& page, const Box& a, const Box& b) {
  if (page.get() == nullptr || a.Empty() || b.Empty()) return false;
  const PixBits bits(page.get());
  const Glyph ga = GlyphOf(bits, a), gb = GlyphOf(bits, b);
  return Pooled(ga) && Pooled(gb) && Alike(ga, gb);
}

std::vector<size_t> GlyphGroups(const PagePicture& page, const std::vector<GlyphVotes>& cells) {
  std::vector<bool> inked;
  return Groups(page, cells, inked);
}

std::vector<Choice> AgreedReadings(const PagePicture& page, const std::vector<GlyphVotes>& cells, bool lone) {
  const size_t n = cells.size();
  std::vector<Choice> out(n, Choice{{}, 0.0f});
  if (page.get() == nullptr) return out;
  std::vector<bool> inked;
  const std::vector<size_t> group = Groups(page, cells, inked);
  // Each group's readings: weighted confidence summed, and the surest vote.
  struct Tally {
    float sum = 0, surest = 0;
  };
  std::map<size_t, std::map<std::string, Tally>> tallies;
  std::map<size_t, int> members;
  for (size_t i = 0; i < n; ++i) {
    if (!inked[i]) continue;
    ++members[group[i]];
    for (const GlyphVote& v : cells[i].votes) {
      Tally& t = tallies[group[i]][v.choice.utf8];
      t.sum += v.weight * v.choice.confidence;
      t.surest = std::max(t.surest, v.choice.confidence);
    }
  }
  for (size_t i = 0; i < n; ++i) {
    if (!inked[i] || (members[group[i]] < 2 && !lone)) continue;
    const auto& readings = tallies[group[i]];
    if (readings.empty()) continue;
    const auto best = std::max_element(readings.begin(), readings.end(),
                                       [](const auto& x, const auto& y) { return x.second.sum < y.second.sum; });
    out[i] = {best->first, best->second.surest};
  }
  return out;
}

}  // namespace tesslines

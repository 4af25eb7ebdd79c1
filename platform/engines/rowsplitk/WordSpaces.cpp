// Word spaces of Korean lines (see WordSpaces.h).
#include "WordSpaces.h"

#include <algorithm>
#include <vector>

namespace rowsplitk {
namespace {

class Page {
 public:
  Page(const unsigned char* bits, int width, int height)
      : bits_(bits), width_(width), height_(height), stride_((width + 7) / 8) {}
  bool Black(int x, int y) const {
    return (bits_[static_cast<size_t>(y) * stride_ + x / 8] >> (7 - x % 8)) & 1;
  }
  int Width() const { return width_; }
  int Height() const { return height_; }

 private:
  const unsigned char* bits_;
  int width_, height_, stride_;
};

struct Span {
  int from, to;  // inclusive
};

// The gap before each character of a line but its first, as a share of the
// line's character size.
struct LineGaps {
  std::vector<ResultChar*> chars;
  std::vector<double> gaps;  // gaps[k]: before chars[k]; gaps[0] unused
};

Span Along(const ResultChar& c, bool vertical) { return vertical ? Span{c.top, c.bottom} : Span{c.left, c.right}; }
Span Across(const ResultChar& c, bool vertical) { return vertical ? Span{c.left, c.right} : Span{c.top, c.bottom}; }

// The widest run of paper between the middles of neighbouring characters,
// across the line's whole height: the character boxes the reader gives are
// loose, the ink is not.
LineGaps MeasureLine(ResultLine& line, const Page& page, bool vertical) {
  LineGaps out;
  for (ResultChar* c = line.first; c != nullptr; c = c->next) out.chars.push_back(c);
  out.gaps.assign(out.chars.size(), 0.0);
  if (out.chars.size() < 2) return out;
  const int limit = vertical ? page.Height() : page.Width();
  const int crossLimit = vertical ? page.Width() : page.Height();
  const Span across{std::clamp(vertical ? line.left : line.top, 0, crossLimit - 1),
                    std::clamp(vertical ? line.right : line.bottom, 0, crossLimit - 1)};
  int from = limit, to = -1;
  std::vector<int> sizes;
  for (const ResultChar* c : out.chars) {
    from = std::min(from, Along(*c, vertical).from);
    to = std::max(to, Along(*c, vertical).to);
    // Two-byte codes (Hangul, Hanja) give the character size.
    if (c->codes[0] >= 0x80) sizes.push_back(Across(*c, vertical).to - Across(*c, vertical).from + 1);
  }
  from = std::max(from, 0);
  to = std::min(to, limit - 1);
  if (to < from) return out;
  std::vector<int> ink(static_cast<size_t>(to - from + 1), 0);
  for (int a = from; a <= to; ++a)
    for (int b = across.from; b <= across.to; ++b) ink[a - from] += vertical ? page.Black(b, a) : page.Black(a, b);
  int size = across.to - across.from + 1;
  if (!sizes.empty()) {
    std::nth_element(sizes.begin(), sizes.begin() + sizes.size() / 2, sizes.end());
    size = sizes[sizes.size() / 2];
  }
  const auto middle = [&](const ResultChar* c) { return (Along(*c, vertical).from + Along(*c, vertical).to) / 2; };
  for (size_t k = 1; k < out.chars.size(); ++k) {
    const int a = std::max(middle(out.chars[k - 1]), from), b = std::min(middle(out.chars[k]), to);
    int widest = 0, run = 0;
    for (int x = a; x <= b; ++x) {
      run = ink[x - from] == 0 ? run + 1 : 0;
      widest = std::max(widest, run);
    }
    out.gaps[k] = double(widest) / std::max(1, size);
  }
  return out;
}

bool Ascii(const ResultChar& c) { return c.codes[0] < 0x80; }

// The gap that parts the word gaps from the gaps inside words: the split
// of all gaps into two classes with the most variance between them
// (Otsu's), kept between a fifth and three quarters of a character.
double WordGapLimit(std::vector<double> gaps) {
  constexpr double kLeast = 0.2, kMost = 0.75, kFew = 0.33;
  if (gaps.size() < 8) return kFew;
  std::sort(gaps.begin(), gaps.end());
  const size_t n = gaps.size();
  double total = 0;
  for (double g : gaps) total += g;
  double below = 0, best = -1, limit = kFew;
  for (size_t i = 1; i < n; ++i) {
    below += gaps[i - 1];
    if (gaps[i] == gaps[i - 1]) continue;
    const double wa = double(i) / n, wb = 1.0 - wa;
    const double ma = below / i, mb = (total - below) / (n - i);
    const double between = wa * wb * (ma - mb) * (ma - mb);
    if (between > best) {
      best = between;
      limit = (gaps[i - 1] + gaps[i]) / 2;
    }
  }
  return std::clamp(limit, kLeast, kMost);
}

}  // namespace

void SetWordSpaces(_regioninfo* regions, const unsigned char* bits, int width, int height) {
  if (bits == nullptr || width <= 0 || height <= 0) return;
  const Page page(bits, width, height);
  std::vector<LineGaps> lines;
  std::vector<double> all;
  for (_regioninfo* r = regions; r != nullptr; r = r->next)
    for (ResultLine* l = r->first; l != nullptr; l = l->next) {
      lines.push_back(MeasureLine(*l, page, (r->flags & 1) != 0));
      const LineGaps& g = lines.back();
      for (size_t k = 1; k < g.chars.size(); ++k)
        if (!Ascii(*g.chars[k - 1]) || !Ascii(*g.chars[k])) all.push_back(g.gaps[k]);
    }
  const double limit = WordGapLimit(all);
  for (LineGaps& g : lines) {
    if (g.chars.empty()) continue;
    g.chars.front()->spaces = 0;
    for (size_t k = 1; k < g.chars.size(); ++k) {
      ResultChar& c = *g.chars[k];
      // Latin words keep the breaks their reader found where the page shows
      // some paper, and break where it shows plenty.
      if (Ascii(*g.chars[k - 1]) && Ascii(c)) {
        c.spaces = (c.spaces > 0 && g.gaps[k] * 5 >= limit * 3) || g.gaps[k] * 2 >= limit * 3 ? 1 : 0;
      } else {
        c.spaces = g.gaps[k] >= limit ? 1 : 0;
      }
    }
  }
}

}  // namespace rowsplitk

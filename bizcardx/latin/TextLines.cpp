/*
 * Turns each region of a field image into a result holding a chain of text lines. A region is
 * clipped, shrunk to its ink and cut into overlapping vertical bands; the row strips found in
 * every band go into one set of clusters for the region. Each cluster with strips becomes a line
 * and its strips become the line's words, after which two repair passes run on that region's
 * result.
 */
#include "TextLines.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "BitRect.h"
#include "LineClusters.h"
#include "TextBands.h"

namespace {

constexpr int kBandWidth = 200;
constexpr int kBandWidening = 100;
constexpr int kBandOverlap = 50;
constexpr int kTypicalWithoutLines = 40;

// The strips of one band's text rows handed to the clusters.
void AddBand(LatinLineClusters* clusters, const LatinBandWindow& w) {
  LatinTextBands bands;
  if (!Latin_FindBandLines(&w, &bands)) return;
  for (const LatinTextBand& b : bands) {
    // The finder counts rows from the top of the window, so w.top turns them into image rows. It
    // gives no columns; each strip takes the full width of its window.
    const LatinStrip s{static_cast<int16_t>(b.start + w.top), static_cast<int16_t>(b.end + w.top), w.left, w.right,
                       static_cast<int16_t>(b.centre + w.top)};
    Latin_ClusterAddStrip(clusters, s, (s.top + s.bottom) / 2);
  }
  Latin_ClusterCloseBand(clusters);
}

// Cuts the region's ink into overlapping bands and clusters their strips.
void ClusterBands(LatinLineClusters* clusters, const uint8_t* image, int width, int height, const LatinLineResult& r) {
  const int inkWidth = r.right - r.left + 1;
  int w = kBandWidth;
  for (int o = 0; o < inkWidth; o += w - kBandOverlap) {
    // When fewer than 100 columns would remain after this band, it is widened and so reaches the
    // right edge. 500 ink columns give bands at 0-199, 150-349 and 300-499; 280 columns give a
    // single band.
    if (inkWidth - o - w < kBandWidening) w += kBandWidening;
    const int c0 = r.left + o, c1 = std::min<int>(r.right, c0 + w - 1);
    int16_t ink[4];
    Latin_InkBox(image, width, Latin_PackPair(r.top, r.bottom), Latin_PackPair(c0, c1), ink);
    LatinBandWindow win{};
    // With four rows of ink or more the window shrinks to the ink box, given as top, bottom, left,
    // right; otherwise it stays the whole slice of the region.
    if (ink[1] - ink[0] >= 3) {
      win.top = ink[0];
      win.bottom = ink[1];
      win.left = ink[2];
      win.right = ink[3];
    } else {
      win.top = r.top;
      win.bottom = r.bottom;
      win.left = static_cast<int16_t>(c0);
      win.right = static_cast<int16_t>(c1);
    }
    win.image = image;
    win.width = width;
    win.height = height;
    win.inkTop = ink[0];
    win.inkBottom = ink[1];
    win.inkLeft = ink[2];
    win.inkRight = ink[3];
    AddBand(clusters, win);
    // Without this, 280 columns would get a second band from column 250, all of it already covered
    // by the first.
    if (win.right >= r.right) break;
  }
}

// One text line per cluster, its strips as words; the largest mean strip
// height of the clusters (0 when there is none).
int BuildLines(const LatinLineClusters& clusters, LatinLineResult* r) {
  int largest = 0;
  std::unique_ptr<LatinWordSlot>* tail = &r->lines;
  for (const LatinLineCluster& cluster : clusters) {
    const LatinLineCluster* c = &cluster;
    // Also keeps the mean below from dividing by zero.
    if (c->strips.empty()) continue;
    int sum = 0;
    for (const LatinStrip& s : c->strips) sum += s.bottom - s.top;
    largest = std::max(largest, sum / static_cast<int>(c->strips.size()));
    *tail = std::make_unique<LatinWordSlot>();
    LatinWordSlot* slot = tail->get();
    tail = &slot->next;
    slot->top = c->box.top;
    slot->bottom = c->box.bottom;
    // The rows come from the cluster, but the columns are those of the whole region, whatever the
    // strips cover.
    slot->left = r->left;
    slot->right = r->right;
    ++r->lineCount;
    std::unique_ptr<LatinWordCand>* words = &slot->words;
    for (const LatinStrip& strip : c->strips) {
      const LatinStrip* s = &strip;
      *words = std::make_unique<LatinWordCand>();
      LatinWordCand* word = words->get();
      words = &word->next;
      word->flags = static_cast<uint32_t>(static_cast<int32_t>(s->centre));
      word->top = s->top;
      word->bottom = s->bottom;
      word->left = s->left;
      word->right = s->right;
      ++slot->wordCount;
    }
  }
  return largest;
}

}  // namespace

LatinLineResults Latin_SegmentRegions(const LatinRegionNode* regions, const uint8_t* image, int width, int height) {
  LatinLineResults head;
  LatinLineResults* tail = &head;
  // Outlives the region: one without clusters is repaired with the height of the last region that
  // had some, or 40 before that.
  int typical = kTypicalWithoutLines;
  for (const LatinRegionNode* node = regions; node != nullptr; node = node->next) {
    *tail = std::make_unique<LatinLineResult>();
    LatinLineResult* r = tail->get();
    tail = &r->next;
    const int top = std::max<int>(node->top, 0), bottom = std::min<int>(node->bottom, height - 1);
    const int left = std::max<int>(node->left, 0), right = std::min<int>(node->right, width - 1);
    if (image == nullptr || bottom < top || right < left) {
      // Nothing of the region lies in the image: its top-left pixel.
      r->top = r->bottom = static_cast<int16_t>(std::clamp(top, 0, std::max(height - 1, 0)));
      // The upper limit is kept at 0 or more because std::clamp needs its low bound not above its
      // high one, even for an image without columns.
      r->left = r->right = static_cast<int16_t>(std::clamp(left, 0, std::max(width - 1, 0)));
      continue;
    }
    int16_t ink[4];
    Latin_InkBox(image, width, Latin_PackPair(top, bottom), Latin_PackPair(left, right), ink);
    r->top = ink[0];
    r->bottom = ink[1];
    r->left = ink[2];
    r->right = ink[3];
    // Ink of three rows or fewer gives no lines, but the result stays in the chain, so results and
    // regions still match one to one.
    if (r->bottom - r->top < 3) continue;
    LatinLineClusters clusters;
    ClusterBands(&clusters, image, width, height, *r);
    if (!clusters.empty()) typical = BuildLines(clusters, r);
    // r is the last result so far and its next is still empty, so the repairs touch this region
    // alone.
    Latin_MergeAccentLines(r, typical);
    Latin_JoinBrokenLines(r);
  }
  return head;
}

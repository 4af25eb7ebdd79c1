/*
 * Tries ever stronger ways to cut one piece into parts and lets the classifier judge each attempt.
 * The piece is unpacked into the split image, reduced to ink counts per column, and cut by zeroing
 * counts; runs of nonzero counts become parts. The pixels stay untouched until the components are
 * labelled, which is why that attempt comes last. All steps pass their results through the run
 * arrays and components of the context, so they work only in the order projection, runs, row
 * measurement, classification. Part records are written even for a cut that is later rejected, and
 * only the returned count says whether they hold.
 */
#include "recog/TouchingSplit.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "glyph/GlyphShapeFeatures.h"
#include "recog/ComponentLabels.h"

namespace sylla32 {
namespace {

constexpr int kMinWidth = 5;
constexpr int kMinHeight = 8;
constexpr int kMaxSide = 500;
constexpr int kSplitMark = 1000;  // added to a split part's distances
constexpr int kMaxLabels = 6;     // this many components: not split

uint8_t PixelAt(const WorkContext* ctx, int x, int y) {
  return ctx->splitImage[static_cast<size_t>(y) * ctx->splitStride + x];
}

// The sum is capped to fit 16 bits: 85 is stored as 1085, 64600 as 65535.
uint16_t Marked(int distance) { return static_cast<uint16_t>(std::min(distance + kSplitMark, 65535)); }

// Rows of a 64 x 64 glyph sampled from the split image over the inclusive box;
// take(x, y) says whether a source pixel is ink.
template <typename Take>
void ScaleBox64(int left, int top, int right, int bottom, uint8_t* glyph, Take take) {
  // Only cells 1 to 62 are sampled, so a blank frame stays around the glyph. Both axes are
  // stretched separately: a box 31 wide and 124 high doubles its columns and skips every second
  // row. The proportions are lost here, which is why the classifier also gets the true width and
  // height.
  std::memset(glyph, 0, 64 * 64);
  const int spanX = right - left + 1, spanY = bottom - top + 1;
  for (int j = 0; j < 62; ++j) {
    const int y = std::min(top + (j * spanY) / 62, bottom);
    for (int i = 0; i < 62; ++i) {
      const int x = std::min(left + (i * spanX) / 62, right);
      glyph[(j + 1) * 64 + i + 1] = take(x, y) ? 1 : 0;
    }
  }
}

// Part record k from the piece's record and run k's box.
void BuildPartBox(int k, int vertical, int pieceAcross, const PieceRecord& box, PartRecord* part,
                  const WorkContext* ctx) {
  part->box = box;
  PieceRecord& r = part->box;
  if (vertical == 0) {
    // The 1 taken off is the paper border of the split image.
    r.alongStart = static_cast<int16_t>(r.alongStart + ctx->runStart[k] - 1);
    r.acrossStart = static_cast<int16_t>(r.acrossStart + ctx->runTop[k] - 1);
    r.alongExtent = static_cast<int16_t>(ctx->runWidth[k]);
    r.acrossExtent = static_cast<int16_t>(ctx->runHeight[k]);
  } else {
    // Across positions of a vertical piece count from its right edge. With pieceAcross 40, a run
    // over columns 21 to 40 moves the start by 0, and one over columns 1 to 18 moves it by -22.
    r.acrossStart = static_cast<int16_t>(r.acrossStart + ctx->runStart[k] + ctx->runWidth[k] - 1 - pieceAcross);
    r.alongStart = static_cast<int16_t>(r.alongStart + ctx->runTop[k] - 1);
    r.alongExtent = static_cast<int16_t>(ctx->runHeight[k]);
    r.acrossExtent = static_cast<int16_t>(ctx->runWidth[k]);
  }
  r.subCount = 0;
  std::fill(std::begin(part->codes), std::end(part->codes), 0);
  std::fill(std::begin(part->dists), std::end(part->dists), 0);
}

// Stores a part's candidates; distances carry the split mark unless the call
// runs without the dictionary. Returns the count stored.
int StoreCandidates(const GlyphCandidates& found, int count, PartRecord* part, const WorkContext* ctx) {
  count = std::min(count, 10);
  part->box.subCount = static_cast<int16_t>(count);
  for (int i = 0; i < count; ++i) {
    part->codes[i] = found.code[i];
    part->dists[i] = ctx->noDictionary != 0 ? found.dist[i] : Marked(found.dist[i]);
  }
  return count;
}

void BuildSplitImage(const uint8_t* bits, int width, int height, WorkContext* ctx) {
  const int rowBytes = (width + 7) / 8;
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = bits + static_cast<size_t>(y) * rowBytes;
    // Shifts the piece by one row and one column to leave the border. Only ink is written, so the
    // image must arrive zeroed.
    uint8_t* out = ctx->splitImage + static_cast<size_t>(y + 1) * ctx->splitStride + 1;
    for (int x = 0; x < width; ++x)
      if ((row[x >> 3] >> (7 - (x & 7))) & 1) out[x] = 255;
  }
}

LabelImage SplitLabelImage(WorkContext* ctx) {
  return {ctx->splitImage, ctx->splitStride, ctx->splitStride, ctx->splitHeight};
}

// Zeroes the count of the thinnest column within two of c, so that the run finder sees a gap
// there; the column then belongs to neither part. On a tie c itself wins, otherwise the leftmost:
// counts 4 3 5 3 6 cut at c - 1. The caller must keep c - 2 and c + 2 inside the image.
void CutNear(int c, WorkContext* ctx) {
  int best = c;
  for (int x = c - 2; x <= c + 2; ++x)
    if (ctx->colInk[x] < ctx->colInk[best]) best = x;
  ctx->colInk[best] = 0;
}

}  // namespace

void ProjectPiece(WorkContext* ctx) {
  const int W = ctx->splitStride, H = ctx->splitHeight;
  for (int x = 0; x < W; ++x) {
    // A blank column keeps a range over the full height, so the overlap tests in CutDiagonalJoins
    // never take it for a column lying above or below its neighbour.
    ctx->colInk[x] = 0;
    ctx->colTop[x] = 0;
    ctx->colBottom[x] = static_cast<uint16_t>(H - 1);
  }
  for (int x = 0; x < W; ++x) {
    int first = -1, last = -1, ink = 0;
    for (int y = 0; y < H; ++y)
      if (PixelAt(ctx, x, y) != 0) {
        ++ink;
        if (first < 0) first = y;
        last = y;
      }
    if (ink == 0) continue;
    ctx->colInk[x] = static_cast<uint16_t>(ink);
    ctx->colTop[x] = static_cast<uint16_t>(first);
    ctx->colBottom[x] = static_cast<uint16_t>(last);
  }
}

int FindPieceColumnRuns(WorkContext* ctx) {
  const int lastRow = ctx->splitHeight - 1;
  // Everything is reset because this runs again after each cut. The row fields are cleared too, so
  // MeasureRunRows has to follow before a run's height is used.
  std::fill(std::begin(ctx->runStart), std::end(ctx->runStart), 0);
  std::fill(std::begin(ctx->runEnd), std::end(ctx->runEnd), 0);
  std::fill(std::begin(ctx->runWidth), std::end(ctx->runWidth), 0);
  std::fill(std::begin(ctx->runHeight), std::end(ctx->runHeight), 0);
  std::fill(std::begin(ctx->runTop), std::end(ctx->runTop), 0);
  std::fill(std::begin(ctx->runBottom), std::end(ctx->runBottom), lastRow);
  std::fill(std::begin(ctx->runGapBefore), std::end(ctx->runGapBefore), 0);
  int n = 0, gap = 0;
  bool open = false;
  for (int x = 0; x < ctx->splitStride && n < kMaxSplitParts; ++x) {
    if (ctx->colInk[x] > 0) {
      if (!open) {
        open = true;
        ctx->runStart[n] = x;
        ctx->runGapBefore[n] = gap;
        gap = 0;
      }
      ctx->runEnd[n] = x;
      continue;
    }
    ++gap;
    if (open) {
      open = false;
      ctx->runWidth[n] = ctx->runEnd[n] - ctx->runStart[n] + 1;
      ++n;
    }
  }
  // Closes a run that reaches the last column. With the blank border in place the loop has already
  // closed it.
  if (open) {
    ctx->runWidth[n] = ctx->runEnd[n] - ctx->runStart[n] + 1;
    ++n;
  }
  return n;
}

// Reads the pixels of the run's own columns, so a column taken out by a cut no longer affects the
// height. A run without ink gets the full image height.
int MeasureRunRows(int k, WorkContext* ctx) {
  const int H = ctx->splitHeight;
  int top = -1, bottom = -1;
  for (int y = 0; y < H; ++y)
    for (int x = ctx->runStart[k]; x <= ctx->runEnd[k]; ++x)
      if (PixelAt(ctx, x, y) != 0) {
        if (top < 0) top = y;
        bottom = y;
        break;
      }
  ctx->runTop[k] = top < 0 ? 0 : top;
  ctx->runBottom[k] = bottom < 0 ? H - 1 : bottom;
  return ctx->runBottom[k] - ctx->runTop[k] + 1;
}

// Cuts where two neighbouring columns share no row, so that their ink meets at a corner at most.
// If column x - 1 covers rows 12 to 20 and column x rows 3 to 11, then 12 > 11 and the one with
// less ink is cleared. Only columns 4 to width - 5 can be cleared, which keeps the cuts off the
// edges; at width 11 the loop runs once, for x = 6.
bool CutDiagonalJoins(int width, WorkContext* ctx) {
  if (width < 11) return false;
  bool cut = false;
  auto clearSmaller = [&](int a, int b) {  // b when equal
    ctx->colInk[ctx->colInk[a] < ctx->colInk[b] ? a : b] = 0;
    cut = true;
  };
  for (int x = 6; x <= width - 5; ++x) {
    if (ctx->colTop[x - 1] > ctx->colBottom[x])
      clearSmaller(x - 1, x);
    else if (ctx->colTop[x - 1] > ctx->colBottom[x - 2])
      clearSmaller(x - 1, x - 2);
  }
  return cut;
}

void CutAtMiddle(int m, WorkContext* ctx) { CutNear(m / 2, ctx); }

// A piece 30 wide passes m = 32 and is cut near columns 10 and 21.
void CutAtThirds(int m, WorkContext* ctx) {
  CutNear(m / 3, ctx);
  CutNear((2 * m) / 3, ctx);
}

void ScaleColumnRun64(int k, uint8_t* glyph, const WorkContext* ctx) {
  ScaleBox64(ctx->runStart[k], ctx->runTop[k], ctx->runEnd[k], ctx->runBottom[k], glyph,
             [ctx](int x, int y) { return PixelAt(ctx, x, y) != 0; });
}

// Scores a cut on raw distances: below 85 adds one, 85 to 109 adds nothing, 110 and up or no
// candidate takes one off. One part under 3 by 3 rejects the whole cut. So does a distance sum
// above bestUnsplit: parts at 60 and 90 score 1, but only if bestUnsplit is at least 150.
int ClassifyColumnRuns(int n, int vertical, int pieceAcross, PartRecord* parts, const PieceRecord& box,
                       WorkContext* ctx) {
  if (n < 2) return 0;
  int score = 0, sum = 0;
  uint8_t glyph[64 * 64];
  for (int k = 0; k < n; ++k) {
    BuildPartBox(k, vertical, pieceAcross, box, &parts[k], ctx);
    if (ctx->runWidth[k] < 3 && ctx->runHeight[k] < 3) return 0;
    ScaleColumnRun64(k, glyph, ctx);
    GlyphCandidates found{};
    const int count = StoreCandidates(
        found, ClassifyGlyph64(glyph, ctx->runWidth[k], ctx->runHeight[k], &found, ctx), &parts[k], ctx);
    if (count == 0) {
      --score;
      continue;
    }
    const int d = found.dist[0];
    if (d < 85) ++score;
    if (d >= 110) --score;
    sum += d;
  }
  return sum > ctx->bestUnsplit ? 0 : score;
}

int MergeComponents(int n, WorkContext* ctx) {
  if (n < 2) return n;
  ComponentRecord* c = ctx->components;
  for (int i = 0; i < n; ++i) c[i].valid = 1;
  for (int i = 0; i + 1 < n; ++i) {
    int j = i + 1;
    for (; j < n && c[i].maxX >= c[j].minX; ++j)
      if (c[j].minY < c[i].minY && c[j].maxY < c[i].maxY && c[j].minX < c[i].maxX) std::swap(c[i], c[j]);
    if (j >= n || c[i].maxX < c[j].minX) break;
  }
  bool dropped = false;
  auto tiny = [](const ComponentRecord& r) { return r.height < 3 && r.width < 3; };
  int a = 0;
  // Each box is held against the current anchor a: it is absorbed if it lies in, over or around
  // it, else it becomes the next anchor. Earlier anchors are not looked at again in this pass.
  for (int i = 1; i < n; ++i) {
    ComponentRecord& r = c[i];
    ComponentRecord& A = c[a];
    if (tiny(r)) {
      r.valid = 0;
      dropped = true;
      continue;
    }
    const bool inside = A.minY <= r.minY && r.maxY <= A.maxY + 1 && A.minX <= r.minX && r.maxX <= A.maxX + 1;
    const bool overhang = r.maxX < A.maxX + r.width / 4 && r.minY >= A.minY && r.minY <= A.maxY;
    const bool above = r.maxY < A.minY && r.minX < A.maxX;
    const bool within = A.minX < r.minX && r.maxX < A.maxX;
    const bool covers = r.minX <= A.minX && A.maxX <= r.maxX;
    if (!(inside || overhang || above || within || covers)) {
      a = i;
      continue;
    }
    A.minX = std::min(A.minX, r.minX);
    A.minY = std::min(A.minY, r.minY);
    A.maxX = std::max(A.maxX, r.maxX);
    A.maxY = std::max(A.maxY, r.maxY);
    // The label range now runs to the absorbed label, which can be the smaller one;
    // ScaleComponent64 therefore orders the two ends itself.
    A.labelHigh = r.labelLow;
    A.height = A.maxY - A.minY + 1;
    A.width = A.maxX - A.minX + 1;
    r.valid = 0;
    dropped = true;
  }
  // The first box is tested only now, because absorbing others may have made it large enough to
  // keep.
  if (tiny(c[0])) {
    c[0].valid = 0;
    dropped = true;
  }
  if (!dropped) return n;
  int m = 0;
  for (int i = 0; i < n; ++i)
    if (c[i].valid != 0) c[m++] = c[i];
  return m;
}

int LabelComponents(WorkContext* ctx) {
  const LabelImage image = SplitLabelImage(ctx);
  int labels = 0, sx = 0, sy = 0;
  while (FindComponentSeed(image, &sx, &sy)) {
    if (labels == kMaxLabels) return 1;
    ctx->components[labels] = GrowComponentLabel(image, labels + 1, sx, sy, false, ctx->splitHeight - 2);
    ++labels;
  }
  // Six or more components give 1, which the caller treats like any count below 2: the piece stays
  // whole.
  if (labels >= kMaxLabels) return 1;
  const int m = MergeComponents(labels, ctx);
  if (m > 0) {
    // If one component is wide and every other is wide or tall, the piece counts as a single
    // character. With a stride of 42 and a split height of 32, wide means over 28 columns and tall
    // over 10 rows.
    bool anyWide = false, allWideOrTall = true;
    for (int i = 0; i < m; ++i) {
      const bool wide = ctx->components[i].width > (2 * ctx->splitStride) / 3;
      const bool tall = !wide && ctx->components[i].height > ctx->splitHeight / 3;
      anyWide = anyWide || wide;
      allWideOrTall = allWideOrTall && (wide || tall);
    }
    if (anyWide && allWideOrTall) return 0;
  }
  // Merging again starts from the first box, so an earlier anchor now meets later ones that grew
  // during the first pass.
  return MergeComponents(m, ctx);
}

void ScaleComponent64(int k, uint8_t* glyph, const WorkContext* ctx) {
  const ComponentRecord& c = ctx->components[k];
  // Pixels hold label numbers at this point. Taking only the range of this component keeps out ink
  // of a neighbour whose box overlaps, which a plain ink test would let in.
  const int lo = std::min(c.labelLow, c.labelHigh), hi = std::max(c.labelLow, c.labelHigh);
  ScaleBox64(c.minX, c.minY, std::min(c.maxX, ctx->splitStride - 1), std::min(c.maxY, ctx->splitHeight - 1), glyph,
             [ctx, lo, hi](int x, int y) {
               const int v = PixelAt(ctx, x, y);
               return v >= lo && v <= hi;
             });
}

int ClassifyComponents(int n, int vertical, int pieceAcross, PartRecord* parts, const PieceRecord& box,
                       WorkContext* ctx) {
  if (n < 2) return 0;
  int score = 0;
  uint8_t glyph[64 * 64];
  for (int k = 0; k < n; ++k) {
    const ComponentRecord& c = ctx->components[k];
    // BuildPartBox reads the run arrays, so the component's box is copied there first.
    ctx->runStart[k] = c.minX;
    ctx->runEnd[k] = c.maxX;
    ctx->runWidth[k] = c.width;
    ctx->runHeight[k] = c.height;
    ctx->runTop[k] = c.minY;
    ctx->runBottom[k] = c.maxY;
    BuildPartBox(k, vertical, pieceAcross, box, &parts[k], ctx);
    ScaleComponent64(k, glyph, ctx);
    GlyphCandidates found{};
    const int count = StoreCandidates(found, ClassifyGlyph64(glyph, c.width, c.height, &found, ctx), &parts[k], ctx);
    if (count == 0) {
      --score;
      continue;
    }
    if (ctx->noDictionary != 0) {
      if (found.dist[0] < 80) ++score;
      if (found.dist[0] >= 150) --score;
    } else if (parts[k].dists[0] < 2000) {
      // The stored distance includes the split mark, so this accepts raw distances below 1000.
      ++score;
    }
  }
  return score;
}

int SplitTouchingPiece(const uint8_t* bits, int width, int height, int vertical, PartRecord* parts,
                       PieceRecord box, WorkContext* ctx) {
  if (width < kMinWidth || width >= kMaxSide || height < kMinHeight || height >= kMaxSide) return 0;
  if (vertical != 0) std::swap(width, height);
  // Rounded up to whole bytes plus two border columns: width 20 gives 26.
  ctx->splitStride = ((width + 7) / 8) * 8 + 2;
  ctx->splitHeight = height + 2;
  const size_t bytes = static_cast<size_t>(ctx->splitStride) * ctx->splitHeight;
  std::unique_ptr<uint8_t[]> image(new (std::nothrow) uint8_t[bytes]());
  ctx->modeLetter = 'H';
  if (!image) return 0;
  // The context only borrows the image; the pointer is valid during this call and is cleared
  // before the return.
  ctx->splitImage = image.get();
  BuildSplitImage(bits, width, height, ctx);

  ProjectPiece(ctx);
  // Cuts destroy counts in colInk. This copy lets the attempt at the thirds start from the uncut
  // projection.
  std::copy(std::begin(ctx->colInk), std::end(ctx->colInk), std::begin(ctx->savedColInk));
  int n = FindPieceColumnRuns(ctx);
  if (n < 2 && CutDiagonalJoins(width, ctx)) n = FindPieceColumnRuns(ctx);
  bool forced = false;
  if (n < 2) {
    // A middle cut asked for by forcedMiddle does not set forced, so it may pass with one part
    // unscored. The cut below, chosen by proportions alone, sets it and is measured against a full
    // score.
    if (ctx->forcedMiddle == 2) {
      CutAtMiddle(width + 2, ctx);
      n = FindPieceColumnRuns(ctx);
    }
    if (n < 2 && width >= height - 8 && height > 8 && width > 8) {
      CutAtMiddle(width + 2, ctx);
      forced = true;
      n = FindPieceColumnRuns(ctx);
    }
    if (n < 2) n = 0;
  }
  auto measure = [&] {
    for (int k = 0; k < n; ++k) ctx->runHeight[k] = MeasureRunRows(k, ctx);
  };
  measure();
  const int pieceAcross = width;
  int score = ClassifyColumnRuns(n, vertical, pieceAcross, parts, box, ctx);
  // One point may be missing: two parts need 1, three need 2.
  if (score < n - 1) score = 0;
  if ((forced && score != n) || score == 0) {
    // A forced cut short of full score gives way to the thirds only in a wide piece; otherwise it
    // stands with n - 1 points. At height 30 the stride must reach 44, so a width of 40 (stride
    // 42) is too narrow and 41 (stride 50) is enough.
    if (ctx->splitStride >= (height + 2) * 14 / 10 && ctx->splitStride > 30) {
      std::copy(std::begin(ctx->savedColInk), std::end(ctx->savedColInk), std::begin(ctx->colInk));
      CutAtThirds(width + 2, ctx);
      n = FindPieceColumnRuns(ctx);
      measure();
      score = ClassifyColumnRuns(n, vertical, pieceAcross, parts, box, ctx);
    }
  }
  if (score < n - 1 || score == 0 || n == 0) {
    // Components can separate characters whose columns overlap, where no column cut helps.
    // Labelling sees all the ink, since the cuts changed only the counts.
    n = LabelComponents(ctx);
    if (n < 2) {
      n = 0;
    } else {
      score = ClassifyComponents(n, vertical, pieceAcross, parts, box, ctx);
      if (score < n - 1 || score == 0) n = 0;
    }
  }
  ctx->splitImage = nullptr;
  return n;
}

}  // namespace sylla32

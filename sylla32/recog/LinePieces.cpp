/*
 * Converts the chained boxes of a line into records that no longer depend on its direction:
 * "along" follows the line and "across" is perpendicular to it. BuildLinePieces also fills the
 * per-piece arrays in ctx and the thickness, which MeasureLineSizes then reads to derive the
 * reference sizes, so it must run first. Records and arrays are packed together, so position n can
 * be lower than a record's index once a box has been dropped.
 */
#include "recog/LinePieces.h"

#include <algorithm>
#include <cstdlib>

namespace sylla32 {
namespace {

struct Box {
  int left, top, right, bottom;
};

// The box clipped to the page; false when nothing of it is left.
bool Clip(int left, int top, int right, int bottom, const WorkContext& ctx, Box* out) {
  // Bounds are inclusive, and out is written even when the result is false.
  out->left = std::max(left, 0);
  out->top = std::max(top, 0);
  out->right = std::min(right, ctx.pageWidth - 1);
  out->bottom = std::min(bottom, ctx.pageHeight - 1);
  return out->left <= out->right && out->top <= out->bottom;
}

int16_t Low16(int v) { return static_cast<int16_t>(v); }

}  // namespace

int BuildLinePieces(const SegLine* line, LineSizes* sizes, PieceRecord* records, WorkContext* ctx) {
  if (line == nullptr || line->charCount == 0 || line->first == nullptr) return 0;
  // Counts above 255 are read as 255: the records hold at most that many.
  const int announced = std::min(static_cast<int>(static_cast<uint16_t>(line->charCount)), kMaxLinePieces);
  Box lineBox;
  if (!Clip(line->left, line->top, line->right, line->bottom, *ctx, &lineBox)) return 0;
  // The first box decides the layout of the whole line.
  const bool vertical = (line->first->flags & 0x80) != 0;

  int n = 0;
  const SegCharBox* box = line->first;
  for (int i = 0; i < announced; ++i, box = box->next) {
    // Records and ctx entries already written stay behind; the result 0 is what marks them as
    // unusable.
    if (box == nullptr) return 0;  // the chain ends before the count
    Box b;
    if (!Clip(box->left, box->top, box->right, box->bottom, *ctx, &b)) continue;
    PieceRecord& r = records[n];
    r = PieceRecord{};
    r.one = 1;
    r.lineCount = static_cast<uint8_t>(announced);
    r.index = static_cast<uint8_t>(i);
    r.flags = box->flags;
    if (!vertical) {
      r.alongStart = Low16(b.left);
      r.acrossStart = Low16(b.top);
      r.alongExtent = Low16(b.right - b.left + 1);
      r.acrossExtent = Low16(b.bottom - b.top + 1);
      r.lineAlongStart = Low16(lineBox.left);
      r.lineAcrossStart = Low16(lineBox.top);
      r.lineAcrossExtent = Low16(lineBox.bottom - lineBox.top + 1);
    } else {
      r.alongStart = Low16(b.top);
      // Across is counted from the right edge leftwards here, which is why the offset below
      // subtracts the other way round: line right 200 and box right 190 give 10.
      r.acrossStart = Low16(b.right);
      r.alongExtent = Low16(b.bottom - b.top + 1);
      r.acrossExtent = Low16(b.right - b.left + 1);
      r.lineAlongStart = Low16(lineBox.top);
      r.lineAcrossStart = Low16(lineBox.right);
      r.lineAcrossExtent = Low16(lineBox.right - lineBox.left + 1);
    }
    const int type = box->flags & 0x7F;
    ctx->statAlong[n] = type >= 32 ? r.lineAcrossExtent : r.alongExtent;
    ctx->across[n] = r.acrossExtent;
    ctx->acrossOffset[n] =
        (box->flags & 0x80) == 0 ? r.acrossStart - r.lineAcrossStart : r.lineAcrossStart - r.acrossStart;
    ctx->acrossEnd[n] = ctx->acrossOffset[n] + r.acrossExtent;
    // The gap is measured from the last kept piece, so a dropped box widens it. Overlapping boxes
    // would give a negative gap, which becomes 0.
    const int gap = n == 0 ? r.alongStart - r.lineAlongStart
                           : r.alongStart - records[n - 1].alongStart - records[n - 1].alongExtent;
    ctx->gapBefore[n] = std::max(gap, 0);
    ++n;
  }
  if (n == 0) return 0;

  const int H = records[0].lineAcrossExtent;
  sizes->thickness = H;
  sizes->acrossStart = records[0].lineAcrossStart;
  sizes->acrossEnd = sizes->acrossStart + H - 1;
  sizes->middle = H / 10 + H / 2;

  int histogram[16] = {};
  // Piece 0 is left out because its gap is the distance from the line's start. Gaps of 15 or more
  // share the last bin.
  for (int i = 1; i < n; ++i) ++histogram[std::min(ctx->gapBefore[i], 15)];
  sizes->gapThreshold = 10;
  int upTo = 0;
  for (int g = 0; g <= 14; ++g) {
    upTo += histogram[g];
    // Takes the first empty bin from 5 to 14 that has enough gaps below it. With n = 20 and 14
    // gaps up to 5, 1400 / 21 = 66 reaches 65, so an empty bin 6 gives threshold 6; if no bin
    // qualifies, 10 stays.
    if (g >= 5 && histogram[g] == 0 && upTo * 100 / (n + 1) >= 65) {
      sizes->gapThreshold = g;
      break;
    }
  }

  for (int i = 0; i < n;) {
    if ((records[i].flags & 0x7F) < 32) {
      ++i;
      continue;
    }
    int r = 1;
    while (i + r < n && records[i + r].alongStart == records[i].alongStart) ++r;
    if (r == 1) {
      ++i;
      continue;
    }
    // Pieces with the same start share one stretch of the line, so each gets an equal part for the
    // statistics: three on an extent of 40 count 13 each.
    for (int j = 0; j < r; ++j) ctx->statAlong[i + j] = records[i].alongExtent / r;
    i += r;
  }
  return n;
}

int MeasureLineSizes(LineSizes* sizes, int n, WorkContext* ctx) {
  const int H = sizes->thickness;
  int M = 0;
  for (int i = 0; i < n; ++i) M = std::max(M, ctx->across[i]);
  const int L = (4 * M) / 5;
  int c = 0, S = 0;
  for (int i = 0; i < n; ++i)
    if (ctx->across[i] >= L && ctx->across[i] <= H) {
      ++c;
      S += ctx->across[i];
    }
  // The line thickness counts as one more sample, which also keeps the divisor above zero. With H
  // = 40 and pieces 36, 34 and 12, L is 28, the 12 is ignored, A = 110 / 3 = 36 and R = 33.
  const int A = (H + S) / (c + 1);
  const int R = (11 * A) / 12;
  sizes->refAcross = R;
  sizes->halfAcross = (A + 1) / 2;
  sizes->twoThirdsAcross = (2 * (A + 1)) / 3;

  int a = (2 * R) / 3, q = 0;
  const int quarter = H / 4;
  for (int i = 0; i < n; ++i) {
    const int s = ctx->statAlong[i], t = ctx->across[i];
    // Grows a to the largest extent that is within 7 of R or less than the piece's own across
    // size. With R = 33, 38 is taken, but 60 on a piece 36 across is not.
    if (s > a && (std::abs(s - R) < 8 || s < t)) a = s;
    if (t - quarter <= s && s <= t + quarter && s >= R - quarter) ++q;
  }
  if (q >= 5) a -= 2;
  // An extent outside 11..199 is not used as a reference; R takes its place.
  if (a >= 200 || a < 11) a = R;
  sizes->refAlong = a;
  sizes->halfAlong = (a + 1) / 2;
  sizes->twoThirdsAlong = (2 * (a + 1)) / 3;
  sizes->pieceCount = n;
  return 1;
}

}  // namespace sylla32

// The recognition walk: every region, line and box of the segmentation in
// order; each box becomes a piece that is classified and committed to the
// candidate ring, which emits the piece before it.
#include "recog/RecognitionWalk.h"

#include <algorithm>
#include <memory>
#include <new>
#include <string>

#include "recog/CandidateRing.h"
#include "recog/CharOutput.h"
#include "recog/ClassCodes.h"
#include "recog/LinePieces.h"
#include "recog/PieceCandidates.h"
#include "recog/PieceClassifier.h"
#include "recog/PostPass.h"
#include "recog/ResultNodes.h"
#include "recog/SymbolContext.h"
#include "recog/WordDictionary.h"
#include "recog/WorkContext.h"

namespace sylla32 {
namespace {

constexpr int kMaxPageSide = 32767;  // the records' 16-bit fields
constexpr int kOversizeBytes = 10000;

struct ContextDeleter {
  void operator()(WorkContext* ctx) const {
    CloseWordDictionary(ctx);
    FreeResultChars(ctx->pendingFirst);
    delete ctx;
  }
};

struct RegionsDeleter {
  void operator()(_regioninfo* r) const { FreeResultRegions(r); }
};

// Piece i of the current line (the piece step).
void RunPieceStep(int i, int noiseSize, const uint8_t* image, WorkContext* ctx) {
  const PieceRecord& rec = ctx->lineRecords[i];
  const int k = ctx->pieceCounter;
  RingSlot& slot = ctx->ring[k % 3];
  const LineSizes& sizes = ctx->sizes;
  const int W = sizes.refAlong;
  int gapClass = 0;
  if (i == 0) {
    const int indent = std::max(rec.alongStart - rec.lineAlongStart, 0);
    gapClass = 2 * (indent / (W + 2));
  } else {
    const int g = ctx->gapBefore[i];
    gapClass = g > 2 * W ? 2 : g > (W + 2) / 3 ? 1 : 0;
  }
  slot.gapClass = std::max(gapClass, 0);
  slot.lineStart = rec.index == 0 && k != 0 ? 1 : 0;

  ctx->current = rec;
  ctx->vertical = (rec.flags & 0x80) != 0 ? 1 : 0;
  ctx->type = rec.flags & 0x7F;
  const int width = ctx->vertical ? rec.acrossExtent : rec.alongExtent;
  const int height = ctx->vertical ? rec.alongExtent : rec.acrossExtent;
  ctx->width = width;
  ctx->height = height;
  if (width < noiseSize && height < noiseSize && (rec.flags & 0x60) == 0) return;
  ctx->pieceIndex = rec.index;

  if (((rec.alongExtent + 7) / 8) * rec.acrossExtent > kOversizeBytes) {
    CommitSymbolPiece('~', ctx);
    return;
  }

  const int a1 = rec.alongStart, a2 = rec.alongStart + rec.alongExtent - 1;
  int b1 = rec.acrossStart, b2 = rec.acrossStart + rec.acrossExtent - 1;
  int refAlong = 2 * sizes.halfAlong, refAcross = 2 * sizes.halfAcross;
  int mode = kModeHorizontal;
  if (ctx->vertical) {
    b1 = rec.acrossStart - width + 1;
    b2 = rec.acrossStart;
    std::swap(refAlong, refAcross);
    mode = kModeVertical;
  }
  GlyphCandidates result{};
  const int n = std::clamp(ClassifyPiece(image, ctx->pageWidth, ctx->pageHeight, a1, a2, b1, b2, refAlong,
                                         refAcross, &ctx->feature, &result, mode, 1, ctx),
                           0, 10);
  // Codes outside the model's classes are dropped.
  int m = 0;
  for (int j = 0; j < n; ++j) {
    if (result.code[j] >= kClassCount) continue;
    ctx->codes[m] = result.code[j];
    ctx->aux[m] = result.aux[j];
    ctx->dists[m] = result.dist[j];
    ++m;
  }
  ctx->codes[m] = -1;
  ctx->lastAux0 = n > 0 ? result.aux[0] : 0;
  m = SortCandidates(ctx->codes, ctx->dists, m);
  ProcessPieceCandidates(m, ctx->feature, ctx);
}

// Settles and emits the last committed piece. The slot after it holds a
// piece emitted long ago: the rules see it empty.
void SettleLastPiece(WorkContext* ctx) {
  const int k = ctx->pieceCounter;
  if (k == 0) return;
  RingSlot& right = ctx->ring[k % 3];
  right = RingSlot{};
  std::fill(std::begin(right.codes), std::end(right.codes), -1);
  std::fill(std::begin(right.committedCodes), std::end(right.committedCodes), -1);
  DecideSymbolByContext(k, ctx);
  EmitRingChar((k + 2) % 3, ctx);
}

// The caller's box, clipped to the page, into a result record: no later
// difference of its sides can overflow, and a box inside the page is kept.
template <class In, class Out>
void CopyClippedBox(const In& in, int width, int height, Out* out) {
  out->left = std::clamp(in.left, 0, width - 1);
  out->top = std::clamp(in.top, 0, height - 1);
  out->right = std::clamp(in.right, 0, width - 1);
  out->bottom = std::clamp(in.bottom, 0, height - 1);
}

}  // namespace

_regioninfo* RecognizePage(const uint8_t* image, int width, int height, const _seg_regioninfo* regions,
                           const char* dictFolder, void* classifier, LineProgressProc progress,
                           LineCancelProc cancel, bool withDictionary) {
  std::unique_ptr<WorkContext, ContextDeleter> ctx(new (std::nothrow) WorkContext{});
  if (!ctx) return nullptr;
  InitWorkContext(ctx.get());
  ctx->classifier = classifier;
  ctx->noDictionary = withDictionary ? 0 : 1;
  if (withDictionary) {
    // A missing file leaves the dictionary empty; that is not reported.
    const std::string path = std::string(dictFolder != nullptr ? dictFolder : "") + "Dedodezar.db";
    OpenWordDictionary(path.c_str(), ctx.get());
  }
  if (image == nullptr || regions == nullptr) return nullptr;
  if (width <= 0 || height <= 0 || width > kMaxPageSide || height > kMaxPageSide) return nullptr;
  ctx->pageWidth = width;
  ctx->pageHeight = height;
  ctx->progress = progress != nullptr ? progress : NoLineProgress;

  std::unique_ptr<_regioninfo, RegionsDeleter> head;
  _regioninfo* last = nullptr;
  bool cancelled = false;
  for (const _seg_regioninfo* in = regions; in != nullptr && !cancelled; in = in->next) {
    _regioninfo* region = InitResultRegion();
    if (region == nullptr) return nullptr;
    CopyClippedBox(*in, width, height, region);
    region->flags = in->orientation;
    if (last == nullptr)
      head.reset(region);
    else
      last->next = region;
    last = region;
    ResultLine** lineTail = &region->first;
    for (const SegLine* line = in->first; line != nullptr; line = line->next) {
      const int n = BuildLinePieces(line, &ctx->sizes, ctx->lineRecords, ctx.get());
      if (n == 0) continue;
      MeasureLineSizes(&ctx->sizes, n, ctx.get());
      const int noiseSize = (ctx->sizes.halfAlong + 3) / 5;
      ResultLine* out = InitResultLine();
      if (out == nullptr) return nullptr;
      CopyClippedBox(*line, width, height, out);
      *lineTail = out;
      lineTail = &out->next;
      ctx->committedCount = 0;
      const int before = ctx->pieceCounter;
      for (int i = 0; i < n; ++i) {
        RunPieceStep(i, noiseSize, image, ctx.get());
        if (ctx->failed) return nullptr;
      }
      // Characters reach the line of their own piece: a line that committed
      // nothing leaves the waiting place to the line before it.
      if (ctx->pieceCounter > before) ctx->waitingLine = out;
      ++region->lineCount;
      if (cancel != nullptr && cancel() != 0) cancelled = true;
    }
  }

  // Also after a cancel, so that every returned line keeps its characters.
  SettleLastPiece(ctx.get());
  if (ctx->failed) return nullptr;
  if (ctx->pieceCounter > 0) ReportLineText(ctx.get(), ctx->lineText.data());

  if (withDictionary) PostProcessResult(head.get(), image, width, height, ctx.get());
  return head.release();
}

}  // namespace sylla32

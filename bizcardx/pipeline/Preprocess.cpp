/*
 * Turns a grey card, or one rectangle of it, into bilevel images of single text lines for the
 * recogniser. The card path finds borders, rules, skew and text blocks on a reduced copy, then
 * scales the blocks up and binarises them from the full grey image. The block path skips this and
 * wraps the rectangle in one region. Both end in Card_CutLineImages, and the caller frees the
 * lines even after a failure. Progress is reported between steps, and a nonzero answer ends the
 * work with that value.
 */
#include "Preprocess.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "CardRegion.h"
#include "EdgeMap.h"
#include "EngineState.h"
#include "ReduceImage.h"
#include "Skew.h"
#include "Stages.h"
#include "bizcardx/Card50.h"

namespace {

// The image buffers held this way are released with free, so the default delete of unique_ptr
// would not match.
struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};
using Buffer = std::unique_ptr<uint8_t, FreeDeleter>;

// Frees the list on every return. The stages take the address of head and may change it, so the
// destructor reads it only at the end.
struct RegionList {
  LayoutRegion* head = nullptr;
  ~RegionList() { Layout_FreeRegionList(&head); }
};

void Observe(const char* name, const uint8_t* pixels, int w, int h, int bits) {
  if (Card_StageObserver != nullptr && pixels != nullptr) Card_StageObserver(name, pixels, w, h, bits);
}

}  // namespace

// Entries may have null bits, which free ignores. The pointer is set to null afterwards, so a
// second call does nothing.
int32_t Card_FreeLineImages(LineImage** lines, int count) {
  if (count < 0) return kCardBadArgument;
  if (lines == nullptr || *lines == nullptr) return 0;
  for (int i = 0; i < count; ++i) std::free((*lines)[i].bits);
  std::free(*lines);
  *lines = nullptr;
  return 0;
}

// Copies only ink that lies inside a region's pieces, so ink of a neighbouring line within the
// same box stays out. Upright regions are copied as they are, others are turned a quarter so that
// the text runs along the rows.
int32_t Card_CutLineImages(const LayoutRegion* list, int count, const uint8_t* rec, int width,
                           int height, int blockFlag, LineImage** out, int* outCount) {
  *out = nullptr;
  *outCount = 0;
  if (blockFlag == 0 && count < 2) return kCardUnsupported;
  if (list == nullptr || rec == nullptr || width < 1 || height < 1 || count < 1)
    return kCardBadArgument;
  auto* lines = static_cast<LineImage*>(std::calloc(count, sizeof(LineImage)));
  if (lines == nullptr) return kCardNoMemory;
  *out = lines;
  const int stride = BilevelStride(width);
  int filled = 0;
  for (const LayoutRegion* r = list; r != nullptr; r = r->next) {
    // The list must not hold more regions than count, or the write would run past the array.
    if (filled >= count) return kCardBadArgument;
    LineImage& li = lines[filled];
    li.top = std::max<int16_t>(r->top, 0);
    li.left = std::max<int16_t>(r->left, 0);
    li.right = std::min<int>(r->right, width - 1);
    li.bottom = std::min<int>(r->bottom, height - 1);
    li.direction = static_cast<int16_t>(r->direction & 0xFFFF);
    // Clamping to the page can leave nothing of a region that lies outside it; the sides are
    // inclusive, so equal ones still make one pixel.
    if (li.right < li.left || li.bottom < li.top) return kCardBadArgument;
    const bool vertical = li.direction != 0;
    const int lw = li.right - li.left + 1;
    const int lh = li.bottom - li.top + 1;
    const int bw = vertical ? lh : lw;
    const int bh = vertical ? lw : lh;
    const int bstride = BilevelStride(bw);
    li.bits = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(bstride) * bh, 1));
    if (li.bits == nullptr) return kCardNoMemory;
    // Counted as soon as the bits exist, so a failure on a later region still lets the caller free
    // this one.
    ++filled;
    *outCount = filled;
    for (const RegionPiece* p = r->pieces; p != nullptr; p = p->next) {
      const int x0 = std::max<int>(p->left, li.left);
      const int x1 = std::min<int>(p->right, li.right);
      const int y0 = std::max<int>(p->top, li.top);
      const int y1 = std::min<int>(p->bottom, li.bottom);
      for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
          if (!BitAt(rec, stride, x, y)) continue;
          if (vertical) {
            // Turns counterclockwise. For left 10, right 19, top 100, bottom 199 the image is 100
            // wide and 10 high: pixel (19, 100) goes to (0, 0) and (10, 199) to (99, 9).
            SetBit(li.bits, bstride, y - li.top, li.right - x);
          } else {
            SetBit(li.bits, bstride, x - li.left, y - li.top);
          }
        }
    }
  }
  return 0;
}

int32_t Card_PrepareCard(CardRunScope& run, const uint8_t* grey, int16_t width, int16_t height, LineImage** lines,
                         uint16_t* lineCount, int32_t* angle, uint16_t* recWidth,
                         uint16_t* recHeight, float* scale, CardBox* box) {
  *lines = nullptr;
  *lineCount = 0;
  *angle = 0;
  *recWidth = 0;
  *recHeight = 0;
  *scale = 1.0f;
  *box = {0, 0, static_cast<int16_t>(width - 1), static_cast<int16_t>(height - 1)};
  if (grey == nullptr || width <= 50 || height <= 50) return kCardBadArgument;

  uint8_t* reduced = nullptr;
  int16_t sw = 0;
  int16_t sh = 0;
  int32_t rc = Layout_ReduceImage(grey, width, height, &reduced, &sw, &sh);
  Buffer work(reduced);
  if (rc != 0) return rc;
  if (sw < 1 || sh < 1) return kCardBadArgument;
  // Page pixels per working pixel, in whole numbers: a width of 2000 reduced to 1000 gives 2.
  // Borders and blocks are multiplied by it to get back to the page.
  const int s = width / sw;
  Observe("working", work.get(), sw, sh, 8);
  if ((rc = run.Run().Progress(10)) != 0) return rc;

  uint8_t* edges = nullptr;
  rc = Card_EdgeMap(run.Scratch(), work.get(), sw, sh, {0, 0, static_cast<int16_t>(sw - 1), static_cast<int16_t>(sh - 1)},
                    &edges);
  Buffer edgeMap(edges);
  work.reset();
  if (rc != 0) return rc;
  Observe("edges", edgeMap.get(), sw, sh, 1);
  if ((rc = run.Run().Progress(20)) != 0) return rc;

  CardBox cardBox{};
  int16_t skewCheck = 1;
  rc = Card_FindCardBorders(edgeMap.get(), sw, sh, &cardBox, &skewCheck);
  if (rc != 0) return rc;
  *box = {static_cast<int16_t>(cardBox.left * s), static_cast<int16_t>(cardBox.top * s),
          static_cast<int16_t>(cardBox.right * s), static_cast<int16_t>(cardBox.bottom * s)};
  Observe("borders", edgeMap.get(), sw, sh, 1);
  if ((rc = Card_RemoveRules(edgeMap.get(), sw, sh, cardBox)) != 0) return rc;
  Observe("rules", edgeMap.get(), sw, sh, 1);

  int16_t hint = 0;
  if ((rc = Card_TextDirectionHint(edgeMap.get(), sw, sh, cardBox, &hint)) != 0) return rc;
  // Index 20 stays when the border search asks for no skew check. Card_PrepareBlock passes the
  // same index for its unturned rectangle.
  int index = 20;
  if (skewCheck != 0) {
    if ((rc = Card_EstimateSkew(edgeMap.get(), sw, sh, cardBox, hint, &index)) != 0) return rc;
  }
  *angle = Card_SkewTables().angle[index];

  int rw = sw;
  int rh = sh;
  Buffer deskewed;
  if (Card_IsUprightIndex(index)) {
    deskewed = std::move(edgeMap);
  } else {
    uint8_t* turned = nullptr;
    rc = Card_RotateBilevel(edgeMap.get(), sw, sh, index, &turned, &rw, &rh);
    // Taken over before rc is tested, so a buffer handed back along with an error is freed as
    // well.
    deskewed.reset(turned);
    edgeMap.reset();
    if (rc != 0) return rc;
    Observe("deskewed", deskewed.get(), rw, rh, 1);
  }
  if ((rc = run.Run().Progress(30)) != 0) return rc;

  if (s < 1) return kCardBadArgument;
  RegionList blocks;
  int16_t blockCount = 0;
  rc = Card_Stages().findTextBlocks(deskewed.get(), rw, rh, s, hint, cardBox, &blocks.head,
                                    &blockCount);
  deskewed.reset();
  if (rc != 0) return rc;
  // A working pixel stands for s x s pixels of the page: a block ends at
  // the last of its last pixel's, or the ink there (a closing stop) is cut.
  for (LayoutRegion* b = blocks.head; b != nullptr; b = b->next) {
    b->left = static_cast<int16_t>(b->left * s);
    b->top = static_cast<int16_t>(b->top * s);
    // With s = 2, a right side of 20 becomes 41, while a left side of 10 becomes 20.
    b->right = static_cast<int16_t>(b->right * s + s - 1);
    b->bottom = static_cast<int16_t>(b->bottom * s + s - 1);
  }
  if ((rc = run.Run().Progress(35)) != 0) return rc;

  // The cast turns a side of 40000 into -25536, which the next test refuses.
  const int W = static_cast<int16_t>(rw * s);
  const int H = static_cast<int16_t>(rh * s);
  if (W < 1 || H < 1) return kCardBadArgument;
  // Limits the recognition image to about 2.5 million pixels and does not enlarge smaller pages.
  // 4000 x 2500 is 10 million, so r is 0.5 and the image 2000 x 1250.
  const float r = static_cast<float>(std::min(1.0, std::sqrt(2500000.0 / (static_cast<double>(W) * H))));
  const int Wr = static_cast<int>(W * r);
  const int Hr = static_cast<int>(H * r);
  *recWidth = static_cast<uint16_t>(Wr);
  *recHeight = static_cast<uint16_t>(Hr);

  uint8_t* recBits = nullptr;
  // Binarises from the untouched grey page, passing skew index and scale along, rather than from
  // the reduced copy.
  rc = Card_BinariseBlocks(run.Scratch(), Wr, Hr, blocks.head, blockCount, index, grey, width, height, r, &recBits);
  Buffer rec(recBits);
  if (rc != 0) return rc;
  Observe("recognition", rec.get(), Wr, Hr, 1);
  if ((rc = run.Run().Progress(45)) != 0) return rc;

  int16_t lineTotal = 0;
  rc = Card_Stages().buildTextLines(rec.get(), Wr, Hr, hint, &blocks.head, &lineTotal);
  if (rc != 0) return rc;
  int cut = 0;
  // cut is passed on before rc is tested, so the caller knows how many lines to free after a
  // failure.
  rc = Card_CutLineImages(blocks.head, lineTotal, rec.get(), Wr, Hr, 0, lines, &cut);
  *lineCount = static_cast<uint16_t>(cut);
  if (rc != 0) return rc;
  if ((rc = run.Run().Progress(50)) != 0) return rc;
  *scale = r;
  return 0;
}

int32_t Card_PrepareCard(const uint8_t* grey, int16_t width, int16_t height, LineImage** lines,
                         uint16_t* lineCount, int32_t* angle, uint16_t* recWidth,
                         uint16_t* recHeight, float* scale, CardBox* box) {
  CardRunScope run;
  return Card_PrepareCard(run, grey, width, height, lines, lineCount, angle, recWidth, recHeight, scale, box);
}

int32_t Card_PrepareBlock(CardRunScope& run, const uint8_t* grey, int16_t width, int16_t height, CardBox rect,
                          LineImage** lines, LayoutRegion** region) {
  *lines = nullptr;
  *region = nullptr;
  if (grey == nullptr || width > 2048 || height > 2048 || width < 1 || height < 1)
    return kCardBadArgument;
  LayoutRegion* r = Layout_NewRegion();
  RegionPiece* piece = r != nullptr ? Layout_NewPiece(rect) : nullptr;
  // A null piece covers both failed allocations, and delete accepts a null r.
  if (piece == nullptr) {
    delete r;
    return kCardNoMemory;
  }
  r->SetBox(rect);
  Layout_AppendPiece(r, piece);
  // A rectangle at most three quarters as wide as high is read as vertical: 60 by 80 gives 240 <=
  // 240 and so 1, 61 by 80 gives 0.
  r->direction = (rect.right - rect.left) * 4 <= (rect.bottom - rect.top) * 3 ? 1 : 0;
  r->cutAxis = 2;
  *region = r;
  uint8_t* recBits = nullptr;
  // The recognition image has the size of the page here, at scale 1, so the rectangle needs no
  // conversion. The region is already the caller's, who frees it if this fails.
  int32_t rc = Card_BinariseBlocks(run.Scratch(), width, height, r, 1, 20, grey, width, height, 1.0f, &recBits);
  Buffer rec(recBits);
  if (rc != 0) return rc;
  if ((rc = run.Run().Progress(45)) != 0) return rc;
  int cut = 0;
  rc = Card_CutLineImages(r, 1, rec.get(), width, height, 1, lines, &cut);
  if (rc != 0) return rc;
  return run.Run().Progress(50);
}

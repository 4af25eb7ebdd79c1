// Block segmentation through blockcut (see SegmentBlocks.h).
#include "layout/SegmentBlocks.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "image/PageBitonal.h"
#include "layout/LayoutTree.h"

namespace ocr {
namespace {

int KindOf(int32_t type) {
  switch (type) {
    case kBlockPicture:
      return kKindPicture;
    case kBlockVerticalText:
      return kKindVerticalText;
    case kBlockTable:
      return kKindTable;
    default:  // text, headings and anything unknown
      return kKindHorizontalText;
  }
}

void BinarizeRoot(CImageBound& root, OcrPageImage& page, bool sealMode) {
  // Bounds are inclusive: a root from 0 to 1000 on a page 1000 pixels wide is cut to 0 to 999.
  const int32_t left = std::max<int32_t>(root.left, 0), top = std::max<int32_t>(root.top, 0);
  const int32_t right = std::min<int32_t>(root.right, page.width - 1);
  const int32_t bottom = std::min<int32_t>(root.bottom, page.height - 1);
  if (sealMode && page.bitsPerPixel == 24) {
    RECT seal{0, 0, 0, 0};
    BinarizeRegionColorMode(page, &seal, left, top, right, bottom);
    root.KeepSealRect(seal);
  } else {
    BinarizeRegion(page, left, top, right, bottom);
  }
}

}  // namespace

int SegmentBlocks(CImageBound& root, OcrPageImage& page, const BlockcutLibrary& blockcut,
                  const SegmentOptions& options) {
  if (root.GetCount() > 0) return 0;
  // Runs before page.bitonal is tested, so a copy that exists only after binarising still counts.
  if (page.bitsPerPixel != 1 && page.bitsPerPixel != 0) BinarizeRoot(root, page, options.sealMode);
  if (blockcut.segPath == nullptr || page.bitonal == nullptr || page.width <= 0 ||
      page.height <= 0)
    return 0;

  BlockLink* list = nullptr;
  {
    win::GlobalLockGuard bits(page.bitonal);
    // segPath gets a bare pointer with the dimensions, so the block must hold every row
    // beforehand. Widening both factors first keeps the product from overflowing int.
    const size_t need = static_cast<size_t>(page.BitonalRowBytes()) * static_cast<size_t>(page.height);
    if (!bits || GlobalSize(page.bitonal) < need) return 0;
    std::array<char, MAX_PATH> folder{};
    // At most MAX_PATH - 1 bytes are copied into the zeroed array, which leaves a terminating
    // zero.
    std::memcpy(folder.data(), options.dataFolder.data(),
                std::min(options.dataFolder.size(), folder.size() - 1));
    list = blockcut.segPath(bits.as<const uint8_t>(), page.width, page.height, 300,
                            options.layoutFlag, folder.data());
  }

  for (const BlockLink* b = list; b != nullptr; b = b->next) {
    RECT r{std::max<LONG>(b->left, 0), std::max<LONG>(b->top, 0),
           std::min<LONG>(b->right, page.width - 1), std::min<LONG>(b->bottom, page.height - 1)};
    // A block wholly off the page is inverted by the clipping: left 1010 and right 1050 on a width
    // of 1000 give right 999, below left.
    if (r.right < r.left || r.bottom < r.top) continue;
    // The size test uses differences: text from 10 to 17 measures 7 and becomes a picture, text
    // from 10 to 18 stays text. Tables have no text bit and keep their kind.
    int kind = KindOf(b->type);
    // Slivers are no text.
    if ((kind & kKindTextBits) && (r.right - r.left <= 7 || r.bottom - r.top <= 7)) kind = kKindPicture;
    // Inserting at GetCount appends, which keeps blockcut's order.
    if (std::unique_ptr<CRectRoot> child = root.CreateChild(r, kind))
      root.InsertAt(std::move(child), root.GetCount());
  }
  // Freed only after the walk, which reads `next` from the links.
  if (list != nullptr && blockcut.delLink != nullptr) blockcut.delLink(list);
  // Each insertion selected the new child, so the selection goes back to the first block.
  SelectChild(root, 0);
  return 1;
}

int BuildTable(CTable& table, OcrPageImage& page) {
  // A rebuilt table starts from nothing.
  table.Clear();
  const RECT rect = table.Rect();
  PackedBits bits = CopyRegionBits(rect, page);
  if (bits.Empty()) return 0;
  ZonerTable* grid = nullptr;
  if (ZonerTableOp3(bits.bits.data(), bits.width, bits.height, 0, &grid) == nullptr || grid == nullptr) {
    ZonerTableOp5(&grid);
    return 0;
  }
  PasteRegionBits(rect, page, bits);
  // The table now holds the grid; 0 makes FreeGrid return it through zoner.
  table.zonerTable = grid;
  table.ownsCells = 0;
  // Cells are relative to the copied bitmap, which starts on the page.
  const LONG originX = std::max<LONG>(rect.left, 0), originY = std::max<LONG>(rect.top, 0);

  for (int r = 0; r < grid->rows; ++r) {
    for (int k = 0; k < grid->cellCounts[r]; ++k) {
      // Counts continuation pieces too, so it can exceed the number of child blocks.
      ++table.cellCount;
      const ZonerCell& cell = grid->cells[r][k];
      if (cell.hasText != 1) continue;
      // The cell reaches down over the continuation pieces that follow it.
      int32_t bottom = cell.bottom;
      const ZonerCell* continued = &cell;
      // Goes down row by row until one has no matching piece. With pieces in rows 2 and 3 but none
      // in row 4, a cell of row 1 takes the bottom of row 3.
      for (int next = r + 1; next < grid->rows; ++next) {
        // Found by equal first and last column, not by index, since rows can differ in their
        // number of cells.
        const ZonerCell* piece = nullptr;
        for (int j = 0; j < grid->cellCounts[next] && piece == nullptr; ++j) {
          const ZonerCell& c = grid->cells[next][j];
          if (c.hasText == 0 && c.firstColumn == continued->firstColumn &&
              c.lastColumn == continued->lastColumn)
            piece = &c;
        }
        if (piece == nullptr) break;
        bottom = piece->bottom;
        continued = piece;
      }
      const RECT box{originX + cell.left, originY + cell.top, originX + cell.right,
                     originY + bottom};
      std::unique_ptr<CRectRoot> child = table.CreateChild(box, kKindHorizontalText);
      if (!child || table.InsertAt(std::move(child), table.GetCount()) == nullptr) return 0;
    }
  }
  return 1;
}

}  // namespace ocr

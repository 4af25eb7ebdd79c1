// Tesseract layout analysis of a packed page (see PageLayout.h).
#include "PageLayout.h"

#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>

#include <cstring>
#include <memory>

#include "engines/blockcut/blockcut.h"

namespace blockcut {
namespace {

constexpr int kAnalysisDpi = 150;

struct PixDeleter {
  void operator()(Pix* p) const { pixDestroy(&p); }
};

// Leptonica keeps 1-bit rows in 32-bit words, leftmost pixel in the most
// significant bit, so packed rows are copied and byte-swapped per word.
std::unique_ptr<Pix, PixDeleter> ToPix(const uint8_t* bits, int width, int height) {
  std::unique_ptr<Pix, PixDeleter> pix(pixCreate(width, height, 1));
  if (!pix) return nullptr;
  const int stride = (width + 7) / 8;
  l_uint32* data = pixGetData(pix.get());
  const int wpl = pixGetWpl(pix.get());
  const uint8_t tailMask = width % 8 ? static_cast<uint8_t>(0xFF << (8 - width % 8)) : 0xFF;
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<uint8_t*>(data + static_cast<size_t>(y) * wpl);
    std::memcpy(row, bits + static_cast<size_t>(y) * stride, stride);
    row[stride - 1] &= tailMask;
  }
  pixEndianByteSwap(pix.get());
  return pix;
}

int TypeOf(tesseract::PolyBlockType t, bool vertical) {
  switch (t) {
    case tesseract::PT_FLOWING_IMAGE:
    case tesseract::PT_HEADING_IMAGE:
    case tesseract::PT_PULLOUT_IMAGE:
      return kBlockPicture;
    case tesseract::PT_HORZ_LINE:
    case tesseract::PT_VERT_LINE:
    case tesseract::PT_NOISE:
    case tesseract::PT_COUNT:
      return -1;
    case tesseract::PT_VERTICAL_TEXT:
      return kBlockVerticalText;
    case tesseract::PT_HEADING_TEXT:
    case tesseract::PT_CAPTION_TEXT:
      return vertical ? kBlockVerticalText : kBlockHeading;
    default:
      return vertical ? kBlockVerticalText : kBlockText;
  }
}

}  // namespace

std::vector<Block> AnalyseLayout(const uint8_t* bits, int width, int height, int dpi) {
  std::vector<Block> blocks;
  std::unique_ptr<Pix, PixDeleter> pix = ToPix(bits, width, height);
  if (!pix) return blocks;
  // Blocks need no more than 150 dpi: a finer page is analysed at half size
  // (a pixel black when any of its four is), four times less work.
  int scale = 1;
  if (dpi >= 2 * kAnalysisDpi) {
    std::unique_ptr<Pix, PixDeleter> half(pixReduceRankBinary2(pix.get(), 1, nullptr));
    if (half) {
      pix = std::move(half);
      scale = 2;
      dpi /= 2;
    }
  }
  pixSetResolution(pix.get(), dpi, dpi);
  tesseract::TessBaseAPI api;
  api.InitForAnalysePage();
  api.SetPageSegMode(tesseract::PSM_AUTO_ONLY);
  api.SetImage(pix.get());
  api.SetSourceResolution(dpi);
  std::unique_ptr<tesseract::PageIterator> it(api.AnalyseLayout());
  if (!it) return blocks;
  do {
    int l, t, r, b;
    if (!it->BoundingBox(tesseract::RIL_BLOCK, &l, &t, &r, &b)) continue;
    tesseract::Orientation orientation;
    tesseract::WritingDirection direction;
    tesseract::TextlineOrder order;
    float deskew;
    it->Orientation(&orientation, &direction, &order, &deskew);
    const int type =
        TypeOf(it->BlockType(), direction == tesseract::WRITING_DIRECTION_TOP_TO_BOTTOM);
    if (type < 0 || r <= l || b <= t) continue;
    // Tesseract's boxes end one past the last pixel.
    blocks.push_back({l * scale, t * scale, r * scale - 1, b * scale - 1, type});
  } while (it->Next(tesseract::RIL_BLOCK));
  return blocks;
}

}  // namespace blockcut

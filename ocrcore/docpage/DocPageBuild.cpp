// Document pages (see DocPageBuild.h).
#include "docpage/DocPageBuild.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "image/DibImage.h"
#include "image/PageBitonal.h"
#include "image/PageDibView.h"
#include "image/SealMode.h"
#include "layout/CTable.h"
#include "table/TableText.h"
#include "win/messagebox.h"

namespace ocr {
namespace {

bool IsTextBlock(const CRectRoot& n) { return (n.kind & kKindTextBits) != 0; }

std::vector<size_t> TextLines(const COCREngine& engine) {
  const auto text = TextOf(engine);
  return LineOffsets(text.data(), text.size());
}

void FreeImage(DocImage* image) {
  if (image == nullptr) return;
  delete[] static_cast<uint8_t*>(image->data);
  delete image;
}

void FreeItem(DocItem& item) {
  switch (item.type) {
    case kDocItemText: FreeDocTextBlock(static_cast<DocTextBlock*>(item.object)); break;
    case kDocItemImage: FreeImage(static_cast<DocImage*>(item.object)); break;
    case kDocItemTable: FreeDocTable(static_cast<DocTable*>(item.object)); break;
    default: break;
  }
  item = {};
}

// A copy of a global block's bytes, or null.
uint8_t* CopyHandle(HGLOBAL h) {
  win::GlobalLockGuard lock(h);
  const size_t size = GlobalSize(h);
  if (lock.get() == nullptr || size == 0) return nullptr;
  auto* copy = new (std::nothrow) uint8_t[size];
  if (copy != nullptr) std::memcpy(copy, lock.get(), size);
  return copy;
}

// The packed bitmap of an inclusive box of the page's bitmap, or null.
HGLOBAL CropPageDib(const OcrPageImage& page, const RECT& box) {
  if (page.dib == nullptr) return nullptr;
  const RECT crop{box.left, box.top, box.right + 1, box.bottom + 1};
  DibPtr dib = DibFromHandle(page.dib, &crop);
  if (!dib) return nullptr;
  return DibToHandle(std::move(dib));
}

uint8_t* CropBitonal(const OcrPageImage& page, const RECT& box) {
  PackedBits bits = CopyRegionBits(box, page);
  if (bits.Empty()) return nullptr;
  auto* copy = new (std::nothrow) uint8_t[bits.bits.size()];
  if (copy != nullptr) std::memcpy(copy, bits.bits.data(), bits.bits.size());
  return copy;
}

DocImage* NewImage(const RECT& box, int kind) {
  auto* image = new (std::nothrow) DocImage{};
  if (image == nullptr) return nullptr;
  image->left = box.left;
  image->top = box.top;
  image->kind = kind;
  image->width = box.right - box.left + 1;
  image->height = box.bottom - box.top + 1;
  return image;
}

DocImage* SealImage(const OcrPageImage& page, const RECT& seal) {
  DocImage* image = NewImage(seal, page.bitsPerPixel == 24 ? kDocImageColour : kDocImageBilevel);
  if (image == nullptr || page.bitsPerPixel != 24) return image;
  HGLOBAL dib = CropPageDib(page, seal);
  if (dib != nullptr) {
    if (IsolateRedSeal(dib)) image->data = CopyHandle(dib);
    GlobalFree(dib);
  }
  return image;
}

DocImage* PictureImage(const OcrPageImage& page, const RECT& box) {
  if (page.bitsPerPixel == 1) {
    DocImage* image = NewImage(box, kDocImageBilevel);
    if (image != nullptr) image->data = CropBitonal(page, box);
    return image;
  }
  DocImage* image = NewImage(box, kDocImageColour);
  if (image == nullptr) return nullptr;
  HGLOBAL dib = CropPageDib(page, box);
  if (dib != nullptr) {
    image->data = CopyHandle(dib);
    GlobalFree(dib);
  }
  return image;
}

DocImage* BackgroundImage(const OcrPageImage& page) {
  const RECT box{0, 0, page.width - 1, page.height - 1};
  if (page.bitsPerPixel == 1) {
    DocImage* image = NewImage(box, kDocImageBilevelBackground);
    if (image != nullptr) image->data = CopyHandle(page.bitonal);
    return image;
  }
  DocImage* image = NewImage(box, kDocImageColourBackground);
  if (image != nullptr && (page.bitsPerPixel == 8 || page.bitsPerPixel == 24))
    image->data = CopyHandle(page.dib);
  return image;
}

}  // namespace

bool IsPdfType(int typeCode) { return typeCode == 0 || typeCode == 20 || typeCode == 30; }

std::optional<std::pair<int, int>> BlockLineRange(const COCREngine& engine, int index) {
  const CImageBound& root = *engine.layoutRoot;
  int first = 0;
  for (int i = 0; i < index; ++i) {
    const CRectRoot* b = root.Child(i);
    if (b->textLines < 0) {
      MessageBoxA(nullptr, "Text line number error", "ocrcore", MB_OK);
      return std::nullopt;
    }
    first += b->textLines;
  }
  const int count = root.Child(index)->textLines;
  if (count < 0) {
    MessageBoxA(nullptr, "Text line number error", "ocrcore", MB_OK);
    return std::nullopt;
  }
  return std::make_pair(first, first + count - 1);
}

int BlockOverlapping(const COCREngine& engine, const RECT& box) {
  const auto text = TextOf(engine);
  const uint8_t* end = text.data() + text.size();
  int remembered = -1;
  for (const uint8_t* p = text.data(); p < end; p += ItemLength(p, end)) {
    if (!IsEscape(p, end)) continue;
    const DocCharBox c = RecordAt(engine, EscapeIndex(p));
    long left, top, w, h;
    if (c.fontClass & 0x80) {  // vertical: right, top, width, height
      w = c.height;
      h = c.width;
      left = static_cast<long>(c.top) - w + 1;
      top = c.left;
    } else {
      left = c.left;
      top = c.top;
      w = c.width;
      h = c.height;
    }
    const long right = left + w - 1, bottom = top + h - 1;
    const long il = std::max<long>(left, box.left), it = std::max<long>(top, box.top);
    const long ir = std::min<long>(right, box.right), ib = std::min<long>(bottom, box.bottom);
    if (il > ir || it > ib) continue;
    const long area = w * h, overlap = (ir - il) * (ib - it);
    if ((h > 10 || w > 10) && overlap * 10 > area * 6) return c.block;
    remembered = c.block;
  }
  return remembered;
}

bool BlockTextOf(const COCREngine& engine, std::pair<int, int> lines, DocTextBlock* block) {
  const auto text = TextOf(engine);
  const std::vector<size_t> offsets = LineOffsets(text.data(), text.size());
  const int count = static_cast<int>(offsets.size()) - 1;
  const int first = std::clamp(lines.first, 0, count), last = std::clamp(lines.second + 1, first, count);
  DecodedText decoded;
  if (!DecodeEscapedText(text.data() + offsets[first], text.data() + offsets[last], &decoded)) return false;
  return SetBlockText(block, decoded);
}

BlockStats BlockStatistics(const COCREngine& engine, int block) {
  BlockStats s;
  const size_t n = engine.charRecordCursor;
  long heightSum = 0, heightCount = 0;
  std::array<int, 9> classCounts{};
  static constexpr char kClasses[] = {'S', 'F', 'Y', 'H', 'K', 'X', 'W', 'L', 'B'};
  long lineGapSum = 0, lineGaps = 0, charGapSum = 0, charPairs = 0;
  bool havePrevious = false;
  DocCharBox previous{};
  for (size_t i = 0; i < n; ++i) {
    const DocCharBox c = RecordAt(engine, i);
    if (c.block != block) continue;
    if (c.height > 0 && c.lineHeight * 2 < c.height * 3) {
      heightSum += c.height;
      ++heightCount;
    }
    const char letter = static_cast<char>(c.fontClass & 0x7F);
    for (size_t k = 0; k < std::size(kClasses); ++k)
      if (kClasses[k] == letter) ++classCounts[k];
    if (havePrevious) {
      if (c.line != previous.line) {
        lineGapSum += c.lineTop - (previous.lineTop + previous.lineHeight);
        ++lineGaps;
      } else if (c.lineHeight < 2 * c.height) {
        const long gap = static_cast<long>(c.left) - (previous.left + previous.width);
        if (gap > 0) charGapSum += gap;
        ++charPairs;
      }
    }
    previous = c;
    havePrevious = true;
  }
  if (heightCount > 0) s.fontSize = static_cast<int>(heightSum / heightCount);
  size_t best = 0;
  for (size_t k = 1; k < classCounts.size(); ++k)
    if (classCounts[k] > classCounts[best]) best = k;
  if (classCounts[best] > 0) {
    switch (kClasses[best]) {
      case 'F': s.fontCode = 22; break;
      case 'Y': s.fontCode = 41; break;
      case 'H': s.fontCode = 24; break;
      case 'K': s.fontCode = 23; break;
      case 'L': s.fontCode = 43; break;
      default: s.fontCode = 21; break;
    }
  }
  const long lineGap = lineGaps > 0 ? lineGapSum / lineGaps : 8;
  const long charGap = charPairs > 0 ? charGapSum / charPairs : 3;
  s.spacing = static_cast<int>((std::clamp<long>(lineGap, 0, 0x7FFF) << 16) |
                               std::clamp<long>(charGap, 0, 0xFFFF));
  return s;
}

int32_t BlockTextColor(const OcrPageImage& page, const RECT& box) {
  if (page.bitsPerPixel != 24 || page.dib == nullptr) return 0;
  PageDibView view(page.dib);
  win::GlobalLockGuard bits(page.bitonal);
  if (!view || view.BitCount() != 24 || bits.get() == nullptr) return 0;
  const auto* mono = bits.as<const uint8_t>();
  const int32_t rowBytes = page.BitonalRowBytes();
  const LONG l = std::max<LONG>(box.left, 0), t = std::max<LONG>(box.top, 0);
  const LONG r = std::min<LONG>(box.right, std::min(page.width, view.Width()) - 1);
  const LONG b = std::min<LONG>(box.bottom, std::min(page.height, std::abs(view.Height())) - 1);
  double red = 0, green = 0, blue = 0;
  long count = 0;
  for (LONG y = t; y <= b; ++y) {
    const uint8_t* row = view.Row(y);
    const uint8_t* m = mono + static_cast<size_t>(rowBytes) * y;
    for (LONG x = l; x <= r; ++x) {
      if (((m[x >> 3] >> (7 - (x & 7))) & 1) == 0) continue;
      blue += row[3 * x];
      green += row[3 * x + 1];
      red += row[3 * x + 2];
      ++count;
    }
  }
  if (count == 0) return 0;
  const int rr = static_cast<int>(red / count), gg = static_cast<int>(green / count),
            bb = static_cast<int>(blue / count);
  if (std::abs(rr - gg) <= 30 && std::abs(gg - bb) <= 30 && std::abs(rr - bb) <= 30) return 0;
  const auto keep = [](int v) { return v < 100 ? 0 : v; };
  return keep(bb) << 16 | keep(gg) << 8 | keep(rr);
}

DocTextBlock* NewTextBlock(const COCREngine& engine, int block, std::pair<int, int> lines,
                           const RECT& box) {
  DocTextBlock* b = NewDocTextBlock(box.left, box.top);
  if (b == nullptr) return nullptr;
  b->fontCode = 21;
  b->fontSize = 32;
  if (!BlockTextOf(engine, lines, b)) {
    FreeDocTextBlock(b);
    return nullptr;
  }
  b->lineCount = lines.second - lines.first + 1;
  const BlockStats s = BlockStatistics(engine, block);
  b->fontSize = s.fontSize;
  b->fontCode = s.fontCode;
  b->spacing = s.spacing;
  if (engine.page && engine.page->bitsPerPixel == 24) b->color = BlockTextColor(*engine.page, box);
  if (engine.outputLetter == 'E') b->fontCode = 51;
  return b;
}

DocPage* BuildDocPage(COCREngine& engine, int typeCode) {
  if (!engine.page || engine.page->Empty() || !engine.layoutRoot) return nullptr;
  const OcrPageImage& page = *engine.page;
  CImageBound& root = *engine.layoutRoot;
  const bool loaded = engine.resultsLoaded && engine.textLocked != nullptr;
  const bool pdf = IsPdfType(typeCode);
  const bool background = engine.textCode == 'D' && pdf;
  int count = 0;
  for (int i = 0; i < root.GetCount(); ++i) {
    const CRectRoot& b = *root.Child(i);
    if (b.kind == kKindPicture) ++count;
    else if (loaded && b.kind == kKindTable && static_cast<const CTable&>(b).zonerTable != nullptr) ++count;
    else if (loaded && IsTextBlock(b)) ++count;
  }
  if (root.sealRect) ++count;
  if (background) ++count;
  const bool wholePage = count == 0;
  if (wholePage && !pdf) return nullptr;
  if (wholePage) count = 1;

  auto* doc = new (std::nothrow) DocPage{};
  if (doc == nullptr) return nullptr;
  doc->items = new (std::nothrow) DocItem[static_cast<size_t>(count)]{};
  if (doc->items == nullptr) {
    delete doc;
    return nullptr;
  }
  doc->width = page.width;
  doc->height = page.height;
  doc->dpi = 300;
  doc->itemCount = count;
  int item = 0;
  auto add = [&](int type, void* object) {
    if (object == nullptr || item >= count) return;
    doc->items[item].type = type;
    doc->items[item].object = object;
  };
  if (wholePage) {
    add(kDocItemImage, BackgroundImage(page));
    return doc;
  }
  if (root.sealRect) {
    add(kDocItemImage, SealImage(page, *root.sealRect));
    ++item;
  }
  const auto text = TextOf(engine);
  const std::vector<size_t> offsets = loaded ? TextLines(engine) : std::vector<size_t>{};
  const BoxSet& set = BoxSetFor(engine.outputLetter, engine.textCode);
  for (int i = 0; i < root.GetCount(); ++i) {
    CRectRoot& b = *root.Child(i);
    const RECT box = b.Rect();
    if (b.kind == kKindPicture) {
      add(kDocItemImage, PictureImage(page, box));
      ++item;
    } else if (b.kind == kKindTable) {
      const auto& table = static_cast<const CTable&>(b);
      if (!loaded || table.zonerTable == nullptr) continue;
      const auto range = BlockLineRange(engine, i);
      const size_t line = range ? static_cast<size_t>(range->first) : offsets.size() - 1;
      const size_t from = offsets[std::min(line, offsets.size() - 1)];
      size_t consumed = 0;
      add(kDocItemTable, BuildTableFromText(table, text.data() + from, text.data() + text.size(), &consumed,
                                            engine.outputLetter == 'E' ? 51 : 21, set));
      ++item;
    } else if (loaded && IsTextBlock(b)) {
      const auto range = BlockLineRange(engine, i);
      if (range && range->second >= range->first) {
        const int number = BlockOverlapping(engine, box);
        if (number >= 0) {
          DocTextBlock* block = NewTextBlock(engine, number, *range, box);
          if (block != nullptr && (block->text == nullptr || block->text[0] == '\0')) {
            FreeDocTextBlock(block);
            block = nullptr;
          }
          if (block != nullptr) {
            block->left = box.left;
            block->top = box.top;
            block->width = box.right - box.left + 1;
            block->height = box.bottom - box.top + 1;
            block->flags = b.kind == kKindVerticalText ? kDocTextVertical : kDocTextHorizontalMark;
          }
          add(kDocItemText, block);
        }
      }
      ++item;
    }
  }
  if (background) add(kDocItemImage, BackgroundImage(page));

  const auto records = RecordsOf(engine);
  if (loaded && engine.charRecordCursor > 0 && !records.empty()) {
    const size_t n = records.size() / kCharRecordBytes;
    doc->charBoxes = new (std::nothrow) DocCharBox[n];
    if (doc->charBoxes != nullptr) {
      std::memcpy(static_cast<void*>(doc->charBoxes), records.data(), n * kCharRecordBytes);
      doc->charBoxCount = static_cast<int32_t>(n);
    }
  }
  return doc;
}

void DocPageFree(DocPage* page) {
  while (page != nullptr) {
    DocPage* next = page->next;
    for (int i = 0; i < page->itemCount && page->items != nullptr; ++i) FreeItem(page->items[i]);
    delete[] page->items;
    delete[] page->charBoxes;
    delete page;
    page = next;
  }
}

}  // namespace ocr

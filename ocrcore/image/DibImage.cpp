// Creating images, moving them in and out of packed global-memory bitmaps,
// crops and inversion.
#include "image/DibImage.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "image/DibHeader.h"
#include "image/DibRows.h"

namespace ocr {
namespace {

// Header and table of a new image of `type`; false for a refused type.
bool MakeHeader(int32_t type, int32_t width, int32_t height, const RGBQUAD* table,
                uint32_t entries, int32_t xppm, int32_t yppm, BITMAPINFOHEADER* h,
                std::vector<RGBQUAD>* colours) {
  *h = BITMAPINFOHEADER{};
  h->biSize = sizeof(BITMAPINFOHEADER);
  h->biWidth = width;
  h->biHeight = height;
  h->biPlanes = 1;
  h->biXPelsPerMeter = xppm;
  h->biYPelsPerMeter = yppm;
  colours->clear();
  switch (type) {
    case kDibMono:
      h->biBitCount = 1;
      colours->assign(MonoTable(), MonoTable() + 2);
      break;
    case kDib4Colour:
      // The two colour types have no table of their own, so the caller must supply one that fits
      // the depth. The other types ignore `table`.
      if (table == nullptr || entries == 0 || entries > 16) return false;
      h->biBitCount = 4;
      colours->assign(table, table + entries);
      break;
    case kDib4Grey:
      h->biBitCount = 4;
      colours->assign(Grey16Table(), Grey16Table() + 16);
      break;
    case kDib8Colour:
      if (table == nullptr || entries == 0 || entries > 256) return false;
      h->biBitCount = 8;
      colours->assign(table, table + entries);
      break;
    case kDib8Grey:
      h->biBitCount = 8;
      colours->assign(Grey256Table(), Grey256Table() + 256);
      break;
    case kDib555:
      h->biBitCount = 16;
      break;
    case kDib565: {
      h->biBitCount = 16;
      h->biCompression = BI_BITFIELDS;
      const DWORD masks[3] = {0xF800, 0x07E0, 0x001F};
      // Three table entries are exactly the 12 bytes of the masks, so DibCreate can copy masks and
      // colours the same way.
      colours->resize(3);
      std::memcpy(colours->data(), masks, sizeof masks);
      break;
    }
    case kDibRgb24:
      h->biBitCount = 24;
      break;
    case kDibRgb32:
      h->biBitCount = 32;
      break;
    default:
      return false;
  }
  // The entries of a 5-6-5 image are masks, not colours, so they are not counted.
  if (h->biBitCount <= 8) h->biClrUsed = static_cast<DWORD>(colours->size());
  return NormaliseDibHeader(*h);
}

// Completes an image whose storage holds a checked header.
DibPtr Finish(DibPtr img) {
  // The table or masks must be in place before this runs, because the type is read from them. An
  // image of unknown type is dropped and null returned.
  const BITMAPINFOHEADER& h = *img->storage.header;
  img->rowBytes = win::DibRowBytes(h.biWidth, h.biBitCount);
  img->type = DibTypeOf(h, img->Table());
  img->valid = img->type != kDibUnknown ? 1 : 0;
  if (!img->valid) return nullptr;
  return img;
}

// Half-open: right and bottom are the first column and row outside.
struct ClippedRect {
  int32_t left, top, right, bottom;
  bool Empty() const { return right <= left || bottom <= top; }
};

ClippedRect Clip(const RECT* r, int32_t width, int32_t height) {
  if (r == nullptr) return {0, 0, width, height};
  ClippedRect c;
  // Right and bottom come first so they can bound left and top, and the rectangle cannot turn
  // inside out. At width 100, a left of 120 and right of 150 both become 100, which is empty.
  c.right = std::clamp<int32_t>(r->right, 0, width);
  c.bottom = std::clamp<int32_t>(r->bottom, 0, height);
  c.left = std::clamp<int32_t>(r->left, 0, c.right);
  c.top = std::clamp<int32_t>(r->top, 0, c.bottom);
  return c;
}

// Copies the rows `c` of a source whose top picture row is `topRow` and
// whose rows step by `step` bytes into the new image.
void CopyRect(const uint8_t* topRow, ptrdiff_t step, int bits, const ClippedRect& c,
              DibImage& out) {
  // Positions are counted in bits, since a crop can start inside a byte: column 5 of a 4-bit image
  // is bit 20. `step` is negative for rows stored bottom-up.
  const int32_t w = c.right - c.left;
  for (int32_t y = c.top; y < c.bottom; ++y)
    CopyPixelRun(topRow + step * y, static_cast<size_t>(c.left) * bits, out.Row(y - c.top),
                 static_cast<size_t>(w) * bits);
}

}  // namespace

DibPtr DibCreate(int32_t type, int32_t width, int32_t height, const RGBQUAD* table,
                 uint32_t entries, int32_t xppm, int32_t yppm, int32_t kind, bool contiguous) {
  // Refused up front, because NormaliseDibHeader would turn a negative size into a positive one.
  if (width <= 0 || height <= 0) return nullptr;
  BITMAPINFOHEADER h;
  std::vector<RGBQUAD> colours;
  if (!MakeHeader(type, width, height, table, entries, xppm, yppm, &h, &colours)) return nullptr;
  auto img = std::make_unique<DibImage>();
  if (!DibAllocStorage(img->storage, DibHeaderBytes(h), h.biSizeImage, kind, contiguous))
    return nullptr;
  *img->storage.header = h;
  if (!colours.empty())
    std::memcpy(img->Table(), colours.data(), colours.size() * sizeof(RGBQUAD));
  return Finish(std::move(img));
}

// Copies out of the block, which stays with the caller; it is locked until the copy is finished.
DibPtr DibFromHandle(HGLOBAL packed, const RECT* crop, int32_t kind) {
  win::GlobalLockGuard lock(packed);
  if (!lock) return nullptr;
  const auto* base = lock.as<const uint8_t>();
  DibLayout l;
  if (!CheckDibHeader(base, GlobalSize(packed), &l)) return nullptr;
  const BITMAPINFOHEADER& h = l.header;
  const ClippedRect c = Clip(crop, h.biWidth, h.biHeight);
  // Run-length data can be copied whole but not cut, so a compressed source is refused as soon as
  // a rectangle is given, even one covering the whole picture.
  if (c.Empty() || (l.compressed && crop != nullptr)) return nullptr;

  BITMAPINFOHEADER nh = h;
  nh.biWidth = c.right - c.left;
  nh.biHeight = c.bottom - c.top;
  if (!l.compressed) nh.biSizeImage = 0;
  if (!NormaliseDibHeader(nh)) return nullptr;
  auto img = std::make_unique<DibImage>();
  if (!DibAllocStorage(img->storage, l.headerBytes, nh.biSizeImage, kind, true)) return nullptr;
  *img->storage.header = nh;
  std::memcpy(img->Table(), base + l.sourceTable, l.headerBytes - sizeof(BITMAPINFOHEADER));
  const uint8_t* bits = base + l.sourceBits;
  if (l.compressed) {
    std::memcpy(img->storage.bits, bits, l.bitsBytes);
  } else {
    // In a bottom-up source the top picture row is stored last: with 50 rows it starts 49 rows in,
    // and the step goes backwards.
    const uint8_t* top = l.topDown ? bits : bits + size_t{l.rowBytes} * (h.biHeight - 1);
    const ptrdiff_t step = l.topDown ? ptrdiff_t{l.rowBytes} : -ptrdiff_t{l.rowBytes};
    // Set ahead of Finish because CopyRect already asks the new image for its rows.
    img->rowBytes = win::DibRowBytes(nh.biWidth, nh.biBitCount);
    CopyRect(top, step, h.biBitCount, c, *img);
  }
  return Finish(std::move(img));
}

// Takes the block over instead of copying it. The check comes first under a lock of its own, so a
// refused bitmap is neither adopted nor changed.
DibPtr DibWrapHandle(HGLOBAL packed) {
  DibLayout l;
  {
    win::GlobalLockGuard lock(packed);
    if (!lock || !CheckDibHeader(lock.as<const uint8_t>(), GlobalSize(packed), &l))
      return nullptr;
  }
  auto img = std::make_unique<DibImage>();
  img->storage.headerBlock = DibBlock::Adopt(packed, kStorageMovable);
  if (!img->storage.headerBlock) return nullptr;
  uint8_t* base = img->storage.headerBlock.data();
  // Normalise in place: the table and the pixels move down to where a
  // 40-byte header puts them, and top-down rows are put bottom-up.
  const size_t tableBytes = l.headerBytes - sizeof(BITMAPINFOHEADER);
  // The table has to move before the pixels. With a 124-byte header and 256 colours it goes from
  // 124 to 40 and the pixels from 1148 to 1064, which lies inside the table's old place. The
  // ranges can overlap, hence memmove.
  if (l.sourceTable != sizeof(BITMAPINFOHEADER))
    std::memmove(base + sizeof(BITMAPINFOHEADER), base + l.sourceTable, tableBytes);
  if (l.sourceBits != l.headerBytes)
    std::memmove(base + l.headerBytes, base + l.sourceBits, l.bitsBytes);
  std::memcpy(base, &l.header, sizeof l.header);
  uint8_t* bits = base + l.headerBytes;
  // The normalised header has a positive height, which means bottom-up, so the rows must be
  // brought into that order.
  if (l.topDown) ReverseRows(bits, l.rowBytes, l.header.biHeight);
  DibStorage& s = img->storage;
  s.header = reinterpret_cast<BITMAPINFOHEADER*>(base);
  s.bits = bits;
  s.headerBytes = l.headerBytes;
  s.bitsBytes = l.bitsBytes;
  s.kind = kStorageMovable;
  s.contiguous = 1;
  // Marks the block as one DibToHandle can give back as it is.
  s.wrapped = true;
  return Finish(std::move(img));
}

HGLOBAL DibToHandle(DibPtr image) {
  if (!image || image->storage.header == nullptr) return nullptr;
  DibStorage& s = image->storage;
  const size_t total = size_t{s.headerBytes} + s.bitsBytes;
  // A wrapped block may be longer than header and pixels together, so its size is not compared.
  // Other storage is handed back only if it is one block of exactly the right size and of a kind
  // listed here.
  const bool handBack = s.wrapped || (s.contiguous && s.headerBlock.size() == total &&
                                      (s.kind == kStorageFixed || s.kind == kStorageMovable ||
                                       s.kind == kStorageFixedHeap));
  if (handBack) return s.headerBlock.ReleaseHandle();
  HGLOBAL h = GlobalAlloc(GHND, total);
  win::GlobalLockGuard lock(h);
  if (!lock) {
    GlobalFree(h);
    return nullptr;
  }
  // Header and pixels are copied separately, as they may lie in different blocks. The image itself
  // is destroyed on return, having been passed by value.
  std::memcpy(lock.get(), s.header, s.headerBytes);
  std::memcpy(lock.as<uint8_t>() + s.headerBytes, s.bits, s.bitsBytes);
  return h;
}

DibPtr DibCrop(const DibImage& image, const RECT* rect, int32_t kind) {
  if (!image.valid) return nullptr;
  // A null rectangle selects the whole picture, which is how DibInvert makes its copy.
  const ClippedRect c = Clip(rect, image.Width(), image.Height());
  if (c.Empty()) return nullptr;
  if (image.Compressed() && rect != nullptr) return nullptr;
  BITMAPINFOHEADER h = image.Header();
  h.biWidth = c.right - c.left;
  h.biHeight = c.bottom - c.top;
  if (!image.Compressed()) h.biSizeImage = 0;
  if (!NormaliseDibHeader(h)) return nullptr;
  auto img = std::make_unique<DibImage>();
  if (!DibAllocStorage(img->storage, image.storage.headerBytes, h.biSizeImage, kind, true))
    return nullptr;
  *img->storage.header = h;
  std::memcpy(img->Table(), image.Table(), image.storage.headerBytes - sizeof(BITMAPINFOHEADER));
  img->keyColor = image.keyColor;
  if (image.Compressed()) {
    std::memcpy(img->storage.bits, image.storage.bits, image.storage.bitsBytes);
  } else {
    img->rowBytes = win::DibRowBytes(h.biWidth, h.biBitCount);
    // Images are held bottom-up, so from the top picture row the next one down lies one row
    // earlier in memory.
    CopyRect(image.Row(0), -ptrdiff_t{image.rowBytes}, image.BitCount(), c, *img);
  }
  return Finish(std::move(img));
}

// Returns 1 when done and 0 when refused. `result` is written at the very end, so a failed copy
// leaves it untouched.
int DibInvert(DibImage& image, bool copy, DibPtr* result) {
  if (!image.valid) return 0;
  DibImage* target = &image;
  DibPtr made;
  if (copy) {
    if (result == nullptr) return 0;
    made = DibCrop(image, nullptr, kStorageAuto);
    if (!made) return 0;
    target = made.get();
  }
  DibImage& t = *target;
  const COLORREF key = t.keyColor;
  // Pixels or table entries of the key colour keep their value, so they still match the key
  // afterwards.
  auto keyed = [key](BYTE r, BYTE g, BYTE b) { return key != kNoKeyColor && RGB(r, g, b) == key; };
  if (t.type == kDibMono || t.type == kDib8Grey) {
    // Flipping the bits swaps the two mono indices and turns grey i into 255 - i; the table stays.
    // Row padding is flipped along with the pixels.
    for (uint32_t i = 0; i < t.storage.bitsBytes; ++i) t.storage.bits[i] ^= 0xFF;
  } else if (t.BitCount() <= 8) {
    RGBQUAD* table = t.Table();
    // Changing the table inverts the picture without touching the pixels, so run-length images
    // need no unpacking.
    for (uint32_t i = 0; i < t.TableEntries(); ++i) {
      RGBQUAD& q = table[i];
      if (keyed(q.rgbRed, q.rgbGreen, q.rgbBlue)) continue;
      q.rgbRed = static_cast<BYTE>(255 - q.rgbRed);
      q.rgbGreen = static_cast<BYTE>(255 - q.rgbGreen);
      q.rgbBlue = static_cast<BYTE>(255 - q.rgbBlue);
    }
    // The type depends on the table: an inverted 16-grey ramp is no longer the standard one and
    // becomes a colour type, while a reversed 256-grey ramp becomes grey.
    t.type = DibTypeOf(t.Header(), table);
  } else {
    const int32_t w = t.Width();
    for (int32_t y = 0; y < t.Height(); ++y) {
      uint8_t* row = t.Row(y);
      for (int32_t x = 0; x < w; ++x) {
        if (t.BitCount() == 16) {
          uint16_t v;
          std::memcpy(&v, row + 2 * x, 2);
          if (key != kNoKeyColor) {
            const Rgb c = t.type == kDib565 ? Rgb565(v) : Rgb555(v);
            if (keyed(c.r, c.g, c.b)) continue;
          }
          // 5-5-5 leaves the top bit unused, so it is not flipped: black 0x0000 becomes white
          // 0x7FFF.
          v ^= t.type == kDib565 ? 0xFFFF : 0x7FFF;
          std::memcpy(row + 2 * x, &v, 2);
        } else {
          uint8_t* p = row + static_cast<size_t>(x) * (t.BitCount() / 8);
          if (keyed(p[2], p[1], p[0])) continue;
          // Three bytes are flipped at either depth; the fourth byte of a 32-bit pixel keeps its
          // value.
          p[0] ^= 0xFF;
          p[1] ^= 0xFF;
          p[2] ^= 0xFF;
        }
      }
    }
  }
  if (copy) *result = std::move(made);
  return 1;
}

}  // namespace ocr

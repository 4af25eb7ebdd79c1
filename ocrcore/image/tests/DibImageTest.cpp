// The image buffer library: header check and type detection, handles in and
// out, crops, inversion, conversions, quarter turns and flips.
#include "image/DibImage.h"

#include <gtest/gtest.h>

#include "Fixtures.h"

namespace ocr {
namespace {

using fixtures::DibSpec;
using fixtures::MakeDib;
using fixtures::PixelOf;

// The returned image holds the very handle MakeDib made, so tests using Wrap free nothing
// themselves. It comes back empty if the header is refused, hence the ASSERT_TRUE that follows in
// most callers.
DibPtr Wrap(const DibSpec& spec, const fixtures::PixelFn& px) {
  return DibWrapHandle(MakeDib(spec, px));
}

// Steps of 37 across and 101 down give neighbouring pixels different values, and the mask keeps
// them within 24 bits: (6, 0) gives 222.
uint32_t Pattern(int x, int y) { return static_cast<uint32_t>((x * 37 + y * 101) & 0xFFFFFF); }

// The same depth can yield two types. At 8 bits a grey table counts as grey with 256 entries but
// as colour with 16, and at 16 bits the masks decide: none, or 7C00/03E0/001F, mean 555, while
// F800/07E0/001F mean 565.
TEST(DibTypeTest, TypesFollowDepthTableAndCompression) {
  struct Case {
    int bits;
    std::vector<RGBQUAD> table;
    std::vector<uint32_t> masks;
    int32_t type;
  } cases[] = {
      {1, fixtures::Table({0xFFFFFF, 0}), {}, kDibMono},
      {4, fixtures::GreyTable(16), {}, kDib4Grey},
      {4, fixtures::Table({0, 0x112233, 0xFFFFFF}), {}, kDib4Colour},
      {8, fixtures::GreyTable(256), {}, kDib8Grey},
      {8, fixtures::GreyTable(16), {}, kDib8Colour},
      {16, {}, {}, kDib555},
      {16, {}, {0x7C00, 0x03E0, 0x001F}, kDib555},
      {16, {}, {0xF800, 0x07E0, 0x001F}, kDib565},
      {24, {}, {}, kDibRgb24},
      {32, {}, {}, kDibRgb32},
  };
  for (const Case& c : cases) {
    DibSpec spec{.width = 5, .height = 3, .bits = c.bits, .table = c.table, .masks = c.masks};
    DibPtr img = Wrap(spec, [](int, int) { return 0u; });
    ASSERT_TRUE(img) << c.bits;
    EXPECT_EQ(img->type, c.type) << c.bits;
    // Five pixels fill no whole number of 32-bit words at any depth here except 32, so the row
    // padding is tested too: at 24 bits, 15 bytes become 16.
    EXPECT_EQ(img->rowBytes, win::DibRowBytes(5, c.bits));
  }
}

TEST(DibTypeTest, RefusedHeadersLeaveTheHandleWithTheCaller) {
  struct Case {
    const char* what;
    // Edits the finished bytes by their offsets in BITMAPINFOHEADER: 0 is biSize, 4 to 7 biWidth,
    // 14 biBitCount and 16 biCompression. Only the low byte of the last two is written, which is
    // enough for values this small.
    std::function<void(std::string&)> spoil;
  } cases[] = {
      {"size below 40", [](std::string& b) { b[0] = 12; }},
      {"zero width", [](std::string& b) { b[4] = b[5] = b[6] = b[7] = 0; }},
      {"two bits", [](std::string& b) { b[14] = 2; }},
      {"run length on 24 bits", [](std::string& b) { b[16] = BI_RLE8; }},
      {"pixels cut short", [](std::string& b) { b.resize(b.size() - 1); }},
  };
  for (const Case& c : cases) {
    std::string bytes = fixtures::DibBytes(DibSpec{.width = 4, .height = 4, .bits = 24},
                                           [](int, int) { return 0u; });
    c.spoil(bytes);
    // Allocated at exactly the spoiled length, so the cut bitmap really is one byte short: four
    // rows of 12 bytes need 48, and 47 remain.
    HGLOBAL h = GlobalAlloc(GHND, bytes.size());
    {
      // The inner scope unlocks the block before the handle is passed on and finally freed.
      win::GlobalLockGuard lock(h);
      std::memcpy(lock.get(), bytes.data(), bytes.size());
    }
    EXPECT_FALSE(DibWrapHandle(h)) << c.what;
    EXPECT_FALSE(DibFromHandle(h)) << c.what;
    // GlobalFree returns null on success, so this shows that neither refused call had freed the
    // handle.
    EXPECT_EQ(GlobalFree(h), nullptr) << c.what;  // still a live handle
  }
}

TEST(DibHandleTest, WrapAndDetachKeepTheHandle) {
  HGLOBAL h = MakeDib(DibSpec{.width = 7, .height = 5, .bits = 24}, Pattern);
  DibPtr img = DibWrapHandle(h);
  ASSERT_TRUE(img);
  EXPECT_EQ(img->storage.kind, kStorageMovable);
  EXPECT_EQ(img->storage.contiguous, 1);
  // Moving the image in gives up its ownership; from here the test must free the handle, which is
  // the same one that went in and not a copy.
  HGLOBAL back = DibToHandle(std::move(img));
  EXPECT_EQ(back, h);
  EXPECT_EQ(PixelOf(back, 6, 0), Pattern(6, 0));
  GlobalFree(back);
}

TEST(DibHandleTest, TopDownBitmapsKeepTheirPicture) {
  // A top-down bitmap read as bottom-up would be upside down.
  const DibSpec spec{.width = 6, .height = 4, .bits = 8, .table = fixtures::GreyTable(256),
                     .topDown = true};
  // The value encodes the position, so a wrong row order shows at once: Row(0)[3] would read 33
  // instead of 3 if the picture were upside down.
  auto px = [](int x, int y) { return static_cast<uint32_t>(10 * y + x); };
  HGLOBAL copySource = MakeDib(spec, px);
  DibPtr copy = DibFromHandle(copySource);
  DibPtr wrapped = Wrap(spec, px);
  for (const DibImage* img : {copy.get(), wrapped.get()}) {
    ASSERT_TRUE(img);
    // The height is reported as positive, although a top-down header stores it negated.
    EXPECT_EQ(img->Height(), 4);
    EXPECT_EQ(img->Row(0)[3], 3);
    EXPECT_EQ(img->Row(3)[5], 35);
  }
  // DibFromHandle leaves its source with the caller, so it is freed here; the handle behind the
  // wrapped image is not the test's to free.
  GlobalFree(copySource);
}

TEST(DibHandleTest, LargerHeadersAndBitFieldsAreNormalised) {
  const DibSpec spec{.width = 3, .height = 2, .bits = 16, .masks = {0xF800, 0x07E0, 0x001F},
                     .headerSize = 124};
  HGLOBAL h = MakeDib(spec, [](int x, int) { return 0xF800u >> x; });
  DibPtr img = DibWrapHandle(h);
  ASSERT_TRUE(img);
  EXPECT_EQ(img->Header().biSize, 40u);
  // The 124-byte header shrinks to the plain 40 bytes followed by three 4-byte masks, 52 in all.
  // The pixel read back below proves that the pixels are still found after that change.
  EXPECT_EQ(img->storage.headerBytes, 52u);
  EXPECT_EQ(img->type, kDib565);
  HGLOBAL back = DibToHandle(std::move(img));
  EXPECT_EQ(PixelOf(back, 1, 1), 0xF800 >> 1);
  GlobalFree(back);
}

// Right and bottom are exclusive, and clipping comes before the size is taken: left 3 and right 50
// on a 20 pixel wide image leave 20 - 3 = 17 columns. A rectangle with no width left gives an
// empty pointer.
TEST(DibCropTest, RectanglesAreClippedToTheImage) {
  DibPtr img = Wrap(DibSpec{.width = 20, .height = 10, .bits = 1,
                            .table = fixtures::Table({0, 0xFFFFFF})},
                    [](int x, int y) { return static_cast<uint32_t>((x + y) % 3 == 0); });
  ASSERT_TRUE(img);
  struct Case {
    RECT r;
    int w, h;  // 0: no image
  } cases[] = {
      {{3, 2, 50, 8}, 17, 6},   // right beyond the image
      {{5, 0, 5, 10}, 0, 0},    // right equal to left
      {{0, 0, -1, 10}, 0, 0},   // negative right
      {{-4, -4, 6, 3}, 6, 3},   // left and top clipped to 0
  };
  for (const Case& c : cases) {
    DibPtr crop = DibCrop(*img, &c.r);
    if (c.w == 0) {
      EXPECT_FALSE(crop);
      continue;
    }
    ASSERT_TRUE(crop);
    EXPECT_EQ(crop->Width(), c.w);
    EXPECT_EQ(crop->Height(), c.h);
    // The same clipping as the crop's, to map its pixels back to the source. A left edge of 3 or 0
    // covers both a start inside a byte, where bits must be shifted, and one on a byte boundary.
    const int l = std::max<int>(c.r.left, 0), t = std::max<int>(c.r.top, 0);
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x)
        ASSERT_EQ((crop->Row(y)[x / 8] >> (7 - x % 8)) & 1, (x + l + y + t) % 3 == 0 ? 1 : 0);
  }
  DibPtr whole = DibCrop(*img, nullptr);
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->Width(), 20);
}

TEST(DibInvertTest, EachTypeInvertsItsOwnWay) {
  DibPtr mono = Wrap(DibSpec{.width = 9, .height = 2, .bits = 1,
                             .table = fixtures::Table({0, 0xFFFFFF})},
                     [](int x, int) { return static_cast<uint32_t>(x & 1); });
  // Without an output pointer the image itself is changed; the 4-bit case below passes true and a
  // pointer, and gets a separate image.
  ASSERT_EQ(DibInvert(*mono, false), 1);
  EXPECT_EQ(mono->Row(0)[0], 0xAA);  // 01010101 inverted
  EXPECT_EQ(mono->Table()[0].rgbRed, 0);  // the table stays

  DibPtr grey4 = Wrap(DibSpec{.width = 4, .height = 1, .bits = 4, .table = fixtures::GreyTable(16)},
                      [](int x, int) { return static_cast<uint32_t>(x); });
  DibPtr inverted;
  ASSERT_EQ(DibInvert(*grey4, true, &inverted), 1);
  EXPECT_EQ(grey4->Table()[1].rgbRed, 17);  // the source stays
  // For this palette image the table is inverted: entry 1 of the 16 greys is 17, and 255 - 17 =
  // 238.
  EXPECT_EQ(inverted->Table()[1].rgbRed, 238);
  EXPECT_EQ(inverted->type, kDib4Colour);  // no longer the grey table

  DibPtr rgb = Wrap(DibSpec{.width = 2, .height = 1, .bits = 24},
                    [](int x, int) { return x == 0 ? 0x102030u : 0x0000FFu; });
  // RGB() puts red in the lowest byte, whereas the pixel function gives 0xRRGGBB, so the same blue
  // is 0xFF0000 here and 0x0000FF there. Rows store blue first, which is why byte 0 is checked
  // against 0x30 and byte 3 is pixel 1's blue.
  rgb->keyColor = RGB(0, 0, 255);  // pixel 1 is blue (0x0000FF)
  ASSERT_EQ(DibInvert(*rgb, false), 1);
  EXPECT_EQ(rgb->Row(0)[0], 255 - 0x30);
  EXPECT_EQ(rgb->Row(0)[2], 255 - 0x10);
  EXPECT_EQ(rgb->Row(0)[3], 0xFF);  // key colour skipped
}

// The weights 77, 150 and 29 add up to 256, so the shift by 8 keeps white at 255; 0x4080C0 gives
// 29696 >> 8 = 116. For 16-bit pixels the weights already include the widening: 1200 is 150 * 8
// for five bits of green, 600 is 150 * 4 for six. Widening only shifts, so a full 31 becomes 0xF8,
// not 0xFF.
TEST(DibConvertTest, GreyAndColourFollowTheFormulas) {
  struct Case {
    DibSpec spec;
    uint32_t pixel;
    uint8_t grey;
    uint32_t rgb;  // 0xRRGGBB
  } cases[] = {
      {{.width = 1, .height = 1, .bits = 24}, 0x4080C0, (77 * 0x40 + 150 * 0x80 + 29 * 0xC0) >> 8,
       0x4080C0},
      {{.width = 1, .height = 1, .bits = 32}, 0xAB4080C0, (77 * 0x40 + 150 * 0x80 + 29 * 0xC0) >> 8,
       0x4080C0},
      {{.width = 1, .height = 1, .bits = 16}, (31 << 10) | (1 << 5) | 2,
       (77 * (31 << 3) + 1200 * 1 + 232 * 2) >> 8, 0xF80810},
      {{.width = 1, .height = 1, .bits = 16, .masks = {0xF800, 0x07E0, 0x001F}},
       (1 << 11) | (63 << 5) | 4, (616 * 1 + 600 * 63 + 232 * 4) >> 8, 0x08FC20},
      {{.width = 1, .height = 1, .bits = 4, .table = fixtures::GreyTable(16)}, 5, 85, 0x555555},
      {{.width = 1, .height = 1, .bits = 8, .table = fixtures::Table({0, 0xFF0000})}, 1,
       (77 * 255) >> 8, 0xFF0000},
  };
  for (const Case& c : cases) {
    DibPtr img = Wrap(c.spec, [&](int, int) { return c.pixel; });
    ASSERT_TRUE(img);
    DibPtr grey = DibToGrey8(*img);
    DibPtr rgb = DibToRgb24(*img);
    ASSERT_TRUE(grey && rgb);
    EXPECT_EQ(grey->type, kDib8Grey);
    EXPECT_EQ(grey->Row(0)[0], c.grey) << c.spec.bits;
    const uint8_t* p = rgb->Row(0);
    EXPECT_EQ(p[0] | (p[1] << 8) | (p[2] << 16), static_cast<int>(c.rgb)) << c.spec.bits;
  }
}

// The two colours go to the extremes instead of their own greys: 0x202020 becomes 0, not 32,
// whichever table entry holds it.
TEST(DibConvertTest, MonoGreyMakesTheBrighterColourWhite) {
  for (bool whiteFirst : {true, false}) {
    DibPtr img = Wrap(DibSpec{.width = 2, .height = 1, .bits = 1,
                              .table = whiteFirst ? fixtures::Table({0xFFFFFF, 0x202020})
                                                  : fixtures::Table({0x202020, 0xFFFFFF})},
                      [](int x, int) { return static_cast<uint32_t>(x); });
    DibPtr grey = DibToGrey8(*img);
    EXPECT_EQ(grey->Row(0)[0], whiteFirst ? 255 : 0);
    EXPECT_EQ(grey->Row(0)[1], whiteFirst ? 0 : 255);
  }
}

TEST(DibTransformTest, QuarterTurnsAndFlipsMovePixelsWhereExpected) {
  const int w = 11, h = 5;
  for (int bits : {1, 4, 8, 24}) {
    // No symmetry: every turn and flip changes the picture.
    auto px = [bits](int x, int y) {
      // Values stay below 7 so that they fit a 4-bit index as well; one bit takes only their
      // parity.
      const auto v = static_cast<uint32_t>((x * x + 3 * y + x * y) % 7);
      return bits == 1 ? v % 2 : v;
    };
    DibSpec spec{.width = w, .height = h, .bits = bits};
    if (bits == 1) spec.table = fixtures::Table({0, 0xFFFFFF});
    if (bits == 4) spec.table = fixtures::GreyTable(16);
    if (bits == 8) spec.table = fixtures::GreyTable(256);
    HGLOBAL src = MakeDib(spec, px);
    DibPtr img = DibFromHandle(src);
    ASSERT_TRUE(img);
    // Takes over the result and compares it pixel by pixel with the source; `from` maps a target
    // position back to the source position it must come from. A failed ASSERT leaves only this
    // lambda, so the remaining turns and flips still run.
    auto check = [&](DibPtr out, int ow, int oh, auto from) {
      ASSERT_TRUE(out) << bits;
      ASSERT_EQ(out->Width(), ow);
      ASSERT_EQ(out->Height(), oh);
      HGLOBAL o = DibToHandle(std::move(out));
      for (int y = 0; y < oh; ++y)
        for (int x = 0; x < ow; ++x) {
          const auto [sx, sy] = from(x, y);
          ASSERT_EQ(PixelOf(o, x, y), PixelOf(src, sx, sy)) << bits << " " << x << "," << y;
        }
      GlobalFree(o);
    };
    // Mode 1 turns clockwise: target (4, 0), the top right, comes from source (0, 0). Mode 0 turns
    // the other way, so the source's top right lands at the top left.
    check(DibRotate90(*img, 1), h, w, [&](int x, int y) { return std::pair{y, h - 1 - x}; });
    check(DibRotate90(*img, 0), h, w, [&](int x, int y) { return std::pair{w - 1 - y, x}; });
    // Flip 0 mirrors left to right, 1 top to bottom, and 2 does both, which equals a half turn.
    check(DibFlip(*img, 0), w, h, [&](int x, int y) { return std::pair{w - 1 - x, y}; });
    check(DibFlip(*img, 1), w, h, [&](int x, int y) { return std::pair{x, h - 1 - y}; });
    check(DibFlip(*img, 2), w, h, [&](int x, int y) { return std::pair{w - 1 - x, h - 1 - y}; });
    GlobalFree(src);
  }
}

TEST(DibCreateTest, RefusesTablesThatDoNotFit) {
  // One entry more than the 16 that four bits can index.
  const std::vector<RGBQUAD> big(17);
  EXPECT_FALSE(DibCreate(kDib4Colour, 4, 4, big.data(), 17));
  EXPECT_FALSE(DibCreate(kDib4Rle, 4, 4));
  EXPECT_FALSE(DibCreate(kDibRgb24, 0, 4));
  DibPtr grey = DibCreate(kDib8Grey, 4, 4);
  ASSERT_TRUE(grey);
  EXPECT_EQ(grey->type, kDib8Grey);
  // With no table passed, an 8-bit grey image still gets a full one: 256 entries of 4 bytes after
  // the 40-byte header.
  EXPECT_EQ(grey->storage.headerBytes, 40u + 1024u);
}

}  // namespace
}  // namespace ocr

/*
 * Tests run from the parts of field recognition, namely the mapping of codes to UTF-16, the bit
 * crop and the removal of short characters, up to whole calls of RecognizeFieldText on drawn
 * bitmaps. The state behind Engine() is shared, so the LineDriver fixture loads a model into it
 * before a test and clears it afterwards. The caller owns what comes back: crops are released with
 * delete[], results with FreeTextRectResult and the lines of the work region with FreeRegionLines.
 */
#include <gtest/gtest.h>

#include <vector>

#include "bit_image.h"
#include "class_codes.h"
#include "engine_state.h"
#include "idscanx/idscanx.h"
#include "line_driver.h"
#include "line_fixture.h"
#include "test_model.h"

using namespace idscanx;
using fixture::Bitmap;

// Codes up to 9785 index the class table, and the tested codes above that and below 0x8000 give
// '~'. With 0x8000 set the low byte is the unit itself, so 0x8041 gives 'A', except for the
// remapped bytes 0x80, 0x81, 0x89 and 0x8D. 0x8082 checks that a neighbour of those stays as it
// is.
TEST(Utf16OfCode, ClassesLiteralsAndTheFourRemappedSymbols) {
  const struct {
    uint16_t code;
    char16_t unit;
  } cases[] = {{0, u'\u554A'},      {9593, u'0'},       {9610, u'A'},       {9785, ClassCodeTable()[9785]},
               {9786, u'~'},        {0x7FFF, u'~'},     {0x8041, u'A'},     {0x8020, u' '},
               {0x8080, u'\u20AC'}, {0x8081, u'\uFFE5'}, {0x8089, u'\u2030'}, {0x808D, u'\u2116'},
               {0x8082, u'\u0082'}};
  for (const auto& c : cases) EXPECT_EQ(Utf16OfCode(c.code), c.unit) << c.code;
}

TEST(CropBitImage, ShiftsMasksAndInvertsWhiteOnBlack) {
  // Ink from column 11 on: a crop from column 3 that is 8 + k wide ends in
  // a byte holding exactly the k bits of the crop.
  Bitmap img(64, 4);
  img.Fill(11, 0, 63, 3);
  const std::vector<uint8_t> bits = img.Packed();
  const uint8_t masks[] = {0xFF, 0x80, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC, 0xFE};
  // For k = 3 the right edge is 3 + 8 + 3 - 1 = 13 and the crop 11 wide. Image column 11 lands on
  // crop column 8, so byte 1 holds three ink bits, 0xE0, and its unused low bits must be 0. k = 0
  // stands for a full second byte.
  for (int k = 0; k < 8; ++k) {
    uint8_t* out = nullptr;
    uint16_t w = 0, h = 0;
    ASSERT_EQ(CropBitImage(bits.data(), 64, 4, 3, 0, 3 + 8 + (k ? k : 8) - 1, 3, &out, &w, &h), 0);
    EXPECT_EQ(w, 8 + (k ? k : 8));
    EXPECT_EQ(h, 4);
    EXPECT_EQ(out[0], 0x00);
    EXPECT_EQ(out[1], masks[k]) << k;
    delete[] out;
  }

  Bitmap dark(32, 10);
  dark.Fill(0, 0, 31, 9);
  dark.Fill(8, 4, 15, 5, 0);  // white text
  uint8_t* out = nullptr;
  uint16_t w = 0, h = 0;
  ASSERT_EQ(CropBitImage(dark.Packed().data(), 32, 10, 0, 0, 31, 9, &out, &w, &h), 0);
  // Rows take 4 bytes here, so index 4 * 4 + 1 is row 4, columns 8 to 15, the cleared text. With
  // 38 full bytes against 2 empty ones the crop comes back inverted: the text is ink and the
  // background 0.
  EXPECT_EQ(out[4 * 4 + 0], 0x00);
  EXPECT_EQ(out[4 * 4 + 1], 0xFF);
  EXPECT_EQ(out[0], 0x00);
  delete[] out;

  // As many full bytes as empty ones: not taken for white on black.
  Bitmap half(32, 10);
  // Five full rows and five empty ones make 20 bytes of each kind, and such a tie must leave the
  // polarity alone.
  half.Fill(0, 0, 31, 4);
  ASSERT_EQ(CropBitImage(half.Packed().data(), 32, 10, 0, 0, 31, 9, &out, &w, &h), 0);
  EXPECT_EQ(out[0], 0xFF);
  EXPECT_EQ(out[9 * 4], 0x00);
  delete[] out;
}

TEST(CropBitImage, RefusesEmptyRectanglesAndClampsToTheImage) {
  Bitmap img(40, 20);
  img.Fill(0, 0, 39, 19);
  const std::vector<uint8_t> bits = img.Packed();
  uint8_t* out = nullptr;
  uint16_t w = 0, h = 0;
  const struct {
    const uint8_t* bits;
    int iw, ih, l, t, r, b, rc;
  } cases[] = {
      {bits.data(), 40, 20, 0, 5, 39, 5, kErrBadArgument},    // one row
      {bits.data(), 40, 20, 10, 0, 9, 19, kErrBadArgument},   // right < left
      {nullptr, 40, 20, 0, 0, 39, 19, kErrBadArgument},       // no image
      {bits.data(), 0, 20, 0, 0, 39, 19, kErrBadSize},        // no width
      {bits.data(), 40, 20, 50, 0, 60, 19, kErrBadArgument},  // wholly outside
      {bits.data(), 40, 20, 30, -5, 70, 30, 0},               // clamped to 10 x 20
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CropBitImage(c.bits, c.iw, c.ih, c.l, c.t, c.r, c.b, &out, &w, &h), c.rc) << c.l;
    if (c.rc == 0) {
      EXPECT_EQ(w, 10);
      EXPECT_EQ(h, 20);
    } else {
      EXPECT_EQ(out, nullptr);
    }
    // A refused crop leaves null here, which delete[] accepts. Without the reset below, the next
    // refused case would see the old pointer and delete it twice.
    delete[] out;
    out = nullptr;
  }
}

// A fresh engine state holds no model, so the call has to fail. It is given mode 3 as its last
// argument, and recognitionMode must still read 0 after the early return.
TEST(RecognizeFieldText, NeedsTheModelAndLeavesModeZero) {
  Engine() = EngineState{};
  Bitmap img(100, 40);
  img.Box(10, 5, 40, 35);
  RegionDesc work{};
  TextRectResult* out = reinterpret_cast<TextRectResult*>(&work);  // must be cleared
  EXPECT_EQ(RecognizeFieldText(&work, &out, 40, img.Packed().data(), 100, 0, 0, 99, 39, 0, 1, 0, 3),
            kErrNotInitialised);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(Engine().recognitionMode, 0);
}

TEST(RecognizeLineImage, RefusesLinesOutsideItsLimits) {
  auto ws = fixture::NewWorkspace();
  for (const auto& [w, h] : {std::pair{200, 500}, std::pair{200, 1}, std::pair{1, 40}, std::pair{4001, 40}}) {
    // Every image is solid ink, so a result of 0 comes from the size and not from a blank line.
    Bitmap img(w, h);
    img.Fill(0, 0, w - 1, h - 1);
    EXPECT_EQ(RecognizeLineImage(h, ws.get(), img.Packed().data(), w), 0) << w << "x" << h;
  }
}

TEST(DropShortChars, DropsCharactersUnderTwoThirdsOfTheMeanHeight) {
  uint16_t codes[] = {'1', '2', '3', '.', 0};
  int32_t dist[] = {1, 2, 3, 4, 0};
  // The heights are 30, 30, 30 and 12, with a mean of 25.5 and a limit of 17, so only the fourth
  // character goes. Codes and distances stay terminated by 0 at the new count.
  CharBox boxes[] = {{0, 0, 9, 29}, {10, 0, 19, 29}, {20, 0, 29, 29}, {30, 18, 33, 29}};
  TextLineResult line{codes, dist, 0, 0, 33, 29, boxes, 4};
  TextRectResult r{0, 0, 33, 29, 0, 1, &line, 1};
  EXPECT_EQ(DropShortChars(&r), 0);
  EXPECT_EQ(line.count, 3);
  EXPECT_EQ(codes[2], '3');
  EXPECT_EQ(codes[3], 0);
  EXPECT_EQ(dist[3], 0);

  // A line without characters has no mean height to compare with; it must succeed unchanged.
  TextLineResult empty{codes, dist, 0, 0, 0, 0, boxes, 0};
  TextRectResult e{0, 0, 0, 0, 0, 1, &empty, 1};
  EXPECT_EQ(DropShortChars(&e), 0);
  EXPECT_EQ(empty.count, 0);
  EXPECT_EQ(DropShortChars(nullptr), kErrBadArgument);
}

// Loads the minimal model before each test and replaces the whole engine state afterwards, so that
// no model or mode leaks into tests that expect none.
class LineDriver : public ::testing::Test {
 protected:
  void SetUp() override { fixture::MinimalModel().Load(); }
  void TearDown() override { Engine() = EngineState{}; }
};

TEST_F(LineDriver, ReportsFullImageCoordinatesAndTheAlternatives) {
  Bitmap img(400, 200);
  img.Box(100, 80, 139, 119);
  img.Box(150, 80, 189, 119);
  img.Box(200, 80, 239, 119);
  RegionDesc work{};
  TextRectResult* out = nullptr;
  // The crop starts at (90, 70), so the first box lies at (10, 10) inside it and must be reported
  // at (100, 80) again. The line's left edge is that of the crop, 90, while its right edge is that
  // of the last character, 239.
  ASSERT_EQ(RecognizeFieldText(&work, &out, 200, img.Packed().data(), 400, 90, 70, 300, 130, 0, 1, 0, 0), 0);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out->left, 90);
  EXPECT_EQ(out->bottom, 130);
  ASSERT_EQ(out->lineCount, 1);
  const TextLineResult& l = out->lines[0];
  ASSERT_EQ(l.count, 3);
  EXPECT_EQ(l.boxes[0].left, 100);
  EXPECT_EQ(l.boxes[0].top, 80);
  EXPECT_EQ(l.boxes[2].right, 239);
  EXPECT_EQ(l.boxes[2].bottom, 119);
  EXPECT_EQ(l.left, 90);
  EXPECT_EQ(l.right, 239);
  EXPECT_EQ(l.codes[3], 0);
  // The alternatives arrive in the work region as two more lines with one code per character. They
  // have no boxes, so positions must be read from the main result.
  ASSERT_EQ(work.lineCount, 2);
  for (int k = 0; k < 2; ++k) {
    EXPECT_EQ(work.lines[k].count, 3);
    EXPECT_EQ(work.lines[k].boxes, nullptr);
    EXPECT_EQ(work.lines[k].codes[3], 0);
  }
  EXPECT_EQ(Engine().recognitionMode, 0);
  FreeTextRectResult(out);
  FreeRegionLines(&work);
  EXPECT_EQ(work.lines, nullptr);
}

TEST_F(LineDriver, AnEmptyOrTooWideRegionSucceedsWithoutLines) {
  Bitmap blank(200, 60);
  TextRectResult* out = nullptr;
  RegionDesc work{};
  ASSERT_EQ(RecognizeFieldText(&work, &out, 60, blank.Packed().data(), 200, 0, 0, 199, 59, 0, 1, 0, 0), 0);
  // Finding nothing is not an error: the caller still gets a result, with no lines, and has to
  // free it.
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out->lineCount, 0);
  FreeTextRectResult(out);

  Bitmap wide(4000, 40);
  wide.Box(10, 5, 40, 35);
  EXPECT_EQ(RecognizeRegions(wide.Packed().data(), 4000, 40, nullptr), nullptr);
  // The region spans columns 0 to 3999, so it is 4000 wide. The box drawn above gives it ink,
  // which keeps the null result from meaning a blank image.
  RegionNode region{0, 0, 3999, 39, 0, 1, nullptr};
  EXPECT_EQ(RecognizeRegions(wide.Packed().data(), 4000, 40, &region), nullptr);
}

TEST_F(LineDriver, ModeOneDropsTheShortCharactersOfTheFirstLine) {
  Bitmap img(300, 60);
  img.Box(10, 10, 29, 39);
  img.Box(50, 10, 69, 39);
  img.Box(90, 10, 109, 39);
  img.Fill(130, 28, 139, 39);  // 12 rows high
  TextRectResult* out = nullptr;
  RegionDesc work{};
  ASSERT_EQ(RecognizeFieldText(&work, &out, 60, img.Packed().data(), 300, 0, 0, 299, 59, 0, 1, 0, 1), 0);
  ASSERT_EQ(out->lineCount, 1);
  EXPECT_EQ(out->lines[0].count, 3);
  for (int i = 0; i < out->lines[0].count; ++i) EXPECT_EQ(out->lines[0].boxes[i].bottom - out->lines[0].boxes[i].top + 1, 30);
  FreeTextRectResult(out);
  FreeRegionLines(&work);
}

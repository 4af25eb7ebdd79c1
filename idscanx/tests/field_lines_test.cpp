// Rendered field lines through the line engine with the trained model, in
// faces and at sizes of a card photo the model was not trained on.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "class_codes.h"
#include "engine_state.h"
#include "field_line_renderer.h"
#include "glyph_renderer.h"
#include "idscanx/idscanx.h"
#include "line_driver.h"
#include "line_engine.h"
#include "win/codepage.h"

using namespace idscanx;
using fixture::FieldStyle;

namespace {

struct Reading {
  int rc = 0;
  std::vector<std::u16string> lines;
};

// Runs the recogniser over the whole image and copies its lines into strings, so the result
// outlives the engine's buffers. The rectangle's edges are inclusive, hence width - 1 and height -
// 1.
Reading Read(const fixture::FieldImage& img, int mode, int singleLine) {
  Reading r;
  RegionDesc work{};
  TextRectResult* out = nullptr;
  r.rc = RecognizeFieldText(&work, &out, img.height, img.bits.data(), img.width, 0, 0, img.width - 1,
                            img.height - 1, 0, singleLine, 0, mode);
  // With no result the reading keeps its return code and has no lines, which Accuracy then scores
  // as an empty string.
  if (out) {
    for (int i = 0; i < out->lineCount; ++i) {
      std::u16string s(reinterpret_cast<const char16_t*>(out->lines[i].codes), size_t(out->lines[i].count));
      // Spaces go because U16 drops them from the expected text too; the comparison is about
      // characters, not spacing.
      std::erase(s, u' ');
      r.lines.push_back(s);
    }
  }
  // Both releases come after the copying above, as the codes are read straight from the engine's
  // memory.
  FreeTextRectResult(out);
  FreeRegionLines(&work);
  return r;
}

std::u16string Joined(const Reading& r) {
  std::u16string s;
  for (const auto& l : r.lines) s += l;
  return s;
}

// Each character becomes one UTF-16 unit by a plain cast, so expected texts must stay within the
// Basic Multilingual Plane; a character beyond it would be cut to its low 16 bits.
std::u16string U16(const std::u32string& s) {
  std::u16string out;
  for (char32_t c : s)
    if (c != U'\n' && c != U' ') out += char16_t(c);
  return out;
}

std::string Utf8(const std::u16string& s) { return win::FromUtf16(s, CP_UTF8); }

class FieldLines : public ::testing::Test {
 protected:
  // The model is loaded once for the whole suite and shared by its tests.
  static void SetUpTestSuite() { ASSERT_EQ(TQOCR_IdScanXInit(IDSCANX_MODEL_FOLDER), 0); }
  static void TearDownTestSuite() { TQOCR_IdScanXExit(); }

  // Mean character accuracy of `texts` read in `mode`, printed per line.
  static double Accuracy(const std::vector<std::u32string>& texts, const FieldStyle& style, int mode,
                         int* exact = nullptr) {
    double sum = 0;
    int same = 0;
    uint32_t seed = style.seed;
    for (const auto& t : texts) {
      FieldStyle s = style;
      // Every text gets the next seed, so the noise differs between texts yet a rerun draws the
      // same pictures.
      s.seed = seed++;
      const Reading r = Read(fixture::RenderFieldText(t, s), mode, 1);
      const std::u16string got = Joined(r), want = U16(t);
      const double a = fixture::CharAccuracy(want, got);
      std::printf("  mode %d  %s -> %s  %.2f\n", mode, Utf8(want).c_str(), Utf8(got).c_str(), a);
      sum += a;
      same += got == want;
    }
    if (exact) *exact = same;
    // The mean weighs texts equally whatever their length, so an error in a short text costs more.
    // The list must not be empty, or the division gives NaN.
    return sum / double(texts.size());
  }
};

const std::vector<std::u32string> kNumbers = {
    U"110101198503120016", U"32010619900701231X", U"440305200012259876", U"510104197711053328",
    U"610113198802140054", U"120103196512310018", U"350203199409098765", U"420106198106230411",
    U"230102197003151234", U"650102200201018820"};

}  // namespace

TEST_F(FieldLines, NumbersInOcrBReadExactly) {
  int exact = 0;
  // The style's values are font, pixel size, blur, noise per mille and first seed; the ten numbers
  // take seeds 3 to 12.
  const double acc = Accuracy(kNumbers, {fixture::kOcrB, 56, 1, 20, 3}, 1, &exact);
  std::printf("OCR-B numbers: %d of 10 exact, accuracy %.3f\n", exact, acc);
  EXPECT_GE(exact, 9);
}

TEST_F(FieldLines, DatesSexNationAndValidity) {
  const FieldStyle hei{fixture::kWqyMicroHei, 64, 1, 20, 11};
  // The bound tolerates one wrong digit in a year (3.75 / 4 = 0.94) but not one in a two-digit
  // text (3.5 / 4 = 0.875).
  EXPECT_GE(Accuracy({U"1985", U"12", U"03", U"2001"}, hei, 1), 0.9);
  // A single wanted character scores either 1 or 0, since any edit costs the full length; 0.5
  // therefore means at least two of the four read exactly.
  EXPECT_GE(Accuracy({U"男", U"女", U"汉", U"回"}, {fixture::kWqyMicroHei, 80, 1, 20, 5}, 2), 0.5);
  EXPECT_GE(Accuracy({U"2015.03.01-2035.03.01", U"2015.03.01-长期"}, hei, 3), 0.8);
}

TEST_F(FieldLines, NamesAuthoritiesAndHanziLines) {
  const std::vector<std::u32string> names = {U"张伟", U"王秀英", U"李建国", U"北京市公安局朝阳分局",
                                             U"上海市公安局浦东分局"};
  for (const char* font : {fixture::kWqyMicroHei, fixture::kNotoSansCjk}) {
    // The mean is checked for each font separately, so a good face can't make up for a poor one.
    const double acc = Accuracy(names, {font, 72, 1, 20, 7}, 0);
    std::printf("hanzi lines in %s: %.3f\n", font, acc);
    EXPECT_GE(acc, 0.6);
  }
}

TEST_F(FieldLines, TwoLineAddressesGiveTwoLinesAndTwoBoxes) {
  const std::u32string address = U"北京市朝阳区建国路\n八十八号院三号楼";
  const fixture::FieldImage img = fixture::RenderFieldText(address, {fixture::kWqyMicroHei, 64, 1, 20, 9});
  const Reading r = Read(img, 0, 0);
  ASSERT_EQ(r.rc, 0);
  // The count must be asserted before the lines are printed, because indexing the second line
  // needs it to exist.
  ASSERT_EQ(r.lines.size(), 2u);
  const double acc = fixture::CharAccuracy(U16(address), Joined(r));
  std::printf("address: %s / %s  %.2f\n", Utf8(r.lines[0]).c_str(), Utf8(r.lines[1]).c_str(), acc);
  EXPECT_GE(acc, 0.6);
  CharBox boxes[4];
  int count = 0;
  // Finds the lines a second time, directly on the bits and without reading characters; the array
  // has room for four boxes, so more than the expected two would show up in the count.
  ASSERT_EQ(FindFieldLines(img.bits.data(), img.width, img.height, boxes, 4, &count), 0);
  EXPECT_EQ(count, 2);
  EXPECT_LT(boxes[0].bottom, boxes[1].bottom);
}

TEST_F(FieldLines, NarrowLettersFitNarrowGlyphsNotHanziParts) {
  // Runs of hanzi lines (radicals included) should rarely look narrow.
  int runs = 0, lettered = 0;
  for (int l = 0; l < 40; ++l) {
    std::u32string t;
    // Steps of 131 keep the ten characters of a line distinct, as 9 x 131 = 1179 stays below 3755;
    // the factor 397 moves the start from line to line.
    for (int k = 0; k < 10; ++k) t += char32_t(ClassCodeTable()[(l * 397 + k * 131) % 3755]);
    const auto img = fixture::RenderFieldText(
        t, {l % 2 ? fixture::kWqyMicroHei : fixture::kNotoSansCjk, 72, 1, 20, uint32_t(l)});
    auto ws = std::make_unique<SegmentWorkspace>();
    // The hook answers 0 to every call and writes no codes, so it favours no run over another.
    ws->scoreHook = [](int, int, int, int, uint16_t*) { return 0; };
    SegmentLineImage(ws.get(), img.bits.data(), img.width, img.height, 0);
    for (int i = 0; i < ws->runCount; ++i) ++runs, lettered += ws->runs[i].letter != 0;
  }
  // Each narrow character of every training face between two hanzi.
  int glyphs = 0, found = 0;
  const std::string letters = "0123456789abcdefghiklmnoqrstuvwxyz!#%()[]:,?/`'{}";
  for (const auto& font : model::TrainingFonts())
    for (char c : letters) {
      const auto img = fixture::RenderFieldText(std::u32string{U'中', char32_t(c), U'国'}, {font, 60, 0, 0, 1});
      auto ws = std::make_unique<SegmentWorkspace>();
      ws->scoreHook = [](int, int, int, int, uint16_t*) { return 0; };
      SegmentLineImage(ws.get(), img.bits.data(), img.width, img.height, 0);
      // Only a line cut into exactly three runs has its middle character at index 1. Other results
      // leave the denominator too, so the share below is of correctly separated glyphs.
      if (ws->runCount != 3) continue;
      ++glyphs;
      found += ws->runs[1].letter != 0;
    }
  std::printf("hanzi runs with a letter: %d of %d; narrow glyphs with one: %d of %d\n", lettered, runs,
              found, glyphs);
  // Fewer than one hanzi run in twenty may carry a letter, and more than seven in ten narrow
  // glyphs must. Both comparisons are strict, so a segmenter that yields no runs at all fails
  // them.
  EXPECT_LT(lettered * 20, runs);
  EXPECT_GT(found * 10, glyphs * 7);
}

TEST_F(FieldLines, StrokesOfOneInAddressNumbersReadAsDigits) {
  // Two or three 1s the cascade keeps as one n, H or m read as digits;
  // an H or m before 栋 and an n before 号 stay letters.
  const char* serif = "/usr/share/fonts/opentype/noto/NotoSerifCJK-Regular.ttc";
  const char* bold = "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc";
  struct Case {
    const char* font;
    int size, blur;
    std::u32string line;
  };
  // One line can hold both sides of the rule: in the H栋11层 case the H must survive while the 11
  // reads as digits. Another case ends in 11, with no character after it to give context.
  const std::vector<Case> cases = {
      {serif, 48, 0, U"人民路11栋11层"},         {serif, 48, 1, U"人民路11栋11层"},
      {serif, 48, 0, U"幸福路11号楼1单元111室"}, {serif, 48, 1, U"中山路211号"},
      {bold, 48, 0, U"解放路1101房"},            {fixture::kWqyMicroHei, 64, 0, U"东区111室"},
      {serif, 48, 0, U"新城28栋11"},             {serif, 48, 0, U"科技园H栋11层"},
      {serif, 48, 0, U"东区m栋"},                {fixture::kWqyMicroHei, 48, 0, U"中山路n号"},
  };
  for (const Case& c : cases) {
    // Noise follows the blur: a sharp case has none, a blurred one 20 per mille.
    const fixture::FieldImage img = fixture::RenderFieldText(c.line, {c.font, c.size, c.blur, c.blur * 20, 3});
    EXPECT_EQ(Utf8(Joined(Read(img, 0, 1))), Utf8(U16(c.line)))
        << c.font << " " << c.size << (c.blur ? ", blurred" : "");
  }
}

TEST_F(FieldLines, DigitPartsAwayFromNumbersJoinTheirHanzi) {
  // A photographed Zen Hei 湖 whose 氵 the cascade cuts off and reads as 7
  // reads whole; a 7 before 层 and the digits of a number stay digits.
  const char* zenHei = "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc";
  struct Case {
    std::u32string line;
    int size;
    uint32_t seed;
  };
  // Size and seed belong to the case, as together with the font they determine the exact picture;
  // changing one tests a different image.
  const std::vector<Case> cases = {
      {U"湖北省武汉市洪山区珞喻路", 48, 18},
      {U"福建省厦门市思明区湖滨南路", 64, 46},
      {U"湖滨南路90号楼7层", 48, 26},
      {U"珞喻路1037号", 48, 24},
  };
  for (const Case& c : cases) {
    // The noise here is 40 per mille, twice that of the other blurred lines, and the whole line
    // must match.
    const fixture::FieldImage img = fixture::RenderFieldText(c.line, {zenHei, c.size, 1, 40, c.seed});
    EXPECT_EQ(Utf8(Joined(Read(img, 0, 1))), Utf8(U16(c.line))) << c.size;
  }
}

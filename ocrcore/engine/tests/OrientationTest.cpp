// The orientation probe: rendered pages stored in each of the four turns
// (checked against tesseract's own orientation detection), pages it cannot
// read or that hold no text, the choice of regions, the region formulas
// against the image turns, the sureness count and the score rule.
#include <gtest/gtest.h>

#include <QImage>
#include <QTransform>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <tuple>

#include "TextPages.h"
#include "engine/OrientationProbe.h"
#include "engine/ProcessState.h"
#include "image/DibImage.h"
#include "layout/CImageBound.h"
#include "ocrcore/ocrcore.h"
#include "testsupport/TempDir.h"
#include "testsupport/Shell.h"
#include "text/EscapedText.h"

namespace {

namespace fs = std::filesystem;
using textpages::Script;

using testsupport::Shell;

// tesseract's answer as the probe's: the clockwise turn that makes the page
// read upright, 0 to 3 quarter turns; -1 when it gives none.
int TesseractOrientation(const std::string& image) {
  const std::string out = Shell("tesseract '" + image + "' - --psm 0 2>&1");
  const size_t at = out.find("Rotate: ");
  if (at == std::string::npos) return -1;
  switch (std::atoi(out.c_str() + at + 8)) {
    case 0: return 0;
    case 90: return 1;
    case 180: return 2;
    case 270: return 3;
    default: return -1;
  }
}

auto Tie(const RECT& r) { return std::tuple(r.left, r.top, r.right, r.bottom); }

size_t Entries(const std::string& folder) {
  size_t n = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder)) ++n;
  return n;
}

class Orientation : public testing::Test {
 protected:
  void SetUp() override {
    std::string folder = VELLOX_PROGRAM_DIR;
    ASSERT_EQ(TQOCRInit70(folder.data(), 0, 0, 0), kOcrOk);  // 'K' output, 'G' recognition
  }
  void TearDown() override { TQOCRTerm70(); }
  int Probe(const std::string& path) {
    std::string p = path;
    return TQOCRGetImageOrientation70(p.data());
  }
  testsupport::TempDir dir;
};

TEST_F(Orientation, RenderedPageInEveryTurnAgreesWithTesseract) {
  const auto page = textpages::HorizontalPage(Script::Simplified, 1500, 1100, 1, 8);
  // The page as stored: turned by the Qt angle (clockwise on screen); the
  // answer is the clockwise turn that brings it back.
  const struct {
    int storedAngle;
    int answer;
    int passes;
  } kCases[] = {{0, 0, 1}, {180, 2, 2}, {270, 1, 3}, {90, 3, 4}};
  // The probe's work folder goes under TMPDIR.
  const std::string tmp = dir / "tmp";
  fs::create_directory(tmp);
  testsupport::ScopedEnv tmpdir("TMPDIR", tmp);
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.storedAngle);
    const std::string path = dir / ("page" + std::to_string(c.storedAngle) + ".png");
    ASSERT_TRUE(page.image.transformed(QTransform().rotate(c.storedAngle)).save(QString::fromStdString(path)));
    int passes = 0;
    EXPECT_EQ(ocr::ProbeOrientation(*ocr::State().engine, path, &passes), c.answer);
    EXPECT_EQ(passes, c.passes);
    EXPECT_EQ(Probe(path), c.answer);
    EXPECT_EQ(TesseractOrientation(path), c.answer);
  }
  // Nothing is left behind: no layout file beside the pages, no work folder.
  EXPECT_EQ(Entries(dir.path()), std::size(kCases) + 1);
  EXPECT_EQ(Entries(tmp), 0u);
  // The engine holds no page afterwards, and recognises as before.
  EXPECT_EQ(ocr::State().engine->page, nullptr);
  std::string image = dir / "page0.png", out = dir / "out.txt";
  EXPECT_EQ(TQOCRRecognizeFile70(image.data(), out.data(), 0, 1), kOcrOk);
}

TEST_F(Orientation, BlankUnreadableAndNoEngine) {
  // A page without any block.
  QImage blank(1200, 900, QImage::Format_Grayscale8);
  blank.fill(Qt::white);
  const std::string blankPath = dir / "blank.png";
  ASSERT_TRUE(blank.save(QString::fromStdString(blankPath)));
  EXPECT_EQ(Probe(blankPath), -1);

  const std::string broken = dir / "broken.png";
  testsupport::WriteFile(broken, "not an image");
  EXPECT_EQ(Probe(broken), -1);
  EXPECT_EQ(Probe(dir / "missing.png"), -1);
  EXPECT_EQ(Probe(dir / "page.gif"), -1);
  TQOCRTerm70();
  EXPECT_EQ(Probe(dir / "page0.png"), -1);
}

// A bare engine page of the given size with the given blocks.
void Layout(ocr::COCREngine& engine, int32_t w, int32_t h, const std::vector<std::pair<RECT, int>>& blocks) {
  engine.page = std::make_unique<ocr::OcrPageImage>();
  engine.page->width = w;
  engine.page->height = h;
  engine.layoutRoot = std::make_unique<ocr::CImageBound>(0, 0, w, h);
  for (const auto& [r, kind] : blocks) engine.layoutRoot->Append(engine.layoutRoot->CreateChild(r, kind));
}

TEST(OrientationRegions, PickedByTheBlockCounts) {
  using ocr::kKindHorizontalText;
  using ocr::kKindVerticalText;
  const RECT h1{10, 10, 400, 60}, h2{10, 80, 400, 130}, h3{10, 200, 400, 500};
  const RECT v1{500, 10, 600, 900}, v2{620, 10, 700, 900}, v3{720, 10, 900, 900};
  const struct {
    const char* name;
    std::vector<std::pair<RECT, int>> blocks;
    std::vector<RECT> regions;
    int kind;
  } kCases[] = {
      {"one horizontal", {{h1, kKindHorizontalText}}, {h1}, 0},
      {"the first tall one", {{h1, kKindHorizontalText}, {h3, kKindHorizontalText}, {h2, kKindHorizontalText}}, {h3}, 0},
      {"the first two", {{h1, kKindHorizontalText}, {h2, kKindHorizontalText}, {v1, kKindVerticalText}}, {h1, h2}, 0},
      {"vertical: the first wide one",
       {{h1, kKindHorizontalText}, {h2, kKindHorizontalText}, {v1, kKindVerticalText}, {v2, kKindVerticalText},
        {v3, kKindVerticalText}},
       {v3},
       1},
      {"vertical: the first two", {{v1, kKindVerticalText}, {v2, kKindVerticalText}}, {v1, v2}, 1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    ocr::COCREngine engine;
    Layout(engine, 1000, 1000, c.blocks);
    bool upright = true;
    const auto got = ocr::PickProbeRegions(engine, &upright);
    EXPECT_FALSE(upright);
    ASSERT_EQ(got.size(), c.regions.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(Tie(got[i].box), Tie(c.regions[i]));
      EXPECT_EQ(got[i].kind, c.kind);
    }
  }
  // No text majority and no table, pictures only included: upright at once.
  for (const auto& blocks : {std::vector<std::pair<RECT, int>>{{h1, kKindHorizontalText}, {v1, kKindVerticalText}},
                             std::vector<std::pair<RECT, int>>{{h3, ocr::kKindPicture}, {v3, ocr::kKindPicture}}}) {
    ocr::COCREngine engine;
    Layout(engine, 1000, 1000, blocks);
    bool upright = false;
    EXPECT_TRUE(ocr::PickProbeRegions(engine, &upright).empty());
    EXPECT_TRUE(upright);
  }
}

TEST(OrientationRegions, LayoutClampsOrdersAndDropsSlivers) {
  ocr::COCREngine engine;
  Layout(engine, 500, 400, {});
  ocr::SetProbeLayout(engine, {{{450, 300, -20, 700}, 1}, {{10, 10, 15, 200}, 0}});
  const ocr::CImageBound& root = *engine.layoutRoot;
  ASSERT_EQ(root.GetCount(), 2);
  EXPECT_EQ(Tie(*root.Child(0)), Tie(RECT{0, 300, 450, 400}));
  EXPECT_EQ(root.Child(0)->kind, ocr::kKindVerticalText);
  EXPECT_EQ(root.Child(1)->kind, ocr::kKindPicture);
}

// Box of the black pixels of a 1-bit picture.
RECT InkBox(const ocr::DibImage& img) {
  RECT box{img.Width(), img.Height(), -1, -1};
  for (int32_t y = 0; y < img.Height(); ++y)
    for (int32_t x = 0; x < img.Width(); ++x)
      if (img.Row(y)[x / 8] & (0x80 >> (x % 8))) {
        box = {std::min<LONG>(box.left, x), std::min<LONG>(box.top, y), std::max<LONG>(box.right, x + 1),
               std::max<LONG>(box.bottom, y + 1)};
      }
  return box;
}

TEST(OrientationRegions, FormulasFollowTheImageTurns) {
  const int32_t w = 97, h = 61;
  const RECT ink{10, 5, 40, 20};
  ocr::DibPtr page = ocr::DibCreate(ocr::kDibMono, w, h);
  ASSERT_TRUE(page);
  page->Table()[0] = RGBQUAD{255, 255, 255, 0};
  page->Table()[1] = RGBQUAD{0, 0, 0, 0};
  for (int32_t y = ink.top; y < ink.bottom; ++y)
    for (int32_t x = ink.left; x < ink.right; ++x) page->Row(y)[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
  // The probe's sequence of turns.
  ocr::DibPtr half = ocr::DibFlip(*page, 2);
  ocr::DibPtr clockwise = ocr::DibRotate90(*half, 0);
  ocr::DibPtr counter = ocr::DibFlip(*clockwise, 2);
  const std::vector<ocr::ProbeRegion> region{{ink, 0}};
  EXPECT_EQ(Tie(InkBox(*half)), Tie(ocr::TurnRegions(region, ocr::kTurnHalf, w, h)[0].box));
  EXPECT_EQ(Tie(InkBox(*clockwise)), Tie(ocr::TurnRegions(region, ocr::kTurnClockwise, w, h)[0].box));
  EXPECT_EQ(Tie(InkBox(*counter)), Tie(ocr::TurnRegions(region, ocr::kTurnCounterClockwise, w, h)[0].box));
  EXPECT_EQ(ocr::TurnRegions(region, ocr::kTurnClockwise, w, h)[0].kind, 1);
  // Clockwise is clockwise: the top-left ink moves to the top-right.
  EXPECT_GT(InkBox(*clockwise).left, h / 2);
  EXPECT_LT(InkBox(*clockwise).top, w / 2);
}

TEST(OrientationScore, SurenessCountsRecordedCharacters) {
  ocr::COCREditor editor;
  ocr::Bytes text, records(4 * ocr::kCharRecordBytes, 0);
  const char classes[] = {'A', 'A', 'D', 'A'};
  for (int i = 0; i < 4; ++i) records[i * ocr::kCharRecordBytes + 22] = static_cast<uint8_t>(classes[i]);
  ocr::AppendEscape(text, 0xB0, 0xA1, 0);
  ocr::AppendEscape(text, 0xB0, 0xA2, 1);
  text.push_back(' ');
  ocr::AppendEscape(text, 0xB0, 0xA3, 2);
  text.insert(text.end(), {'\r', '\n', 0xA9, 0xA5});  // a box-drawing pair does not count
  ASSERT_TRUE(ocr::StoreResults(editor, text, records, 3));
  EXPECT_EQ(ocr::Sureness(editor), 75);  // 3 of 4 (LF counts)
  ocr::COCREditor empty;
  EXPECT_EQ(ocr::Sureness(empty), 0);
}

TEST(OrientationScore, ChoiceWhenNoPassIsSure) {
  const struct {
    int s0, s2, s1, s3, answer;
  } kCases[] = {
      {40, 60, 55, 70, 3}, {40, 70, 55, 60, 2}, {40, 50, 55, 50, 1},
      {60, 50, 55, 50, 0}, {-5, 0, 0, 0, 0},    {60, 60, 60, 60, 0},
  };
  for (const auto& c : kCases)
    EXPECT_EQ(ocr::ChooseOrientation(c.s0, c.s2, c.s1, c.s3), c.answer) << c.s0 << " " << c.s2 << " " << c.s1 << " " << c.s3;
}

}  // namespace

// The flow's hand-over to the line engines on rendered pages with known
// blocks: the block lists in layout order, each block taking its region's
// line count (a blank block keeps its place), vertical blocks, and the
// English page.
#include <gtest/gtest.h>

#include <string>

#include "testsupport/TempDir.h"
#include "TextPages.h"
#include "engine/ProcessState.h"
#include "engine/RecognitionFlow.h"
#include "layout/CTable.h"
#include <QPainter>
#include "TestPages.h"
#include "Westrec.h"
#include "ocrcore/ocrcore.h"

namespace {

using textpages::Script;

// Runs the recognition stages directly on an engine whose page and blocks are put in place by
// hand, so the expected line counts are known in advance. SetUp starts the engine through the
// export, and Load reads a rendered page into it and appends the blocks under layoutRoot.
// BuildRecBlocks then writes line counts into those blocks and returns a region list, which
// RecognizeLines turns into results; DispatchEngines covers the whole step in one call. The lists
// returned to a test are the test's to free, with the letter they were made for.
class Flow : public testing::Test {
 protected:
  void SetUp() override {
    std::string folder = VELLOX_PROGRAM_DIR;
    ASSERT_EQ(TQOCRInit70(folder.data(), 0, 0, 0), kOcrOk);
    // A borrowed pointer: the process state owns the engine, so this is not to be used after
    // TearDown has stopped it.
    engine = ocr::State().engine.get();
  }
  void TearDown() override { TQOCRTerm70(); }

  // Reads the rendered page into the engine and gives it the page's blocks.
  void Load(const textpages::TextPage& page, char recognitionLetter) {
    // Replaces the letter chosen at the start, so one fixture serves pages in several languages.
    engine->recognitionLetter = recognitionLetter;
    const std::string path = dir / "page.png";
    ASSERT_TRUE(page.image.save(QString::fromStdString(path), "PNG"));
    engine->page = std::make_unique<ocr::OcrPageImage>();
    // Despite its name, this reader is given the PNG just saved. It fills a page object that must
    // already exist.
    ocr::CJPGImageFile reader(path);
    ASSERT_EQ(reader.Read(*engine->page), 1);
    engine->pagePath = path;
    engine->layoutRoot = std::make_unique<ocr::CImageBound>(0, 0, engine->page->width, engine->page->height);
    for (const auto& b : page.blocks) {
      const RECT r{b.box.left(), b.box.top(), b.box.right(), b.box.bottom()};
      const int kind = b.vertical ? ocr::kKindVerticalText : ocr::kKindHorizontalText;
      // Blocks are appended in the page's own order; ExpectLineCounts relies on child i being
      // block i.
      ASSERT_NE(engine->layoutRoot->Append(engine->layoutRoot->CreateChild(r, kind)), nullptr);
    }
  }

  void ExpectLineCounts(const textpages::TextPage& page) {
    // ASSERT stops here when the counts differ, before the loop asks for a child that may not
    // exist.
    ASSERT_EQ(engine->layoutRoot->GetCount(), static_cast<int>(page.blocks.size()));
    for (size_t i = 0; i < page.blocks.size(); ++i)
      EXPECT_EQ(engine->layoutRoot->Child(static_cast<int>(i))->textLines,
                static_cast<int>(page.blocks[i].lines.size()))
          << "block " << i;
  }

  testsupport::TempDir dir;
  ocr::COCREngine* engine = nullptr;
};

TEST_F(Flow, ChineseBlocksTakeTheirRegionsLineCounts) {
  const auto page = textpages::HorizontalPage(Script::Simplified, 1400, 1300, 2, 3, true);
  Load(page, 'G');
  _seg_regioninfo* seg = ocr::BuildRecBlocks(*engine);
  ASSERT_NE(seg, nullptr);
  ExpectLineCounts(page);
  // The work image lives from BuildRecBlocks to the end of RecognizeLines.
  ASSERT_NE(engine->page->work, nullptr);
  _regioninfo* result = nullptr;
  EXPECT_TRUE(ocr::RecognizeLines(*engine, seg, &result));
  EXPECT_EQ(engine->page->work, nullptr);  // freed after recognition
  int regions = 0;
  for (const _regioninfo* r = result; r != nullptr; r = r->next) ++regions;
  EXPECT_EQ(regions, 3);
  // Checked a second time because recognition must not disturb the counts set by BuildRecBlocks.
  ExpectLineCounts(page);
  ocr::FreeSegResult('G', seg);
  ocr::FreeLineResult('G', result);
}

TEST_F(Flow, VerticalBlocksGoToTheVerticalModel) {
  const auto page = textpages::VerticalPage(Script::Japanese, 900, 1100, 4);
  Load(page, 'J');
  _seg_regioninfo* seg = ocr::BuildRecBlocks(*engine);
  ASSERT_NE(seg, nullptr);
  ExpectLineCounts(page);
  _regioninfo* result = nullptr;
  EXPECT_TRUE(ocr::RecognizeLines(*engine, seg, &result));
  ASSERT_NE(result, nullptr);
  // Bit 0 is set on the first region of this page, whose blocks are vertical.
  EXPECT_EQ(result->flags & 1, 1);
  ocr::FreeSegResult('J', seg);
  ocr::FreeLineResult('J', result);
}

TEST_F(Flow, EnglishPageReadsEveryTextBlock) {
  const auto page = textpages::HorizontalPage(Script::English, 1400, 1300, 2, 3, true);
  Load(page, 'E');
  const int code = ocr::DispatchEngines(*engine);
  // Other codes pass here, so the reading is judged by resultsLoaded and the line counts below.
  EXPECT_NE(code, kOcrLayoutFileFailed);
  EXPECT_TRUE(engine->resultsLoaded);
  ExpectLineCounts(page);
}

TEST_F(Flow, TableCellsAreReadOneByOne) {
  const testpages::TablePage tp = testpages::RuledTablePage(3, 3);
  // Only the image is filled in. With no blocks listed, Load leaves the root empty and the table
  // appended next is its one child.
  textpages::TextPage page;
  page.image = tp.page.image;
  Load(page, 'G');
  const QRect& t = tp.table;
  auto* table = engine->layoutRoot->Append(
      engine->layoutRoot->CreateChild(RECT{t.left(), t.top(), t.right(), t.bottom()}, ocr::kKindTable));
  ASSERT_NE(table, nullptr);
  _seg_regioninfo* seg = ocr::BuildRecBlocks(*engine);
  ASSERT_NE(seg, nullptr);
  // The grid was built from the page, and every cell took its own region
  // of one line (a word per cell), in cell order.
  ASSERT_EQ(table->GetCount(), 9);
  int regions = 0;
  for (const _seg_regioninfo* r = seg; r != nullptr; r = r->next) ++regions;
  EXPECT_EQ(regions, 9);
  for (int c = 0; c < 9; ++c) EXPECT_EQ(table->Child(c)->textLines, 1) << "cell " << c;
  ocr::FreeSegResult('G', seg);
}

TEST_F(Flow, EnglishBlocksOfAChinesePageGoToTheEnglishEngine) {
  // A Chinese block above an English one.
  textpages::TextPage page = textpages::HorizontalPage(Script::Simplified, 1400, 1300, 2, 3);
  const textpages::TextPage english = textpages::HorizontalPage(Script::English, 1400, 1300, 2, 3);
  {
    // The braces end the painter before Load saves the image it draws on.
    QPainter p(&page.image);
    // The union of both boxes is cleared, so no Chinese strokes stay visible round an English
    // block that covers less.
    const QRect lower = page.blocks[1].box.united(english.blocks[1].box);
    p.fillRect(lower, Qt::white);
    p.drawImage(english.blocks[1].box.topLeft(), english.image.copy(english.blocks[1].box));
  }
  // The block list must follow the pixels, because Load takes its boxes from it.
  page.blocks[1] = english.blocks[1];
  Load(page, 'G');
  ocr::CRectRoot* englishBlock = engine->layoutRoot->Child(1);
  // Load knows only horizontal and vertical text, so the English kind is set by hand.
  englishBlock->kind = ocr::kKindEnglishText;
  _regioninfoeng* result = nullptr;
  ASSERT_TRUE(ocr::RecognizeEnglishBlocks(*engine, &result));
  EXPECT_EQ(englishBlock->textLines, 3);
  EXPECT_EQ(engine->page->work, nullptr);
  // The line engines get the Chinese block alone.
  _seg_regioninfo* seg = ocr::BuildRecBlocks(*engine);
  ASSERT_NE(seg, nullptr);
  // A single region: the English block was left out of this list.
  EXPECT_EQ(seg->next, nullptr);
  EXPECT_EQ(engine->layoutRoot->Child(0)->textLines, 3);
  ocr::FreeSegResult('G', seg);
  // The English results have a release function of their own and do not go through FreeLineResult.
  TQ_WESTREC_FREERGNINFO_ENGSTR(result);
}

TEST_F(Flow, PageWithoutBlocksHasNothingToRecognise) {
  Load(textpages::HorizontalPage(Script::Korean, 400, 300, 0, 0), 'K');
  EXPECT_EQ(ocr::DispatchEngines(*engine), kOcrNothingRecognised);
}

TEST_F(Flow, ImageTypes) {
  struct Case {
    const char* name;
    int code;
    int type;
  };
  // Extensions match in either letter case, and .tif and .TIFF give different types. Only a dot in
  // the file name counts, so a.b/page has no extension, and page. has an empty one.
  for (const Case& c : {Case{"scan.tif", 0, ocr::kImageTif}, Case{"scan.TIFF", 0, ocr::kImageTiff},
                        Case{"scan.bki", 0, ocr::kImageBki}, Case{"a.b/scan.Png", 0, ocr::kImagePng},
                        Case{"page.JPG", 0, ocr::kImageJpg}, Case{"x.pdf", 0, ocr::kImagePdf},
                        Case{"x.bmp", 0, ocr::kImageBmp}, Case{"page.jpeg", 2, 0},
                        Case{"page.pcx", 2, 0}, Case{"a.b/page", 2, 0}, Case{"page.", 2, 0}}) {
    // Starts at -1 so that the refused names show the type being set to 0 and not merely left
    // alone.
    int type = -1;
    EXPECT_EQ(ocr::ImageTypeOf(c.name, &type), c.code) << c.name;
    EXPECT_EQ(type, c.type) << c.name;
  }
}

}  // namespace

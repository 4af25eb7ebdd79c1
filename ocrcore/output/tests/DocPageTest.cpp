// The document page of a recognised page: item order, defaults, text
// blocks, the blank page, and freeing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ResultLists.h"
#include "docpage/DocPageBuild.h"
#include "text/ResultText.h"

namespace {

struct Page {
  resultlists::Lists lists;
  std::unique_ptr<ocr::COCREngine> engine = resultlists::NewEngine(1000, 1000);
};

// Seal, a horizontal block, a picture, a vertical block, a block whose
// characters lie elsewhere.
void Fill(Page& p) {
  // ASSERT_TRUE needs a function returning void. A failure below ends Fill but not the test that
  // called it.
  auto& e = *p.engine;
  e.layoutRoot->sealRect = std::make_unique<RECT>(RECT{800, 10, 900, 110});
  // The last argument is the block's number of text lines and has to agree with the lines added
  // below: two for "ab" and "c", none for the picture.
  resultlists::AddBlock(e, {10, 10, 500, 100}, ocr::kKindHorizontalText, 2);
  resultlists::AddBlock(e, {10, 300, 200, 400}, ocr::kKindPicture, 0);
  resultlists::AddBlock(e, {600, 300, 700, 900}, ocr::kKindVerticalText, 1);
  resultlists::AddBlock(e, {10, 950, 100, 990}, ocr::kKindHorizontalText, 1);
  _regioninfo* r = p.lists.Region({10, 10, 500, 100});
  p.lists.TextLine(r, "ab", 10, 10);
  p.lists.TextLine(r, "c", 10, 50);
  _regioninfo* v = p.lists.Region({600, 300, 700, 900}, true);
  ResultLine* l = p.lists.Line(v, {600, 300, 700, 900});
  p.lists.Char(l, resultlists::Wide(0xB0, 0xA1), {600, 300, 680, 380});
  p.lists.TextLine(p.lists.Region({10, 600, 100, 640}), "zz", 10, 600);  // outside its block
  // The results are loaded into the engine before the text is assembled from them; BuildDocPage
  // then works from the assembled text.
  ASSERT_TRUE(ocr::LoadLineResults(e, p.lists.First()));
  ASSERT_TRUE(ocr::AssembleText(e));
}

TEST(DocPages, ItemsInOrderWithTheirDefaults) {
  Page p;
  Fill(p);
  p.engine->textCode = 'D';
  DocPage* page = ocr::BuildDocPage(*p.engine, 0);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->width, 1000);
  EXPECT_EQ(page->dpi, 300);
  // The seal, four blocks and, for text code 'D', the page background.
  ASSERT_EQ(page->itemCount, 6);
  EXPECT_EQ(page->items[0].type, kDocItemImage);  // the seal
  // Edges are inclusive: 900 - 800 + 1 = 101.
  EXPECT_EQ(static_cast<DocImage*>(page->items[0].object)->width, 101);
  ASSERT_EQ(page->items[1].type, kDocItemText);
  const auto* h = static_cast<DocTextBlock*>(page->items[1].object);
  EXPECT_EQ(std::string(h->text), "ab\r\nc\r\n");
  EXPECT_EQ(h->flags, 8);
  EXPECT_EQ(h->lineCount, 2);
  EXPECT_EQ(h->width, 491);
  EXPECT_EQ(h->fontCode, 21);
  EXPECT_EQ(h->fontSize, 30);
  // Counts bytes with the line ends: "ab" and "c" with two CR LF pairs make 7. Bytes of a line end
  // have no character record, hence -1 at index 2.
  EXPECT_EQ(h->charCount, 7);
  EXPECT_EQ(h->charIndex[0], 0);
  EXPECT_EQ(h->charIndex[2], -1);
  EXPECT_EQ(h->bytesUsed, 7);
  EXPECT_EQ(h->spacing >> 16, 10);  // line gap 50 - (10 + 30)
  EXPECT_EQ(page->items[2].type, kDocItemImage);
  const auto* picture = static_cast<DocImage*>(page->items[2].object);
  EXPECT_EQ(picture->kind, kDocImageBilevel);
  EXPECT_NE(picture->data, nullptr);
  ASSERT_EQ(page->items[3].type, kDocItemText);
  EXPECT_EQ(static_cast<DocTextBlock*>(page->items[3].object)->flags, 1);
  // A block without characters keeps its place as an empty item, so the items after it do not move
  // up.
  EXPECT_EQ(page->items[4].type, kDocItemNone);  // its characters lie elsewhere
  EXPECT_EQ(page->items[5].type, kDocItemImage);
  EXPECT_EQ(static_cast<DocImage*>(page->items[5].object)->kind, kDocImageBilevelBackground);
  // The six are a, b, c, the wide character and both z's. The text outside its block still has
  // records although no item shows it.
  EXPECT_EQ(page->charBoxCount, 7);  // six characters and the spare record
  ocr::DocPageFree(page);

  p.engine->textCode = 'S';
  page = ocr::BuildDocPage(*p.engine, 0);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->itemCount, 5);  // no background
  p.engine->outputLetter = 'E';
  DocPage* second = ocr::BuildDocPage(*p.engine, 2);
  ASSERT_NE(second, nullptr);
  // The letter is read when the page is built, so changing it to 'E' takes effect without
  // assembling the text again.
  EXPECT_EQ(static_cast<DocTextBlock*>(second->items[1].object)->fontCode, 51);
  // The first page takes over the second through next. The second must not be freed on its own
  // after this.
  page->next = second;
  ocr::DocPageFree(page);  // frees the chain
}

TEST(DocPages, BlankPageGivesABackgroundForPdfAndNothingForRtf) {
  auto engine = resultlists::NewEngine(300, 200);
  // Type 20 is the PDF code for letter 'J' and type 2, used below, an RTF code. A PDF page can
  // consist of the background alone.
  DocPage* pdf = ocr::BuildDocPage(*engine, 20);
  ASSERT_NE(pdf, nullptr);
  ASSERT_EQ(pdf->itemCount, 1);
  EXPECT_EQ(pdf->items[0].type, kDocItemImage);
  EXPECT_EQ(static_cast<DocImage*>(pdf->items[0].object)->kind, kDocImageBilevelBackground);
  EXPECT_EQ(pdf->charBoxes, nullptr);
  ocr::DocPageFree(pdf);
  EXPECT_EQ(ocr::BuildDocPage(*engine, 2), nullptr);
  // Without a page image there is no document, not even the background.
  engine->page.reset();
  EXPECT_EQ(ocr::BuildDocPage(*engine, 0), nullptr);
}

TEST(DocPages, NegativeLineCountIsReportedAndGivesNoRange) {
  Page p;
  Fill(p);
  p.engine->layoutRoot->Child(0)->textLines = -1;
  // A block's first line is the sum of the line counts before it, so a negative count in block 0
  // spoils the range of block 2 as well.
  EXPECT_FALSE(ocr::BlockLineRange(*p.engine, 2).has_value());
  p.engine->layoutRoot->Child(0)->textLines = 2;
  const auto range = ocr::BlockLineRange(*p.engine, 2);
  ASSERT_TRUE(range.has_value());
  EXPECT_EQ(range->first, 2);
  EXPECT_EQ(range->second, 2);
}

TEST(DocPages, TextColourOfABlueBlock) {
  ocr::OcrPageImage page;
  page.width = 4;
  page.height = 1;
  page.bitsPerPixel = 24;
  // A bottom-up 24-bit bitmap of one row: dark blue, white, dark blue, white.
  const size_t bytes = 40 + 12;
  // Four pixels of 3 bytes make a 12-byte row, already a multiple of 4, so the row needs no
  // padding. GHND zeroes the header fields that are not set below.
  page.dib = GlobalAlloc(GHND, bytes);
  page.bitonal = GlobalAlloc(GHND, 1);
  {
    win::GlobalLockGuard d(page.dib);
    auto* h = d.as<uint8_t>();
    const int32_t header[] = {40, 4, 1};
    std::memcpy(h, header, sizeof header);
    h[12] = 1;
    h[14] = 24;
    const uint8_t pixels[12] = {160, 20, 10, 255, 255, 255, 170, 30, 20, 255, 255, 255};
    std::memcpy(h + 40, pixels, 12);
    win::GlobalLockGuard b(page.bitonal);
    *b.as<uint8_t>() = 0xA0;  // pixels 0 and 2 black
  }
  // The two black pixels average 165 blue, 25 green and 15 red. The expected colour keeps the blue
  // in the third byte and has 0 for the other two; the white pixels do not count.
  EXPECT_EQ(ocr::BlockTextColor(page, RECT{0, 0, 3, 0}), 165 << 16);
}

}  // namespace

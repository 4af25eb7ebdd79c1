// Page shapes through the exports into TXT: vertical Chinese in Song and
// Hei faces with its punctuation and a title column, scanned and
// photographed; vertical Japanese; two-page spreads photographed as an
// open book, read page by page.
#include <gtest/gtest.h>

#include <QString>
#include <cstdio>
#include <fstream>
#include <string>

#include "RealPages.h"
#include "PageLanguages.h"
#include "TextPages.h"
#include "ocrcore/ocrcore.h"
#include "testsupport/TempDir.h"

namespace {

using textpages::Script;

// A little perspective, roll, uneven light and JPEG noise.
const testpages::Photo kCamera{.margin = 120, .falloff = 0.2, .keystone = 0.02, .degrees = 0.6,
                               .jpegQuality = 75};

using pagetests::LanguageOf;

// Renders pages whose text is known, reads them through the exported calls and holds the character
// error rate under fixed limits. Read starts the engine in the script's language, saves the image
// as PNG, recognises it into a text file and returns that text without its mark. Joined supplies
// the expected text of a rendered page, its lines strung together in block order. The same pages
// are read clean and photographed, or set side by side as an open book, where the order of the
// expected text also tests the order of reading.
QString Joined(const textpages::TextPage& page) {
  QString all;
  for (const auto& b : page.blocks)
    for (const QString& l : b.lines) all += l;
  return all;
}

class PageShapes : public testing::Test {
 protected:
  void TearDown() override { TQOCRTerm70(); }
  // `image` read into UTF-8 TXT in `script`'s language; its text.
  QString Read(const QImage& image, Script script, int mode = 1) {
    std::string folder = VELLOX_PROGRAM_DIR;
    const pagetests::Language l = LanguageOf(script);
    // Each read starts the engine anew, which replaces the one before, so a test can change
    // language from one read to the next. EXPECT is used because the function returns a value.
    EXPECT_EQ(TQOCRInit70(folder.data(), l.output, l.recognition, 3), kOcrOk);
    std::string png = dir / "page.png", txt = dir / "page.txt";
    EXPECT_TRUE(image.save(QString::fromStdString(png), "PNG"));
    EXPECT_EQ(TQOCRRecognizeFile70(png.data(), txt.data(), 0, mode), kOcrOk);
    std::ifstream in(txt, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // rfind with position 0 matches only at the very start. The three mark bytes are dropped so
    // that they do not count as a wrong character.
    if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) bytes.erase(0, 3);
    return QString::fromUtf8(bytes.data(), static_cast<int>(bytes.size()));
  }
  testsupport::TempDir dir;
};

TEST_F(PageShapes, VerticalChineseReadsAsWellAsHorizontal) {
  struct Case {
    bool traditional;
    const char* face;
  };
  // Four faces, each read scanned and photographed, give eight rates to average.
  double total = 0;
  int pages = 0;
  for (const Case c : {Case{false, "Noto Serif CJK SC"}, Case{false, "Noto Sans CJK SC"},
                       Case{true, "Noto Serif CJK TC"}, Case{true, "Noto Sans CJK TC"}}) {
    const Script script = c.traditional ? Script::Traditional : Script::Simplified;
    // The same text in the same face set in horizontal lines.
    const testpages::TextImage lines = testpages::HorizontalChinesePage(c.traditional, c.face);
    // Read first and clean; both vertical readings of this face are measured against it.
    const double horizontal = textpages::CharacterErrorRate(Read(lines.image, script), lines.text);
    const testpages::TextImage page = testpages::VerticalChinesePage(c.traditional, c.face);
    for (bool photographed : {false, true}) {
      SCOPED_TRACE(std::string(c.face) + (photographed ? ", photographed" : ", scanned"));
      const QString got = Read(photographed ? testpages::Photographed(page.image, kCamera) : page.image, script);
      const double cer = textpages::CharacterErrorRate(got, page.text);
      std::printf("%s %s: cer %.3f (horizontal lines %.3f)\n%s\n", c.face,
                  photographed ? "photographed" : "scanned", cer, horizontal, got.toUtf8().constData());
      EXPECT_LE(cer, 0.1);
      // The tighter limit decides. If the horizontal lines lose 0.03, a scan may lose 0.05 and a
      // photograph 0.07; if they lose 0.09, the flat limit of 0.1 applies instead.
      EXPECT_LE(cer, horizontal + (photographed ? 0.04 : 0.02));
      total += cer;
      ++pages;
    }
  }
  // Read with the vertical models these pages lose 0.19 to 0.33.
  EXPECT_LE(total / pages, 0.06);
}

TEST_F(PageShapes, VerticalJapaneseStillReads) {
  const textpages::TextPage page = textpages::VerticalPage(Script::Japanese, 1300, 1800, 8);
  for (bool photographed : {false, true}) {
    SCOPED_TRACE(photographed ? "photographed" : "scanned");
    const QString got = Read(photographed ? testpages::Photographed(page.image, kCamera) : page.image,
                             Script::Japanese);
    const double cer = textpages::CharacterErrorRate(got, Joined(page));
    std::printf("vertical Japanese %s: cer %.3f\n", photographed ? "photographed" : "scanned", cer);
    EXPECT_LE(cer, 0.03);
  }
}

TEST_F(PageShapes, SpreadIsReadPageByPage) {
  struct Case {
    const char* name;
    Script script;
    int mode;
  };
  // The simplified spread is read in mode 0 and the other two in mode 1, so both values meet a
  // two-page image.
  for (const Case c : {Case{"traditional", Script::Traditional, 1}, Case{"simplified", Script::Simplified, 0},
                       Case{"english", Script::English, 1}}) {
    SCOPED_TRACE(c.name);
    const auto left = textpages::HorizontalPage(c.script, 1400, 1900, 3, 6, false, 40);
    const auto right = textpages::HorizontalPage(c.script, 1400, 1900, 3, 6, false, 40, 5);
    const QString got = Read(testpages::OpenBook(left.image, right.image, kCamera), c.script, c.mode);
    // Left page first. Lines read straight across the fold, or pages taken in the wrong order,
    // would drive the error rate up.
    const double cer = textpages::CharacterErrorRate(got, Joined(left) + Joined(right));
    std::printf("%s spread: cer %.3f\n", c.name, cer);
    EXPECT_LE(cer, 0.1) << got.toUtf8().constData();
  }
  // Vertical pages: the right page first.
  const testpages::TextImage right = testpages::VerticalChinesePage(false, "Noto Serif CJK SC");
  const textpages::TextPage left = textpages::VerticalPage(Script::Simplified, 1300, 1800, 8);
  // OpenBook is still given the left page first, because its arguments say where the pages lie.
  // The reading order appears only in the expected text below.
  const QString got = Read(testpages::OpenBook(left.image, right.image, kCamera), Script::Simplified);
  // Columns run from right to left, so the right page's text comes first here, the reverse of the
  // horizontal spreads.
  const double cer = textpages::CharacterErrorRate(got, right.text + Joined(left));
  std::printf("vertical spread: cer %.3f\n", cer);
  EXPECT_LE(cer, 0.1) << got.toUtf8().constData();
}

}  // namespace

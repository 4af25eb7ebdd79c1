// Book pages in faces no model and no other test has seen, scanned and
// photographed, through the exports: Korean lines with Latin words, paths
// and command names inside them (their words and word breaks in TXT, RTF and
// the searchable PDF); vertical Chinese poems under title columns whose
// names are joined by middle dots; a curled two-page spread flattened and
// read page by page.
#include <gtest/gtest.h>

#include <QImage>
#include <QString>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "BookPages.h"
#include "RealPages.h"
#include "SpreadImages.h"
#include "PageLanguages.h"
#include "TextPages.h"
#include "TextScores.h"
#include "flatten/Flatten.h"
#include "ocrcore/ocrcore.h"
#include "testsupport/Shell.h"
#include "testsupport/TempDir.h"

namespace {

using textpages::Script;

// Korean faces no test or model uses.
const char kGulim[] = "/usr/share/fonts/truetype/baekmuk/gulim.ttf";
const char kSquareRound[] = "/usr/share/fonts/truetype/nanum/NanumSquareRoundR.ttf";

// A hand-held camera: perspective, roll, uneven light, JPEG noise; the blur
// is added after.
testpages::Photo Camera(double degrees) {
  return {.margin = 140, .falloff = 0.25, .keystone = 0.03, .degrees = degrees, .jpegQuality = 75};
}

QImage Photo(const QImage& page, double degrees) {
  return textpages::Blurred(testpages::Photographed(page, Camera(degrees)), 1);
}

QString Joined(const textpages::TextPage& page) {
  QString all;
  for (const auto& b : page.blocks)
    for (const QString& l : b.lines) all += (all.isEmpty() ? "" : "\n") + l;
  return all;
}

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

using pagetests::LanguageOf;

class BookPages : public testing::Test {
 protected:
  void TearDown() override { TQOCRTerm70(); }
  void Start(Script script, unsigned textCode = 3) {
    std::string folder = VELLOX_PROGRAM_DIR;
    const pagetests::Language l = LanguageOf(script);
    ASSERT_EQ(TQOCRInit70(folder.data(), l.output, l.recognition, textCode), kOcrOk);
  }
  // `image` recognised into `output` (its extension names the format).
  void Recognize(const QImage& image, const std::string& output, bool deskew) {
    std::string png = dir / "page.png", out = output;
    ASSERT_TRUE(image.save(QString::fromStdString(png), "PNG"));
    ASSERT_EQ(TQOCRRecognizeFile70(png.data(), out.data(), deskew ? 1 : 0, 1), kOcrOk);
  }
  // `image` read into UTF-8 TXT; its text.
  QString Read(const QImage& image, Script script, bool deskew = false) {
    Start(script);
    const std::string txt = dir / "page.txt";
    Recognize(image, txt, deskew);
    std::string bytes = Slurp(txt);
    if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) bytes.erase(0, 3);
    return QString::fromUtf8(bytes.data(), static_cast<int>(bytes.size()));
  }
  testsupport::TempDir dir;
};

struct Shot {
  const char* name;
  bool photographed;
  double degrees;
};

const Shot kShots[] = {{"flat", false, 0}, {"photographed", true, 3}, {"photographed, rolled", true, -8}};

TEST_F(BookPages, KoreanLinesKeepTheirLatinWordsAndWordBreaks) {
  textpages::WordScore all;
  for (const char* file : {kGulim, kSquareRound}) {
    const QString family = textpages::FaceFamily(file);
    ASSERT_FALSE(family.isEmpty()) << file;
    const textpages::TextPage page = textpages::KoreanTechPage(family, 1700, 2200, 40);
    const QString want = Joined(page);
    for (const Shot& shot : kShots) {
      SCOPED_TRACE(family.toStdString() + ", " + shot.name);
      const QString got = Read(shot.photographed ? Photo(page.image, shot.degrees) : page.image, Script::Korean,
                               shot.photographed);
      const double cer = textpages::CharacterErrorRate(got, want);
      const textpages::WordScore latin = textpages::ScoreLatinWords(got, want);
      const textpages::SpaceScore spaces = textpages::ScoreSpaces(got, want);
      std::printf("Korean, %s, %s: cer %.3f, Latin words %d of %d, spaces precision %.3f recall %.3f\n%s\n",
                  family.toUtf8().constData(), shot.name, cer, latin.found, latin.total, spaces.Precision(),
                  spaces.Recall(), got.toUtf8().constData());
      EXPECT_LE(cer, shot.photographed ? 0.05 : 0.03);
      EXPECT_GE(latin.Share(), 0.8);
      EXPECT_GE(spaces.Precision(), 0.95);
      EXPECT_GE(spaces.Recall(), 0.95);
      all.found += latin.found;
      all.total += latin.total;
    }
  }
  std::printf("Latin words exact: %d of %d\n", all.found, all.total);
  EXPECT_GE(all.Share(), 0.9);
}

// The page's words come out in every output a reader opens: the TXT, the
// RTF (through LibreOffice) and the searchable PDF (through pdftotext).
TEST_F(BookPages, KoreanPageKeepsItsWordsInEveryOutput) {
  const textpages::TextPage page = textpages::KoreanTechPage(textpages::FaceFamily(kGulim), 1700, 1200, 40, 3);
  const QString want = Joined(page);
  Start(Script::Korean);
  const std::string profile = "-env:UserInstallation=file://" + (dir / "profile");
  const auto text = [&](const std::string& file) -> QString {
    if (file.size() > 4 && file.substr(file.size() - 4) == ".pdf")
      return QString::fromUtf8(testsupport::Shell("pdftotext -q -enc UTF-8 '" + file + "' -").c_str());
    testsupport::Shell("soffice --headless --norestore " + profile + " --convert-to 'txt:Text (encoded):UTF8' --outdir '" +
                       (dir / "converted") + "' '" + file + "' >/dev/null 2>&1");
    const std::string base = file.substr(file.rfind('/') + 1);
    std::string bytes = Slurp(dir / ("converted/" + base.substr(0, base.rfind('.')) + ".txt"));
    if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) bytes.erase(0, 3);
    return QString::fromUtf8(bytes.data(), static_cast<int>(bytes.size()));
  };
  for (const char* name : {"page.txt", "page.rtf", "page.pdf"}) {
    SCOPED_TRACE(name);
    const std::string out = dir / name;
    Recognize(page.image, out, false);
    QString got = text(out);
    if (std::string(name) == "page.txt") {
      std::string bytes = Slurp(out);
      if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) bytes.erase(0, 3);
      got = QString::fromUtf8(bytes.data(), static_cast<int>(bytes.size()));
    }
    const double cer = textpages::CharacterErrorRate(got, want);
    const textpages::SpaceScore spaces = textpages::ScoreSpaces(got, want);
    std::printf("Korean page to %s: cer %.3f, spaces precision %.3f recall %.3f\n%s\n", name, cer,
                spaces.Precision(), spaces.Recall(), got.toUtf8().constData());
    EXPECT_LE(cer, 0.03);
    EXPECT_GE(spaces.Precision(), 0.95);
    EXPECT_GE(spaces.Recall(), 0.95);
  }
}

TEST_F(BookPages, VerticalPoemsKeepTheirTitlesAndMiddleDots) {
  struct Face {
    bool traditional;
    const char* file;
  };
  for (const Face face : {Face{false, "gbsn00lp"}, Face{false, "LXGWWenKai"}, Face{true, "DroidSansFallback"},
                          Face{true, "LXGWWenKai"}}) {
    const QString family = textpages::FaceFamily(textpages::FaceFile(VELLOX_HELD_OUT_CJK_FACES, face.file));
    ASSERT_FALSE(family.isEmpty()) << face.file;
    const textpages::VerticalTitlePage page = textpages::PoemPage(face.traditional, family);
    const Script script = face.traditional ? Script::Traditional : Script::Simplified;
    for (const Shot& shot : kShots) {
      SCOPED_TRACE(family.toStdString() + ", " + shot.name);
      const QString got = Read(shot.photographed ? Photo(page.image, shot.degrees) : page.image, script,
                               shot.photographed);
      const double cer = textpages::CharacterErrorRate(textpages::FoldMiddleDots(got),
                                                       textpages::FoldMiddleDots(page.text));
      std::printf("vertical %s, %s, %s: cer %.3f, middle dots %d of %d\n%s\n",
                  face.traditional ? "traditional" : "simplified", family.toUtf8().constData(), shot.name, cer,
                  textpages::CountMiddleDots(got), page.middleDots, got.toUtf8().constData());
      // The poems' rarer characters (雎, 逑, 荇, 寤, 颉颃, 薜) are in neither
      // Chinese model's character set (6 to 8 % of these pages): they come
      // from their drawn shapes alone, and not every time. 0.027 to 0.031
      // flat and 0.031 to 0.074 photographed here, where the vertical
      // models alone read far worse.
      EXPECT_LE(cer, shot.photographed ? 0.08 : 0.035);
      EXPECT_EQ(textpages::CountMiddleDots(got), page.middleDots);
    }
  }
}

// A spread whose lines curve into the gutter, flattened, then each page
// read: every line once.
TEST_F(BookPages, CurledSpreadFlattensAndReadsEachLineOnce) {
  const QString family = textpages::FaceFamily(textpages::FaceFile(VELLOX_HELD_OUT_CJK_FACES, "DroidSansFallback"));
  ASSERT_FALSE(family.isEmpty());
  const textpages::TextPage left = textpages::ProsePage(true, family, 1400, 1900, 46);
  // The right page goes on where the left one ends.
  const textpages::TextPage right =
      textpages::ProsePage(true, family, 1400, 1900, 46, static_cast<int>(left.blocks.front().lines.size()));
  pageview::flatten::FlattenOutput flat;
  ASSERT_TRUE(pageview::flatten::FlattenImage(spreadfix::CurledSpread(left.image, right.image), {}, nullptr, flat));
  QString got;
  for (const cv::Mat* half : {&flat.first, &flat.second}) {
    const QImage image = spreadfix::ImageOf(*half);
    got += Read(image, Script::Traditional);
  }
  const QString want = Joined(left) + "\n" + Joined(right);
  const double cer = textpages::CharacterErrorRate(got, want);
  const int repeated = textpages::RepeatedRuns(got, want, 5);
  // The same pages read flat: what the face's rarer characters cost.
  const double flatCer = textpages::CharacterErrorRate(
      Read(left.image, Script::Traditional) + Read(right.image, Script::Traditional), want);
  std::printf("curled traditional spread: cer %.3f (the pages flat %.3f), runs read twice %d\n%s\n", cer, flatCer,
              repeated, got.toUtf8().constData());
  EXPECT_LE(cer, flatCer + 0.01);
  EXPECT_LE(cer, 0.045);
  EXPECT_EQ(repeated, 0);
}

}  // namespace

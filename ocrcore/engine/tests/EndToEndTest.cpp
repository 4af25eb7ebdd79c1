// Rendered pages all the way through the exports: the TXT with its
// character error rate, the layout file, PDF and RTF through DocWriter read
// with real readers, and the multi-file call's progress and cancel.
#include <gtest/gtest.h>

#include <QImage>
#include <QString>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "TextPages.h"
#include "ocrcore/ocrcore.h"
#include "testsupport/TempDir.h"
#include "testsupport/Shell.h"

namespace {

using textpages::Script;

// Binary mode keeps the CR LF pairs and byte order marks that the tests compare. A file that can't
// be opened gives an empty string, which the prefix and size checks reject.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

using testsupport::Shell;

// The page's true text as one string with nothing between lines or blocks, the reference for the
// error rates.
QString Want(const textpages::TextPage& page) {
  QString all;
  for (const auto& b : page.blocks)
    for (const QString& l : b.lines) all += l;
  return all;
}

// Global because the callbacks are plain functions without a context argument; TearDown empties it
// for the next test.
std::vector<int> gProgress;
// The number of progress reports after which Cancel answers 1; a negative value never cancels.
// With 1, the first query after the first report stops the call.
int gCancelAfter = -1;
void Progress(int percent) { gProgress.push_back(percent); }
int Cancel() { return gCancelAfter >= 0 && static_cast<int>(gProgress.size()) >= gCancelAfter ? 1 : 0; }

class EndToEnd : public testing::Test {
 protected:
  void Start(unsigned textCode) {
    std::string folder = VELLOX_PROGRAM_DIR;
    ASSERT_EQ(TQOCRInit70(folder.data(), 0, 0, textCode), kOcrOk);  // 'K' output, 'G' recognition
  }
  // The callbacks are detached before the engine ends, and the globals are reset because they
  // outlive the fixture.
  void TearDown() override {
    TQOCRSetCallBack70(nullptr, nullptr);
    TQOCRTerm70();
    gProgress.clear();
    gCancelAfter = -1;
  }
  std::string Save(const textpages::TextPage& page, const std::string& name) {
    const std::string path = dir / name;
    EXPECT_TRUE(page.image.save(QString::fromStdString(path), "PNG"));
    return path;
  }
  // The strings are copied because the call takes non-const char pointers. The arguments stay the
  // same for each format, so the output's extension alone selects TXT, PDF or RTF.
  int Recognize(const std::string& image, const std::string& output) {
    std::string i = image, o = output;
    return TQOCRRecognizeFile70(i.data(), o.data(), 0, 1);
  }
  testsupport::TempDir dir;
};

TEST_F(EndToEnd, PageToTextLayoutPdfAndRtf) {
  Start(3);  // 'U'
  const auto page = textpages::HorizontalPage(Script::Simplified, 1400, 1300, 2, 3);
  const std::string image = Save(page, "page.png");
  const std::string txt = dir / "out.txt";
  ASSERT_EQ(Recognize(image, txt), kOcrOk);
  const std::string bytes = Slurp(txt);
  ASSERT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
  EXPECT_NE(bytes.find("\r\n"), std::string::npos);
  // Skips the three bytes of the byte order mark, which would otherwise count as text. The
  // assertion on them above also ensures that the size minus 3 can't wrap around.
  const QString got = QString::fromUtf8(bytes.data() + 3, static_cast<int>(bytes.size() - 3));
  const double cer = textpages::CharacterErrorRate(got, Want(page));
  std::printf("simplified page to TXT: cer %.3f\n", cer);
  EXPECT_LT(cer, 0.15);
  // The layout file takes its name from the image, page.png, and not from out.txt.
  EXPECT_EQ(Slurp(dir / "page.PST").substr(0, 3), "png");

  const std::string pdf = dir / "out.pdf";
  ASSERT_EQ(Recognize(image, pdf), kOcrOk);
  // Looks for the success message in both output streams, so a missing tool or an unreadable PDF
  // fails as well.
  EXPECT_NE(Shell("qpdf --check '" + pdf + "' 2>&1").find("No syntax or stream encoding errors"), std::string::npos);
  // Compatibility normalization folds variant code points that text extraction can return, such as
  // full-width letters, into their ordinary forms before the comparison.
  const QString pdfText = QString::fromUtf8(Shell("pdftotext -q '" + pdf + "' - ").c_str()).normalized(QString::NormalizationForm_KC);
  const double pdfCer = textpages::CharacterErrorRate(pdfText, Want(page));
  std::printf("simplified page to PDF: cer %.3f\n", pdfCer);
  EXPECT_LT(pdfCer, 0.2);

  const std::string rtf = dir / "out.rtf";
  ASSERT_EQ(Recognize(image, rtf), kOcrOk);
  EXPECT_EQ(Slurp(rtf).substr(0, 5), "{\\rtf");
}

TEST_F(EndToEnd, EnglishPageToText) {
  std::string folder = VELLOX_PROGRAM_DIR;
  ASSERT_EQ(TQOCRInit70(folder.data(), 3, 2, 0), kOcrOk);  // 'E' output and recognition, 'S'
  const auto page = textpages::HorizontalPage(Script::English, 1400, 1300, 2, 3);
  const std::string txt = dir / "out.txt";
  ASSERT_EQ(Recognize(Save(page, "page.png"), txt), kOcrOk);
  const std::string bytes = Slurp(txt);
  // This text code is read as one byte per character, with no byte order mark to skip.
  const double cer = textpages::CharacterErrorRate(QString::fromLatin1(bytes.data(), static_cast<int>(bytes.size())), Want(page));
  std::printf("English page to TXT: cer %.3f\n", cer);
  EXPECT_LT(cer, 0.05);
}

// Page and output names up to the file system's 255 bytes are read and
// written, block files included; a longer output name is refused.
TEST_F(EndToEnd, NamesUpToTheFileSystemLimit) {
  std::string folder = VELLOX_PROGRAM_DIR;
  ASSERT_EQ(TQOCRInit70(folder.data(), 3, 2, 0), kOcrOk);  // 'E' output and recognition, 'S'
  const auto page = textpages::HorizontalPage(Script::English, 900, 500, 1, 2);
  std::string cjk;
  for (int i = 0; i < 83; ++i) cjk += "\xe4\xb9\xa6";  // 249 bytes, 255 with ".png"
  // The limit counts bytes, not characters: 251 letters plus the extension make 255, as do 83
  // three-byte characters plus "xy". 252 letters make 256, one too many.
  struct Case {
    std::string stem;  // the extension adds 4 bytes
    bool written;
  } cases[] = {{std::string(243, 'a'), true}, {std::string(244, 'b'), true},
               {std::string(251, 'c'), true}, {cjk + "xy", true},
               {std::string(252, 'd'), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stem.size() + 4);
    // The refused case keeps a short image name, since an image with a 256-byte name couldn't be
    // saved either. Its failure then comes from the output name alone.
    const std::string image = Save(page, c.written ? c.stem + ".png" : "page.png");
    const std::string txt = dir / (c.stem + ".txt");
    const int code = Recognize(image, txt);
    if (c.written) {
      EXPECT_EQ(code, kOcrOk);
      EXPECT_FALSE(Slurp(txt).empty());
      EXPECT_FALSE(Slurp(dir / (c.stem + ".PST")).empty());
    } else {
      EXPECT_NE(code, kOcrOk);
    }
  }
}

TEST_F(EndToEnd, MultiFileProgressCancelAndUnknownOutput) {
  Start(2);  // 'T'
  TQOCRSetCallBack70(Cancel, Progress);
  const auto first = textpages::HorizontalPage(Script::Simplified, 900, 500, 1, 2);
  const auto third = textpages::HorizontalPage(Script::Simplified, 900, 500, 1, 2, false, 40);
  // The middle file is never created, so the call has to pass over it and still succeed.
  std::string a = Save(first, "a.png"), b = dir / "missing.png", c = Save(third, "c.png");
  std::vector<char*> files{a.data(), b.data(), c.data()};
  std::string out = dir / "all.txt";
  ASSERT_EQ(TQOCRRecognizeMultiFile70(3, files.data(), out.data(), 0, 1), kOcrOk);
  // The values fit 96 * k / 3 - 1 for file k of three: 31 for the first and 95 for the third. The
  // missing second file would be 63 and reports nothing; 100 ends the call.
  EXPECT_EQ(gProgress, (std::vector<int>{31, 95, 100}));
  // Must be checked before the single-page call below, which writes a layout file for the same
  // image.
  EXPECT_FALSE(std::ifstream(dir / "a.PST").good());

  // One page alone, for comparison.
  std::string single = dir / "single.txt";
  ASSERT_EQ(Recognize(a, single), kOcrOk);
  // Cancel compares against the length of this list, so it has to be empty before the limit is
  // set.
  gProgress.clear();
  gCancelAfter = 1;
  ASSERT_EQ(TQOCRRecognizeMultiFile70(3, files.data(), out.data(), 0, 1), kOcrCancelled);
  EXPECT_EQ(gProgress, (std::vector<int>{31}));
  const std::string cancelled = Slurp(out);
  EXPECT_EQ(cancelled.substr(0, 2), "\xFF\xFE");
  // A cancelled call keeps the pages read so far. The output path is reused, so equality with the
  // single page also shows that the earlier, longer text was replaced.
  EXPECT_EQ(cancelled, Slurp(single));

  // Cancelling is switched off again so that the next results depend on the outputs alone.
  gCancelAfter = -1;
  std::string doc = dir / "out.doc";
  EXPECT_EQ(TQOCRRecognizeMultiFile70(3, files.data(), doc.data(), 0, 1), kOcrUnknownOutput);
  EXPECT_FALSE(std::ifstream(doc).good());
  // No page at all and a PDF: nothing written is an error.
  std::vector<char*> none{b.data()};
  std::string pdf = dir / "none.pdf";
  EXPECT_EQ(TQOCRRecognizeMultiFile70(1, none.data(), pdf.data(), 0, 1), kOcrOutputNotWritten);
}

// Without a cancel function the files after the first page are read on
// several threads: the same TXT and PDF, the same progress, as with the
// files read one at a time (a cancel function that never cancels), for
// simplified and traditional Chinese.
int NeverCancel() { return 0; }

// Cuts the first creation date up to its closing parenthesis, since two runs can fall in different
// seconds and would then differ in these bytes only. A PDF without the entry comes back unchanged.
std::string WithoutDate(std::string pdf) {
  const size_t at = pdf.find("/CreationDate (");
  if (at != std::string::npos) pdf.erase(at, pdf.find(')', at) - at);
  return pdf;
}

TEST_F(EndToEnd, MultiFileReadsPagesAtOnceAsOneAtATime) {
  QImage blank(900, 500, QImage::Format_Grayscale8);
  blank.fill(Qt::white);
  std::vector<std::string> names;
  names.push_back(dir / "missing.png");
  names.push_back(dir / "blank.png");
  blank.save(QString::fromStdString(names.back()), "PNG");
  // The script alternates and the height cycles through 300, 400 and 500, so pages joined in the
  // wrong order would change the output.
  for (int i = 0; i < 6; ++i)
    names.push_back(Save(textpages::HorizontalPage(i % 2 ? Script::Traditional : Script::Simplified, 900, 300 + 100 * (i % 3),
                                                   1 + i % 2, 2, false, 40 + 2 * i, i),
                         "page" + std::to_string(i) + ".png"));
  // These pointers refer into the strings of names, which must not grow or change from here on.
  std::vector<char*> files;
  for (std::string& n : names) files.push_back(n.data());
  const int count = static_cast<int>(files.size());
  for (int recognition : {0, 1}) {
    std::string folder = VELLOX_PROGRAM_DIR;
    ASSERT_EQ(TQOCRInit70(folder.data(), 0, recognition, 2), kOcrOk);  // 'K' output, 'T' text code
    std::string outputs[2][2];
    std::vector<int> progress[2];
    for (int atOnce : {0, 1}) {
      // Index 0 holds the run with one file at a time, index 1 the threaded run without a cancel
      // function.
      TQOCRSetCallBack70(atOnce ? nullptr : NeverCancel, Progress);
      // Cleared once per mode and not between the two calls, so the list holds the TXT reports
      // followed by the PDF reports.
      gProgress.clear();
      std::string txt = dir / "all.txt", pdf = dir / "all.pdf";
      ASSERT_EQ(TQOCRRecognizeMultiFile70(count, files.data(), txt.data(), 0, 1), kOcrOk);
      ASSERT_EQ(TQOCRRecognizeMultiFile70(count, files.data(), pdf.data(), 0, 1), kOcrOk);
      outputs[atOnce][0] = Slurp(txt);
      outputs[atOnce][1] = WithoutDate(Slurp(pdf));
      progress[atOnce] = gProgress;
    }
    SCOPED_TRACE(recognition);
    // Rules out that the comparisons below pass on two empty or nearly empty texts.
    EXPECT_GT(outputs[0][0].size(), 100u);
    EXPECT_EQ(outputs[1][0], outputs[0][0]);
    EXPECT_EQ(outputs[1][1], outputs[0][1]);
    // The missing file and the blank page give nothing; six pages of eight.
    const std::vector<int> once{35, 47, 59, 71, 83, 95, 100};
    // The single run's values fit 96 * k / 8 - 1: file 3 gives 35 and file 8 gives 95. Files 1 and
    // 2 would be 11 and 23, but report nothing. The sequence is doubled for the two calls.
    std::vector<int> twice = once;
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_EQ(progress[0], twice);
    // Threads may finish in any order, yet the reports must still rise in file order.
    EXPECT_EQ(progress[1], twice);
    EXPECT_FALSE(std::ifstream(dir / "page3.PST").good());
  }
}

}  // namespace

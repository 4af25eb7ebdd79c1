// The printer context over PDF files, read back with the system's PDF tools.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <cstdio>
#include <string>

#include "print/print.h"
#include "testsupport/TempDir.h"
#include "testsupport/Shell.h"
#include "win/paths.h"
#include "win/strings.h"

namespace {

using testsupport::Shell;

// Reads the count from pdfinfo's "Pages:" line: the label is 6 characters long and std::stoi skips
// the blanks after it. Without that line, as when pdfinfo cannot read the file, the result is -1.
int PdfPages(const std::string& path) {
  const std::string info = Shell("pdfinfo '" + path + "' 2>/dev/null");
  const auto at = info.find("Pages:");
  return at == std::string::npos ? -1 : std::stoi(info.substr(at + 6));
}

struct Doc {
  explicit Doc(const std::string& path, int dpi = 600) : dc(print::CreatePdfDC(win::Utf8ToUtf16(path), dpi)) {}
  ~Doc() { print::DeleteDC(dc); }
  print::HPRINTDC dc;
};

int Start(print::HPRINTDC dc) {
  print::DOCINFOW info;
  // lpszOutput stays null, so StartDocW keeps the path given to CreatePdfDC.
  info.lpszDocName = u"szPicturePrint";
  return print::StartDocW(dc, &info);
}

TEST(PrintContext, PdfAtSixHundredDotsIsAnA4SheetInDevicePixels) {
  testsupport::TempDir dir;
  Doc doc(dir / "a.pdf");
  EXPECT_EQ(print::GetDeviceCaps(doc.dc, print::LOGPIXELSX), 600);
  EXPECT_EQ(print::GetDeviceCaps(doc.dc, print::LOGPIXELSY), 600);
  // A4 is held in whole points (595 x 842).
  EXPECT_NEAR(print::GetDeviceCaps(doc.dc, print::HORZRES), 4960, 3);
  // 842 points / 72 * 600 is 7016.7, and the width's 595 points give 4958.3, so both fall within
  // the tolerance of 3.
  EXPECT_NEAR(print::GetDeviceCaps(doc.dc, print::VERTRES), 7016, 3);
  EXPECT_EQ(print::GetDeviceCaps(doc.dc, print::PHYSICALOFFSETX), 0);
}

TEST(PrintContext, EachStartedAndEndedPageIsASheetWithItsImage) {
  testsupport::TempDir dir;
  const std::string pdf = dir / "out.pdf";
  {
    // The inner scope frees the context before the PDF tools read the file.
    Doc doc(pdf);
    ASSERT_GT(Start(doc.dc), 0);
    QImage image(100, 150, QImage::Format_RGB32);
    image.fill(Qt::red);
    for (int i = 0; i < 3; ++i) {
      ASSERT_GT(print::StartPage(doc.dc), 0);
      EXPECT_TRUE(print::DrawImage(doc.dc, image, RECT{100, 100, 200, 250}));
      ASSERT_GT(print::EndPage(doc.dc), 0);
    }
    EXPECT_EQ(print::PagesPrinted(doc.dc), 3);
    ASSERT_GT(print::EndDoc(doc.dc), 0);
  }
  EXPECT_EQ(PdfPages(pdf), 3);
  const std::string images = Shell("pdfimages -list '" + pdf + "'");
  // pdfimages lists the stored pixel size, width then height, so this match shows the picture was
  // embedded at its own 100 x 150.
  EXPECT_NE(images.find(" 100   150 "), std::string::npos) << images;
}

TEST(PrintContext, FailuresLeaveNoDocument) {
  testsupport::TempDir dir;
  {
    // An unwritable output fails at the start.
    Doc doc(dir / "missing/folder/out.pdf");
    EXPECT_EQ(Start(doc.dc), print::SP_ERROR);
    // The failed start left docOpen false, so no page can follow.
    EXPECT_EQ(print::StartPage(doc.dc), print::SP_ERROR);
  }
  const std::string aborted = dir / "aborted.pdf";
  {
    Doc doc(aborted);
    ASSERT_GT(Start(doc.dc), 0);
    ASSERT_GT(print::StartPage(doc.dc), 0);
    EXPECT_GT(print::AbortDoc(doc.dc), 0);
    EXPECT_EQ(print::StartPage(doc.dc), print::SP_ERROR);
  }
  EXPECT_FALSE(win::FileExists(aborted));
  const std::string empty = dir / "empty.pdf";
  {
    Doc doc(empty);
    ASSERT_GT(Start(doc.dc), 0);
    // Ending without a page counts as success, yet the file that StartDocW's probe created is
    // removed again.
    EXPECT_GT(print::EndDoc(doc.dc), 0);
  }
  EXPECT_FALSE(win::FileExists(empty));
  // A page can be drawn only while open; a context is freed once.
  Doc doc(dir / "b.pdf");
  EXPECT_FALSE(print::DrawImage(doc.dc, QImage(4, 4, QImage::Format_RGB32), RECT{0, 0, 4, 4}));
  EXPECT_FALSE(print::DeleteDC(nullptr));
}

TEST(PrintContext, TheDialogHookStandsInForTheDialog) {
  testsupport::TempDir dir;
  // A null handle is what a cancelled dialog returns, and no window is opened.
  print::SetPrintDialogHook([](QWidget*) { return print::HPRINTDC{}; });
  EXPECT_EQ(print::PrintDlgW(nullptr), nullptr);
  // The hook is static and would otherwise stay in place for later tests in the same process.
  print::SetPrintDialogHook({});
}

}  // namespace

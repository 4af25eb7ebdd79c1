// Printing through the dialog into a PDF file at 600 dpi: the sheet in
// printer pixels, the paper and orientation of the job, and the image put
// where the geometry says for each scale mode and placement, read back by
// rendering the file with pdftoppm.
#include <QTest>

#include "PrintFixture.h"
#include "print/PrintLayout.h"
#include "win/messagebox.h"

namespace {

using namespace printlayout;

// The printed page at 600 dpi in grey levels.
QImage Render(const std::string& pdf, const std::string& prefix) {
  // pdftoppm adds .pgm to the prefix when -gray is given, and -singlefile leaves out the page
  // number, so the name read back is known in advance. Rendering at the printer's own 600 dpi
  // makes one page pixel equal one printer pixel. If the tool fails there is no file and the image
  // is null, which the caller checks.
  Shell("pdftoppm -r 600 -gray -singlefile '" + pdf + "' '" + prefix + "' 2>&1");
  return QImage(QString::fromStdString(prefix + ".pgm"));
}

// The box of pixels whose grey level lies in [lo, hi].
QRect GreyBox(const QImage& page, int lo, int hi) {
  // The box starts inside out, so the first matching pixel sets all four sides. If none matches,
  // right stays -1 and a null rectangle is returned. One byte is read per pixel, so the page must
  // be in an 8-bit grey format.
  int left = page.width(), top = page.height(), right = -1, bottom = -1;
  for (int y = 0; y < page.height(); ++y) {
    const uchar* row = page.constScanLine(y);
    for (int x = 0; x < page.width(); ++x) {
      if (row[x] < lo || row[x] > hi) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

::testing::AssertionResult Within2(const QRect& got, const RECT& want) {
  // A RECT ends one past its last pixel while QRect names the last pixel itself, hence the -1: (0,
  // 0, 4960, 2480) becomes the corners (0, 0) and (4959, 2479). Each side may be off by two
  // pixels, which leaves room for rounding on the way through the PDF and the renderer.
  const QRect w(QPoint(want.left, want.top), QPoint(want.right - 1, want.bottom - 1));
  if (std::abs(got.left() - w.left()) <= 2 && std::abs(got.top() - w.top()) <= 2 &&
      std::abs(got.right() - w.right()) <= 2 && std::abs(got.bottom() - w.bottom()) <= 2)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got (" << got.left() << ", " << got.top() << ")-(" << got.right() << ", "
                                       << got.bottom() << "), want (" << w.left() << ", " << w.top() << ")-("
                                       << w.right() << ", " << w.bottom() << ")";
}

// Adds pdfinfo to the print fixture. Its error output is merged in, so a missing or broken PDF
// explains itself in the failure message.
class PrintToPdf : public PrintTest {
 protected:
  std::string PdfInfo() { return Shell("pdfinfo '" + pdf_ + "' 2>&1"); }
};

TEST_F(PrintToPdf, A4At600DpiIs4960By7015PrinterPixelsAndTheJobCarriesPaperAndOrientation) {
  const std::string image = MakeImage("page.png", 300, 200);
  struct Case {
    int paper;
    bool landscape;
    LONG w, h;
    const char* pageSize;
  };
  // Sizes are millimetres at 600 dpi with the fraction cut off: A4 is 210 mm wide, 210 / 25.4 *
  // 600 = 4960.6, so 4960. The last column is the same sheet in points, 210 / 25.4 * 72 = 595.
  const Case cases[] = {{1, false, 4960, 7015, "595 x 842 pts (A4)"},
                        {1, true, 7015, 4960, "842 x 595 pts (A4)"},
                        {0, true, 9921, 7015, "1191 x 842 pts (A3)"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pageSize);
    // OnPrint closes the dialog, so every case opens its own. The portrait case clicks no radio
    // button and relies on the dialog opening in portrait.
    auto dlg = Open(image);
    Choose(*dlg, 1018, c.paper);
    if (c.landscape) QTest::mouseClick(&dlg->LandscapeRadio(), Qt::LeftButton);
    const SIZE px = dlg->GetPaperSizePixels();
    EXPECT_EQ(px.cx, c.w);
    EXPECT_EQ(px.cy, c.h);
    const print::DEVMODEW mode = dlg->ApplyPrinterDefaults();
    // DEVMODE counts portrait as 1 and landscape as 2, and its paper codes are 9 for A4 and 8 for
    // A3, unlike the combo's item data 1 and 0.
    EXPECT_EQ(mode.dmOrientation, c.landscape ? 2 : 1);
    EXPECT_EQ(mode.dmPaperSize, c.paper == 1 ? 9 : 8);
    dlg->OnPrint();
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(dlg->result(), IDOK);
    const std::string info = PdfInfo();
    EXPECT_NE(info.find(c.pageSize), std::string::npos) << info;
    EXPECT_NE(info.find("Pages:           1"), std::string::npos) << info;
    EXPECT_NE(info.find("Title:           My Printer"), std::string::npos) << info;
    // All cases print to the same path. Without the removal, a case that printed nothing would
    // read the previous case's file.
    std::filesystem::remove(pdf_);
  }
}

// The image size is in pixels and the other numbers are item data of the dialog's combos.
// Landscape comes last with a default, so only the turned cases name it.
struct PdfCase {
  const char* name;
  int w, h, hPlace, vPlace, scale;
  bool landscape = false;
};
// GoogleTest finds this by argument type and prints the case's name instead of its raw bytes.
void PrintTo(const PdfCase& c, std::ostream* os) { *os << c.name; }

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one the fixture already has.
class PrintPlacement : public PrintToPdf, public ::testing::WithParamInterface<PdfCase> {};

// A red image with a blue 100-pixel block at its top-left corner: the red
// and blue together cover the drawn box, the blue block shows which part
// of the image was drawn.
TEST_P(PrintPlacement, PutsTheImageWhereTheGeometrySays) {
  const PdfCase& c = GetParam();
  auto dlg = Open(MakeImage("page.png", c.w, c.h, 100));
  if (c.landscape) QTest::mouseClick(&dlg->LandscapeRadio(), Qt::LeftButton);
  Choose(*dlg, 1021, c.scale);
  Choose(*dlg, 1019, c.hPlace);
  Choose(*dlg, 1020, c.vPlace);
  dlg->OnPrint();
  ASSERT_EQ(dlg->result(), IDOK);
  const SIZE paper = c.landscape ? SIZE{7015, 4960} : SIZE{4960, 7015};
  // The expected box comes from the same PlaceImage that the geometry tests check with fixed
  // numbers, so this test shows that the printed page agrees with it. For ActualBottomRight, 1200
  // x 800 on the A4 sheet gives (3760, 6215, 4960, 7015).
  const Placement want = PlaceImage(RECT{0, 0, paper.cx, paper.cy}, paper, c.w, c.h, c.hPlace, c.vPlace, c.scale);
  const QImage page = Render(pdf_, dir_ / "page");
  ASSERT_FALSE(page.isNull());
  // GreyBox reads one byte per pixel, so any other format would give a meaningless box.
  ASSERT_EQ(page.format(), QImage::Format_Grayscale8);
  // Red is grey 76, blue 29, the sheet 255.
  EXPECT_TRUE(Within2(GreyBox(page, 0, 200), want.dest));
  // The scale is taken from the source part, not from the whole image. A 6000 pixel wide image at
  // actual size has a source 4960 wide and so a scale of 1, where dividing by 6000 would give
  // 0.83.
  const double sx = double(want.dest.right - want.dest.left) / (want.source.right - want.source.left);
  const double sy = double(want.dest.bottom - want.dest.top) / (want.source.bottom - want.source.top);
  // The drawn part starts at the image's top-left corner, so the block sits in the same corner of
  // the destination. For Fill, 800 x 800 scales by 6.2 and 8.77, and the block becomes 620 x 876.
  const RECT block{want.dest.left, want.dest.top, want.dest.left + LONG(100 * sx), want.dest.top + LONG(100 * sy)};
  EXPECT_TRUE(Within2(GreyBox(page, 0, 50), block));
}

// The names become part of the test names, so they must be unique and use only letters, digits or
// underscores. The horizontal choice varies in the FitWide cases although it cannot move an image
// that spans the width.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrintPlacement,
    ::testing::Values(
        PdfCase{"FitWideTop", 1000, 500, kCenterH, kTop, kFit}, PdfCase{"FitWideMiddle", 1000, 500, kLeft, kCenterV, kFit},
        PdfCase{"FitWideBottom", 1000, 500, kRight, kBottom, kFit},
        PdfCase{"FitTallLeft", 400, 1000, kLeft, kCenterV, kFit},
        PdfCase{"FitTallCentre", 400, 1000, kCenterH, kBottom, kFit},
        PdfCase{"FitTallRight", 400, 1000, kRight, kTop, kFit},
        PdfCase{"FitLandscape", 1000, 1000, kRight, kCenterV, kFit, true},
        PdfCase{"Fill", 800, 800, kLeft, kBottom, kFill},
        PdfCase{"ActualTopLeft", 1200, 800, kLeft, kTop, kActualSize},
        PdfCase{"ActualTopCentre", 1200, 800, kCenterH, kTop, kActualSize},
        PdfCase{"ActualTopRight", 1200, 800, kRight, kTop, kActualSize},
        PdfCase{"ActualMiddleLeft", 1200, 800, kLeft, kCenterV, kActualSize},
        PdfCase{"ActualCentre", 1200, 800, kCenterH, kCenterV, kActualSize},
        PdfCase{"ActualMiddleRight", 1200, 800, kRight, kCenterV, kActualSize},
        PdfCase{"ActualBottomLeft", 1200, 800, kLeft, kBottom, kActualSize},
        PdfCase{"ActualBottomCentre", 1200, 800, kCenterH, kBottom, kActualSize},
        PdfCase{"ActualBottomRight", 1200, 800, kRight, kBottom, kActualSize},
        PdfCase{"ActualLandscape", 1200, 800, kRight, kBottom, kActualSize, true},
        // Larger than the sheet: only the top-left part that fits is printed.
        PdfCase{"ActualWiderTop", 6000, 2000, kCenterH, kTop, kActualSize},
        PdfCase{"ActualWiderMiddle", 6000, 2000, kRight, kCenterV, kActualSize},
        PdfCase{"ActualWiderBottom", 6000, 2000, kLeft, kBottom, kActualSize},
        PdfCase{"ActualTallerLeft", 2000, 8000, kLeft, kCenterV, kActualSize},
        PdfCase{"ActualTallerRight", 2000, 8000, kRight, kBottom, kActualSize},
        PdfCase{"ActualLargerBoth", 6000, 8000, kCenterH, kCenterV, kActualSize}),
    [](const ::testing::TestParamInfo<PdfCase>& info) { return std::string(info.param.name); });

}  // namespace
